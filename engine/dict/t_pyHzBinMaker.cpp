/*
 * Builds both tables by running a fixed chain of steps, each of which must succeed before the next
 * runs. ResetBuffer allocates zeroed buffers, and LoadPy fills the 439 records. The two model
 * loads and LoadHz then map names to ids through those records. LoadHz keeps a sorted array of
 * characters, each with a linked list of reading ids taken from the t_heap that lives for one
 * makeBins call. DumpPy and DumpHz write the files with WriteReplacing.
 */
#include "dict/t_pyHzBinMaker.h"

#include <charconv>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "base/crt_format.h"
#include "base/t_file.h"
#include "base/t_fileText.h"
#include "dict/t_hzBinHeader.h"
#include "dict/t_hzCommonFunc.h"
#include "dict/t_pyCommonFunc.h"

namespace {

constexpr int c_nameUnits = t_pyBinRecord::c_units;
constexpr unsigned c_pyHzCodePage = 936;

bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool IsAsciiLetter(char16_t c) { return IsLower(c) || (c >= u'A' && c <= u'Z'); }

template <typename T>
std::unique_ptr<T[]> AllocZeroed(size_t n) {
  // A nothrow new with value-initialization: a failed allocation gives a null pointer, which
  // ResetBuffer reports, and every element starts at zero.
  return std::unique_ptr<T[]>(new (std::nothrow) T[n]());
}

// Reads `literal` at p; the position after it, or null.
const char16_t* Expect(const char16_t* p, const char16_t* literal) {
  // A zero in p only shows up as a mismatch, so the comparison never reads past p's terminator.
  for (; *literal != 0; ++p, ++literal)
    if (*p != *literal) return nullptr;
  return p;
}

// A run of 1 to 7 letters a..z into out; the position after it, or null.
const char16_t* ReadName(const char16_t* p, char16_t (&out)[c_nameUnits]) {
  int n = 0;
  for (; IsLower(*p); ++p) {
    // An eighth letter fails at once, so out always keeps room for the terminator: "zhuang"
    // passes, while a run of 8 letters fails.
    if (n == c_nameUnits - 1) return nullptr;
    out[n++] = *p;
  }
  out[n] = 0;
  return n > 0 ? p : nullptr;
}

// Decimal digits fitting 32 bits; the position after them, or null.
const char16_t* ReadUnsigned(const char16_t* p, uint32_t& value) {
  uint64_t v = 0;
  const char16_t* start = p;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    // Checked after every digit, so no number of digits can overflow: 4294967296 fails at its last
    // digit.
    v = v * 10 + static_cast<uint64_t>(*p - u'0');
    if (v > UINT32_MAX) return nullptr;
  }
  value = static_cast<uint32_t>(v);
  return p != start ? p : nullptr;
}

// A real number that ends the line.
bool IsRealToEnd(const char16_t* p) {
  char narrow[64];
  size_t n = 0;
  if (*p == u'+') ++p;
  for (; p[n] != 0; ++n) {
    // At most 64 ASCII units are copied; a longer text or a non-ASCII unit fails rather than being
    // cut short.
    if (n == sizeof(narrow) || p[n] > 0x7F) return false;
    narrow[n] = static_cast<char>(p[n]);
  }
  double real = 0;
  // from_chars does not take a leading plus, which is why one is skipped above; it must use up the
  // whole rest of the line, so trailing blanks fail.
  const auto [end, ec] = std::from_chars(narrow, narrow + n, real);
  return n > 0 && ec == std::errc() && end == narrow + n;
}

// "Prob(x)\t<value>\t<real>", or with two names "Prob(x|y)\t<value>\t<real>".
bool ParseProbLine(const char16_t* line, int names, char16_t (&x)[c_nameUnits], char16_t (&y)[c_nameUnits],
                   uint32_t& value) {
  // Each step runs only while the earlier ones matched: "Prob(a|b)\t12\t0.5" gives x "a", y "b"
  // and value 12, and the real is checked but not kept.
  const char16_t* p = Expect(line, u"Prob(");
  if (p != nullptr) p = ReadName(p, x);
  if (p != nullptr && names == 2) {
    p = Expect(p, u"|");
    if (p != nullptr) p = ReadName(p, y);
  }
  if (p != nullptr) p = Expect(p, u")\t");
  if (p != nullptr) p = ReadUnsigned(p, value);
  if (p != nullptr) p = Expect(p, u"\t");
  return p != nullptr && IsRealToEnd(p);
}

