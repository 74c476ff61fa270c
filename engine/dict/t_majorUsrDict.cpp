/*
 * Works on the mapped image of the main user dictionary: pinyin entries ordered by their
 * syllable-id lstrings, each naming a run of word records, with pinyin and word strings in their
 * own blocks at offsets kept in the major header. Lookups binary-search the entries with Search
 * and then scan one run; Add, Delete and DeleteOneAddress change a record's count, flags and time
 * in place and keep freqSum and pseudoTime in the image header in step. ReadUDF_V0V1 fills the
 * image from an old-format file; RemoveRubbish, WriteBack and UserWordNum walk every record. A
 * count of 0 marks a record that the read lookups skip as deleted.
 */
#include "dict/t_majorUsrDict.h"

#include <cstring>

#include "base/crt.h"
#include "base/lstring.h"
#include "base/t_fileBuffer.h"
#include "dict/UDFHeader_V0V1.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_usrDictMark.h"

using namespace n_usrDict;

// Each block start is the header's byte offset, as ReadUDF_V0V1 sets it, added to the image base.
UDMMajPy* t_majorUsrDict::GetPyBlockStart() const {
  return reinterpret_cast<UDMMajPy*>(GetBasePtr() + GetHeader()->pyBlockPos);
}
UDMMajWord* t_majorUsrDict::GetWordBlockStart() const {
  return reinterpret_cast<UDMMajWord*>(GetBasePtr() + GetHeader()->wordBlockPos);
}
unsigned char* t_majorUsrDict::GetPyStrStart() const { return GetBasePtr() + GetHeader()->pyStrPos; }
unsigned char* t_majorUsrDict::GetWordStrStart() const { return GetBasePtr() + GetHeader()->wordStrPos; }

// The first and last bounds narrow the search only when first < last; an out-of-range bound falls
// back to 0 or n - 1, and first == last searches the whole table.
bool t_majorUsrDict::Search(const unsigned char* pys, int32_t& pos, int32_t first, int32_t last) const {
  const int32_t n = GetPysCounter();
  if (m_mgr == nullptr || n <= 0) return false;
  const bool range = first < last;
  int32_t low = (range && first >= 0 && first < n) ? first : 0;
  int32_t high = (range && last >= 0 && last < n) ? last : n - 1;
  pos = -1;
  while (low <= high) {
    const int32_t middle = low + (high - low) / 2;
    const int c = n_lstring::Compare(EntryPys(*Entry(middle)), pys);
    if (c > 0) {
      high = middle - 1;
    } else if (c < 0) {
      low = middle + 1;
    } else {
      pos = middle;
      return true;
    }
  }
  // On a miss, pos is the insertion point: with keys A, C, E and pys D the loop ends at low 2, so
  // pos is 2; for F, low reaches 3 = n and pos is -1.
  pos = low < n ? low : -1;
  return false;
}

int32_t t_majorUsrDict::MatchPrefix(int32_t first, int32_t last, const unsigned char* pys, bool& longer) const {
  longer = false;
  const int32_t n = GetPysCounter();
  if (m_mgr == nullptr || n <= 0) return -1;
  int32_t pos = -1;
  const bool found = Search(pys, pos, first, last);
  if (pos < 0 || pos >= n) return -1;
  if (found) {
    // longer is set only when Compare returns exactly 1, the value GetLongPys also takes as its
    // sign to keep scanning; an exact match with no words still reports longer but returns -1.
    if (pos + 1 < n) longer = n_lstring::Compare(EntryPys(*Entry(pos + 1)), pys) == 1;
    return Entry(pos)->wordCount > 0 ? pos : -1;
  }
  longer = n_lstring::Compare(EntryPys(*Entry(pos)), pys) == 1;
  return -1;
}

int t_majorUsrDict::GetLongPys(const unsigned char* pys, int32_t* indexes, const unsigned char** pyLstrs,
                               int max) const {
  const int32_t n = GetPysCounter();
  if (m_mgr == nullptr || n <= 0) return 0;
  int32_t pos = -1;
  // Starts one past an exact match, or at the insertion point on a miss, since the candidates sort
  // after pys.
  if (Search(pys, pos, 0, n - 1)) ++pos;
  if (pos < 0 || pos >= n) return 0;
  int found = 0;
  for (; pos < n && found < max; ++pos) {
    const UDMMajPy& e = *Entry(pos);
    // An entry with no words, or whose first record carries the mark flag, is passed over without
    // ending the scan; the first entry that does not compare as 1 ends it.
    if (e.wordCount == 0 || (GetWordBlockStart()[e.firstWord].flags & c_flagMark) != 0) continue;
    if (n_lstring::Compare(EntryPys(e), pys) != 1) break;
    indexes[found] = pos;
    pyLstrs[found] = EntryPys(e);
    ++found;
  }
  return found;
}

