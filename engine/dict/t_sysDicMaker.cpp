/*
 * Rebuilds the word dictionary from the packed source in three steps that unCompressToBin runs in
 * order: ReadPacked fills m_items and the source's header fields, ReadJianpin copies the jianpin
 * index and records unchanged, sort orders the items with cmp_new, and dumpToBin writes the
 * binary. dumpToBin depends on that order, because it groups adjacent items with equal pinyin into
 * runs and grows the trie as a pre-order walk in which a prefix comes before its extensions. Every
 * count read from the source is checked against the bytes left before anything is allocated or
 * indexed.
 */
#include "dict/t_sysDicMaker.h"

#include <algorithm>
#include <cstring>

#include "base/t_file.h"

using namespace n_coreFile;
using namespace n_byteCoding;

namespace {

// Every word takes at least two text units (its length and one character).
constexpr int64_t kMaxItems = kMaxTextUnits / 2;
// Skips are written as 16 bits and read back as signed values, so any longer distance is refused.
constexpr int kMaxSkip = 32767;

// Pinyin ids accepted from the source run from 0 to kMaxPinyinId; anything outside that range
// fails the read.
bool ValidId(int id) { return id >= 0 && id <= kMaxPinyinId; }

// A negative count fails exactly like a failed read.
bool ReadMakerCount(t_error& err, t_fileBufRead& src, int32_t& v) { return src.ReadInt(err, v) && v >= 0; }

}  // namespace

// Record layout: id count at byte 0, ids from 2, character count at 24, characters from 26,
// frequency at 48, name number at 50, nameY at 52, nameX at 56, gram-id low bits at 60, attribute
// at 62.
s_dicItem s_dicItem::FromRecord(const unsigned char* r) {
  s_dicItem item;
  item.m_nPy = Get16(r);
  for (int i = 0; i < kMaxSyllables; ++i) item.m_py[i] = GetS16(r + 2 + 2 * i);
  item.m_nChar = Get16(r + 24);
  for (int i = 0; i < kMaxSyllables; ++i) item.m_chars[i] = Get16(r + 26 + 2 * i);
  item.m_freq = Get16(r + 48);
  item.m_name = Get16(r + 50);
  item.m_nameY = GetS32(r + 52);
  item.m_nameX = GetS32(r + 56);
  item.m_gramLow = Get16(r + 60);
  item.m_attr = r[62];
  return item;
}

void s_dicItem::ToRecord(unsigned char* r) const {
  // Zeroing first leaves every byte not written below, such as byte 63, as zero.
  std::memset(r, 0, kItemRecordSize);
  Set16(r, m_nPy);
  for (int i = 0; i < kMaxSyllables; ++i) Set16(r + 2 + 2 * i, static_cast<uint16_t>(m_py[i]));
  Set16(r + 24, m_nChar);
  for (int i = 0; i < kMaxSyllables; ++i) Set16(r + 26 + 2 * i, m_chars[i]);
  Set16(r + 48, m_freq);
  Set16(r + 50, m_name);
  Set32(r + 52, static_cast<uint32_t>(m_nameY));
  Set32(r + 56, static_cast<uint32_t>(m_nameX));
  Set16(r + 60, m_gramLow);
  r[62] = m_attr;
}

void s_dicItem::setGramId(int id) {
  // For id 70000 the low field holds 70000 & 0xFFFF = 4464 and attribute bit 7 is set; GetGramId
  // adds 65536 back.
  m_gramLow = static_cast<uint16_t>(id & 0xFFFF);
  m_attr = static_cast<uint8_t>(id > 0xFFFF ? (m_attr | 0x80) : (m_attr & 0x7F));
}

int t_sysDicMaker::pykey(const int16_t* ids, int type) {
  // Type 2 keys a single syllable and type 4 a pair; -2 tells the caller an id is unusable, which
  // dumpToBin turns into an error.
  if (type == 2) return ValidId(ids[0]) ? pykey1(ids[0]) : -2;
  if (type == 4) return ValidId(ids[0]) && ValidId(ids[1]) ? pykey2(ids[0], ids[1]) : -2;
  return -1;
}

