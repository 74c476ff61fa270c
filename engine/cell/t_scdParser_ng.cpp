/*
 * Reads one zcel dictionary in a single forward pass. The order is header, pinyin table, grouped
 * words, flat records, deleted words, then attached records. NextRecord reads a whole pinyin group
 * into m_sorted and optionally stable-sorts it by word text. It then hands out one record per
 * call, each built in the caller's heap and stamped with the parser's priority and label.
 * Malformed data yields 0 and ends the word stream as broken, which also blocks the later
 * sections. A read or allocation failure yields -1 and sets m_failed, after which every read
 * fails.
 */
#include "cell/t_scdParser_ng.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "dict/t_sysCopusPy.h"

namespace {

// Only the ASCII letters count here; any other first unit falls to the numeric branch of
// MakeLabel.
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Label of a dictionary whose id starts with a letter: the letter's code
// above the number formed by the digits after it (at most 65,536), -1 when
// the id is not of that form or longer than nine characters.
int32_t LetterLabel(const char16_t* id) {
  const size_t len = std::u16string_view(id).size();
  // At most eight digits follow the letter, so the number stays below 100,000,000 and cannot
  // overflow 32 bits before the range check.
  if (len > 9) return -1;
  uint32_t number = 0;
  for (size_t i = 1; i < len; ++i) {
    if (id[i] < u'0' || id[i] > u'9') return -1;
    number = number * 10 + static_cast<uint32_t>(id[i] - u'0');
  }
  if (number > 0x10000) return -1;
  // For example, u"L42" gives number 42 and label ('L' << 24) | 42, which is 0x4C00002A.
  return static_cast<int32_t>((static_cast<uint32_t>(id[0]) << 24) | number);
}

}  // namespace

int32_t t_scdParser_ng::MakeLabel(const char16_t* id, const char16_t* name) {
  if (IsAsciiLetter(id[0])) return LetterLabel(id);
  uint32_t value = 0;
  // Only the leading digits count, so u"123abc" gives 123 and an id that starts with no digit
  // gives 0.
  for (const char16_t* p = id; *p >= u'0' && *p <= u'9'; ++p) value = value * 10 + static_cast<uint32_t>(*p - u'0');
  const bool official = std::u16string_view(name).find(u"【官方推荐】") != std::u16string_view::npos;
  // For example, id u"123" with no such mark in its name gives 0x1000007B.
  return static_cast<int32_t>(value | (official ? 0x01000000u : 0x10000000u));
}

bool t_scdParser_ng::Read(unsigned char* dst, unsigned long n) {
  t_error err;
  // A zero-length read succeeds without touching the reader. The reader's error is discarded, and
  // each caller adds its own message.
  return n == 0 || m_reader->Read(err, dst, n);
}

bool t_scdParser_ng::Attach(t_error& err, t_fileBufferRead* reader, int priority) {
  m_reader = reader;
  m_priority = priority;
  if (m_reader == nullptr || !ReadHead(err)) return err << u"无法获取细胞词库头信息";
  if (!LoadPyMap(err)) return err << u"无法获取细胞词库拼音表";
  return t_error::SUCCEED();
}

bool t_scdParser_ng::ReadHead(t_error& err) {
  if (!m_reader->Seek(err, 0) || !Read(reinterpret_cast<unsigned char*>(&m_header), SCDFileHeader::c_size))
    return false;
  if (!SCDFileHeader::IsMagicNumberValid_S(m_header)) return err << u"细胞词库文件头不正确";
  // The header read above succeeded, so the file is at least c_size bytes long and this
  // subtraction cannot wrap.
  if (!m_header.CountsFit(m_reader->GetFileSize() - static_cast<unsigned int>(SCDFileHeader::c_size))) return false;
  m_header.TerminateTexts();
  std::memcpy(m_id, m_header.id, sizeof m_header.id);
  // m_id has one unit more than the id field, so an id that fills its whole field keeps every unit
  // and still ends.
  m_id[SCDFileHeader::c_idUnits] = 0;
  m_label = MakeLabel(m_id, m_header.name);
  CheckMd5();
  // A negative deleted-word count in the header is taken as none.
  m_hasDelWords = m_header.delWordCount > 0;
  m_delWordCount = m_hasDelWords ? m_header.delWordCount : 0;
  return true;
}