int t_majorUsrDict::GetWord(t_usrFreqer& freqer, int32_t index, int32_t* ids, uint16_t* flags, int32_t* freqs, int max,
                            const unsigned char*) const {
  if (m_mgr == nullptr || index < 0 || index >= GetPysCounter()) return 0;
  const UDMMajPy& e = *Entry(index);
  const UDMMajWord* rec = GetWordBlockStart() + e.firstWord;
  int n = 0;
  // At most max records are written and their number is returned; deleted (count 0) and marked
  // records are left out.
  for (uint32_t i = 0; i < e.wordCount && n < max; ++i) {
    if (rec[i].count == 0 || (rec[i].flags & c_flagMark) != 0) continue;
    ids[n] = rec[i].wordPos;
    flags[n] = rec[i].flags;
    freqs[n] = freqer.CalcUsrFreq(rec[i].count, rec[i].time);
    ++n;
  }
  return n;
}

int t_majorUsrDict::GetWord_Address(int32_t index, int32_t* ids, uint16_t* flags, int32_t* values, int max) const {
  if (m_mgr == nullptr || index < 0 || index >= GetPysCounter()) return 0;
  const UDMMajPy& e = *Entry(index);
  const UDMMajWord* rec = GetWordBlockStart() + e.firstWord;
  int n = 0;
  for (uint32_t i = 0; i < e.wordCount && n < max; ++i) {
    if (rec[i].count == 0 || (rec[i].flags & c_flagMark) != 0) continue;
    ids[n] = rec[i].wordPos;
    flags[n] = rec[i].flags;
    // Each value is a flat 1, not a frequency from count and time.
    values[n] = 1;
    ++n;
  }
  return n;
}

const unsigned char* t_majorUsrDict::GetPysLstr(int32_t index) const {
  if (m_mgr == nullptr || index < 0 || index >= GetPysCounter()) return nullptr;
  return EntryPys(*Entry(index));
}

bool t_majorUsrDict::WordExists(const unsigned char* pys, const unsigned char* word, int32_t& id) const {
  // id stays 0 on a miss, and a record whose count is 0 never matches.
  id = 0;
  int32_t pos = -1;
  if (!Search(pys, pos, 0, GetPysCounter() - 1)) return false;
  const UDMMajPy& e = *Entry(pos);
  const UDMMajWord* rec = GetWordBlockStart() + e.firstWord;
  for (uint32_t i = 0; i < e.wordCount; ++i) {
    if (rec[i].count != 0 && n_lstring::Compare(GetWordLStr(rec[i].wordPos), word) == 0) {
      id = rec[i].wordPos;
      return true;
    }
  }
  return false;
}

int t_majorUsrDict::Add(int32_t& pyPos, const unsigned char* pys, const char16_t* word, uint16_t flags) {
  int32_t pos = -1;
  // Add never inserts: it returns -1 when the pinyin has no entry or the word is not among its
  // records, and 0 after an update; pyPos is set as soon as the pinyin is found.
  if (!Search(pys, pos, 0, GetPysCounter() - 1)) return -1;
  pyPos = pos;
  const UDMMajPy& e = *Entry(pos);
  UDMMajWord* rec = GetWordBlockStart() + e.firstWord;
  t_UDImageHeader* h = m_mgr->GetHeader();
  for (uint32_t i = 0; i < e.wordCount; ++i) {
    // The text starts after the 2-byte length and is compared as zero-terminated, relying on the
    // two zero bytes ReadUDF_V0V1 writes after each word; unlike WordExists, a count-0 record
    // matches.
    const char16_t* text = reinterpret_cast<const char16_t*>(GetWordLStr(rec[i].wordPos) + 2);
    if (crt_wcscmp(text, word) != 0) continue;
    // A deleted record is revived with count 1, the new flags and the current pseudo time, which
    // then advances.
    if (rec[i].count == 0) {
      rec[i].count = 1;
      rec[i].flags = flags;
      rec[i].time = h->pseudoTime;
      ++h->pseudoTime;
      ++h->freqSum;
      return 0;
    }
    MaskBitCopy(rec[i].flags, flags, c_flagNameMask);
    MaskBitAnd(rec[i].flags, flags, c_flagAuto);
    // Halving each term first keeps the sum in range: old time 100 and pseudo time 300 give 50 +
    // 150 = 200.
    rec[i].time = rec[i].time / 2 + h->pseudoTime / 2;
    // At c_maxCount only flags and time change; pseudoTime and freqSum stay as they are.
    if (rec[i].count < c_maxCount) {
      ++rec[i].count;
      ++h->pseudoTime;
      ++h->freqSum;
    }
    return 0;
  }
  return -1;
}

