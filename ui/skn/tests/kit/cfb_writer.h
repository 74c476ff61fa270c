// Writes compound documents for the skin reader's tests and fixtures: any
// tree of storages and streams, sector shift 9 or 12, small streams in the
// mini stream, a DIFAT when asked, and hooks that damage any header field,
// table value or directory link of the result.
#ifndef JX_UI_SKN_TESTS_KIT_CFB_WRITER_H
#define JX_UI_SKN_TESTS_KIT_CFB_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace sknkit {

using Bytes = std::vector<uint8_t>;

// Where the pieces of a written document lie, so tests can damage them.
// Offsets are from the start of the bare document (header at 0).
struct CfbLayout {
  uint32_t sectorSize = 0;
  // Directory entry index of each added path ("/" is 0).
  std::vector<std::pair<std::string, uint32_t>> entryIndex;
  // Byte offset of directory entry i's 128-byte record.
  std::vector<uint32_t> entryOffset;
  // Byte offset of FAT value n (FAT sectors may be anywhere).
  std::vector<uint32_t> fatValueOffset;
  // Byte offset of mini FAT value n.
  std::vector<uint32_t> miniFatValueOffset;
  // Sector chains of every stream (ordinary or mini sectors), by path.
  std::vector<std::pair<std::string, std::vector<uint32_t>>> chains;
  // The document's own chains and sectors (ordinary sector numbers).
  std::vector<uint32_t> fatSectors;
  std::vector<uint32_t> difatSectors;
  std::vector<uint32_t> dirChain;
  std::vector<uint32_t> miniFatChain;
  std::vector<uint32_t> miniStreamChain;
  // Number of ordinary sectors the document holds after its header.
  uint32_t sectorCount = 0;
  // Byte offset of ordinary sector n; mini sector m lies in the mini stream.
  uint32_t sectorOffset(uint32_t n) const { return (n + 1) * sectorSize; }
  uint32_t entryOf(const std::string& path) const;  // UINT32_MAX if absent
  const std::vector<uint32_t>* chainOf(const std::string& path) const;
};

class CfbWriter {
 public:
  explicit CfbWriter(int sectorShift = 9);

  // Adds a storage (folder); the storages above it are made as needed.
  void addStorage(const std::string& path);
  // Adds a stream; streams below 4,096 bytes go to the mini stream.
  void addStream(const std::string& path, Bytes bytes);
  // The name as stored: by default the UTF-8 path element as UTF-16 with its
  // terminator. These override one entry's stored name units and length field.
  void setRawName(const std::string& path, std::u16string units, uint16_t lengthField);
  // Sibling links: by default each folder's children form a balanced tree
  // in the order added. With this, a folder's children form a chain through
  // right links (or left links when `useLeft`).
  void chainSiblings(const std::string& folder, bool useLeft);
  // Makes the document need a DIFAT: at least `fatSectors` FAT sectors
  // (more than 109), each FAT sector a sector of its own, mostly free.
  void forceFatSectors(uint32_t fatSectors);

  // The bare document (no skn prefix) and where its pieces lie.
  Bytes build(CfbLayout* layout = nullptr) const;

 private:
  struct Node;
  int m_shift;
  std::vector<Node*> m_nodes;  // owned; see the implementation
  uint32_t m_fatSectors = 0;

 public:
  ~CfbWriter();
  CfbWriter(const CfbWriter&) = delete;
  CfbWriter& operator=(const CfbWriter&) = delete;
};

// Damage hooks over a built document (bare, or with the skn prefix: pass the
// offset of the document in `bytes`).
void PokeU16(Bytes& bytes, std::size_t offset, uint16_t value);
void PokeU32(Bytes& bytes, std::size_t offset, uint32_t value);

// Header field offsets inside the document.
enum HeaderField : uint32_t {
  kHdrSignature = 0,
  kHdrBShift = 30,
  kHdrSShift = 32,
  kHdrNumBat = 44,
  kHdrDirentStart = 48,
  kHdrThreshold = 56,
  kHdrSbatStart = 60,
  kHdrNumSbat = 64,
  kHdrMbatStart = 68,
  kHdrNumMbat = 72,
  kHdrBatBlocks = 76,
};
// Directory record field offsets inside an entry's 128 bytes.
enum DirField : uint32_t {
  kDirNameLength = 64,
  kDirType = 66,
  kDirLeft = 68,
  kDirRight = 72,
  kDirChild = 76,
  kDirStart = 116,
  kDirSize = 120,
};

}  // namespace sknkit

#endif  // JX_UI_SKN_TESTS_KIT_CFB_WRITER_H