bool t_scdParser_ng::LoadPyMap(t_error& err) {
  unsigned char head[4];
  if (!Read(head, 4)) return err << u"无法得到拼音个数";
  int32_t count;
  std::memcpy(&count, head, sizeof count);
  // A count beyond the table's capacity fails here, and Attach adds the message.
  if (count < 0 || count > c_maxPyTable) return false;
  const t_sysCopusPy& table = t_sysCopusPy::Instance();
  for (int i = 0; i < count; ++i) {
    // The stored id is read and not used, because table entries are numbered by their position.
    if (!Read(head, 2)) return err << u"无法得到拼音id";
    if (!Read(head + 2, 2)) return err << u"无法得到拼音长度";
    const int16_t bytes = n_byteCoding::GetS16(head + 2);
    // At most 14 even bytes are allowed, so at most seven units plus the zero in text.
    if (bytes < 0 || bytes > c_maxPyTableBytes || bytes % 2 != 0) return false;
    char16_t text[c_maxPyTableBytes / 2 + 1] = {};
    if (!Read(reinterpret_cast<unsigned char*>(text), static_cast<unsigned long>(bytes)))
      return err << u"无法得到拼音串";
    m_pyTable[i] = table.Id(text);
  }
  m_pyTableCount = count;
  return true;
}

int t_scdParser_ng::ReadGroupHead() {
  unsigned char head[4];
  if (!Read(head, 4)) return -1;
  const int16_t words = n_byteCoding::GetS16(head);
  const int16_t bytes = n_byteCoding::GetS16(head + 2);
  // A group must hold a word, fit the buffers and stay within the count the
  // header announces.
  if (words <= 0 || words > m_header.groupWordCount - m_groupWordsDone) return 0;
  if (bytes < 0 || bytes > c_maxPyBytes || bytes % 2 != 0) return 0;
  if (!Read(reinterpret_cast<unsigned char*>(m_groupPys), static_cast<unsigned long>(bytes))) return -1;
  m_groupPyCount = bytes / 2;
  // A negative id marks a letter, which MakeRecord resolves against each word of the group.
  m_groupHasLetters = std::any_of(m_groupPys, m_groupPys + m_groupPyCount, [](int16_t id) { return id < 0; });
  m_groupWords = words;
  m_groupIndex = 0;
  std::memset(m_word, 0, sizeof m_word);
  m_wordBytes = 0;
  // m_ext is cleared for each group, so a short extension carries values over only from an earlier
  // word of the same group.
  std::memset(m_ext, 0, sizeof m_ext);
  return 1;
}

int t_scdParser_ng::ReadGroupWord() {
  unsigned char head[2];
  if (!Read(head, 2)) return -1;
  const int16_t bytes = n_byteCoding::GetS16(head);
  // Bad sizes give 0, which ends the stream as broken. A failed read gives -1.
  if (bytes < 0 || bytes > c_maxWordBytes || bytes % 2 != 0) return 0;
  if (!Read(m_word, static_cast<unsigned long>(bytes))) return -1;
  m_wordBytes = bytes;
  if (!Read(head, 2)) return -1;
  const int16_t extBytes = n_byteCoding::GetS16(head);
  if (extBytes < 0) return 0;
  // Bytes missing from a short extension keep the previous word's values;
  // bytes beyond the ten known ones are skipped.
  const int keep = std::min<int>(extBytes, c_extBytes);
  if (!Read(m_ext, static_cast<unsigned long>(keep))) return -1;
  unsigned char skip[64];
  // Extension bytes beyond the known ones are skipped in chunks of 64 so that the reader stays
  // aligned on the next word.
  for (int rest = extBytes - keep; rest > 0;) {
    const int n = std::min<int>(rest, static_cast<int>(sizeof skip));
    if (!Read(skip, static_cast<unsigned long>(n))) return -1;
    rest -= n;
  }
  return 1;
}

bool t_scdParser_ng::MakeRecordParts(t_heap& heap, ExtDictMem_WordRaw_ng& out, const int16_t* pys, int pyCount,
                                     const unsigned char* word, int wordBytes, const unsigned char* ext14) const {
  out.pinyin = heap.DupBinToLstr(pys, 2 * pyCount);
  out.word = heap.DupBinToLstr(word, wordBytes);
  out.ext = static_cast<ExtDictMem_WordExt_ng*>(heap.DupBin(ext14, sizeof(ExtDictMem_WordExt_ng)));
  out.labels = heap.New<ExtDictMem_Label_ng>();
  out.source = 0;
  // On a failure, the parts already allocated stay in the heap unused.
  if (out.pinyin == nullptr || out.word == nullptr || out.ext == nullptr || out.labels == nullptr) return false;
  // The parser's priority overwrites whatever the file's extension held in that field.
  out.ext->priority = m_priority;
  out.labels->next = nullptr;
  out.labels->label = m_label;
  return true;
}

