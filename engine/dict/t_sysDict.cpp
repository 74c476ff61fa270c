/*
 * Maps the word dictionary written by t_sysDicMaker and answers word, name and jianpin look-ups
 * from the mapping. Attach checks the header, bounds every section against what can be read, and
 * walks every stored reference in ValidateStructure before publishing the section pointers; any
 * failure detaches. A look-up follows a pinyin lstring through t_sysDictIterator to the first word
 * of a run, then steps through that run with GetWord until its last record, comparing texts. The
 * name checks split a word into syllable ranges and test the name attribute bits of the sub-words
 * found.
 */
#include "dict/t_sysDict.h"

#include <algorithm>

#include "base/lstring.h"
#include "base/n_crossProcessNames.h"
#include "base/t_file.h"
#include "base/t_path.h"
#include "base/t_singleton.h"
#include "dict/t_sysDictIterator.h"

using namespace n_coreFile;
using namespace n_byteCoding;

namespace {

constexpr const char16_t* kMappingName = n_crossProcessNames::c_coreDictMap;
// Size assumed when the file size cannot be read and the caller allows a fallback; the mapping
// length still caps what is read.
constexpr unsigned long kFallbackSize = 52428800;

// Pinyin lstrings hold one 2-byte id per syllable after a 2-byte length; a null pointer counts as
// no syllables.
int SyllableCount(const unsigned char* pys) { return pys == nullptr ? 0 : n_lstring::GetLen(pys) / 2; }
int SyllableAt(const unsigned char* pys, int i) { return GetS16(pys + 2 + 2 * i); }

}  // namespace

t_sysDict& t_sysDict::Instance() {
  return t_singleton<t_sysDict, e_singletonLife::untilDestroy>::Get([] { return new t_sysDict(); });
}

// Any format other than the old or new one maps to 0, which Attach rejects.
int t_sysDict::GetFormat(int format) { return format == kFormatOld || format == kFormatNew ? format : 0; }

// Reads only the first two 32-bit values of the file; it does not check that the format is a known
// one.
bool t_sysDict::GetFormatAndVersionByFile(t_error& err, const char16_t* path, int& version, int& format) {
  t_fileRead file;
  if (path == nullptr || !file.Open(err, t_path(path))) return err << u"词库文件打开失败";
  if (!file.ReadInt(err, version)) return err << u"词库文件读取版本失败";
  if (!file.ReadInt(err, format)) return err << u"词库文件读取格式失败";
  return t_error::SUCCEED();
}

// Leaves every pointer null and every count zero, so a detached dictionary reports zero sizes.
void t_sysDict::Detach() {
  m_mapping.Destroy();
  m_pNodes = m_pKeys = m_pWords = m_pNames = m_pText = m_pJpIndex = m_pJpRecords = nullptr;
  m_version = m_format = m_nNodes = m_nWords = m_nTextUnits = m_nNames = m_dataSize = m_nJp = 0;
}