bool t_sysDicMaker::cmp_new(const s_dicItem& a, const s_dicItem& b) {
  const int n = std::min(a.m_nPy, b.m_nPy);
  for (int i = 0; i < n; ++i) {
    if (a.m_py[i] != b.m_py[i]) return a.m_py[i] < b.m_py[i];
  }
  if (a.m_nPy != b.m_nPy) return a.m_nPy < b.m_nPy;
  // Only the low 11 bits of the frequency word are compared, and the lower code sorts first.
  if (get_freq(a.m_freq) != get_freq(b.m_freq)) return get_freq(a.m_freq) < get_freq(b.m_freq);
  if ((a.m_attr & 0x80) != (b.m_attr & 0x80)) return (a.m_attr & 0x80) == 0;
  return a.m_gramLow < b.m_gramLow;
}

// The sort is stable, so items that compare equal keep the order ReadPacked produced.
void t_sysDicMaker::sort() { std::stable_sort(m_items.begin(), m_items.end(), cmp_new); }

bool t_sysDicMaker::unCompressToBin(t_error& err, t_fileBufRead& src, std::vector<unsigned char>& out) {
  // The jianpin block follows the packed items in the stream, so the two reads must run in this
  // order.
  if (!ReadPacked(err, src) || !ReadJianpin(err, src)) return false;
  sort();
  return dumpToBin(err, out);
}

