// The compound-document writer of the skin fixture kit. A document is laid
// out in this sector order: FAT sectors, DIFAT sectors, the directory, the
// mini FAT, the mini stream, then each large stream in the order added.
// Every chain is contiguous; the damage hooks and CfbLayout let tests break
// any of it afterwards.
#include "ui/skn/tests/kit/cfb_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sknkit {

namespace {

// FAT entry values as this writer uses them: a free sector, the end of a chain, a sector that
// holds FAT, and a sector that holds DIFAT. kNoStream fills a directory link that points nowhere.
constexpr uint32_t kFree = 0xFFFFFFFFu;
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kFatSect = 0xFFFFFFFDu;
constexpr uint32_t kDifSect = 0xFFFFFFFCu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
// Streams shorter than this go into the mini stream in 64-byte mini sectors, and longer ones get
// whole sectors. For example, 4095 bytes take 64 mini sectors, while 4096 bytes take one 4096-byte
// sector or eight 512-byte ones.
constexpr uint32_t kThreshold = 4096;
constexpr uint32_t kMiniShift = 6;
constexpr uint32_t kMiniSize = 1u << kMiniShift;
// The header lists the first 109 FAT sector numbers itself. Once there are more FAT sectors than
// that, DIFAT sectors are needed.
constexpr uint32_t kHeaderFatSlots = 109;
// Each directory record is 128 bytes, so a 512-byte sector holds 4 records and a 4096-byte sector
// holds 32.
constexpr uint32_t kDirRecord = 128;

// "/a/b", "a/b" and "/a/b/" all become "/a/b"; the root is "/".
std::vector<std::string> SplitPath(const std::string& path) {
  // Empty parts are dropped, so "//a" splits like "/a", and "" or "/" gives no parts at all.
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Joins only the first `count` parts, so {"a","b"} with count 1 gives "/a". A count of 0 gives the
// root.
std::string JoinPath(const std::vector<std::string>& parts, std::size_t count) {
  if (count == 0) return "/";
  std::string path;
  for (std::size_t i = 0; i < count; ++i) path += "/" + parts[i];
  return path;
}

std::string NormalizePath(const std::string& path) {
  const auto parts = SplitPath(path);
  return JoinPath(parts, parts.size());
}

// UTF-8 to UTF-16 (well-formed input is assumed; stray bytes map to U+FFFD).
std::u16string Utf16(const std::string& utf8) {
  // Only the lead byte picks the sequence length, and continuation bytes are masked without being
  // checked. For example, C3 A9 gives 0xE9, and U+1F600 becomes the surrogate pair D83D DE00.
  std::u16string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      cp = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      len = 2;
    } else if ((b0 & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
      cp = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
      len = 3;
    } else if ((b0 & 0xF8) == 0xF0 && i + 3 < utf8.size()) {
      cp = ((b0 & 0x07u) << 18) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(utf8[i + 3]) & 0x3Fu);
      len = 4;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

// Rounds up, and b must not be 0: CeilDiv(130, 64) is 3. The result is narrowed to 32 bits.
uint32_t CeilDiv(uint64_t a, uint64_t b) { return static_cast<uint32_t>((a + b - 1) / b); }

// Little-endian store with no bounds check; PokeU16 and PokeU32 are the checked forms for callers.
void Put16(Bytes& bytes, std::size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes& bytes, std::size_t offset, uint32_t value) {
  for (unsigned i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

struct CfbWriter::Node {
  std::string path;  // normalized
  std::string name;  // last path element (UTF-8)
  bool isDir = false;
  Bytes bytes;
  std::vector<std::size_t> kids;  // node indices, in the order added
  // Set by setRawName. When it is set, build writes rawUnits and rawLength exactly as given
  // instead of the UTF-16 form of name.
  bool rawName = false;
  std::u16string rawUnits;
  uint16_t rawLength = 0;
  int siblingChain = 0;  // 0 balanced, 1 right links, 2 left links
};

// Linear search over the normalized path. The index is both the node's position and its directory
// record number, because build writes the records in node order. Returns UINT32_MAX when no entry
// has that path.
uint32_t CfbLayout::entryOf(const std::string& path) const {
  const std::string normalized = NormalizePath(path);
  for (const auto& [p, index] : entryIndex) {
    if (p == normalized) return index;
  }
  return UINT32_MAX;
}

// Only streams have chains, so a storage or an unknown path gives null. The pointer stays valid
// only while this layout's chains are unchanged.
const std::vector<uint32_t>* CfbLayout::chainOf(const std::string& path) const {
  const std::string normalized = NormalizePath(path);
  for (const auto& [p, chain] : chains) {
    if (p == normalized) return &chain;
  }
  return nullptr;
}

// Only 512-byte or 4096-byte sectors are accepted. Node 0 is always the root, and build relies on
// this when it writes record 0 with type 5 and the mini stream's start and size.
CfbWriter::CfbWriter(int sectorShift) : m_shift(sectorShift) {
  if (sectorShift != 9 && sectorShift != 12) throw std::invalid_argument("sector shift must be 9 or 12");
  auto* root = new Node;
  root->path = "/";
  root->name = "Root Entry";
  root->isDir = true;
  m_nodes.push_back(root);
}

// The writer owns every node in m_nodes.
CfbWriter::~CfbWriter() {
  for (Node* node : m_nodes) delete node;
}

// Creates each missing ancestor in turn and reuses storages that already exist. A stream met on
// the way throws. When a node is new, `found` still equals its index because it was set to the
// size before the push.
void CfbWriter::addStorage(const std::string& path) {
  const auto parts = SplitPath(path);
  std::size_t parent = 0;
  for (std::size_t depth = 1; depth <= parts.size(); ++depth) {
    const std::string sub = JoinPath(parts, depth);
    std::size_t found = m_nodes.size();
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
      if (m_nodes[i]->path == sub) found = i;
    }
    if (found == m_nodes.size()) {
      auto* node = new Node;
      node->path = sub;
      node->name = parts[depth - 1];
      node->isDir = true;
      m_nodes.push_back(node);
      m_nodes[parent]->kids.push_back(found);
    } else if (!m_nodes[found]->isDir) {
      throw std::invalid_argument("a stream cannot hold entries: " + sub);
    }
    parent = found;
  }
}

// A stream at an existing path has its bytes replaced and keeps its place among its siblings. The
// parent storage is made first, so the lookup at 912 always finds it; for a top-level stream that
// parent is the root, index 0.
void CfbWriter::addStream(const std::string& path, Bytes bytes) {
  const auto parts = SplitPath(path);
  if (parts.empty()) throw std::invalid_argument("a stream needs a name");
  addStorage(JoinPath(parts, parts.size() - 1));
  const std::string normalized = JoinPath(parts, parts.size());
  for (Node* node : m_nodes) {
    if (node->path == normalized) {
      if (node->isDir) throw std::invalid_argument("a storage of that path exists: " + normalized);
      node->bytes = std::move(bytes);
      return;
    }
  }
  std::size_t parent = 0;
  const std::string parentPath = JoinPath(parts, parts.size() - 1);
  for (std::size_t i = 0; i < m_nodes.size(); ++i) {
    if (m_nodes[i]->path == parentPath) parent = i;
  }
  auto* node = new Node;
  node->path = normalized;
  node->name = parts.back();
  node->bytes = std::move(bytes);
  m_nodes[parent]->kids.push_back(m_nodes.size());
  m_nodes.push_back(node);
}

// Applies to a storage, a stream or the root ("/"). The length field need not match the units, and
// build writes at most 32 units.
void CfbWriter::setRawName(const std::string& path, std::u16string units, uint16_t lengthField) {
  const std::string normalized = NormalizePath(path);
  for (Node* node : m_nodes) {
    if (node->path == normalized) {
      node->rawName = true;
      node->rawUnits = std::move(units);
      node->rawLength = lengthField;
      return;
    }
  }
  throw std::invalid_argument("no entry " + normalized);
}

// Replaces the balanced sibling tree with a chain: the first child hangs from the storage's child
// link, and each later child hangs from the right link of the one before it (the left link when
// useLeft is set).
void CfbWriter::chainSiblings(const std::string& folder, bool useLeft) {
  const std::string normalized = NormalizePath(folder);
  for (Node* node : m_nodes) {
    if (node->path == normalized && node->isDir) {
      node->siblingChain = useLeft ? 2 : 1;
      return;
    }
  }
  throw std::invalid_argument("no storage " + normalized);
}

// A floor, not an exact count: build uses whichever is larger, this or the number of FAT sectors
// it needs.
void CfbWriter::forceFatSectors(uint32_t fatSectors) { m_fatSectors = fatSectors; }

Bytes CfbWriter::build(CfbLayout* layout) const {
  const uint32_t S = 1u << m_shift;
  const uint32_t perSector = S / 4;
  const auto entryCount = static_cast<uint32_t>(m_nodes.size());

  // Sizes of every region, in sectors.
  const uint32_t dirSectors = CeilDiv(uint64_t{entryCount} * kDirRecord, S);
  // kEndOfChain stays for empty and large streams, so an empty stream's directory record gets that
  // value as its start.
  std::vector<uint32_t> miniStart(m_nodes.size(), kEndOfChain);
  std::vector<uint32_t> bigCount(m_nodes.size(), 0);
  uint32_t miniTotal = 0;
  uint32_t bigSectors = 0;
  for (std::size_t i = 0; i < m_nodes.size(); ++i) {
    const Node& node = *m_nodes[i];
    if (node.isDir) continue;
    const auto size = static_cast<uint32_t>(node.bytes.size());
    if (size < kThreshold) {
      if (size > 0) miniStart[i] = miniTotal;
      // Mini sectors are handed out in node order. A 100-byte stream takes 2 of them and still
      // advances miniTotal when it is the last one.
      miniTotal += CeilDiv(size, kMiniSize);
    } else {
      bigCount[i] = CeilDiv(size, S);
      bigSectors += bigCount[i];
    }
  }
  // With 512-byte sectors and miniTotal 10, the mini stream holds 640 bytes, which is 2 sectors.
  // The mini FAT needs 40 bytes, which is 1 sector.
  const uint32_t miniStreamSectors = CeilDiv(uint64_t{miniTotal} * kMiniSize, S);
  const uint32_t miniFatSectors = CeilDiv(uint64_t{miniTotal} * 4, S);
  const uint32_t dataSectors = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
  // The FAT must also cover its own sectors and the DIFAT sectors, whose count depends on the
  // FAT's, so this repeats until neither count changes. For example, 300 data sectors at 128
  // entries per sector give CeilDiv(301,128) = 3, then CeilDiv(303,128) = 3, which is stable.
  uint32_t fatCount = 1;
  uint32_t difatCount = 0;
  for (;;) {
    const uint32_t need = std::max(CeilDiv(uint64_t{dataSectors} + fatCount + difatCount, perSector), m_fatSectors);
    // Each DIFAT sector holds perSector - 1 FAT numbers. So 200 FAT sectors at 128 per sector need
    // CeilDiv(91, 127) = 1 DIFAT sector.
    const uint32_t difatNeed = need > kHeaderFatSlots ? CeilDiv(need - kHeaderFatSlots, perSector - 1) : 0;
    if (need == fatCount && difatNeed == difatCount) break;
    fatCount = need;
    difatCount = difatNeed;
  }

  // Sector numbers.
  const uint32_t fatFirst = 0;
  // The regions follow one another with no gaps, in the order given in the file comment; large
  // streams follow in node order.
  const uint32_t difatFirst = fatFirst + fatCount;
  const uint32_t dirFirst = difatFirst + difatCount;
  const uint32_t miniFatFirst = dirFirst + dirSectors;
  const uint32_t miniStreamFirst = miniFatFirst + miniFatSectors;
  uint32_t next = miniStreamFirst + miniStreamSectors;
  std::vector<uint32_t> bigStart(m_nodes.size(), kEndOfChain);
  for (std::size_t i = 0; i < m_nodes.size(); ++i) {
    if (bigCount[i] == 0) continue;
    bigStart[i] = next;
    next += bigCount[i];
  }
  const uint32_t sectorCount = next;

  // The header occupies one sector-sized region in front of sector 0, so sector n starts at (n +
  // 1) * S. With 4096-byte sectors the header region is mostly zeros.
  Bytes doc(static_cast<std::size_t>(sectorCount + 1) * S, 0);
  auto sectorOffset = [S](uint32_t n) { return static_cast<std::size_t>(n + 1) * S; };
  auto range = [](uint32_t first, uint32_t count) {
    std::vector<uint32_t> chain(count);
    for (uint32_t i = 0; i < count; ++i) chain[i] = first + i;
    return chain;
  };

  // FAT.
  std::vector<uint32_t> fat(static_cast<std::size_t>(fatCount) * perSector, kFree);
  // Points each sector at the next one and the last at end of chain; an empty chain writes
  // nothing.
  auto link = [&fat](const std::vector<uint32_t>& chain) {
    for (std::size_t i = 0; i < chain.size(); ++i) fat[chain[i]] = i + 1 < chain.size() ? chain[i + 1] : kEndOfChain;
  };
  for (uint32_t i = 0; i < fatCount; ++i) fat[fatFirst + i] = kFatSect;
  for (uint32_t i = 0; i < difatCount; ++i) fat[difatFirst + i] = kDifSect;
  const auto dirChain = range(dirFirst, dirSectors);
  const auto miniFatChain = range(miniFatFirst, miniFatSectors);
  const auto miniStreamChain = range(miniStreamFirst, miniStreamSectors);
  link(dirChain);
  link(miniFatChain);
  link(miniStreamChain);
  for (std::size_t i = 0; i < m_nodes.size(); ++i) {
    if (bigCount[i] > 0) link(range(bigStart[i], bigCount[i]));
  }
  // Keeps the file offset of every FAT entry so tests can patch a link later. With S = 512, entry
  // 130 lies in FAT sector 1 at word 2, which is offset 2 * 512 + 8 = 1032.
  std::vector<uint32_t> fatValueOffset(fat.size());
  for (std::size_t n = 0; n < fat.size(); ++n) {
    fatValueOffset[n] =
        static_cast<uint32_t>(sectorOffset(fatFirst + static_cast<uint32_t>(n / perSector)) + (n % perSector) * 4);
    Put32(doc, fatValueOffset[n], fat[n]);
  }

  // DIFAT: each sector holds perSector - 1 FAT sector numbers and, in its
  // last word, the next DIFAT sector.
  for (uint32_t d = 0; d < difatCount; ++d) {
    const std::size_t base = sectorOffset(difatFirst + d);
    for (uint32_t j = 0; j + 1 < perSector; ++j) {
      // k is the ordinal of the FAT sector this slot names, counting on from the 109 the header
      // holds. Slots past fatCount stay free.
      const uint64_t k = kHeaderFatSlots + uint64_t{d} * (perSector - 1) + j;
      Put32(doc, base + j * 4, k < fatCount ? fatFirst + static_cast<uint32_t>(k) : kFree);
    }
    // The last word of each DIFAT sector links to the next DIFAT sector, or ends the chain.
    Put32(doc, base + (perSector - 1) * 4, d + 1 < difatCount ? difatFirst + d + 1 : kEndOfChain);
  }

  // Mini FAT and mini stream.
  std::vector<uint32_t> miniFat(static_cast<std::size_t>(miniFatSectors) * perSector, kFree);
  std::vector<uint32_t> miniFatValueOffset(miniFat.size());
  std::vector<std::pair<std::string, std::vector<uint32_t>>> chains;
  // The FAT already links the large streams, so this pass links the mini chains and copies every
  // stream's bytes into place. It also records each stream's chain in node order; an empty stream
  // gets an empty chain.
  for (std::size_t i = 0; i < m_nodes.size(); ++i) {
    const Node& node = *m_nodes[i];
    if (node.isDir) continue;
    const auto size = static_cast<uint32_t>(node.bytes.size());
    std::vector<uint32_t> chain;
    if (size < kThreshold) {
      chain = size > 0 ? range(miniStart[i], CeilDiv(size, kMiniSize)) : std::vector<uint32_t>{};
      for (std::size_t c = 0; c < chain.size(); ++c)
        miniFat[chain[c]] = c + 1 < chain.size() ? chain[c + 1] : kEndOfChain;
      if (size > 0)
        std::memcpy(&doc[sectorOffset(miniStreamFirst) + miniStart[i] * kMiniSize], node.bytes.data(), size);
    } else {
      chain = range(bigStart[i], bigCount[i]);
      std::memcpy(&doc[sectorOffset(bigStart[i])], node.bytes.data(), size);
    }
    chains.emplace_back(node.path, std::move(chain));
  }
  // Mini FAT offsets are kept for patching in the same way as the FAT offsets.
  for (std::size_t n = 0; n < miniFat.size(); ++n) {
    miniFatValueOffset[n] =
        static_cast<uint32_t>(sectorOffset(miniFatFirst + static_cast<uint32_t>(n / perSector)) + (n % perSector) * 4);
    Put32(doc, miniFatValueOffset[n], miniFat[n]);
  }

  // Directory: sibling links, then the records.
  std::vector<uint32_t> left(m_nodes.size(), kNoStream), right(m_nodes.size(), kNoStream),
      child(m_nodes.size(), kNoStream);
  for (std::size_t i = 0; i < m_nodes.size(); ++i) {
    const Node& node = *m_nodes[i];
    if (node.kids.empty()) continue;
    // Chain mode: each child links to the next one in the order added.
    if (node.siblingChain != 0) {
      child[i] = static_cast<uint32_t>(node.kids[0]);
      for (std::size_t k = 0; k + 1 < node.kids.size(); ++k) {
        (node.siblingChain == 2 ? left : right)[node.kids[k]] = static_cast<uint32_t>(node.kids[k + 1]);
      }
      continue;
    }
    // Balanced: the middle child is the subtree's root.
    struct Span {
      std::size_t lo, hi;
      uint32_t* slot;
    };
    // Each Span is a half-open range of kids plus the slot that receives that range's root. For 5
    // kids, kid 2 becomes the root, kid 1 its left and kid 0 kid 1's left; kid 4 becomes kid 2's
    // right and kid 3 kid 4's left. The tree is balanced by insertion order.
    std::vector<Span> work{{0, node.kids.size(), &child[i]}};
    while (!work.empty()) {
      const Span span = work.back();
      work.pop_back();
      if (span.lo >= span.hi) continue;
      const std::size_t mid = span.lo + (span.hi - span.lo) / 2;
      const std::size_t id = node.kids[mid];
      *span.slot = static_cast<uint32_t>(id);
      work.push_back({span.lo, mid, &left[id]});
      work.push_back({mid + 1, span.hi, &right[id]});
    }
  }
  const std::size_t dirBase = sectorOffset(dirFirst);
  std::vector<uint32_t> entryOffset(m_nodes.size());
  // Records go in node order, so record n is node n. The rest of the last directory sector is
  // filled with unused records.
  for (uint32_t slot = 0; slot < dirSectors * (S / kDirRecord); ++slot) {
    const std::size_t at = dirBase + std::size_t{slot} * kDirRecord;
    // An unused record is zero except for its three links.
    if (slot >= entryCount) {  // unused record
      Put32(doc, at + kDirLeft, kNoStream);
      Put32(doc, at + kDirRight, kNoStream);
      Put32(doc, at + kDirChild, kNoStream);
      continue;
    }
    const Node& node = *m_nodes[slot];
    entryOffset[slot] = static_cast<uint32_t>(at);
    std::u16string units;
    uint16_t lengthField;
    // A raw name is written as given and is never rejected for length; only its first 32 units are
    // stored.
    if (node.rawName) {
      units = node.rawUnits;
      lengthField = node.rawLength;
    } else {
      units = Utf16(node.name);
      if (units.size() > 31) throw std::invalid_argument("name longer than 31 units: " + node.path);
      // The length field counts bytes, including the terminating zero unit: "Root Entry" has 10
      // units and gives 22.
      lengthField = static_cast<uint16_t>(2 * (units.size() + 1));
    }
    for (std::size_t u = 0; u < units.size() && u < 32; ++u) Put16(doc, at + 2 * u, units[u]);
    Put16(doc, at + kDirNameLength, lengthField);
    // The root gets 5, a storage 1, and a stream 2.
    doc[at + kDirType] = slot == 0 ? 5 : node.isDir ? 1 : 2;
    doc[at + kDirType + 1] = 1;  // black
    Put32(doc, at + kDirLeft, left[slot]);
    Put32(doc, at + kDirRight, right[slot]);
    Put32(doc, at + kDirChild, child[slot]);
    // The root's start and size describe the mini stream, which is miniTotal * 64 bytes. Other
    // storages keep zero start and size.
    if (slot == 0) {
      Put32(doc, at + kDirStart, miniStreamSectors > 0 ? miniStreamFirst : kEndOfChain);
      Put32(doc, at + kDirSize, miniTotal * kMiniSize);
    } else if (!node.isDir) {
      const auto size = static_cast<uint32_t>(node.bytes.size());
      // The start is a sector for large streams and a mini sector for small ones.
      Put32(doc, at + kDirStart, size >= kThreshold ? bigStart[slot] : miniStart[slot]);
      Put32(doc, at + kDirSize, size);
    }
  }

  // Header.
  static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(doc.data(), kSignature, 8);
  Put16(doc, 24, 0x3E);
  Put16(doc, 26, m_shift == 12 ? 4 : 3);
  Put16(doc, 28, 0xFFFE);
  Put16(doc, kHdrBShift, static_cast<uint16_t>(m_shift));
  Put16(doc, kHdrSShift, kMiniShift);
  // The directory sector count is written only for 4096-byte sectors.
  Put32(doc, 40, m_shift == 12 ? dirSectors : 0);
  Put32(doc, kHdrNumBat, fatCount);
  Put32(doc, kHdrDirentStart, dirFirst);
  Put32(doc, kHdrThreshold, kThreshold);
  Put32(doc, kHdrSbatStart, miniFatSectors > 0 ? miniFatFirst : kEndOfChain);
  Put32(doc, kHdrNumSbat, miniFatSectors);
  Put32(doc, kHdrMbatStart, difatCount > 0 ? difatFirst : kEndOfChain);
  Put32(doc, kHdrNumMbat, difatCount);
  // The header slots name the first FAT sectors, the rest are free, and any DIFAT sectors carry on
  // from slot 109.
  for (uint32_t i = 0; i < kHeaderFatSlots; ++i) {
    Put32(doc, kHdrBatBlocks + 4 * i, i < fatCount ? fatFirst + i : kFree);
  }

  // The layout is reset before it is filled, and every offset in it refers to the document
  // returned here.
  if (layout != nullptr) {
    *layout = CfbLayout();
    layout->sectorSize = S;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) layout->entryIndex.emplace_back(m_nodes[i]->path, uint32_t(i));
    layout->entryOffset = std::move(entryOffset);
    layout->fatValueOffset = std::move(fatValueOffset);
    layout->miniFatValueOffset = std::move(miniFatValueOffset);
    layout->chains = std::move(chains);
    layout->fatSectors = range(fatFirst, fatCount);
    layout->difatSectors = range(difatFirst, difatCount);
    layout->dirChain = dirChain;
    layout->miniFatChain = miniFatChain;
    layout->miniStreamChain = miniStreamChain;
    layout->sectorCount = sectorCount;
  }
  return doc;
}

// Throws instead of writing past the end of the document, so a test's bad offset shows up as an
// error.
void PokeU16(Bytes& bytes, std::size_t offset, uint16_t value) {
  if (offset + 2 > bytes.size()) throw std::out_of_range("PokeU16 beyond the document");
  Put16(bytes, offset, value);
}

void PokeU32(Bytes& bytes, std::size_t offset, uint32_t value) {
  if (offset + 4 > bytes.size()) throw std::out_of_range("PokeU32 beyond the document");
  Put32(bytes, offset, value);
}

}  // namespace sknkit