bool t_sysDict::Attach(t_error& err, t_lockerMemSharable& lock, const char16_t* path, bool sizeFallback) {
  Detach();
  if (!m_mapping.OpenFile(err, lock, path, kMappingName)) return false;

  unsigned long fileSize = 0;
  // Without a file size and without the fallback, the attach fails and unmaps; with the fallback
  // the error is cleared and 50 MiB assumed.
  if (!t_path(path).GetFileSize(err, fileSize)) {
    if (!sizeFallback) {
      Detach();
      return err << u"系统文件大小没有取到\n";
    }
    err.Reset();
    fileSize = kFallbackSize;
  }
  // The mapping is what can be read, whatever size was assumed.
  const int64_t limit = std::min<int64_t>(static_cast<int64_t>(fileSize), m_mapping.GetLength());
  const auto* base = static_cast<const unsigned char*>(m_mapping.GetBasePtr());
  // Every refusal detaches first, so a failed attach never leaves a mapping or a half-set pointer
  // behind.
  auto refuse = [&](const char16_t* message) {
    Detach();
    return err << message;
  };
  if (limit < kHeaderSize) return refuse(u"sysdic 数据越界\n");

  const int version = GetS32(base);
  const int format = GetS32(base + 4);
  if (GetFormat(format) == 0) return refuse(u"sysdic格式版本错误");
  // Header: node, word, text-unit, name-record and jianpin-record counts, in the order dumpToBin
  // writes them.
  const int32_t nodes = GetS32(base + 8), words = GetS32(base + 12), units = GetS32(base + 16),
                names = GetS32(base + 20), jps = GetS32(base + 24);
  if (nodes < 0 || words < 0 || units < 0 || names < 0 || jps < 0) return refuse(u"sysdic数据格式错误\n");

  // Section offsets follow the writer's order and are summed in 64 bits, so counts near the 32-bit
  // limit cannot wrap before the bounds test.
  const int64_t wordsAt = kHeaderSize + kKeyIndexSize;
  const int64_t nodesAt = wordsAt + int64_t{words} * kWordRecordSize;
  const int64_t textAt = nodesAt + int64_t{nodes} * kNodeSize;
  const int64_t namesAt = textAt + int64_t{units} * 2;
  const int64_t jpIndexAt = namesAt + int64_t{names} * kNameRecordSize;
  const int64_t jpRecordsAt = jpIndexAt + kJpIndexSize;
  const int64_t end = jpRecordsAt + int64_t{jps} * kJpRecordSize;
  if (end > limit) return refuse(u"sysdic 数据越界\n");
  if (words == 0) return refuse(u"sysdic数据格式错误\n");
  if (version < kVersionMin || version > kVersionMax) return refuse(u"sysdic数据版本错误\n");
  // At least one name record is required, because record 0 is the empty one that name number 0
  // refers to.
  if (nodes > kMaxNodes || units > kMaxTextUnits || names > kMaxNameRecords + 1 || names < 1 || jps > kMaxJpRecords)
    return refuse(u"sysdic数据格式错误\n");

  m_version = version;
  m_format = format;
  m_nNodes = nodes;
  m_nWords = words;
  m_nTextUnits = units;
  m_nNames = names;
  m_nJp = jps;
  // The pointers are set before validation because ValidateStructure reads through them; refuse
  // clears them again on failure.
  m_pKeys = base + kHeaderSize;
  m_pWords = base + wordsAt;
  m_pNodes = base + nodesAt;
  m_pText = base + textAt;
  m_pNames = base + namesAt;
  m_pJpIndex = base + jpIndexAt;
  m_pJpRecords = base + jpRecordsAt;
  if (!ValidateStructure()) return refuse(u"sysdic数据格式错误\n");
  // m_dataSize is the end of the last section, which may be smaller than the mapping.
  m_dataSize = static_cast<int>(end);
  return t_error::SUCCEED();
}

// Everything a lookup follows must stay inside its section: text offsets and
// lengths, name indexes, first-word indexes (each the start of a run), trie
// nodes and skips, jianpin ranges.
bool t_sysDict::ValidateStructure() const {
  auto isRunStart = [&](int i) {
    // A run starts at word 0 or right after a word whose offset carries the run mark.
    return i >= 0 && i < m_nWords && (i == 0 || (Record(i - 1).Packed() & kTextFieldMask) >= kRunMark);
  };
  for (int i = 0; i < m_nWords; ++i) {
    const s_sysPyData& rec = Record(i);
    uint32_t offset = rec.Packed() & kTextFieldMask;
    // An unmarked offset of kRunMark - 1 is refused so that GetWord's test offset < kRunMark - 1
    // means exactly "not the last of its run".
    if (offset == kRunMark - 1) return false;
    if (offset >= kRunMark) offset -= kRunMark;
    if (offset >= static_cast<uint32_t>(m_nTextUnits)) return false;
    // The length unit holds bytes; rounding up gives units, so 6 bytes give 3 units and the text
    // needs offset + 1 + 3 units in range.
    const uint32_t textUnits = (Get16(m_pText + 2 * offset) + 1u) / 2;
    if (offset + 1 + textUnits > static_cast<uint32_t>(m_nTextUnits)) return false;
    // A name index must address one of the name records, the reserved record 0 included.
    if (rec.NameIndex() >= m_nNames) return false;
  }
  for (int key = 0; key < kKeyCount; ++key) {
    const int child = GetS32(KeyEntry(key));
    const int word = GetS32(KeyEntry(key) + 4);
    // A key's child is -1 or a node index, and its word is -1 or the first word of a run.
    if (child != -1 && (child < 0 || child >= m_nNodes)) return false;
    if (word != -1 && !isRunStart(word)) return false;
  }
  for (int n = 0; n < m_nNodes; ++n) {
    const int word = GetS32(Node(n) + 4);
    if (word != -1 && !isRunStart(word)) return false;
  }
  if (!ValidateTrie()) return false;
  for (int k = 0; k < kJpIndexCount; ++k) {
    const unsigned char* entry = m_pJpIndex + k * kJpIndexEntrySize;
    // Each index entry holds a 32-bit start and a one-byte count whose range must end within the
    // jianpin records.
    if (int64_t{Get32(entry)} + entry[4] > m_nJp) return false;
  }
  for (int i = 0; i < m_nJp; ++i) {
    const auto* rec = reinterpret_cast<const s_jpData*>(m_pJpRecords + int64_t{i} * kJpRecordSize);
    // Both lstrings of a jianpin record are limited to 4 bytes.
    if (n_lstring::GetLen(rec->Pys()) > 4 || n_lstring::GetLen(rec->Word()) > 4) return false;
  }
  return true;
}