bool t_scdParser_ng::MakeRecord(t_heap& heap, ExtDictMem_WordRaw_ng& out, const unsigned char* ext14) const {
  int16_t pys[c_maxPyBytes / 2];
  std::memcpy(pys, m_groupPys, sizeof(int16_t) * static_cast<size_t>(m_groupPyCount));
  if (m_groupHasLetters) {
    // A negative id stands for the letter at the same place of the word.
    const int units = m_wordBytes / 2;
    for (int i = 0; i < m_groupPyCount; ++i) {
      if (pys[i] >= 0) continue;
      char16_t unit = 0;
      // Where the pinyin is longer than the word, the letter is taken as unit 0.
      if (i < units) std::memcpy(&unit, m_word + 2 * i, sizeof unit);
      pys[i] = t_sysCopusPy::IdEng(unit);
    }
  }
  return MakeRecordParts(heap, out, pys, m_groupPyCount, m_word, m_wordBytes, ext14);
}

int t_scdParser_ng::ReadFlatRecord(t_heap& heap, ExtDictMem_WordRaw_ng& out) {
  unsigned char head[17];
  if (!Read(head, sizeof head)) return -1;
  const int16_t length = n_byteCoding::GetS16(head);
  // The length counts the 17-byte head itself, so anything shorter is malformed.
  if (length < static_cast<int16_t>(sizeof head)) return 0;
  // An int16 length keeps bodyBytes under 0x8000, so it fits in body.
  const int bodyBytes = length - static_cast<int>(sizeof head);
  unsigned char body[0x8000];
  if (!Read(body, static_cast<unsigned long>(bodyBytes))) return -1;
  // The pinyin lstring, then the word lstring, both within the record.
  if (bodyBytes < 2) return 0;
  const int pyBytes = n_lstring::GetLen(body);
  // For example, bodyBytes 10 and pyBytes 4 give 2 + 4 + 2 = 8, which leaves at most 2 bytes for
  // the word.
  if (pyBytes > c_maxPyBytes || pyBytes % 2 != 0 || 2 + pyBytes + 2 > bodyBytes) return 0;
  const unsigned char* wordLstr = body + 2 + pyBytes;
  const int wordBytes = n_lstring::GetLen(wordLstr);
  if (wordBytes > c_maxWordBytes || wordBytes % 2 != 0 || 2 + pyBytes + 2 + wordBytes > bodyBytes) return 0;
  int16_t pys[c_maxPyBytes / 2];
  const int pyCount = pyBytes / 2;
  std::memcpy(pys, body + 2, static_cast<size_t>(pyBytes));
  // With bit 0 of the flag byte clear, the pinyin is stored as letters and is mapped through
  // IdEng. A letter that has no id rejects the record.
  if ((head[2] & 1) == 0) {
    for (int i = 0; i < pyCount; ++i) {
      pys[i] = t_sysCopusPy::IdEng(static_cast<char16_t>(pys[i]));
      if (pys[i] < 0) return 0;
    }
  }
  // The extension is copied from the head bytes that follow its first three.
  if (!MakeRecordParts(heap, out, pys, pyCount, wordLstr + 2, wordBytes, head + 3)) return -1;
  return 1;
}

