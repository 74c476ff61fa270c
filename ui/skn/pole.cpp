// The compound-document reader behind a skin image. The document starts
// after the image's 276-byte prefix; sector n lies at 276 + (n + 1) * 2^b_shift
// and every read is cut at the document size the prefix gives. Everything
// read from the document is bounded by what the document can hold, and every
// walk over its chains and sibling links is iterative and visits each place
// at most once, so crafted input can neither exhaust memory nor the stack.
#include "ui/skn/pole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unordered_set>

namespace POLE {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kFatSector = 0xFFFFFFFDu;
constexpr uint32_t kDifatSector = 0xFFFFFFFCu;
constexpr uint32_t kHeaderSize = 512;
constexpr uint32_t kHeaderFatSlots = 109;
constexpr uint32_t kDirRecord = 128;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Where the skin image's bytes come from: a file or a span of memory.
class Source {
 public:
  virtual ~Source() = default;
  virtual bool open() = 0;
  virtual void close() = 0;
  // Whole length in bytes; 0 when not open.
  virtual uint64_t length() const = 0;
  // Copies up to `len` bytes at `offset`; returns how many were copied.
  virtual std::size_t readAt(uint64_t offset, unsigned char* dst, std::size_t len) = 0;
};

class FileSource : public Source {
 public:
  explicit FileSource(const char* path) : m_path(path != nullptr ? path : ""), m_hasPath(path != nullptr) {}
  ~FileSource() override { close(); }
  bool open() override {
    close();
    if (!m_hasPath) return false;
    // Non-blocking so that a FIFO cannot hold the caller; only regular files
    // are read.
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) return false;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close();
      return false;
    }
    m_length = static_cast<uint64_t>(st.st_size);
    return true;
  }
  void close() override {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_length = 0;
  }
  uint64_t length() const override { return m_length; }
  std::size_t readAt(uint64_t offset, unsigned char* dst, std::size_t len) override {
    std::size_t done = 0;
    while (m_fd >= 0 && done < len) {
      const ssize_t n = ::pread(m_fd, dst + done, len - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

 private:
  std::string m_path;
  bool m_hasPath;
  int m_fd = -1;
  uint64_t m_length = 0;
};

class MemorySource : public Source {
 public:
  MemorySource(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
  bool open() override {
    m_open = m_data != nullptr;
    return m_open;
  }
  void close() override { m_open = false; }
  uint64_t length() const override { return m_open ? m_size : 0; }
  std::size_t readAt(uint64_t offset, unsigned char* dst, std::size_t len) override {
    if (!m_open || offset >= m_size) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(len, m_size - offset));
    std::memcpy(dst, m_data + offset, n);
    return n;
  }

 private:
  const unsigned char* m_data;
  std::size_t m_size;
  bool m_open = false;
};

}  // namespace

class Header {
 public:
  unsigned char id[8];
  uint32_t b_shift = 9;
  uint32_t s_shift = 6;
  uint32_t num_bat = 0;
  uint32_t dirent_start = 0;
  uint32_t threshold = 4096;
  uint32_t sbat_start = 0;
  uint32_t num_sbat = 0;
  uint32_t mbat_start = 0;
  uint32_t num_mbat = 0;
  uint32_t bat_blocks[kHeaderFatSlots];

  Header() {
    std::memcpy(id, kSignature, sizeof id);
    std::fill(std::begin(bat_blocks), std::end(bat_blocks), 0xFFFFFFFFu);
  }

  void load(const unsigned char* buffer) {
    std::memcpy(id, buffer, sizeof id);
    b_shift = ReadU16(buffer + 0x1e);
    s_shift = ReadU16(buffer + 0x20);
    num_bat = ReadU32(buffer + 0x2c);
    dirent_start = ReadU32(buffer + 0x30);
    threshold = ReadU32(buffer + 0x38);
    sbat_start = ReadU32(buffer + 0x3c);
    num_sbat = ReadU32(buffer + 0x40);
    mbat_start = ReadU32(buffer + 0x44);
    num_mbat = ReadU32(buffer + 0x48);
    for (uint32_t i = 0; i < kHeaderFatSlots; ++i) bat_blocks[i] = ReadU32(buffer + 0x4C + i * 4);
  }

  bool valid() const {
    if (threshold != 4096) return false;
    if (num_bat == 0) return false;
    if (num_bat > kHeaderFatSlots && num_bat > num_mbat * 127u + kHeaderFatSlots) return false;
    if (num_bat < kHeaderFatSlots && num_mbat != 0) return false;
    if (s_shift > b_shift) return false;
    if (b_shift <= 6 || b_shift >= 31) return false;
    return true;
  }
};

class AllocTable {
 public:
  uint32_t blockSize = 4096;
  std::vector<uint32_t> data = std::vector<uint32_t>(128, 0xFFFFFFFFu);

  uint32_t count() const { return static_cast<uint32_t>(data.size()); }

  void load(const unsigned char* buffer, std::size_t len) {
    data.assign(len / 4, 0);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = ReadU32(buffer + i * 4);
  }

  // The chain from `start`, at most `limit` sectors, each sector once: a
  // chain running in a circle ends before the first sector met twice. Sets
  // `*cut` when the chain would go on past `limit`.
  std::vector<uint32_t> follow(uint32_t start, uint64_t limit = UINT64_MAX, bool* cut = nullptr) const {
    std::vector<uint32_t> chain;
    if (cut != nullptr) *cut = false;
    const uint32_t n = count();
    if (start >= n) return chain;
    std::vector<bool> seen(n, false);
    uint32_t p = start;
    while (p < n && p != kEndOfChain && p != kFatSector && p != kDifatSector && !seen[p]) {
      if (chain.size() >= limit) {
        if (cut != nullptr) *cut = true;
        break;
      }
      seen[p] = true;
      chain.push_back(p);
      if (data[p] >= n) break;
      p = data[p];
    }
    return chain;
  }
};

class DirEntry {
 public:
  bool valid = false;
  std::string name;
  bool dir = false;
  uint32_t size = 0;
  uint32_t start = 0;
  uint32_t prev = 0xFFFFFFFFu;  // left sibling
  uint32_t next = 0xFFFFFFFFu;  // right sibling
  uint32_t child = 0xFFFFFFFFu;
};

class DirTree {
 public:
  DirTree() {
    DirEntry root;
    root.valid = true;
    root.name = "Root Entry";
    root.dir = true;
    entries.push_back(root);
  }

  uint32_t entryCount() const { return static_cast<uint32_t>(entries.size()); }

  DirEntry* entry(uint32_t index) { return index < entries.size() ? &entries[index] : nullptr; }

  int indexOf(const DirEntry* e) const {
    if (e == nullptr || entries.empty() || e < entries.data() || e >= entries.data() + entries.size()) return -1;
    return static_cast<int>(e - entries.data());
  }

  // Lookup by path; the index of the entry, or -1. Nothing is ever created.
  int find(const std::string& path) const {
    if (path.empty()) return -1;
    if (path == "/") return 0;
    std::size_t start = path[0] == '/' ? 1 : 0;
    uint32_t current = 0;
    while (start < path.size()) {
      std::size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      current = find_child(current, path.substr(start, end - start));
      if (current == 0) return -1;
      start = end + 1;
    }
    return static_cast<int>(current);
  }

  // Searches the whole sibling tree under `index` for `name`: each entry,
  // then its right subtree, then its left subtree; the first match wins. 0
  // when nothing matches.
  uint32_t find_child(uint32_t index, const std::string& name) const {
    uint32_t found = 0;
    walkChildren(index, /*leftFirst=*/false, [&](uint32_t at) {
      if (std::strcmp(entries[at].name.c_str(), name.c_str()) != 0) return true;
      found = at;
      return false;
    });
    return found;
  }

  // The entries under `index` in listing order: each entry, then its left
  // subtree, then its right subtree.
  std::vector<uint32_t> children(uint32_t index) const {
    std::vector<uint32_t> result;
    walkChildren(index, /*leftFirst=*/true, [&](uint32_t at) {
      result.push_back(at);
      return true;
    });
    return result;
  }

  // Visits the valid entries of the sibling tree under `index` in pre-order,
  // each at most once: an entry, then its left subtree before its right one
  // when `leftFirst`, else the right before the left. An invalid entry ends
  // its branch; a link is followed only when it is above 0 and names an
  // entry. `visit` returns false to stop the walk.
  template <class Visit>
  void walkChildren(uint32_t index, bool leftFirst, Visit visit) const {
    const uint32_t n = entryCount();
    if (index >= n || !entries[index].valid || entries[index].child >= n) return;
    std::vector<bool> seen(n, false);
    std::vector<uint32_t> work{entries[index].child};
    while (!work.empty()) {
      const uint32_t at = work.back();
      work.pop_back();
      if (seen[at]) continue;
      seen[at] = true;
      const DirEntry& e = entries[at];
      if (!e.valid) continue;
      if (!visit(at)) return;
      // The subtree pushed last is walked first.
      const uint32_t later = leftFirst ? e.next : e.prev;
      const uint32_t sooner = leftFirst ? e.prev : e.next;
      if (later > 0 && later < n && !seen[later]) work.push_back(later);
      if (sooner > 0 && sooner < n && !seen[sooner]) work.push_back(sooner);
    }
  }

  void load(const unsigned char* buffer, std::size_t len) {
    entries.assign(len / kDirRecord, DirEntry());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const unsigned char* p = buffer + i * kDirRecord;
      DirEntry& e = entries[i];
      const uint32_t length = std::min<uint32_t>(ReadU16(p + 0x40), 64);
      // One UTF-16 unit at a time, each encoded on its own; an odd length
      // takes one byte more. The name ends before the first zero unit.
      for (uint32_t j = 0; j < length; j += 2) {
        const uint32_t unit = ReadU16(p + j);
        if (unit == 0) break;
        if (unit < 0x80) {
          e.name += static_cast<char>(unit);
        } else if (unit < 0x800) {
          e.name += static_cast<char>(0xC0 | (unit >> 6));
          e.name += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
          e.name += static_cast<char>(0xE0 | (unit >> 12));
          e.name += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
          e.name += static_cast<char>(0x80 | (unit & 0x3F));
        }
      }
      const unsigned type = p[0x42];
      e.start = ReadU32(p + 0x74);
      e.size = ReadU32(p + 0x78);
      e.prev = ReadU32(p + 0x44);
      e.next = ReadU32(p + 0x48);
      e.child = ReadU32(p + 0x4C);
      e.dir = type != 2;
      e.valid = (type == 1 || type == 2 || type == 5) && length != 0;
    }
  }

  std::vector<DirEntry> entries;
};