// Each key's subtree is checked in pre-order: a node with children has them
// right after it, a skip never points past the end of its parent's subtree,
// and no walk goes deeper than the longest word allows. A file whose
// subtrees overlap would be visited more than once; the visit count stops it.
bool t_sysDict::ValidateTrie() const {
  // Visits are counted across all keys, so nodes reached from two keys or through overlapping
  // skips also fail once the total exceeds the node count.
  int64_t visits = 0;
  auto verify = [&](auto& self, int first, int end, int depth) -> bool {
    if (depth > kMaxTrieDepth) return false;
    for (int n = first;;) {
      if (n < 0 || n >= end || ++visits > m_nNodes) return false;
      // Skip above 1: children run from n + 1 up to n + skip, where the next sibling sits; node 5
      // with skip 3 has children 6 and 7 and sibling 8. Skip 0: children fill the rest of the
      // parent's range and there is no sibling. Skip 1: sibling at n + 1, no children. Below 0: a
      // leaf with no sibling.
      const int skip = GetS16(Node(n));
      if (skip == 0 || skip > 1) {
        const int childEnd = skip > 1 ? n + skip : end;
        if (childEnd > end || !self(self, n + 1, childEnd, depth + 1)) return false;
      }
      if (skip < 1) return true;
      n += skip;
    }
  };
  for (int key = 0; key < kKeyCount; ++key) {
    const int child = GetS32(KeyEntry(key));
    // A key without trie nodes has child -1 and is skipped.
    if (child >= 0 && !verify(verify, child, m_nNodes, 1)) return false;
  }
  return true;
}

bool t_sysDict::GetWord(int index, int& textOffset, uint16_t& freq, int& gramId, bool& hasNext) const {
  if (index < 0 || index >= m_nWords) return false;
  const s_sysPyData& rec = Record(index);
  uint32_t offset = rec.Packed() & kTextFieldMask;
  // The last record of the file also ends a run, even if it lacks the mark.
  hasNext = offset < kRunMark - 1 && index != m_nWords - 1;
  if (offset >= kRunMark) offset -= kRunMark;
  textOffset = static_cast<int>(offset);
  freq = static_cast<uint16_t>(rec.Freq());
  gramId = rec.getGramIdW();
  return true;
}

const unsigned char* t_sysDict::GetWordLstr(int textOffset) const {
  if (textOffset < 0 || textOffset >= m_nTextUnits) return nullptr;
  return m_pText + int64_t{textOffset} * 2;
}

const unsigned char* t_sysDict::GetWordLstrByPys(int index) const {
  int offset = 0, gram = 0;
  uint16_t freq = 0;
  bool next = false;
  return GetWord(index, offset, freq, gram, next) ? GetWordLstr(offset) : nullptr;
}

uint8_t t_sysDict::GetAttr(int index) const { return index >= 0 && index < m_nWords ? Record(index).Attr() : 0; }