int t_scdParser_ng::NextRecord(t_heap& heap, ExtDictMem_WordRaw_ng& out, bool sorted) {
  if (m_failed) return -1;
  if (m_sortedNext < m_sorted.size()) {
    out = m_sorted[m_sortedNext++];
    // m_groupWordsDone counts words handed out, not words read. Because no group is read while the
    // buffer holds records, the check in ReadGroupHead sees every earlier word counted.
    ++m_groupWordsDone;
    if (m_sortedNext == m_sorted.size()) {
      m_sorted.clear();
      m_sortedNext = 0;
    }
    return 1;
  }
  int r = 0;
  bool inSection = true;
  if (m_groupWordsDone < m_header.groupWordCount) {
    r = ReadGroupHead();
    // The whole group is read before any of its words is handed out, so the group can be sorted.
    for (; r == 1 && m_groupIndex < m_groupWords; ++m_groupIndex) {
      r = ReadGroupWord();
      if (r != 1) break;
      // The file's extension: frequency, fixed position, score adjustment.
      unsigned char ext14[sizeof(ExtDictMem_WordExt_ng)] = {};
      // The file's extension bytes are rearranged: bytes 4 and 5 go to offset 0, bytes 0 to 3 to
      // offset 6, and bytes 6 to 9 to offset 10. Bytes 2 to 5 of ext14 stay zero.
      std::memcpy(ext14, m_ext + 4, 2);
      std::memcpy(ext14 + 6, m_ext, 4);
      std::memcpy(ext14 + 10, m_ext + 6, 4);
      ExtDictMem_WordRaw_ng rec{};
      if (!MakeRecord(heap, rec, ext14)) r = -1;
      if (r == 1) m_sorted.push_back(rec);
    }
    if (r == 1) {
      // The sort compares only the word text, because every record of a group shares one pinyin.
      // Stable sorting keeps file order among equal words.
      if (sorted)
        std::stable_sort(m_sorted.begin(), m_sorted.end(),
                         [](const auto& a, const auto& b) { return n_lstring::Compare(a.word, b.word) < 0; });
      // ReadGroupHead requires at least one word, so m_sorted is not empty here and the recursion
      // goes only one level deep.
      return NextRecord(heap, out, sorted);
    }
  } else if (m_flatDone < m_header.flatCount) {
    r = ReadFlatRecord(heap, out);
    if (r == 1) {
      ++m_flatDone;
      return 1;
    }
  } else {
    inSection = false;
  }
  // The end of the words, regular or not: the stream stays ended. After an
  // irregular end the reader is lost within the file, so the later sections
  // are not read either.
  m_sorted.clear();
  m_sortedNext = 0;
  // Both counts are set to the header's values, so every later call takes the final branch and
  // returns 0, or -1 after a failure.
  m_groupWordsDone = m_header.groupWordCount;
  m_flatDone = m_header.flatCount;
  if (r == -1) m_failed = true;
  // inSection is false only at a regular end. Any other end blocks the deleted words and the
  // attached records.
  if (inSection) m_broken = true;
  return r;
}

int t_scdParser_ng::GetNextMinWord(t_heap& heap, ExtDictMem_WordRaw_ng& out) { return NextRecord(heap, out, true); }

bool t_scdParser_ng::GetNextWord(t_heap& heap, ExtDictMem_WordRaw_ng& out) { return NextRecord(heap, out, false) == 1; }

bool t_scdParser_ng::GetNextDelWord(t_heap& heap, ExtDictMem_DelWord_ng& out) {
  if (m_failed || m_broken || m_delWordsDone >= m_delWordCount) return false;
  unsigned char head[2];
  if (!Read(head, 2)) return false;
  const int16_t units = n_byteCoding::GetS16(head);
  if (units < 0) return false;
  // The deleted word is built as an lstring: a 2-byte length followed by the units.
  auto* word = static_cast<unsigned char*>(heap.Alloc(2 + 2 * static_cast<unsigned long>(units)));
  if (word == nullptr || !Read(word + 2, 2 * static_cast<unsigned long>(units))) return false;
  n_lstring::SetLen(word, 2 * units);
  out.word = word;
  ++m_delWordsDone;
  return true;
}

bool t_scdParser_ng::GetNextAttached(t_heap& heap, ExtDictMem_AttachedRaw_ng& out) {
  if (m_failed || m_broken || m_attachedDone >= m_header.attachedCount) return false;
  unsigned char head[6];
  if (!Read(head, sizeof head)) return false;
  const int16_t total = n_byteCoding::GetS16(head);
  // total counts the 6-byte head itself, and the head is copied into the record below so the
  // record stands alone.
  if (total < static_cast<int16_t>(sizeof head)) return false;
  auto* record = static_cast<unsigned char*>(heap.Alloc(static_cast<unsigned long>(total)));
  if (record == nullptr) return false;
  std::memcpy(record, head, sizeof head);
  if (!Read(record + sizeof head, static_cast<unsigned long>(total) - sizeof head)) return false;
  // The key and the 2 nA + 2 nB strings must lie within the record.
  int at = sizeof head;
  // record[4] and record[5] give the list sizes. For example, 1 and 2 give 1 + 2 + 4 = 7 strings
  // to check.
  const int strings = 1 + 2 * record[4] + 2 * record[5];
  for (int i = 0; i < strings; ++i) {
    if (at + 2 > total) return false;
    at += 2 + n_lstring::GetLen(record + at);
    if (at > total) return false;
  }
  out.record = record;
  ++m_attachedDone;
  return true;
}