std::span<const unsigned char> PyHzBytes(const void* data, size_t n) {
  return {static_cast<const unsigned char*>(data), n};
}

}  // namespace

bool t_pyHzBinMaker::makeBins(const char16_t* pyList, const char16_t* hzList, const char16_t* ugmList,
                              const char16_t* bgmList, const char16_t* pyOut, const char16_t* hzOut) {
  t_heap heap(131064);
  // The && chain stops at the first failing step; a run can write ruzu_py.bin and still fail in
  // DumpHz.
  return ResetBuffer() && LoadPy(pyList) && LoadPyUgm(ugmList) && LoadPyBgm(bgmList) && LoadHz(heap, hzList) &&
         DumpPy(pyOut) > 0 && DumpHz(hzOut) > 0;
}

bool t_pyHzBinMaker::ResetBuffer() {
  m_sectionCount[0] = m_sectionCount[1] = 0;
  m_charCount = 0;
  m_readingCount = 0;
  // Every buffer is replaced, so a second run starts from zeroed tables.
  m_records = AllocZeroed<t_pyBinRecord>(c_recordCapacity);
  m_chars = AllocZeroed<t_hzEntry>(c_charCapacity);
  m_ugm = AllocZeroed<uint16_t>(t_pyBinHeader::c_ugmEntries);
  m_bgm = AllocZeroed<uint16_t>(t_pyBinHeader::c_bgmEntries);
  return m_records && m_chars && m_ugm && m_bgm;
}

bool t_pyHzBinMaker::LoadPy(const char16_t* path) {
  t_error err;
  t_fileTextRead file;
  if (!file.Open(err, path, nullptr, c_pyHzCodePage)) return false;
  const char16_t* line = file.GetNextLine(false);
  // Any first-line value other than the magic, a missing line included, ends the load.
  m_magic = line != nullptr ? crt__wtoi(line) : 0;
  if (m_magic != t_pyBinHeader::c_magic) return false;
  while (char16_t* text = file.GetNextLineMutable(false)) {
    int n = 0;
    while (IsAsciiLetter(text[n])) ++n;
    if (n == 0) continue;
    text[n] = 0;
    if (!AppendPy(text)) return false;
  }
  return CheckPy();
}

bool t_pyHzBinMaker::AppendPy(const char16_t* text) {
  const size_t units = text != nullptr ? crt_wcslen(text) : 0;
  const int section = t_pyCommonFunc::GetSectionId(text);
  // A text of 8 or more units cannot fit a record with its terminator; a null text or one not
  // starting with a letter gets section -1.
  if (units >= t_pyBinRecord::c_units || section < 0) return false;
  // Records are filled in the order they appear within their section, so syllables take ids 0..412
  // and letters 413..438; a 414th syllable fails.
  if (m_sectionCount[section] >= t_pyBinStaticInfo::sPyBinSectionNum[section]) return false;
  t_pyBinRecord& record = m_records[t_pyBinStaticInfo::sPyBinSectionOffset[section] + m_sectionCount[section]];
  // Zeroing the record first supplies the terminator and clears the unused units.
  record = t_pyBinRecord{};
  std::memcpy(record.text, text, units * sizeof(char16_t));
  ++m_sectionCount[section];
  return true;
}

bool t_pyHzBinMaker::CheckPy() {
  for (int s = 0; s < t_pyBinStaticInfo::c_sectionCount; ++s)
    if (m_sectionCount[s] != t_pyBinStaticInfo::sPyBinSectionNum[s]) return false;
  // CheckRecords also demands the ascending order that GetPyId's binary search needs, so the
  // source lists must already be sorted.
  return t_pyCommonFunc::CheckRecords(m_records.get());
}

bool t_pyHzBinMaker::LoadPyUgm(const char16_t* path) { return LoadModel(path, false); }

bool t_pyHzBinMaker::LoadPyBgm(const char16_t* path) { return LoadModel(path, true); }