bool t_sysDict::GetNameInfo(int index, t_nameInfo& info) const {
  // The low byte is cleared first, so a failed look-up leaves no name attribute for callers such
  // as pwNameInfo.
  info.m_info &= ~0xFFu;
  if (index < 0 || index >= m_nWords) return false;
  const int name = Record(index).NameIndex();
  // Name number 0 means the word has no name record.
  if (name == 0) return false;
  const unsigned char* rec = m_pNames + int64_t{name} * kNameRecordSize;
  info.m_info = Get32(rec);
  info.m_tail = rec[4];
  return true;
}

int t_sysDict::GetJpId(char16_t a, char16_t b, int type) {
  const bool aOk = a >= u'a' && a <= u'z';
  if (type == 1 && aOk) return a - u'a';
  // Single letters take ids 0..25 and pairs follow from 26: "zh" gives 26 + 25 * 26 + 7 = 683.
  if (type == 2 && aOk && b >= u'a' && b <= u'z') return 26 + (a - u'a') * 26 + (b - u'a');
  return -1;
}

int t_sysDict::GetJpDatas(char16_t a, char16_t b, int type, const s_jpData*& records) const {
  records = nullptr;
  const int k = GetJpId(a, b, type);
  if (k < 0 || m_pJpIndex == nullptr) return 0;
  const unsigned char* entry = m_pJpIndex + k * kJpIndexEntrySize;
  // An empty entry returns 0 with records left null.
  if (entry[4] == 0) return 0;
  records = reinterpret_cast<const s_jpData*>(m_pJpRecords + int64_t{Get32(entry)} * kJpRecordSize);
  return entry[4];
}

int t_sysDict::FirstWordOf(const unsigned char* pys) const {
  const int n = SyllableCount(pys);
  // Each syllable must advance the iterator; the first unmatched one ends the search with -1.
  if (n == 0 || !IsAttached()) return -1;
  t_sysDictIterator it(*this);
  bool matched = false;
  for (int i = 0; i < n; ++i) {
    it.MatchNext(SyllableAt(pys, i), matched);
    if (!matched) return -1;
  }
  return it.word();
}

bool t_sysDict::FindPysWord(const unsigned char* pys, const unsigned char* word, int& index, int& textOffset,
                            int& gramId) const {
  int i = FirstWordOf(pys);
  if (i < 0 || word == nullptr) return false;
  // next comes from GetWord, so the loop ends after the run's last word or on an index outside the
  // dictionary.
  for (bool next = true; next; ++i) {
    int offset = 0, gram = 0;
    uint16_t freq = 0;
    if (!GetWord(i, offset, freq, gram, next)) return false;
    if (n_lstring::Compare(GetWordLstr(offset), word) == 0) {
      index = i;
      textOffset = offset;
      gramId = gram;
      return true;
    }
  }
  return false;
}

bool t_sysDict::IsSysWord(const unsigned char* pys, const char16_t* text) const {
  constexpr int kMaxBytes = 130;
  unsigned char word[kMaxBytes];
  int units = 0;
  while (text != nullptr && text[units] != 0 && units < kMaxBytes) ++units;
  if (text == nullptr || !n_lstring::Make(word, kMaxBytes, text, units)) return false;
  int index = 0, offset = 0, gram = 0;
  return FindPysWord(pys, word, index, offset, gram);
}

namespace {

// Calls visit(index, text, freq) for each word of the run starting at first;
// stops early when visit returns false.
template <typename Visit>
void ForEachWordOfRun(const t_sysDict& dict, int first, Visit visit) {
  // A first index of -1 (no such pinyin) visits nothing.
  for (bool next = first >= 0; next; ++first) {
    int offset = 0, gram = 0;
    uint16_t freq = 0;
    if (!dict.GetWord(first, offset, freq, gram, next)) return;
    if (!visit(first, dict.GetWordLstr(offset), freq)) return;
  }
}

}  // namespace