bool t_majorUsrDict::Delete(const unsigned char* pys, const unsigned char* word) {
  int32_t id = 0;
  if (!WordExists(pys, word, id)) return false;
  int32_t pos = -1;
  // This Search finds the same pinyin WordExists just found; pos is needed to reach the run.
  Search(pys, pos, 0, GetPysCounter() - 1);
  const UDMMajPy& e = *Entry(pos);
  UDMMajWord* rec = GetWordBlockStart() + e.firstWord;
  for (uint32_t i = 0; i < e.wordCount; ++i) {
    // The record is matched by its word position, the id WordExists returned; it stays in the run
    // with count 0, and its whole count leaves freqSum.
    if (rec[i].wordPos != id) continue;
    m_mgr->GetHeader()->freqSum -= rec[i].count;
    rec[i].count = 0;
    return true;
  }
  return false;
}

bool t_majorUsrDict::DeleteOneAddress(const unsigned char* pys, const unsigned char* word) {
  int32_t id = 0;
  if (!WordExists(pys, word, id)) return false;
  int32_t pos = -1;
  Search(pys, pos, 0, GetPysCounter() - 1);
  const UDMMajPy& e = *Entry(pos);
  UDMMajWord* rec = GetWordBlockStart() + e.firstWord;
  for (uint32_t i = 0; i < e.wordCount; ++i) {
    if (rec[i].wordPos != id) continue;
    m_mgr->GetHeader()->freqSum -= 1;
    // Takes off one use; a count of 1 drops to 0, which the lookups treat as deleted.
    --rec[i].count;
    return true;
  }
  return false;
}

int t_majorUsrDict::UpdateWord(UDMMajWord& rec, uint16_t flags, uint32_t time) {
  // Flags are compared as signed 16-bit values, so a set top bit counts as smaller: 0x8000 never
  // replaces 0x0001.
  if (static_cast<int16_t>(flags) > static_cast<int16_t>(rec.flags)) rec.flags = flags;
  rec.time = time;
  // Returns 1 when the count grew, 0 at c_maxCount, where only flags and time change.
  if (rec.count == c_maxCount) return 0;
  ++rec.count;
  return 1;
}

namespace {

// Reads the syllable-name table after the header. Its names are checked
// against the pinyin table; they do not change the ids of the body.
bool LoadPyMap(t_error& err, t_byteStreamRead& in) {
  int count = 0;
  if (!in.ReadInt(err, count)) return err << u"加载拼音映射表失败";
  // The count is bounded before any entry is read.
  if (count < 0 || count > c_maxSyllableNames) return err << u"用户词库拼音表异常：项目数过大";
  for (int i = 0; i < count; ++i) {
    short index = 0;
    if (!in.ReadShort(err, index)) return err << u"加载拼音映射表失败";
    // An index below its position fails; one above it stands for an entry without a name, and
    // nothing more is read for it.
    if (index < i) return err << u"加载拼音映射表失败";
    if (index > i) continue;
    unsigned short len = 0;
    if (!in.ReadWord(err, len)) return err << u"加载拼音映射表失败";
    if (len == 0 || len > c_maxSyllableNameBytes) return err << u"用户词库的拼音表数据异常：拼音自负串长度超长";
    unsigned char bytes[c_maxSyllableNameBytes] = {};
    if (!in.Read(err, bytes, len)) return err << u"加载拼音映射表失败";
    char16_t name[c_maxSyllableNameBytes / 2 + 1] = {};
    // An odd length drops its last byte: len 5 copies 4 bytes, two units, and the zero-filled
    // buffer ends the name.
    std::memcpy(name, bytes, len & ~1u);
    // Every name must be a syllable the pinyin table knows.
    if (t_sysCopusPy::Instance().Id(name) < 0) return err << u"加载拼音映射表失败";
  }
  return true;
}

// Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
int64_t AlignUp4(int64_t v) { return (v + 3) & ~int64_t{3}; }

// A zero unit inside a word would end it early in Add's zero-terminated compare; ReadUDF_V0V1 sets
// such a word's count to 0.
bool HasZeroUnit(const unsigned char* lstr) {
  const int units = n_lstring::GetTcharLen(lstr);
  for (int i = 0; i < units; ++i)
    if (n_lstring::UnitAt(lstr, i) == 0) return true;
  return false;
}

}  // namespace