bool t_pyHzBinMaker::LoadModel(const char16_t* path, bool bigram) {
  const char16_t* what = bigram ? u"bigram" : u"unigram";
  t_error err;
  t_fileTextRead file;
  if (!file.Open(err, path, nullptr, c_pyHzCodePage)) return false;
  uint16_t* table = bigram ? m_bgm.get() : m_ugm.get();
  // Slots filled so far: a repeated line neither counts twice nor lets
  // another syllable go without a value.
  std::vector<bool> filled(bigram ? c_bgmLines : t_pyBinStaticInfo::c_syllableCount);
  int32_t count = 0;
  while (const char16_t* line = file.GetNextLine(false)) {
    char16_t x[c_nameUnits] = {};
    char16_t y[c_nameUnits] = {};
    uint32_t value = 0;
    if (!ParseProbLine(line, bigram ? 2 : 1, x, y, value)) {
      crt_wprintf(u"error load py %s: %s\n", what, line);
      return false;
    }
    // Values above 1250 fail, so each kept value fits the uint16_t table.
    if (value > c_maxModelValue) {
      crt_wprintf(u"error load py %s: too large freq %u\n", what, value);
      return false;
    }
    int16_t idX = -1;
    int16_t idY = 0;
    // idX starts at -1 so the message names x when x failed and y otherwise; a unigram never looks
    // y up, and idY stays 0, which passes the range check below.
    if (!t_pyCommonFunc::GetPyId(x, idX, m_records.get(), 0) ||
        (bigram && !t_pyCommonFunc::GetPyId(y, idY, m_records.get(), 0))) {
      crt_wprintf(u"error load py %s: error py %s\n", what, idX < 0 || !bigram ? x : y);
      return false;
    }
    // GetPyId also finds letter ids 413..438; the models take syllables only.
    if (!t_pyCommonFunc::IsHzPyArc(idX) || !t_pyCommonFunc::IsHzPyArc(idY)) {
      if (bigram)
        crt_wprintf(u"error load py bigram: error py %s|%s\n", x, y);
      else
        crt_wprintf(u"error load py unigram: error py %s\n", x);
      return false;
    }
    // A bigram line gives x following y, looked up as GetBgm(y, x).
    const int32_t slot = bigram ? t_pyBinHeader::CalcPyBgmIndex(idY, idX) : idX;
    // A repeated line overwrites the earlier value.
    table[slot] = static_cast<uint16_t>(value);
    if (!filled[slot]) {
      filled[slot] = true;
      ++count;
    }
  }
  // Every slot must be filled: 413 distinct syllables for the unigram, and 413 × 413 = 170,569
  // distinct pairs for the bigram.
  if (count != (bigram ? c_bgmLines : t_pyBinStaticInfo::c_syllableCount)) {
    crt_wprintf(u"error load py %s: number error %d\n", what, count);
    return false;
  }
  return true;
}

bool t_pyHzBinMaker::LoadHz(t_heap& heap, const char16_t* path) {
  // Needs LoadPy's records, since readings are looked up in them.
  if (m_sectionCount[0] <= 0 || m_sectionCount[1] <= 0) return false;
  t_error err;
  t_fileTextRead file;
  if (!file.Open(err, path, nullptr, c_pyHzCodePage)) return false;
  const char16_t* first = file.GetNextLine(false);
  // The first line's number is kept as is for the header; a missing line gives 0.
  m_hzValue0 = first != nullptr ? crt__wtoi(first) : 0;
  while (char16_t* line = file.GetNextLineMutable(false)) {
    // Only a Chinese character directly followed by a lower-case letter is used; other lines are
    // skipped, as are readings GetPyId does not find.
    if (!t_hzCommonFunc::isChinese(line[0]) || !IsLower(line[1])) continue;
    int n = 1;
    while (IsLower(line[n])) ++n;
    line[n] = 0;
    int16_t id = -1;
    if (t_pyCommonFunc::GetPyId(line + 1, id, m_records.get(), 0)) InsertHzPy(heap, line[0], id);
  }
  return m_charCount > 0;
}