int t_sysDict::GetSubsByPrePys(const unsigned char* pys, const unsigned char* prefix, int max, int* indexes,
                               uint16_t* freqs) const {
  const int n = SyllableCount(pys);
  // Only words of 2 to 5 syllables are searched; indexes and freqs must have room for max entries.
  if (n < 2 || n > 5 || max <= 0) return 0;
  int stored = 0;
  ForEachWordOfRun(*this, FirstWordOf(pys), [&](int i, const unsigned char* text, uint16_t freq) {
    if (n_lstring::Compare(text, prefix) == 1) {
      indexes[stored] = i;
      freqs[stored] = freq;
      ++stored;
    }
    // The walk stops as soon as max entries have been stored.
    return stored < max;
  });
  return stored;
}

int t_sysDict::GetSingleSuffixSubsByPrePys(const unsigned char* pys, const unsigned char* prefix, int max, int* indexes,
                                           uint16_t* freqs) const {
  const int n = SyllableCount(pys);
  if (n < 2 || n > 5 || max <= 0) return 0;
  int count = 0, found = -1;
  uint16_t foundFreq = 0;
  ForEachWordOfRun(*this, FirstWordOf(pys), [&](int i, const unsigned char* text, uint16_t freq) {
    if (n_lstring::Compare(text, prefix) == 1) {
      found = i;
      foundFreq = freq;
      ++count;
    }
    // The walk stops at a second hit, so the answer is 1 only when exactly one word of the run
    // passes the prefix test.
    return count < 2;
  });
  if (count != 1) return 0;
  indexes[0] = found;
  freqs[0] = foundFreq;
  return 1;
}

bool t_sysDict::IsSubPysWord(const unsigned char* pys, const unsigned char* word, int& index, uint16_t& freq) const {
  index = -1;
  // These defaults are what the caller sees on every path that finds no word.
  freq = 10000;
  const int n = SyllableCount(pys);
  if (n == 0 || n >= 6) return false;
  // A single syllable counts as a word without any search, leaving index -1 and freq 10000.
  if (n == 1) return true;
  bool hit = false;
  ForEachWordOfRun(*this, FirstWordOf(pys), [&](int i, const unsigned char* text, uint16_t f) {
    if (n_lstring::Compare(text, word) != 0) return true;
    index = i;
    freq = f;
    hit = true;
    return false;
  });
  return hit;
}

bool t_sysDict::IsSingleSuffixPysWord(const unsigned char* pys, const unsigned char* prefix,
                                      const unsigned char* suffix, int& index, uint16_t& freq) const {
  index = -1;
  freq = 10000;
  const int n = SyllableCount(pys);
  if (n == 0 || n >= 6) return false;
  if (n == 1) return true;
  // Room for a 2-byte length and 5 units; n_lstring::Combine decides whether prefix and suffix
  // fit.
  constexpr int kMaxBytes = 2 + 5 * 2;
  unsigned char combined[kMaxBytes];
  if (!n_lstring::Combine(combined, kMaxBytes, prefix, suffix)) return false;
  int count = 0, hitIndex = -1;
  uint16_t hitFreq = 0;
  ForEachWordOfRun(*this, FirstWordOf(pys), [&](int i, const unsigned char* text, uint16_t f) {
    if (n_lstring::Compare(text, combined) == 0) {
      hitIndex = i;
      hitFreq = f;
      ++count;
    } else if (n_lstring::Compare(text, prefix) == 1) {
      ++count;
    }
    // The whole run is walked so every word passing the prefix test is counted.
    return true;
  });
  // Success needs exactly one counted word and that word to be the combined text itself.
  if (count != 1 || hitIndex < 0) return false;
  index = hitIndex;
  freq = hitFreq;
  return true;
}

bool t_sysDict::findSubPysWord(const unsigned char* pys, const unsigned char* word, int first, int last,
                               int& index) const {
  // Ranges wider than 20 bytes are refused; the 32-byte buffers take the copied part and its
  // length.
  if (last - first > 20) return false;
  unsigned char subPys[32], subWord[32];
  if (!n_lstring::CopyPart(subPys, sizeof subPys, pys, first, last) ||
      !n_lstring::CopyPart(subWord, sizeof subWord, word, first, last))
    return false;
  int offset = 0, gram = 0;
  return FindPysWord(subPys, subWord, index, offset, gram);
}