bool t_majorUsrDict::ReadUDF_V0V1(t_error& err, t_byteStreamRead& in, t_UDHeaderMgr& mgr, bool& marked) {
  marked = false;
  t_UDMajHeader* mh = mgr.GetMajHeader();
  // The major header is rebuilt from zero; its counters are summed record by record below.
  std::memset(mh, 0, sizeof *mh);
  UDFHeader_V0V1 fh;
  if (!fh.Read(err, in) || !fh.IsKnownMagic()) return err << u"无法识别的用户词库";
  if (fh.pyCount < 0 || fh.wordCount < 0 || fh.pyBytes < 0) return err << u"用户词库无效";

  t_UDImageHeader* ih = mgr.GetHeader();
  ih->pseudoTime = fh.pseudoTime;
  ih->freqSum = 0;

  // Layout from the header; the word strings run up to the gateway.
  const int64_t wordBlockPos = c_majHeaderSize + 12 * int64_t{fh.pyCount};
  // Entries and records take 12 bytes each: 10 entries and 20 records put the record block 120
  // bytes and the pinyin block 360 bytes after the header, and 50 pinyin bytes then end before the
  // word strings, rounded up to a multiple of 4.
  const int64_t pyStrPos = wordBlockPos + 12 * int64_t{fh.wordCount};
  const int64_t wordStrPos = AlignUp4(pyStrPos + fh.pyBytes);
  const int64_t wordStrEnd = int64_t{ih->gateway} - c_imageHeaderSize;
  // The fixed blocks must not reach past the limit the word strings run up to, or the file is
  // refused.
  if (wordStrPos > wordStrEnd) return err << u"用户词库无效";
  mh->pyBlockPos = c_majHeaderSize;
  mh->wordBlockPos = static_cast<int32_t>(wordBlockPos);
  mh->pyStrPos = static_cast<int32_t>(pyStrPos);
  mh->wordStrPos = static_cast<int32_t>(wordStrPos);

  if (!LoadPyMap(err, in)) return err << u"读取拼音表字段失败";
  // Each file's own word data size; only the first 8 bytes carry fields.
  if (fh.wordDataSize < 0 || fh.wordDataSize > c_maxWordDataSize) return err << u"用户词库无效";
  const unsigned long dataSize = static_cast<unsigned long>(fh.wordDataSize);

  t_majorUsrDict major(&mgr);
  unsigned char* base = major.GetBasePtr();
  UDMMajPy* entries = major.GetPyBlockStart();
  UDMMajWord* records = major.GetWordBlockStart();
  const int64_t pyStrEnd = pyStrPos + fh.pyBytes;
  int64_t pyCursor = pyStrPos;
  int64_t wordCursor = wordStrPos;
  int64_t recIndex = 0;

  for (int32_t p = 0; p < fh.pyCount; ++p) {
    unsigned int words = 0;
    if (!in.ReadDword(err, words)) return err << u"read UsrDict Data Error";
    if (pyCursor >= pyStrEnd) return err << u"usrDict Data Error: pyStr >= pyStrEnd";
    unsigned short len = 0;
    if (!in.ReadWord(err, len)) return err << u"read UsrDict Data Error";
    // The pinyin length must be even, non-zero and at most c_maxPyBytes, and the string must fit
    // the pinyin block the header declares.
    if (len % 2 != 0) return err << u"UsrDict Data Error: CbPyStr %% 2 != 0";
    if (len == 0) return err << u"UsrDict Data Error: CbPyStr <= 0";
    if (len > c_maxPyBytes) return err << u"UsrDict Data Error: CbPyStr > 64 * sizeof(TCHAR)";
    if (pyCursor + 2 + len > pyStrEnd) return err << u"usrDict Data Error: pyStr >= pyStrEnd";
    // The entry's words must fit the records still free, so records[recIndex] stays within the
    // header's word count.
    if (words > static_cast<uint64_t>(fh.wordCount - recIndex)) return err << u"用户词库无效";
    unsigned char* pys = base + pyCursor;
    // The units are read straight into the image after their 2-byte length slot.
    if (!in.Read(err, pys + 2, len)) return err << u"UsrDict Data Error";
    n_lstring::SetLen(pys, len);
    // Every unit is a syllable id and must be non-negative as a signed 16-bit value.
    for (int i = 0; i < len / 2; ++i)
      if (static_cast<int16_t>(n_lstring::UnitAt(pys, i)) < 0) return err << u"usrdict Data error: pPyId[curPyId] < 0";

    UDMMajPy& e = entries[p];
    // pyPos is relative to the pinyin block and firstWord indexes the record block; the run grows
    // as its words are read.
    e.pyPos = static_cast<int32_t>(pyCursor - pyStrPos);
    e.firstWord = static_cast<int32_t>(recIndex);
    e.wordCount = 0;
    for (unsigned int w = 0; w < words; ++w) {
      unsigned short cb = 0;
      if (!in.ReadWord(err, cb)) return err << u"UsrDict Data Error";
      if (cb % 2 != 0) return err << u"UsrDict Data Error: CbWord %% 2 != 0";
      if (cb == 0) return err << u"UsrDict Data Error: CbWord <= 0";
      if (cb > c_maxWordBytes) return err << u"Usrdict Data Error: CbWord > 64 * sizeof(TCHAR)";
      // Each word takes its 2 length bytes, its text and 2 zero bytes, all within the word-string
      // limit.
      if (wordCursor + 4 + cb > wordStrEnd) return err << u"用户词库无效";
      unsigned char* word = base + wordCursor;
      if (!in.Read(err, word + 2, cb)) return err << u"UsrDict Data Error";
      n_lstring::SetLen(word, cb);
      word[2 + cb] = 0;
      word[3 + cb] = 0;
      unsigned char data[c_wordDataSize] = {};
      // Up to c_wordDataSize bytes go into a zeroed buffer, so a shorter per-word size leaves the
      // later fields 0; the rest is skipped in reads of up to 64 bytes.
      const unsigned long kept = dataSize < sizeof data ? dataSize : sizeof data;
      if (!in.Read(err, data, kept)) return err << u"UsrDict Data Error";
      for (unsigned long skip = kept; skip < dataSize;) {
        unsigned char scratch[64];
        const unsigned long n = dataSize - skip < sizeof scratch ? dataSize - skip : sizeof scratch;
        if (!in.Read(err, scratch, n)) return err << u"UsrDict Data Error";
        skip += n;
      }
      UDMMajWord& r = records[recIndex];
      r.wordPos = static_cast<int32_t>(wordCursor - wordStrPos);
      // count, flags and time sit at bytes 0, 2 and 4 of the word data.
      std::memcpy(&r.count, data, 2);
      std::memcpy(&r.flags, data + 2, 2);
      std::memcpy(&r.time, data + 4, 4);
      // A word with a zero unit keeps its place but counts as deleted.
      if (HasZeroUnit(word)) r.count = 0;
      ++ih->activity;
      if (IsRubbishWord(word, pys, r.flags)) ++ih->rubbish;
      // A time at or past the file's pseudo time drops to 1, so times that later Adds stamp are
      // newer than any read here.
      if (r.time >= fh.pseudoTime) r.time = 1;
      // freqSum sums the counts after that zeroing, and the major word count takes only non-zero
      // ones, while activity and the word-string bytes count every record.
      ih->freqSum += r.count;
      if (r.count != 0) ++mh->wordCount;
      mh->wordStrBytes += cb + 4;
      wordCursor += 4 + cb;
      ++recIndex;
      ++e.wordCount;
    }
    ++mh->pyCount;
    mh->pyBytes += len + 2;
    pyCursor += 2 + len;
  }
  // The mark pass runs only once every record is in place.
  if (!RemoveRubbish(err, &mgr, marked)) return err << u"major用户词库标注失败";
  return true;
}