class StorageIO {
 public:
  StorageIO(Storage* s, Source* source) : storage(s), source(source) {}
  ~StorageIO() {
    close();
    delete source;
  }

  bool open() {
    if (opened) close();
    reset();
    load();
    return result == Storage::Ok;
  }

  void close() {
    if (source != nullptr) source->close();
    readable = false;
    opened = false;
  }

  void reset() {
    header = Header();
    dirtree = DirTree();
    bat = AllocTable();
    sbat = AllocTable();
    mini_blocks.clear();
    image_size = 0;
  }

  void load() {
    // The prefix: "FSPJ", the trailing-byte count A at 8, the document size
    // B at 12, and a length of exactly 276 + A + B (32-bit arithmetic).
    result = Storage::OpenFailed;
    if (!source->open()) return;
    readable = true;
    const uint64_t realLength = source->length();
    const auto length32 = static_cast<uint32_t>(realLength);
    if (length32 <= kSknPrefixSize) return;
    unsigned char prefix[kSknPrefixSize];
    if (source->readAt(0, prefix, sizeof prefix) != sizeof prefix) return;
    if (std::memcmp(prefix, "FSPJ", 4) != 0) return;
    if (length32 != kSknPrefixSize + ReadU32(prefix + 8) + ReadU32(prefix + 12)) return;
    image_size = ReadU32(prefix + 12);
    // The bytes of the document really present (the 32-bit sum may wrap).
    document_bytes = std::min<uint64_t>(image_size, realLength - kSknPrefixSize);

    result = Storage::NotOLE;
    if (document_bytes < kHeaderSize) return;  // header cut short
    unsigned char headerBytes[kHeaderSize];
    if (source->readAt(kSknPrefixSize, headerBytes, sizeof headerBytes) != sizeof headerBytes) return;
    header.load(headerBytes);
    if (std::memcmp(header.id, kSignature, sizeof kSignature) != 0) return;

    result = Storage::BadOLE;
    if (!header.valid()) return;
    bat.blockSize = 1u << header.b_shift;
    sbat.blockSize = 1u << header.s_shift;
    const uint32_t sectorSize = bat.blockSize;
    // Sectors n with (n + 1) * sectorSize below the document's end.
    const uint64_t sectors = document_bytes > sectorSize ? (document_bytes - 1) / sectorSize : 0;
    // Counts the document cannot hold are refused before anything is
    // allocated from them.
    if (uint64_t{header.num_bat} + header.num_mbat > sectors) return;

    // FAT sector numbers: the header's 109, then the DIFAT sectors. The last
    // word of each DIFAT sector names the next one; its slot is reused.
    std::vector<uint32_t> blocks(header.num_bat, 0);
    const uint32_t inHeader = std::min(header.num_bat, kHeaderFatSlots);
    for (uint32_t i = 0; i < inHeader; ++i) blocks[i] = header.bat_blocks[i];
    if (header.num_bat > kHeaderFatSlots && header.num_mbat > 0) {
      std::vector<unsigned char> sector(sectorSize);
      std::unordered_set<uint32_t> seen;
      uint32_t k = kHeaderFatSlots;
      for (uint32_t i = 0; i < header.num_mbat; ++i) {
        uint32_t at = header.mbat_start;
        if (i > 0) {
          if (k == 0) break;
          --k;
          at = blocks[k];
        }
        // A DIFAT chain that comes back to a sector met before ends there.
        if (!seen.insert(at).second) break;
        loadBigBlock(at, sector.data(), sectorSize);
        for (uint32_t j = 0; j + 4 <= sectorSize && k < header.num_bat; j += 4) blocks[k++] = ReadU32(&sector[j]);
      }
    }

    // The FAT itself.
    {
      std::vector<unsigned char> buffer(static_cast<std::size_t>(header.num_bat) * sectorSize);
      for (uint32_t i = 0; i < header.num_bat; ++i) {
        loadBigBlock(blocks[i], buffer.data() + static_cast<std::size_t>(i) * sectorSize, sectorSize);
      }
      bat.load(buffer.data(), buffer.size());
    }

    // The mini FAT, the directory and the mini stream: chains of distinct
    // sectors, so never longer than the document has sectors.
    bool cut = false;
    const std::vector<uint32_t> sbatChain = bat.follow(header.sbat_start, sectors, &cut);
    if (cut) return;
    if (!sbatChain.empty()) {
      std::vector<unsigned char> buffer(sbatChain.size() * sectorSize);
      loadBigBlocks(sbatChain, buffer.data(), buffer.size());
      sbat.load(buffer.data(), buffer.size());
    }

    const std::vector<uint32_t> dirChain = bat.follow(header.dirent_start, sectors, &cut);
    if (cut) return;
    // A directory without a single record has no root and no mini stream.
    if (dirChain.size() * sectorSize < kDirRecord) return;
    {
      std::vector<unsigned char> buffer(dirChain.size() * sectorSize);
      loadBigBlocks(dirChain, buffer.data(), buffer.size());
      dirtree.load(buffer.data(), buffer.size());
      // The mini stream starts where the first record says, whatever it is.
      mini_blocks = bat.follow(ReadU32(buffer.data() + 0x74), sectors, &cut);
      if (cut) return;
    }

    result = Storage::Ok;
    opened = true;
  }