// The packed items: one-syllable items as (character, pinyin id), longer
// ones as indexes of one-syllable items, then the per-item arrays, the name
// entries and the whole item records.
bool t_sysDicMaker::ReadPacked(t_error& err, t_fileBufRead& src) {
  int32_t packed = 0;
  // The source begins with version, format and the number of packed items.
  if (!src.ReadInt(err, m_version) || !src.ReadInt(err, m_format) || !ReadMakerCount(err, src, packed))
    return err << u"系统词库头信息错误";
  if (m_format != kFormatNew) return err << u"系统词库格式错误";
  int64_t sum = 0;
  for (int32_t& c : m_counts) {
    if (!ReadMakerCount(err, src, c)) return err << u"系统词库头信息错误";
  }
  // Entry 0 of m_counts is read but not summed; only the per-length counts must add up to the
  // packed total.
  for (int k = 1; k <= kMaxSyllables; ++k) sum += m_counts[k];
  // Each packed item needs at least 5 more bytes (frequency word, attribute byte, gram word), and
  // each whole item a full record, so a short stream fails here before anything is allocated.
  if (!ReadMakerCount(err, src, m_nWhole) || sum != packed || packed + int64_t{m_nWhole} > kMaxItems ||
      int64_t{packed} * 5 + int64_t{m_nWhole} * kItemRecordSize > src.GetRemain())
    return err << u"系统词库头信息错误";

  m_items.assign(static_cast<size_t>(packed) + static_cast<size_t>(m_nWhole), s_dicItem());
  const int singles = m_counts[1];
  uint16_t ch = 0;
  // Characters of one-syllable items are stored as deltas from the previous one: deltas 3, 2 give
  // characters 3 and 5. The sum wraps at 16 bits.
  for (int i = 0; i < singles; ++i) {
    uint16_t delta = 0;
    if (!src.ReadWord(err, delta)) return false;
    ch = static_cast<uint16_t>(ch + delta);
    m_items[i].m_nPy = m_items[i].m_nChar = 1;
    m_items[i].m_chars[0] = ch;
  }
  for (int i = 0; i < singles; ++i) {
    short id = 0;
    if (!src.ReadShort(err, id) || !ValidId(id)) return false;
    m_items[i].m_py[0] = id;
  }
  // Copies the pinyin id and character of one-syllable item `single` into slot pos; an index past
  // the singles fails the whole read.
  auto compose = [&](s_dicItem& item, int pos, uint32_t single) {
    if (single >= static_cast<uint32_t>(singles)) return false;
    item.m_py[pos] = m_items[single].m_py[0];
    item.m_chars[pos] = m_items[single].m_chars[0];
    return true;
  };
  int next = singles;
  // Two-syllable items use a running 32-bit sum: high half indexes the first single, low half the
  // second. A sum of 0x00020005 builds the item from singles 2 and 5.
  uint32_t pair = 0;
  for (int i = 0; i < m_counts[2]; ++i, ++next) {
    unsigned int delta = 0;
    if (!src.ReadDword(err, delta)) return false;
    pair += delta;
    s_dicItem& item = m_items[next];
    item.m_nPy = item.m_nChar = 2;
    if (!compose(item, 0, pair >> 16) || !compose(item, 1, pair & 0xFFFF)) return false;
  }
  // Longer items list one 16-bit single index per syllable, so their characters and pinyin come
  // only from one-syllable items.
  for (int k = 3; k <= kMaxSyllables; ++k) {
    for (int i = 0; i < m_counts[k]; ++i, ++next) {
      s_dicItem& item = m_items[next];
      item.m_nPy = item.m_nChar = static_cast<uint16_t>(k);
      for (int j = 0; j < k; ++j) {
        uint16_t single = 0;
        if (!src.ReadWord(err, single) || !compose(item, j, single)) return false;
      }
    }
  }

  // The frequency words are held back because their bit 15 is ORed into the attribute byte, which
  // the following loop overwrites.
  std::vector<uint16_t> freqWords(packed);
  for (auto& w : freqWords) {
    if (!src.ReadWord(err, w)) return false;
  }
  for (int i = 0; i < packed; ++i) {
    if (!src.ReadByte(err, m_items[i].m_attr)) return false;
  }
  for (int i = 0; i < packed; ++i) {
    if (!src.ReadWord(err, m_items[i].m_gramLow)) return false;
  }
  int32_t names = 0;
  // Each name entry takes 12 bytes (item index, nameX, nameY), which bounds the count against the
  // bytes left.
  if (!ReadMakerCount(err, src, names) || names > kMaxNameRecords || int64_t{names} * 12 > src.GetRemain())
    return false;
  for (int k = 0; k < names; ++k) {
    int32_t index = 0;
    if (!src.ReadInt(err, index) || index < 0 || index >= packed) return false;
    s_dicItem& item = m_items[index];
    // Name numbers start at 1 so that 0 means no name; a repeated index keeps the last entry's
    // number and values.
    item.m_name = static_cast<uint16_t>(k + 1);
    if (!src.ReadInt(err, item.m_nameX) || !src.ReadInt(err, item.m_nameY)) return false;
  }
  for (int i = 0; i < packed; ++i) {
    m_items[i].m_freq = static_cast<uint16_t>(get_freq(freqWords[i]));
    if (is_big(freqWords[i])) m_items[i].m_attr |= 0x80;
  }

  // Whole items arrive as full records after the packed ones and only have their counts and ids
  // checked and their frequency masked to 11 bits.
  unsigned char record[kItemRecordSize];
  for (int i = 0; i < m_nWhole; ++i) {
    if (!src.Read(err, record, kItemRecordSize)) return false;
    s_dicItem item = s_dicItem::FromRecord(record);
    if (item.m_nPy < 1 || item.m_nPy > kMaxSyllables || item.m_nChar < 1 || item.m_nChar > kMaxSyllables) return false;
    for (int j = 0; j < item.m_nPy; ++j) {
      if (!ValidId(item.m_py[j])) return false;
    }
    item.m_freq = static_cast<uint16_t>(get_freq(item.m_freq));
    m_items[static_cast<size_t>(packed) + i] = item;
  }
  return true;
}

bool t_sysDicMaker::ReadJianpin(t_error& err, t_fileBufRead& src) {
  // The jianpin index has a fixed size; the record count that follows is bounded before the
  // records are read into one buffer.
  if (!src.Read(err, m_jpIndex, kJpIndexSize) || !ReadMakerCount(err, src, m_nJp) || m_nJp > kMaxJpRecords)
    return false;
  m_jpRecords.resize(static_cast<size_t>(m_nJp) * kJpRecordSize);
  return m_nJp == 0 || src.Read(err, m_jpRecords.data(), m_jpRecords.size());
}