bool t_pyHzBinMaker::InsertHzPy(t_heap& heap, char16_t hz, int16_t id) {
  // The link is allocated before the search; it is attached only when the reading is new.
  auto* link = heap.New<t_pyLink>();
  if (link == nullptr) return false;
  link->init(id, nullptr);
  int32_t low = 0;
  int32_t high = m_charCount - 1;
  // Binary search over characters kept in compareHz order.
  while (high >= low) {
    const int32_t mid = (low + high) / 2;
    const int order = t_hzCommonFunc::compareHz(hz, m_chars[mid].hz);
    if (order == 0) {
      t_pyLink** tail = &m_chars[mid].first;
      // Walks to the tail of the list and stops early if the id is already there, so a repeated
      // line adds nothing and readings keep the order of first appearance.
      for (; *tail != nullptr; tail = &(*tail)->next)
        if ((*tail)->id == id) return true;
      *tail = link;
      ++m_readingCount;
      return true;
    }
    if (order < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  if (m_charCount >= c_charCapacity) return false;
  // Shifts the entries from low on up by one to keep the array sorted; the capacity check above
  // leaves room for this.
  std::memmove(&m_chars[low + 1], &m_chars[low], sizeof(t_hzEntry) * static_cast<size_t>(m_charCount - low));
  m_chars[low] = t_hzEntry{hz, link};
  ++m_charCount;
  ++m_readingCount;
  return true;
}

int32_t t_pyHzBinMaker::DumpPy(const char16_t* path) {
  if (m_sectionCount[0] <= 0 || m_sectionCount[1] <= 0) return -1;
  // The declared size counts the 37,935-byte spell-model block, which is not written, so the file
  // is that much shorter than header.size.
  const t_pyBinHeader header{t_pyBinHeader::c_magic, t_pyBinStaticInfo::c_recordCount,
                             static_cast<int32_t>(t_pyBinHeader::calcPyBinSize(t_pyBinStaticInfo::c_recordCount))};
  t_error err;
  // The spell-model block is not written; readers never need it.
  if (!t_fileWrite::WriteReplacing(
          err, path,
          {PyHzBytes(&header, sizeof(header)), PyHzBytes(m_records.get(), sizeof(t_pyBinRecord) * header.count),
           PyHzBytes(m_bgm.get(), 2 * t_pyBinHeader::c_bgmEntries),
           PyHzBytes(m_ugm.get(), 2 * t_pyBinHeader::c_ugmEntries)}))
    return -1;
  return header.size;
}

int32_t t_pyHzBinMaker::DumpHz(const char16_t* path) {
  // Character indexes are 16-bit signed and reading offsets 16-bit unsigned:
  // refuse what the format cannot address rather than write a wrong table.
  if (m_charCount > t_hzBinHeader::c_maxChars) {
    crt_wprintf(u"error dump hanzi: %d characters, at most %d fit\n", m_charCount, t_hzBinHeader::c_maxChars);
    return -1;
  }
  std::vector<t_hzBinRecord> records;
  std::vector<int16_t> readings;
  records.reserve(static_cast<size_t>(m_charCount));
  readings.reserve(static_cast<size_t>(m_readingCount));
  for (int32_t i = 0; i < m_charCount; ++i) {
    const size_t start = readings.size();
    // Checked before this character's readings are added, because its record stores the start as a
    // 16-bit unsigned offset.
    if (start > static_cast<size_t>(t_hzBinHeader::c_maxReadingOffset)) {
      crt_wprintf(u"error dump hanzi: readings of %c start at %d, past %d\n", m_chars[i].hz, static_cast<int>(start),
                  t_hzBinHeader::c_maxReadingOffset);
      return -1;
    }
    for (const t_pyLink* link = m_chars[i].first; link != nullptr; link = link->next) readings.push_back(link->id);
    // Each record holds the character, the offset where its readings start and how many readings
    // it has.
    records.push_back({m_chars[i].hz, static_cast<uint16_t>(start), static_cast<int16_t>(readings.size() - start)});
  }
  // The lists together must hold exactly m_readingCount ids.
  if (readings.size() != static_cast<size_t>(m_readingCount)) return -1;
  const t_hzBinHeader header{m_hzValue0, m_charCount, m_readingCount,
                             static_cast<int32_t>(t_hzBinHeader::calcLen(m_charCount, m_readingCount))};
  t_error err;
  if (!t_fileWrite::WriteReplacing(
          err, path,
          {PyHzBytes(&header, sizeof(header)), PyHzBytes(records.data(), sizeof(t_hzBinRecord) * records.size()),
           PyHzBytes(readings.data(), sizeof(int16_t) * readings.size())}))
    return -1;
  // LoadHz has already ensured this count is above zero, so success is always a positive result.
  return m_charCount;
}