  // Copies `len` bytes of the document at `pos` into `dst`. Places at or past
  // the document's end are zero. Returns the bytes read from the image.
  std::size_t readDocument(uint64_t pos, unsigned char* dst, std::size_t len) {
    std::memset(dst, 0, len);
    if (!readable || pos >= image_size) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(len, image_size - pos));
    return source->readAt(kSknPrefixSize + pos, dst, n);
  }

  // Reads the sectors of `blocks` in turn into `data`, up to `maxlen` bytes.
  std::size_t loadBigBlocks(const std::vector<uint32_t>& blocks, unsigned char* data, std::size_t maxlen) {
    if (data == nullptr || !readable || blocks.empty() || maxlen == 0) return 0;
    const uint32_t sectorSize = bat.blockSize;
    std::size_t done = 0;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < blocks.size() && done < maxlen; ++i) {
      const std::size_t take = std::min<std::size_t>(sectorSize, maxlen - done);
      bytes += readDocument((uint64_t{blocks[i]} + 1) * sectorSize, data + done, take);
      done += take;
    }
    return bytes;
  }

  std::size_t loadBigBlock(uint32_t block, unsigned char* data, std::size_t maxlen) {
    return loadBigBlocks(std::vector<uint32_t>{block}, data, maxlen);
  }

  // Reads `len` bytes from offset `offset` of mini sector `m` (within one
  // mini sector); zero where the mini stream has no sector.
  void loadSmallPart(uint32_t m, uint32_t offset, unsigned char* dst, std::size_t len) {
    const uint32_t sectorSize = bat.blockSize;
    const uint64_t q = uint64_t{m} * sbat.blockSize + offset;
    const uint64_t index = q / sectorSize;
    if (index >= mini_blocks.size()) {
      std::memset(dst, 0, len);
      return;
    }
    const uint64_t inSector = q % sectorSize;
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(len, sectorSize - inSector));
    readDocument((uint64_t{mini_blocks[index]} + 1) * sectorSize + inSector, dst, n);
    if (n < len) std::memset(dst + n, 0, len - n);
  }

  void loadBigPart(uint32_t block, uint32_t offset, unsigned char* dst, std::size_t len) {
    readDocument((uint64_t{block} + 1) * bat.blockSize + offset, dst, len);
  }

  Storage* storage;
  Source* source;
  int result = Storage::OpenFailed;
  bool opened = false;
  bool readable = false;
  uint32_t image_size = 0;
  uint64_t document_bytes = 0;
  Header header;
  DirTree dirtree;
  AllocTable bat;
  AllocTable sbat;
  std::vector<uint32_t> mini_blocks;
};