namespace {

// The pinyin trie under construction: nodes in pre-order with their parent
// and next sibling, turned into skips once every node is known.
struct t_trieBuild {
  std::vector<int16_t> py;
  std::vector<int32_t> word;
  // Parent of each node, -1 for a node holding the third syllable of a word, which hangs directly
  // under its key.
  std::vector<int32_t> parent;
  // Index of the next sibling, -1 until a later node at the same depth is linked to it.
  std::vector<int32_t> next;

  int Add(int16_t id, int32_t firstWord, int32_t up) {
    py.push_back(id);
    word.push_back(firstWord);
    parent.push_back(up);
    next.push_back(-1);
    return static_cast<int>(py.size()) - 1;
  }
  // A node with a later sibling stores the distance to it, which in pre-order spans its own
  // subtree. Without a sibling, 0 means its children follow directly and -1 means it has neither.
  int Skip(int n) const {
    const bool children = n + 1 < static_cast<int>(py.size()) && parent[n + 1] == n;
    if (next[n] >= 0) return next[n] - n;
    return children ? 0 : -1;
  }
};

// Items with equal pinyin form one run in the output.
bool SamePinyin(const s_dicItem& a, const s_dicItem& b) {
  return a.m_nPy == b.m_nPy && std::equal(a.m_py, a.m_py + a.m_nPy, b.m_py);
}

}  // namespace

