/*
 * Builds the stroke and component table from text files read in code page 936. Stroke lines create
 * character nodes, chained into groups of identical stroke sequences. The code-letter and split
 * files then give components their letters and split records, and DumpToBin writes every section
 * in the header's order. Nodes and reading lists come from a t_heap scoped to makeBin; the sorted
 * pointer arrays and the code array come from reset and are dropped by clear. Characters stay
 * sorted by compareHz and groups by CompareBh, so one binary search yields either the hit or the
 * insertion point.
 */
#include "dict/t_bhBshBinMaker.h"

#include <cstdarg>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/lstring.h"
#include "base/n_dictAlgorithm.h"
#include "base/t_file.h"
#include "base/t_fileText.h"
#include "base/t_str.h"
#include "dict/t_hzCommonFunc.h"
#include "dict/t_pyToneString.h"
#include "dict/t_sysCopusHz.h"
#include "dict/t_sysCopusPy.h"

namespace {

constexpr unsigned c_codePage = 936;
// In the split file, '*' before a character either starts a line defining an approximate
// component's strokes or, inside a split, refers to such a component.
constexpr char16_t c_noSplitMark = u'*';
// Readings of one character: the item's kind byte holds 7 + their number.
constexpr int32_t c_maxReadings = 255 - 7;
// The first index of a character's readings is stored in the item's int16 reading field, so it
// must not pass this value.
constexpr int32_t c_maxReadingIndex = 32767;

// A null stream turns every log call into a no-op, so a missing log never fails a step here.
void VPrint(FILE* stream, const char16_t* format, va_list args) {
  if (stream == nullptr) return;
  char16_t text[1024];
  crt_vswprintf(text, sizeof(text) / sizeof(text[0]), format, args);
  std::fputs(ZVToUtf8(text).c_str(), stream);
}

// One formatted line of the log, written as UTF-8.
void Log(FILE* log, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  VPrint(log, format, args);
  va_end(args);
}

// A message of the build itself, on standard error as UTF-8.
void Report(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  VPrint(stderr, format, args);
  va_end(args);
}

FILE* OpenLog(const char16_t* path, const char16_t* mode) {
  return path != nullptr ? crt__wfopen(path, mode) : nullptr;
}

// Skips code units 1 to 32 (controls and space); the terminating 0 stops the scan.
char16_t* SkipControl(char16_t* p) {
  while (*p >= 1 && *p <= 32) ++p;
  return p;
}

// Appends the value's raw bytes; the header's static_assert makes these little-endian, as the file
// format needs.
template <typename T>
void Append(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

std::span<const unsigned char> Bytes(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

}  // namespace

// Bisects until at most 4 entries remain, then scans for the first entry not below hz. Example:
// codes a, c, e and hz d leave the bisection alone (3 entries) and stop the scan at 2 with found
// false. This makes 2 the insertion point.
int32_t t_hzCode::MatchHz(const t_hzCode* codes, int32_t count, char16_t hz, bool& found) {
  int32_t low = 0;
  int32_t high = count;
  while (high - low > 4) {
    const int32_t mid = (low + high) / 2;
    if (t_hzCommonFunc::compareHz(codes[mid].hz, hz) <= 0)
      low = mid;
    else
      high = mid;
  }
  for (; low < high && t_hzCommonFunc::compareHz(codes[low].hz, hz) < 0; ++low) {
  }
  found = low < count && codes[low].hz == hz;
  return low;
}

// Moves count - index entries up one; index == count moves nothing. The caller checks capacity
// first.
void t_hzCode::InsertHzCode(t_hzCode* codes, int32_t& count, int32_t index, const t_hzCode& code) {
  std::memmove(&codes[index + 1], &codes[index], sizeof(t_hzCode) * static_cast<size_t>(count - index));
  codes[index] = code;
  ++count;
}

// -1 and c_noCode are the "unknown" values of t_hzBhItem, so a node never filled in writes them
// unchanged.
void t_bhBshBinMaker::t_nodeHzBh::Init(char16_t ch) {
  hz = ch;
  next = nullptr;
  strokeOffset = -1;
  codeLetter = t_hzBhItem::c_noCode;
  readingCount = 0;
  readings = nullptr;
  partsOffset = -1;
  group = nullptr;
}

void t_bhBshBinMaker::t_nodeHzBh::CopySimpleDataToHzBhItem(t_hzBhItem& item) const {
  item.hz = hz;
  item.reserved = 0;
  item.strokeOffset = strokeOffset;
  item.partsOffset = partsOffset;
  item.codeLetter = codeLetter;
}

// The arrays get the format's full capacity up front. nothrow turns an allocation failure into a
// false result instead of an exception; only the first count entries of each array are ever read.
bool t_bhBshBinMaker::reset() {
  m_hzCount = m_bhCount = 0;
  m_multiPyCount = m_multiPyChars = 0;
  m_splitCount = m_codeCount = 0;
  m_partsBytes = 0;
  m_splitDone = false;
  m_records.clear();
  m_approx.clear();
  m_bhs.reset(new (std::nothrow) t_nodeBhs*[t_bhBshBinHeader::c_maxGroups]);
  m_hz.reset(new (std::nothrow) t_nodeHzBh*[t_bhBshBinHeader::c_maxChars]);
  m_codes.reset(new (std::nothrow) t_hzCode[c_maxCodeEntries]);
  return m_bhs && m_hz && m_codes;
}

void t_bhBshBinMaker::clear() {
  m_hzCount = m_bhCount = 0;
  m_splitCount = m_codeCount = 0;
  m_records.clear();
  m_approx.clear();
  m_bhs.reset();
  m_hz.reset();
  m_codes.reset();
}

// Steps run in order and stop at the first failure. LoadBh must load at least one character. A
// split step yielding 0 records passes here, but DumpToBin then refuses to write.
bool t_bhBshBinMaker::makeBin(const char16_t* strokeFile, const char16_t* splitFile, const char16_t* codeLetterFile,
                              const char16_t* outputFile, const char16_t* logFile) {
  bool ok = false;
  {
    // The nodes live in this heap: nothing of them outlives the call.
    t_heap heap(131064);
    int written = 0;
    ok = reset() && LoadBh(heap, strokeFile, logFile) > 0 &&
         LoadZiSplit(heap, splitFile, codeLetterFile, logFile) != -1 && (written = DumpToBin(outputFile)) > 0;
    if (ok) Report(u"笔画、部首库(%s)成功创建，文件内容：%d byte\n", outputFile, written);
    // Dropped inside the block, so no pointer array outlives the heap holding the nodes it points
    // to.
    clear();
  }
  return ok;
}

bool t_bhBshBinMaker::findHzBh(char16_t ch, int32_t& index) const {
  struct t_byHz {
    int Compare(char16_t key, const t_nodeHzBh* node) const { return t_hzCommonFunc::compareHz(key, node->hz); }
  };
  // On a miss, index is where ch would be inserted; insertHzBh relies on this.
  return n_dictAlgorithm::BinFindPos(m_hz.get(), 0, m_hzCount - 1, ch, t_byHz(), index);
}

bool t_bhBshBinMaker::findBhs(const uint8_t* strokes, int32_t& index) const {
  struct t_byStrokes {
    int Compare(const uint8_t* key, const t_nodeBhs* node) const {
      return t_bhBshCommon::CompareBh(key, node->strokes);
    }
  };
  return n_dictAlgorithm::BinFindPos(m_bhs.get(), 0, m_bhCount - 1, strokes, t_byStrokes(), index);
}

// Capacity is checked before allocating, so a full table reports and returns null without using
// heap memory.
t_bhBshBinMaker::t_nodeHzBh* t_bhBshBinMaker::insertHzBh(t_heap& heap, char16_t ch, int32_t index) {
  if (m_hzCount >= t_bhBshBinHeader::c_maxChars) {
    Report(u"error: more than %d characters, the table cannot hold %c\n", t_bhBshBinHeader::c_maxChars, ch);
    return nullptr;
  }
  auto* node = heap.New<t_nodeHzBh>();
  if (node == nullptr) return nullptr;
  node->Init(ch);
  std::memmove(&m_hz[index + 1], &m_hz[index], sizeof(t_nodeHzBh*) * static_cast<size_t>(m_hzCount - index));
  m_hz[index] = node;
  ++m_hzCount;
  return node;
}

t_bhBshBinMaker::t_nodeHzBh* t_bhBshBinMaker::FindOrInsertHz(t_heap& heap, char16_t ch) {
  int32_t index = 0;
  return findHzBh(ch, index) ? m_hz[index] : insertHzBh(heap, ch, index);
}

int t_bhBshBinMaker::LoadBh(t_heap& heap, const char16_t* strokeFile, const char16_t* logFile) {
  if (strokeFile == nullptr || !m_hz) return 0;
  FILE* log = OpenLog(logFile, u"w");
  // Without a log file the whole load fails with 0.
  if (log == nullptr) return 0;
  t_error err;
  t_fileTextRead file;
  bool ok = file.Open(err, strokeFile, nullptr, c_codePage);
  while (ok) {
    char16_t* line = file.GetNextLineMutable(false);
    if (line == nullptr) break;
    // The first line that cannot go on (heap or capacity) stops the load; bad lines only log and
    // continue.
    ok = LoadStrokeLine(heap, line, log);
  }
  std::fclose(log);
  return ok ? m_hzCount : 0;
}

// Fields are the character (or '@'), its stroke keys and then its readings; a repeated character
// keeps its first line.
bool t_bhBshBinMaker::LoadStrokeLine(t_heap& heap, char16_t* line, FILE* log) {
  t_lineCutter cutter(heap);
  cutter.SetLine(line);
  char16_t* seg = cutter.GetNextSeg();
  if (seg != nullptr) seg = SkipControl(seg);
  if (seg == nullptr || !(t_hzCommonFunc::isChinese(seg[0]) || seg[0] == u'@')) {
    Log(log, u" 错误汉字，跳过：%s \n", line);
    return true;
  }
  const char16_t ch = seg[0];
  int32_t hzIndex = 0;
  if (findHzBh(ch, hzIndex)) {
    Log(log, u" 重复汉字：%s \n", line);
    return true;
  }
  seg = cutter.GetNextSeg();
  if (seg == nullptr) {
    Log(log, u" 错误行，缺少笔画信息: %s \n", line);
    return true;
  }
  seg = SkipControl(seg);
  // The run ends at the first key of another kind or at a non-stroke key; what follows in the
  // segment is not read.
  const int kind = t_bhBshCommon::IsBhChar(seg[0]);
  int n = 0;
  while (kind != 0 && t_bhBshCommon::IsBhChar(seg[n]) == kind) ++n;
  // A sequence the table cannot store whole is refused, not cut.
  if (kind == 0 || n > t_bhBshBinHeader::c_maxStrokes) {
    Log(log, u"跳过错误笔画串行：%s\n", line);
    return true;
  }
  uint8_t strokes[t_bhBshCommon::c_lstrBytes];
  // The sequence is built as an lstring: a 2-byte length, then one stroke code per byte from
  // offset 2.
  n_lstring::SetLen(strokes, n);
  for (int i = 0; i < n; ++i) strokes[2 + i] = t_bhBshCommon::KeyToBhCode(seg[i]);

  int32_t bhIndex = 0;
  // Identical stroke sequences share one group; a new group is inserted at its sorted place.
  if (!findBhs(strokes, bhIndex)) {
    if (m_bhCount >= t_bhBshBinHeader::c_maxGroups) {
      Report(u"error: more than %d stroke sequences\n", t_bhBshBinHeader::c_maxGroups);
      return false;
    }
    auto* group = heap.New<t_nodeBhs>();
    if (group == nullptr) return false;
    std::memcpy(group->strokes, strokes, static_cast<size_t>(n) + 2);
    group->first = nullptr;
    std::memmove(&m_bhs[bhIndex + 1], &m_bhs[bhIndex], sizeof(t_nodeBhs*) * static_cast<size_t>(m_bhCount - bhIndex));
    m_bhs[bhIndex] = group;
    ++m_bhCount;
  }
  t_nodeBhs* group = m_bhs[bhIndex];
  // hzIndex from the earlier findHzBh still holds, because only the group array has changed since.
  t_nodeHzBh* node = insertHzBh(heap, ch, hzIndex);
  if (node == nullptr) return false;
  node->group = group;
  // Pushed onto the front, so each group lists its characters in reverse file order.
  node->next = group->first;
  group->first = node;

  // The node already exists, so a line without readings still keeps the character with its
  // strokes.
  char16_t* readings = cutter.GetNextSeg();
  if (readings == nullptr) {
    Log(log, u"\n缺少读音: %s\n", line);
    return true;
  }
  t_lineCutter readingCutter(heap);
  readingCutter.SetLine(readings);
  while (char16_t* text = readingCutter.GetNextSeg()) {
    int16_t id = -1;
    uint8_t tone = 0;
    // A reading that does not parse, or one past c_maxReadings, is logged and skipped; the others
    // are kept.
    if (!t_pyToneString::stringToPyTone(text, id, tone) || node->readingCount >= c_maxReadings) {
      Log(log, u"\n无法解析 %s  :\t %s\n", text, line);
      continue;
    }
    auto* reading = heap.New<t_reading>();
    if (reading == nullptr) return false;
    *reading = t_reading{id, tone, node->readings};
    node->readings = reading;
    // Counts slots in the reading arrays. Single readings live in the item itself, but the second
    // reading adds 2 (bringing in the first) and each later one adds 1. Three readings take 3
    // slots.
    if (++node->readingCount == 2) {
      m_multiPyCount += 2;
      ++m_multiPyChars;
    } else if (node->readingCount > 2) {
      ++m_multiPyCount;
    }
  }
  return true;
}

int t_bhBshBinMaker::LoadZiSplit(t_heap& heap, const char16_t* splitFile, const char16_t* codeLetterFile,
                                 const char16_t* logFile) {
  // GetCode looks up readings in these tables, so both must be loaded.
  if (t_sysCopusPy::Instance().Count() == 0 || t_sysCopusHz::Instance().Count() == 0 || !m_codes) return -1;
  // Appended, so the stroke step's messages stay beside this step's.
  FILE* log = OpenLog(logFile, u"a");
  if (log == nullptr) return -1;
  int result = LoadYin(codeLetterFile, log);
  if (result != -1) result = LoadZiRefine(heap, splitFile, log);
  std::fclose(log);
  m_splitDone = result != -1;
  return result;
}

// Each line is a component and its letter (a..z) as the second unit; the first line for a
// component wins, and the array stays sorted.
int t_bhBshBinMaker::LoadYin(const char16_t* codeLetterFile, FILE* log) {
  t_error err;
  t_fileTextRead file;
  if (codeLetterFile == nullptr || !file.Open(err, codeLetterFile, nullptr, c_codePage)) return -1;
  while (const char16_t* line = file.GetNextLine(false)) {
    if (crt_wcslen(line) < 2 || line[1] < u'a' || line[1] > u'z') {
      Log(log, u"warning: \t读音格式错误，跳过：%s\n", line);
      continue;
    }
    bool found = false;
    const int32_t index = t_hzCode::MatchHz(m_codes.get(), m_codeCount, line[0], found);
    if (found) {
      Log(log, u"warning: \t偏旁重复注音，忽略：%s\n", line);
      continue;
    }
    // A full array ends the whole step with -1 rather than dropping the letter.
    if (m_codeCount >= c_maxCodeEntries) {
      Report(u"error：偏旁数量超过上限%d\n", c_maxCodeEntries);
      return -1;
    }
    t_hzCode::InsertHzCode(m_codes.get(), m_codeCount, index, {line[0], static_cast<uint8_t>(line[1]), 0});
  }
  return m_codeCount;
}

const char16_t* t_bhBshBinMaker::GetCharInfo(char16_t ch) const {
  if (t_hzCommonFunc::isGB2312(ch)) return u"(GB2312)";
  int32_t index = 0;
  if (findHzBh(ch, index) && m_hz[index]->group != nullptr)
    return n_lstring::GetLen(m_hz[index]->group->strokes) <= 5 ? u"(simple)" : u"";
  return u"(notKnown)";
}

// A letter from the code-letter file comes first. Otherwise the letter is derived when every
// reading starts with the same letter, then cached in m_codes. Readings ba and bo give 'b'; ba and
// pa are logged and give 255.
int t_bhBshBinMaker::GetCode(char16_t ch, FILE* log) {
  bool found = false;
  const int32_t index = t_hzCode::MatchHz(m_codes.get(), m_codeCount, ch, found);
  if (found) return m_codes[index].code;
  // With the cache full, no letter is derived, since it could not be stored.
  if (m_codeCount >= c_maxCodeEntries) {
    Log(log, u"error：偏旁数量超过上限%d\n", c_maxCodeEntries);
    return t_hzBhItem::c_noCode;
  }
  const int16_t* ids = nullptr;
  const int16_t count = t_sysCopusHz::Instance().GetPyByHz(ch, ids);
  if (count <= 0) {
    Log(log, u"warning：\t找不到 %c %s 的读音\n", ch, GetCharInfo(ch));
    return t_hzBhItem::c_noCode;
  }
  const t_sysCopusPy& py = t_sysCopusPy::Instance();
  const char16_t* first = py.Sz(ids[0]);
  bool same = first != nullptr;
  // Only the first unit of each reading is compared.
  for (int16_t i = 1; same && i < count; ++i) {
    const char16_t* text = py.Sz(ids[i]);
    same = text != nullptr && text[0] == first[0];
  }
  if (!same) {
    Log(log, u"warning：\t多音偏旁“%c %s”需要确定读音：", ch, GetCharInfo(ch));
    for (int16_t i = 0; i < count; ++i) {
      const char16_t* text = py.Sz(ids[i]);
      Log(log, u" %s ", text != nullptr ? text : u"");
    }
    Log(log, u"\n");
    return t_hzBhItem::c_noCode;
  }
  const auto letter = static_cast<uint8_t>(first[0]);
  t_hzCode::InsertHzCode(m_codes.get(), m_codeCount, index, {ch, letter, 0});
  return letter;
}

int t_bhBshBinMaker::LoadZiRefine(t_heap& heap, const char16_t* splitFile, FILE* log) {
  t_error err;
  t_fileTextRead file;
  if (splitFile == nullptr || !file.Open(err, splitFile, nullptr, c_codePage)) return -1;
  while (const char16_t* line = file.GetNextLine(false)) {
    // Checked before every line, including approximate-component lines.
    if (m_splitCount >= c_maxSplitRecords) {
      Report(u"结构汉字数据过多，请扩大汉字数据上限!\n");
      return -1;
    }
    if (crt_wcslen(line) <= 1) {
      Log(log, u"warning：\t拆字格式错误，跳过：%s，长度不足\n", line);
    } else if (line[0] == c_noSplitMark && t_hzCommonFunc::isChinese(line[1])) {
      const char16_t* p = line + 2;
      while (*p == u' ' || *p == u'\t') ++p;
      std::u16string strokes;
      // Each stroke key becomes its stroke code, held in one char16_t unit.
      for (; t_bhBshCommon::IsBhChar(*p) != 0; ++p) strokes += static_cast<char16_t>(t_bhBshCommon::KeyToBhCode(*p));
      if (strokes.empty())
        Log(log, u"warning：\t笔画拆字格式错误，跳过：%s，含有非中文字符\n", line);
      else
        m_approx.emplace(line[1], strokes);
    } else if (!LoadSplitLine(heap, line, log)) {
      return -1;
    }
  }
  return MakePartCodeInRefine(heap, log);
}

bool t_bhBshBinMaker::LoadSplitLine(t_heap& heap, const char16_t* line, FILE* log) {
  const char16_t ch = line[0];
  int32_t index = 0;
  // Only a second split for a character is refused; a character known only from the stroke file
  // still gets its first split.
  if (findHzBh(ch, index) && m_hz[index]->partsOffset >= 0) {
    Log(log, u"warning: \t拆字数据重复，跳过 %s\n", line);
    return true;
  }
  const char16_t* parts = line + 1;
  for (const char16_t* p = parts; *p != 0; ++p) {
    if (!t_hzCommonFunc::isChinese(*p) && *p != c_noSplitMark && *p != u'@') {
      Log(log, u"warning: \t拆字格式错误，跳过：%s，含有非中文字符\n", line);
      return true;
    }
  }
  // This may add ch to m_codes. A letter already on the node is kept.
  const int code = GetCode(ch, log);
  if (findHzBh(ch, index) && m_hz[index]->codeLetter == t_hzBhItem::c_noCode)
    m_hz[index]->codeLetter = static_cast<uint8_t>(code);

  std::u16string units;
  int32_t missing = 0;
  for (const char16_t* p = parts; *p != 0; ++p) {
    // '*X' with known strokes expands to X's stroke codes, e.g. three units for a three-stroke
    // component. Unknown X keeps the '*' unit, then X as an ordinary part, and reserves one zero
    // slot at the record's end.
    if (*p == c_noSplitMark && p[1] != 0) {
      const auto approx = m_approx.find(p[1]);
      if (approx != m_approx.end()) {
        units += approx->second;
        ++p;
        continue;
      }
      Log(log, u"warning: \t缺少近似部件的笔画信息: %c of %s\n", p[1], line);
      ++missing;
    }
    if (*p == c_noSplitMark) {
      units += *p;
      continue;
    }
    // A part without a code letter drops the whole split, but the build goes on.
    if (GetCode(*p, log) == t_hzBhItem::c_noCode) return true;
    units += *p;
  }
  if (units.size() <= 1) {
    Log(log, u"warning: \t拆字信息太短: %s\n", line);
    return true;
  }
  // The reserved zero slots count toward the limit as well.
  if (static_cast<int32_t>(units.size()) + missing > t_bhBshBinHeader::c_maxParts) {
    Log(log, u"warning: \t拆字信息过长: %s\n", line);
    return true;
  }
  t_nodeHzBh* node = FindOrInsertHz(heap, ch);
  if (node == nullptr) return false;
  if (node->codeLetter == t_hzBhItem::c_noCode) node->codeLetter = static_cast<uint8_t>(code);
  // The offset is the byte count of earlier records, which DumpToBin concatenates in the same
  // order.
  node->partsOffset = m_partsBytes;
  // The count byte counts units only, not zero slots. Three units and one missing give 9 bytes:
  // count 3, six bytes of units, two zero bytes.
  std::string record(1, static_cast<char>(units.size()));
  for (char16_t u : units) Append(record, static_cast<uint16_t>(u));
  for (int32_t i = 0; i < missing; ++i) Append(record, uint16_t{0});
  m_partsBytes += static_cast<int32_t>(record.size());
  m_records.push_back(std::move(record));
  ++m_splitCount;
  return true;
}

// Every part named in a split becomes a node, so each component has an item in the table; new
// nodes get no strokes or readings.
int t_bhBshBinMaker::MakePartCodeInRefine(t_heap& heap, FILE* log) {
  for (const std::string& record : m_records) {
    const int k = static_cast<unsigned char>(record[0]);
    for (int i = 0; i < k; ++i) {
      // Units are read back little-endian, as Append wrote them; the zero slots past the count are
      // not read.
      const auto unit = static_cast<char16_t>(static_cast<unsigned char>(record[1 + 2 * i]) |
                                              (static_cast<unsigned char>(record[2 + 2 * i]) << 8));
      if (unit == c_noSplitMark) continue;
      t_nodeHzBh* node = FindOrInsertHz(heap, unit);
      if (node == nullptr) return -1;
      // Stroke-code units never have a reading: no look-up, no warning.
      if (node->codeLetter == t_hzBhItem::c_noCode && !t_bhBshCommon::IsBhCode(unit))
        node->codeLetter = static_cast<uint8_t>(GetCode(unit, log));
    }
  }
  if (log != nullptr) std::fprintf(log, "\ninfo：\t从拆字文件中成功加载 %d 个结构字\n", m_splitCount);
  // The result counts split records, so 0 passes LoadZiSplit but makes DumpToBin refuse.
  return m_splitCount;
}

int t_bhBshBinMaker::DumpToBin(const char16_t* outputFile) {
  // Any empty part of the data writes nothing and returns 0.
  if (m_hzCount == 0 || m_bhCount == 0 || m_splitCount == 0 || !m_codes) return 0;
  std::string offsets;
  std::string block;
  for (int32_t g = 0; g < m_bhCount; ++g) {
    const t_nodeBhs* group = m_bhs[g];
    // Each group's offset is the block size before it and also becomes every member's
    // strokeOffset. A group of two characters with 3 strokes takes 2 + 3 + 1 + 4 = 10 bytes.
    const auto offset = static_cast<int32_t>(block.size());
    Append(offsets, offset);
    int32_t m = 0;
    for (const t_nodeHzBh* node = group->first; node != nullptr; node = node->next) ++m;
    // The member count is stored in one byte.
    if (m > t_bhBshBinHeader::c_maxGroupChars) {
      Report(u"error: %d characters share one stroke sequence, at most %d fit\n", m, t_bhBshBinHeader::c_maxGroupChars);
      return 0;
    }
    block.append(reinterpret_cast<const char*>(group->strokes),
                 2 + static_cast<size_t>(n_lstring::GetLen(group->strokes)));
    block += static_cast<char>(m);
    for (t_nodeHzBh* node = group->first; node != nullptr; node = node->next) {
      Append(block, static_cast<uint16_t>(node->hz));
      node->strokeOffset = offset;
    }
  }

  std::string items;
  std::string ids;
  std::string tones;
  int32_t multi = 0;
  // Items follow m_hz, which is sorted by compareHz.
  for (int32_t i = 0; i < m_hzCount; ++i) {
    const t_nodeHzBh* node = m_hz[i];
    t_hzBhItem item{};
    node->CopySimpleDataToHzBhItem(item);
    if (node->readingCount == 0) {
      item.reading = -1;
      item.readingKind = t_hzBhItem::c_noReading;
    } else if (node->readingCount == 1) {
      item.reading = node->readings->id;
      item.readingKind = node->readings->tone;
    } else {
      if (multi > c_maxReadingIndex) {
        Report(u"error: readings of %c start at %d, past %d\n", node->hz, multi, c_maxReadingIndex);
        return 0;
      }
      item.reading = static_cast<int16_t>(multi);
      item.readingKind = static_cast<uint8_t>(7 + node->readingCount);
      // The list is newest first; the file keeps the stroke file's order.
      std::vector<const t_reading*> order;
      for (const t_reading* r = node->readings; r != nullptr; r = r->next) order.push_back(r);
      for (auto r = order.rbegin(); r != order.rend(); ++r) {
        Append(ids, (*r)->id);
        Append(tones, (*r)->tone);
      }
      multi += node->readingCount;
    }
    Append(items, item);
  }
  // Slots written must match the slots counted during loading, or the arrays would disagree with
  // the header.
  if (multi != m_multiPyCount) return 0;

  std::string parts;
  for (const std::string& record : m_records) parts += record;
  // Computed in 64 bits, so an oversized table is caught before the length enters the int32 header
  // field.
  const int64_t total = t_bhBshBinHeader::calcLen(m_hzCount, m_bhCount, static_cast<int64_t>(block.size()),
                                                  m_multiPyCount, static_cast<int64_t>(parts.size()));
  if (total > INT32_MAX) return 0;
  std::string header;
  Append(header, t_bhBshBinHeader{t_bhBshBinHeader::c_version, m_hzCount, m_bhCount, static_cast<int32_t>(block.size()),
                                  static_cast<int32_t>(parts.size()), static_cast<uint32_t>(m_splitCount),
                                  m_multiPyCount, static_cast<int32_t>(total)});
  t_error err;
  // Sections are written in the header's order: header, items, group offsets, groups, reading ids,
  // reading tones, split records.
  if (outputFile == nullptr || !t_fileWrite::WriteReplacing(err, outputFile,
                                                            {Bytes(header), Bytes(items), Bytes(offsets), Bytes(block),
                                                             Bytes(ids), Bytes(tones), Bytes(parts)}))
    return 0;
  return static_cast<int>(total);
}