class StreamIO {
 public:
  StreamIO(StorageIO* s, const DirEntry& e, const std::string& path) : io(s), entry(e), fullName(path) {
    small = entry.size < io->header.threshold;
    unit = small ? io->sbat.blockSize : io->bat.blockSize;
    // Only the units the recorded size can reach are kept.
    const uint64_t needed = (uint64_t{entry.size} + unit - 1) / unit;
    blocks = (small ? io->sbat : io->bat).follow(entry.start, needed);
    updateCache();
  }

  unsigned long read(unsigned long pos, unsigned char* data, unsigned long maxlen) {
    if (data == nullptr || maxlen == 0 || pos >= entry.size) return 0;
    maxlen = std::min<unsigned long>(maxlen, entry.size - pos);
    uint64_t index = pos / unit;
    if (index >= blocks.size()) return 0;
    auto offset = static_cast<uint32_t>(pos % unit);
    unsigned long done = 0;
    while (done < maxlen && index < blocks.size()) {
      const unsigned long take = std::min<unsigned long>(unit - offset, maxlen - done);
      if (small) {
        io->loadSmallPart(blocks[index], offset, data + done, take);
      } else {
        io->loadBigPart(blocks[index], offset, data + done, take);
      }
      done += take;
      offset = 0;
      ++index;
    }
    return done;
  }