// The output is a header of seven 32-bit values, then a 10-byte entry per key, word records, trie
// nodes, text units, name records and the jianpin tables copied from the source. Each run of equal
// pinyin writes its words, then records its key and, for three or more syllables, its trie path.
bool t_sysDicMaker::dumpToBin(t_error& err, std::vector<unsigned char>& out) {
  const int count = size();
  if (count == 0) return err << u"系统词库为空";

  std::vector<int32_t> keyChild(kKeyCount, -1), keyWord(kKeyCount, -1);
  // Keys that no word uses keep mask 0xFFFF and child and word -1.
  std::vector<uint16_t> keyMask(kKeyCount, 0xFFFF);
  std::vector<bool> keyTouched(kKeyCount, false);
  t_trieBuild trie;
  std::vector<uint16_t> text;
  std::vector<unsigned char> words(static_cast<size_t>(count) * kWordRecordSize);
  // Name record 0 stays zero so that name number 0 means none; the header therefore counts
  // nameCount + 1 records.
  std::vector<unsigned char> names(kNameRecordSize, 0);
  int nameCount = 0;

  int path[kMaxSyllables] = {};
  const s_dicItem* previous = nullptr;
  for (int first = 0; first < count;) {
    const s_dicItem& head = m_items[first];
    int last = first;
    while (last + 1 < count && SamePinyin(m_items[last + 1], head)) ++last;

    // Word records and texts of the run.
    for (int j = first; j <= last; ++j) {
      const s_dicItem& item = m_items[j];
      const uint32_t offset = static_cast<uint32_t>(text.size());
      // Both the offset field and the whole text area have fixed limits; the next word's offset
      // and its length unit plus characters must fit them.
      if (offset > kMaxTextOffset || text.size() + 1 + item.m_nChar > static_cast<size_t>(kMaxTextUnits))
        return err << u"系统词库文字超出容量";
      // Each text is an lstring: a unit holding its length in bytes, then its characters, so 3
      // characters give 6 followed by 3 units.
      text.push_back(static_cast<uint16_t>(item.m_nChar * 2));
      text.insert(text.end(), item.m_chars, item.m_chars + item.m_nChar);
      int name = 0;
      if (item.m_name != 0) {
        if (nameCount == kMaxNameRecords) return err << u"系统词库姓名超出容量";
        name = ++nameCount;
        Append8(names, static_cast<unsigned>(item.m_nameX) & 0xFF);
        Append32(names, static_cast<uint32_t>(item.m_nameY));
      }
      // The last word of a run adds kRunMark to its text offset, which is how readers find where
      // the run ends. Name bits above the fifth go to bit 22 and up.
      const uint32_t packed = (offset + (j == last ? kRunMark : 0)) | (static_cast<uint32_t>(name >> 5) << 22);
      unsigned char* rec = words.data() + static_cast<size_t>(j) * kWordRecordSize;
      Set16(rec, item.m_gramLow);
      Set32(rec + 2, packed);
      rec[6] = item.m_attr;
      // The low 5 bits of the name number share the frequency word above its 11-bit code: name 40
      // puts 8 here and 1 at bit 22 of the packed field.
      Set16(rec + 7, static_cast<uint16_t>(get_freq(item.m_freq) | ((name & 31) << 11)));
    }

    // Key index and trie.
    const int n = head.m_nPy;
    // One or two syllables key by their ids directly; longer words key by their first two and use
    // the trie for the rest.
    const int key = pykey(head.m_py, n == 1 ? 2 : 4);
    if (key < 0) return err << u"系统词库拼音错误";
    if (!keyTouched[key]) {
      keyTouched[key] = true;
      // The mask of a used key starts empty and collects a bit for each third syllable below it.
      keyMask[key] = 0;
    }
    if (n <= 2) {
      // For one or two syllables the key entry points straight at the first word of the run.
      keyWord[key] = first;
    } else {
      int shared = 0;
      if (previous != nullptr) {
        while (shared < previous->m_nPy && shared < n && previous->m_py[shared] == head.m_py[shared]) ++shared;
      }
      // Nodes start at the third syllable. After run a-b-c, run a-b-d shares 2, adds node d at
      // depth 2 and links c's next to it; run a-b-c-e shares 3 and hangs e under c.
      for (int j = std::max(shared, 2); j < n; ++j) {
        const int up = j == 2 ? -1 : path[j - 1];
        const int node = trie.Add(head.m_py[j], j == n - 1 ? first : -1, up);
        if (static_cast<int>(trie.py.size()) > kMaxNodes) return err << u"系统词库节点超出容量";
        // A shorter previous word that is a prefix of this one needs no sibling link, because this
        // node becomes its child.
        if (j == shared && previous->m_nPy > j) trie.next[path[j]] = node;
        if (j == 2) {
          keyMask[key] |= pyBit16(head.m_py[2]);
          if (keyChild[key] == -1) keyChild[key] = node;
        }
        path[j] = node;
      }
    }
    previous = &head;
    first = last + 1;
  }

  const int nodes = static_cast<int>(trie.py.size());
  std::vector<unsigned char> nodeBytes(static_cast<size_t>(nodes) * kNodeSize);
  for (int i = 0; i < nodes; ++i) {
    // Skips are computed only now, when every node and sibling link is known.
    const int skip = trie.Skip(i);
    if (skip > kMaxSkip) return err << u"系统词库节点跨度超出容量";
    unsigned char* rec = nodeBytes.data() + static_cast<size_t>(i) * kNodeSize;
    Set16(rec, static_cast<uint16_t>(skip));
    Set16(rec + 2, static_cast<uint16_t>(trie.py[i]));
    Set32(rec + 4, static_cast<uint32_t>(trie.word[i]));
  }

  // The format written is always the new one, whatever the source's other fields.
  Append32(out, static_cast<uint32_t>(m_version));
  Append32(out, kFormatNew);
  Append32(out, static_cast<uint32_t>(nodes));
  Append32(out, static_cast<uint32_t>(count));
  Append32(out, static_cast<uint32_t>(text.size()));
  Append32(out, static_cast<uint32_t>(nameCount + 1));
  Append32(out, static_cast<uint32_t>(m_nJp));
  for (int key = 0; key < kKeyCount; ++key) {
    Append32(out, static_cast<uint32_t>(keyChild[key]));
    Append32(out, static_cast<uint32_t>(keyWord[key]));
    Append16(out, keyMask[key]);
  }
  out.insert(out.end(), words.begin(), words.end());
  out.insert(out.end(), nodeBytes.begin(), nodeBytes.end());
  for (uint16_t unit : text) Append16(out, unit);
  out.insert(out.end(), names.begin(), names.end());
  out.insert(out.end(), m_jpIndex, m_jpIndex + kJpIndexSize);
  out.insert(out.end(), m_jpRecords.begin(), m_jpRecords.end());
  return true;
}