bool t_majorUsrDict::RemoveRubbish(t_error& err, t_UDHeaderMgr* mgr, bool& marked) {
  marked = false;
  if (mgr == nullptr) return err << u"major库数据出错";
  t_majorUsrDict major(mgr);
  const int32_t n = major.GetPysCounter();
  if (n == 0) return true;
  UDMMajPy* entries = major.GetPyBlockStart();
  UDMMajWord* records = major.GetWordBlockStart();
  // Only the first record of the first entry is examined: when it exists without the mark flag,
  // the dictionary is taken as unmarked and left alone.
  if (entries[0].wordCount > 0 && (records[entries[0].firstWord].flags & c_flagMark) == 0) return true;
  // Otherwise every record is tested: those IsRubbishWord reports get count 0, and the check and
  // mark bits are cleared on each record, rubbish or not.
  marked = true;
  mgr->GetHeader()->rubbish = 0;
  for (int32_t p = 0; p < n; ++p) {
    const unsigned char* pys = major.GetPyStrStart() + entries[p].pyPos;
    for (uint32_t i = 0; i < entries[p].wordCount; ++i) {
      UDMMajWord& r = records[entries[p].firstWord + static_cast<int32_t>(i)];
      if (IsRubbishWord(major.GetWordLStr(r.wordPos), pys, r.flags)) r.count = 0;
      r.flags &= static_cast<uint16_t>(~(c_flagCheck | c_flagMark));
    }
  }
  mgr->SetDirty();
  return true;
}