  int getch() {
    if (m_pos >= entry.size) return -1;
    if (m_pos < cache_pos || m_pos >= cache_pos + cache_size) {
      cache_pos = m_pos;
      updateCache();
      if (cache_size == 0) return -1;
    }
    const int byte = cache_data[m_pos - cache_pos];
    ++m_pos;
    return byte;
  }

  void updateCache() { cache_size = read(cache_pos, cache_data, sizeof cache_data); }

  StorageIO* io;
  DirEntry entry;
  std::string fullName;
  bool small = false;
  uint32_t unit = 0;
  std::vector<uint32_t> blocks;
  unsigned long m_pos = 0;
  bool eof = false;
  bool fail = false;
  unsigned char cache_data[4096];
  unsigned long cache_pos = 0;
  unsigned long cache_size = 0;
};

// Storage

Storage::Storage(const char* filename) : m_io(new StorageIO(this, new FileSource(filename))) {}

Storage::Storage(const unsigned char* data, std::size_t size)
    : m_io(new StorageIO(this, new MemorySource(data, size))) {}

Storage::~Storage() { delete m_io; }

bool Storage::open() {
  try {
    return m_io->open();
  } catch (const std::bad_alloc&) {
    m_io->close();
    m_io->result = BadOLE;
    return false;
  }
}