bool t_sysDict::pwNameInfo(const unsigned char* pys, const unsigned char* word, int first, int last, int value,
                           bool byClass) const {
  int index = -1;
  t_nameInfo info;
  if (!findSubPysWord(pys, word, first, last, index) || !GetNameInfo(index, info)) return false;
  // Only the low byte of the name record's first 32-bit value is used: its bits 0..2 are the class
  // and bits 3..5 the flags.
  const int attr = static_cast<int>(info.m_info & 0xFF);
  // By class the 3-bit value must equal value; otherwise any flag bit shared with value passes, so
  // value 8 tests bit 3.
  return byClass ? (attr & 7) == value : (attr & 0x38 & value) != 0;
}

bool t_sysDict::pwNameMatch(const unsigned char* pys, const unsigned char* word, int first1, int last1, int value1,
                            bool byClass1, int first2, int last2, int value2, bool byClass2) const {
  return pwNameInfo(pys, word, first1, last1, value1, byClass1) &&
         pwNameInfo(pys, word, first2, last2, value2, byClass2);
}

bool t_sysDict::JudgeNamePysWord(const unsigned char* pys, const unsigned char* word) const {
  const int n = SyllableCount(pys);
  if (n < 2 || n > 4) return false;
  int whole = -1, offset = 0, gram = 0;
  // A word stored as a whole decides by attribute bit 0 alone, before any splitting.
  if (FindPysWord(pys, word, whole, offset, gram)) return (GetAttr(whole) & 1) != 0;

  // Syllable ranges as payload bytes: [a-b] covers bytes 2(a-1) .. 2b-1.
  auto from = [](int a) { return 2 * (a - 1); };
  auto to = [](int b) { return 2 * b - 1; };
  auto isClass = [&](int a, int b, int v) { return pwNameInfo(pys, word, from(a), to(b), v, true); };
  auto hasFlag = [&](int a, int b, int v) { return pwNameInfo(pys, word, from(a), to(b), v, false); };
  auto isWord = [&](int a, int b, int& index) { return findSubPysWord(pys, word, from(a), to(b), index); };
  constexpr int kSurname = 2, kGivenPair = 4;

  // Two syllables: the first must have class kSurname and the second flag 8 or 32.
  if (n == 2) return isClass(1, 1, kSurname) && (hasFlag(2, 2, 8) || hasFlag(2, 2, 32));

  if (n == 3) {
    if (isClass(1, 2, kSurname) && (hasFlag(3, 3, 8) || hasFlag(3, 3, 32))) return true;
    // Three syllables are a name when the first two have class kSurname with the third flagged, or
    // the first has class kSurname and the last two class kGivenPair.
    if (isClass(1, 1, kSurname) && isClass(2, 3, kGivenPair)) return true;
    if (!isClass(1, 1, kSurname)) return false;
    int head = -1, tail = -1;
    // When the first two syllables form a word and the third is one too, the result depends on
    // that word's attribute bit 0 and on flags 32 and 16 of the last two syllables.
    if (isWord(1, 2, head) && isWord(3, 3, tail))
      return (GetAttr(head) & 1) != 0 && hasFlag(3, 3, 32) && isClass(1, 1, kSurname) && hasFlag(2, 2, 16);
    // A split into the first syllable and a two-syllable word is not accepted as a name.
    if (isWord(1, 1, head) && isWord(2, 3, tail)) return false;
    return hasFlag(2, 2, 16) && hasFlag(3, 3, 32);
  }

  // Four syllables need the first two to have class kSurname.
  if (!isClass(1, 2, kSurname)) return false;
  if (isClass(3, 4, kGivenPair)) return true;
  int sub = -1;
  // When the first three syllables form a word, it must have attribute bit 0 set, the fourth flag
  // 32 and the third flag 16.
  if (isWord(1, 3, sub))
    return (GetAttr(sub) & 1) != 0 && hasFlag(4, 4, 32) && isClass(1, 2, kSurname) && hasFlag(3, 3, 16);
  // When the last three syllables form a word, that word needs attribute bit 0, the second
  // syllable class kSurname, and syllables 2 and 3 together not that class.
  if (isWord(2, 4, sub)) return (GetAttr(sub) & 1) != 0 && isClass(2, 2, kSurname) && !isClass(2, 3, kSurname);
  return hasFlag(3, 3, 16) && hasFlag(4, 4, 32);
}