bool t_majorUsrDict::WriteBack(t_error& err, const t_path& path) const {
  t_fileBufferWrite out;
  UDFHeader_V0V1 fh;
  fh.pyCount = GetPysCounter();
  fh.wordCount = GetWordCounter();
  fh.pyBytes = GetPyLStrBytes();
  fh.pseudoTime = m_mgr->GetPseudoTime();
  fh.freqSum = m_mgr->GetFreqSum();
  if (!fh.Write(err, out)) return err << u"写用户词库失败 - 写头信息";
  // A syllable table of zero names, which LoadPyMap accepts.
  if (!out.WriteInt(err, 0)) return err << u"写用户词库失败 - 写拼音表";
  const UDMMajWord* records = GetWordBlockStart();
  for (int32_t p = 0; p < GetPysCounter(); ++p) {
    const UDMMajPy& e = *Entry(p);
    // Entries without records are not written.
    if (e.wordCount == 0) continue;
    if (!out.WriteDword(err, e.wordCount) || !out.WriteLstr(err, EntryPys(e))) return err << u"写用户词库失败 - 写数据";
    // Every record of the run is written, count-0 ones included, as the word lstring followed by
    // count, flags and time in 8 bytes, the fields ReadUDF_V0V1 reads back.
    for (uint32_t i = 0; i < e.wordCount; ++i) {
      const UDMMajWord& r = records[e.firstWord + static_cast<int32_t>(i)];
      const unsigned char* word = GetWordLStr(r.wordPos);
      const int cb = n_lstring::GetLen(word);
      // ReadUDF_V0V1 refuses the same lengths, so the file stays readable.
      if (cb <= 0 || cb > c_maxWordBytes) return err << u"写用户词库失败 = 数据错误";
      if (!out.WriteLstr(err, word) || !out.WriteWord(err, r.count) || !out.WriteWord(err, r.flags) ||
          !out.WriteDword(err, r.time))
        return err << u"写用户词库失败 - 写数据";
    }
  }
  if (!out.Close(err, path)) return err << u"写用户词库失败";
  err.Reset();
  return true;
}

int32_t t_majorUsrDict::UserWordNum(t_error& err) const {
  err.Reset();
  int32_t n = 0;
  const UDMMajWord* records = GetWordBlockStart();
  for (int32_t p = 0; p < GetPysCounter(); ++p) {
    const UDMMajPy& e = *Entry(p);
    for (uint32_t i = 0; i < e.wordCount; ++i) {
      const UDMMajWord& r = records[e.firstWord + static_cast<int32_t>(i)];
      // Counted are records neither deleted nor carrying the auto flag.
      if (r.count != 0 && (r.flags & c_flagAuto) == 0) ++n;
    }
  }
  return n;
}