void Storage::close() { m_io->close(); }

int Storage::result() { return m_io->result; }

std::uint64_t Storage::documentSize() { return m_io->opened ? m_io->document_bytes : 0; }

std::list<std::string> Storage::entries(const std::string& path) {
  std::list<std::string> result;
  if (!m_io->opened) return result;
  const int index = m_io->dirtree.find(path);
  if (index < 0 || !m_io->dirtree.entries[static_cast<std::size_t>(index)].dir) return result;
  for (uint32_t child : m_io->dirtree.children(static_cast<uint32_t>(index))) {
    result.push_back(m_io->dirtree.entries[child].name);
  }
  return result;
}

bool Storage::isDirectory(const std::string& name) {
  if (!m_io->opened) return false;
  const int index = m_io->dirtree.find(name);
  return index >= 0 && m_io->dirtree.entries[static_cast<std::size_t>(index)].dir;
}

// Stream

Stream::Stream(Storage* storage, const std::string& name) : m_io(nullptr) {
  if (storage == nullptr || !storage->m_io->opened) return;
  StorageIO* sio = storage->m_io;
  const int index = sio->dirtree.find(name);
  if (index < 0) return;
  const DirEntry& entry = sio->dirtree.entries[static_cast<std::size_t>(index)];
  if (entry.dir) return;
  try {
    m_io = new StreamIO(sio, entry, name);
  } catch (const std::bad_alloc&) {
    m_io = nullptr;
  }
}

Stream::~Stream() { delete m_io; }

std::string Stream::fullName() { return m_io != nullptr ? m_io->fullName : std::string(); }

unsigned long Stream::tell() { return m_io != nullptr ? m_io->m_pos : 0; }

void Stream::seek(unsigned long pos) {
  if (m_io != nullptr) m_io->m_pos = pos;
}

unsigned long Stream::size() { return m_io != nullptr ? m_io->entry.size : 0; }

int Stream::getch() { return m_io != nullptr ? m_io->getch() : -1; }

unsigned long Stream::read(unsigned char* data, unsigned long maxlen) {
  if (m_io == nullptr) return 0;
  const unsigned long bytes = m_io->read(m_io->m_pos, data, maxlen);
  m_io->m_pos += bytes;
  return bytes;
}

bool Stream::eof() { return m_io != nullptr ? m_io->eof : false; }

bool Stream::fail() { return m_io != nullptr ? m_io->fail : true; }

}  // namespace POLE
