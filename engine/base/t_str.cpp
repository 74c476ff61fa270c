// t_bufv, t_str and t_lineCutter.
#include "base/t_str.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/ZVos.h"
#include "base/common.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/lstring.h"

// ---- t_bufv -------------------------------------------------------------------

template <typename T, bool kUseInline>
t_bufv<T, kUseInline>::t_bufv(uint32_t capacity) {
  // The 4 extra bytes hold the capacity word that SetCount writes at the start of the buffer; 16
  // char16_t units take 16 * 2 + 4 = 36 bytes.
  size_t bytes = size_t{capacity} * sizeof(T) + 4;
  void* block = Malloc(bytes);
  // m_block is set only for a heap block, which is the one the destructor's Free releases.
  if (!m_inInline) m_block = static_cast<unsigned char*>(block);
  SetCount(capacity);
}

template <typename T, bool kUseInline>
t_bufv<T, kUseInline>::~t_bufv() {
  Free(m_block);
}

template <typename T, bool kUseInline>
uint32_t t_bufv<T, kUseInline>::GetCount() const {
  uint32_t capacity;
  // memcpy reads the capacity word without assuming anything about the buffer's alignment.
  std::memcpy(&capacity, GetBuffer(), sizeof(capacity));
  return capacity;
}

template <typename T, bool kUseInline>
void t_bufv<T, kUseInline>::SetCount(uint32_t capacity) {
  std::memcpy(GetBuffer(), &capacity, sizeof(capacity));
}

template <typename T, bool kUseInline>
void* t_bufv<T, kUseInline>::Malloc(size_t bytes) {
  // The inline area serves a request only while the buffer has never left it; m_inlineSize records
  // the bytes in use so that Realloc knows how much to copy out.
  if (m_inInline && bytes <= kInlineBytes) {
    m_inlineSize = static_cast<int16_t>(bytes);
    return m_inline;
  }
  // Cleared before the heap is used, so no later request, however small, returns to the inline
  // area.
  m_inInline = 0;
  void* block = std::malloc(bytes);
  if (block == nullptr) std::abort();  // a string cannot continue without room
  return block;
}

template <typename T, bool kUseInline>
void* t_bufv<T, kUseInline>::Realloc(void* block, size_t bytes) {
  // Growing out of the inline area copies only the m_inlineSize bytes in use, which include the
  // capacity word and the elements.
  if (block == m_inline) {
    if (bytes <= kInlineBytes) {
      m_inlineSize = static_cast<int16_t>(bytes);
      return m_inline;
    }
    void* moved = std::malloc(bytes);
    if (moved == nullptr) std::abort();
    std::memcpy(moved, m_inline, static_cast<size_t>(m_inlineSize));
    m_inInline = 0;
    return moved;
  }
  void* grown = std::realloc(block, bytes);
  if (grown == nullptr) std::abort();
  return grown;
}

template <typename T, bool kUseInline>
void t_bufv<T, kUseInline>::Free(void* block) {
  if (block != nullptr && block != m_inline) std::free(block);
}

template <typename T, bool kUseInline>
void t_bufv<T, kUseInline>::Expand(uint32_t n) {
  uint32_t capacity = GetCount();
  if (capacity >= n) return;
  // Doubles the capacity, adds 16 and rounds down to a multiple of 16, then takes n when n is
  // larger: capacity 16 gives 48, and a request for 100 gives 100. The check below keeps elements
  // plus the count word within 32 bits.
  uint64_t proposal = (2 * uint64_t{capacity} + 16) & ~uint64_t{15};
  uint64_t grown = proposal > n ? proposal : n;
  if (grown > (UINT32_MAX - 4) / sizeof(T)) std::abort();
  m_block = static_cast<unsigned char*>(Realloc(GetBuffer(), grown * sizeof(T) + 4));
  SetCount(static_cast<uint32_t>(grown));
}

template <typename T, bool kUseInline>
T* t_bufv<T, kUseInline>::Ptr(uint32_t index, uint32_t count) {
  // Grows the buffer to cover index + count first, so writes through the returned pointer stay
  // inside it; the const overload does not grow, and its caller must stay within the capacity.
  Expand(index + count);
  return Elements() + index;
}

template <typename T, bool kUseInline>
const T* t_bufv<T, kUseInline>::Ptr(uint32_t index, uint32_t) const {
  return Elements() + index;
}

template <typename T, bool kUseInline>
void t_bufv<T, kUseInline>::CopyFrom(uint32_t index, const T* src, uint32_t count) {
  if (count == 0) return;
  if (Holds(src)) {  // growing may move the block src lies in
    std::vector<T> copy(src, src + count);
    std::memcpy(Ptr(index, count), copy.data(), count * sizeof(T));
  } else {
    std::memcpy(Ptr(index, count), src, count * sizeof(T));
  }
}

template <typename T, bool kUseInline>
void t_bufv<T, kUseInline>::ReplacePos(uint32_t from, uint32_t to, const T* src, uint32_t count) {
  // Nothing to remove and nothing to insert leaves the buffer untouched.
  if (count == 0 && from == to) return;
  std::vector<T> copy;
  // As in CopyFrom, a source inside this buffer is copied out first, because Expand may move the
  // block.
  if (count > 0 && Holds(src)) {
    copy.assign(src, src + count);
    src = copy.data();
  }
  uint32_t capacity = GetCount();
  // The tail runs to the end of the capacity, not of a string length. With capacity 16, from 2, to
  // 5 and count 6, the tail is 11 units, Expand(19) grows the buffer, and the 11 units move from 5
  // to 8.
  uint32_t tail = to < capacity ? capacity - to : 0;
  Expand(from + count + tail);
  T* data = Elements();
  // memmove, because the old and new places of the tail can overlap.
  if (tail > 0) std::memmove(data + from + count, data + to, tail * sizeof(T));
  if (count > 0) std::memcpy(data + from, src, count * sizeof(T));
}

// The members are defined in this file, so only these two element types can be used.
template class t_bufv<char16_t, true>;
template class t_bufv<unsigned char, true>;

// ---- t_str ----------------------------------------------------------------------

namespace {
constexpr uint32_t kInitialCapacity = 16;
}

t_str::t_str() : m_buf(kInitialCapacity) { SetLength(0); }

t_str::t_str(const t_str& other) : m_buf(kInitialCapacity) {
  SetLength(0);
  Copy(other.sz());
}

t_str::t_str(const char16_t* text) : m_buf(kInitialCapacity) {
  SetLength(0);
  Copy(text);
}

t_str& t_str::operator=(const t_str& other) {
  if (this != &other) Copy(other.sz());
  return *this;
}

t_str& t_str::operator=(const char16_t* text) {
  Copy(text);
  return *this;
}

// Writes the terminator at index length, growing the buffer if needed, so sz() is always
// zero-terminated.
void t_str::SetLength(unsigned int length) {
  *m_buf.Ptr(length, 1) = 0;
  m_length = length;
}

void t_str::Reset() {
  SetLength(0);
  // Also drops any mark left by AllocateBuffer, so that a later ReleaseBuffer finds no open
  // buffer.
  m_openMark = 0;
}

void t_str::Copy(const char16_t* text) { NCopy(text, static_cast<unsigned int>(crt_wcslen(text))); }

void t_str::NCopy(const char16_t* text, unsigned int n) {
  // A null text empties the string, whereas NCat leaves it unchanged.
  if (text == nullptr) n = 0;
  m_buf.CopyFrom(text, n);
  SetLength(n);
}

void t_str::CopyLStr(const unsigned char* lstr) {
  unsigned int n = static_cast<unsigned int>(n_lstring::GetTcharLen(lstr));
  // Reserves n + 1 units, so that SetLength's terminator needs no further growth.
  char16_t* out = m_buf.Ptr(0, n + 1);
  for (unsigned int i = 0; i < n; ++i) out[i] = n_lstring::UnitAt(lstr, static_cast<int>(i));
  SetLength(n);
}

void t_str::Cat(const char16_t* text) { NCat(text, static_cast<unsigned int>(crt_wcslen(text))); }

void t_str::NCat(const char16_t* text, unsigned int n) {
  if (text == nullptr) return;
  m_buf.CopyFrom(m_length, text, n);
  SetLength(m_length + n);
}

void t_str::Cat(char16_t unit) { NCat(&unit, 1); }

t_str& t_str::operator+=(const char16_t* text) {
  Cat(text);
  return *this;
}

t_str& t_str::operator+=(const t_str& other) {
  NCat(other.sz(), other.GetLength());
  return *this;
}

void t_str::ReplacePos(unsigned int from, unsigned int to, const char16_t* text, unsigned int count) {
  // The clamps turn an out-of-range call into an append or an insertion: with length 5,
  // ReplacePos(3, 9, u"xy", 2) treats to as 5, replaces two units and keeps length 5.
  if (from > m_length) from = m_length;
  if (to < from) to = from;
  if (to > m_length) to = m_length;
  if (text == nullptr) count = 0;
  m_buf.ReplacePos(from, to, text, count);
  SetLength(m_length - (to - from) + count);
}

void t_str::DeleteFrom(unsigned int from, unsigned int to) {
  // A start at or past the end removes nothing; ReplacePos clamps the end.
  if (from >= m_length) return;
  ReplacePos(from, to, nullptr, 0);
}

void t_str::Close(unsigned int length) { SetLength(length); }

void t_str::Trim(const char16_t* set) {
  if (set == nullptr || m_length == 0) return;
  // A zero unit is excluded because crt_wcschr would match the set's own terminator.
  auto inSet = [set](char16_t u) { return u != 0 && crt_wcschr(set, u) != nullptr; };
  unsigned int end = m_length;
  while (end > 0 && inSet(GetAt(end - 1))) --end;
  unsigned int begin = 0;
  while (begin < end && inSet(GetAt(begin))) ++begin;
  SetLength(end);
  if (begin > 0) DeleteFrom(0, begin);
}

char16_t* t_str::AllocateBuffer(unsigned int n) {
  // The mark is the n units the caller may write plus one for its terminator; ReleaseBuffer scans
  // no further.
  m_openMark = n + 1;
  return m_buf.Ptr(0, n + 1);
}

bool t_str::ReleaseBuffer() {
  const char16_t* text = m_buf.Ptr(0, 1);
  // Without an earlier AllocateBuffer the mark is 0, so nothing is scanned, and the string ends up
  // empty with a false result.
  size_t n = s_strnlen16(text, m_openMark);
  bool terminated = n < m_openMark;
  m_openMark = 0;
  SetLength(terminated ? static_cast<unsigned int>(n) : 0);
  return terminated;
}

// A null text compares as the empty string.
bool t_str::Equals(const char16_t* text) const { return crt_wcscmp(sz(), text != nullptr ? text : u"") == 0; }
bool t_str::EqualsI(const char16_t* text) const { return crt_wcsicmp(sz(), text != nullptr ? text : u"") == 0; }
bool t_str::operator<(const t_str& other) const { return crt_wcscmp(sz(), other.sz()) < 0; }
bool t_str::operator<=(const t_str& other) const { return crt_wcscmp(sz(), other.sz()) <= 0; }
bool t_str::operator>(const t_str& other) const { return crt_wcscmp(sz(), other.sz()) > 0; }
bool t_str::operator>=(const t_str& other) const { return crt_wcscmp(sz(), other.sz()) >= 0; }

// Compares the prefix up to its terminator or the stop unit, and is true only when the string is
// longer than the compared part: "abc" with u"ab" is true, "ab" with u"ab" is false, and with stop
// '*' the prefix u"a*x" compares only "a".
bool t_str::CheckHead(const char16_t* prefix, char16_t stop) const {
  if (prefix == nullptr) return false;
  const char16_t* text = sz();
  unsigned int i = 0;
  for (; prefix[i] != 0 && prefix[i] != stop; ++i) {
    if (i >= m_length || text[i] != prefix[i]) return false;
  }
  return m_length > i;
}

// Compares from both ends backward, so only the part of the suffix after its last stop unit must
// match. Unlike CheckHead, an equal length is enough: "xabc" matches u"*bc" with stop '*', and
// "bc" matches u"bc".
bool t_str::CheckTail(const char16_t* suffix, char16_t stop) const {
  if (suffix == nullptr) return false;
  size_t s = crt_wcslen(suffix);
  size_t t = m_length;
  const char16_t* text = sz();
  while (true) {
    if (s == 0) return true;
    if (suffix[s - 1] == stop) return true;
    if (t == 0) return false;
    if (suffix[s - 1] != text[t - 1]) return false;
    --s, --t;
  }
}

int t_str::Find(char16_t unit, int from) const {
  // A start outside the string gives -1, so an empty string never matches.
  if (from < 0 || static_cast<unsigned int>(from) >= m_length) return -1;
  const char16_t* text = sz();
  for (unsigned int i = static_cast<unsigned int>(from); i < m_length; ++i) {
    if (text[i] == unit) return static_cast<int>(i);
  }
  return -1;
}

namespace {
// Shared ending of Find and FindI: the match's index when it ends within limit.
int MatchWithin(const char16_t* text, const char16_t* match, size_t matchUnits, int limit) {
  // A negative limit means no limit; otherwise the match must end at or before limit. In "abcd", a
  // match of "cd" at 2 with limit 3 ends at 4 and gives -1.
  if (match == nullptr) return -1;
  auto at = static_cast<int>(match - text);
  if (limit >= 0 && at + static_cast<long long>(matchUnits) > limit) return -1;
  return at;
}
}  // namespace

int t_str::Find(const char16_t* text, int from, int limit) const {
  if (text == nullptr || from < 0 || static_cast<unsigned int>(from) >= m_length) return -1;
  // The search starts at from, but the result is still an index from the start of the string.
  return MatchWithin(sz(), crt_wcsstr(sz() + from, text), crt_wcslen(text), limit);
}

int t_str::FindI(const char16_t* text, int from, int limit) const {
  if (text == nullptr || from < 0 || static_cast<unsigned int>(from) >= m_length) return -1;
  // MyStrStrI is given the units left after from as the length to search.
  const char16_t* match = n_commonFunc::MyStrStrI(sz() + from, static_cast<int>(m_length) - from, text);
  return MatchWithin(sz(), match, crt_wcslen(text), limit);
}

int t_str::ReverseFind(char16_t unit) const {
  const char16_t* text = sz();
  for (unsigned int i = m_length; i > 0; --i) {
    if (text[i - 1] == unit) return static_cast<int>(i - 1);
  }
  return -1;
}

void t_str::Mid(t_str& out, unsigned int from, unsigned int n) const {
  // A start past the end leaves out unchanged rather than emptied, and n is clipped: "hello" from
  // 3 with n 10 gives "lo".
  if (from >= m_length) return;
  if (n > m_length - from) n = m_length - from;
  // When out is this string, NCopy would overwrite its own source, so the text is taken from a
  // copy.
  if (&out == this) {
    t_str copy(*this);
    copy.Mid(out, from, n);
    return;
  }
  out.NCopy(sz() + from, n);
}

void t_str::Left(t_str& out, unsigned int n) const { Mid(out, 0, n); }

void t_str::Right(t_str& out, unsigned int n) const {
  // A count longer than the string leaves out unchanged.
  if (n > m_length) return;
  Mid(out, m_length - n, n);
}

void t_str::Format(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  vFormat(format, args);
  va_end(args);
}

void t_str::vFormat(const char16_t* format, va_list args) {
  Reset();
  vCatFormat(format, args);
}

void t_str::CatFormat(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  vCatFormat(format, args);
  va_end(args);
}

void t_str::vCatFormat(const char16_t* format, va_list args) {
  va_list countArgs;
  va_copy(countArgs, args);
  // The length is measured on a copy of args, because the list passed in is consumed by the write
  // below.
  int n = crt__vscwprintf(format, countArgs);
  va_end(countArgs);
  // An empty or failed measure appends nothing and leaves the string as it was.
  if (n <= 0) return;
  auto units = static_cast<unsigned int>(n);
  char16_t* at = m_buf.Ptr(m_length, units + 1);
  // The length grows only when the write produces exactly the measured units; otherwise SetLength
  // puts the terminator back at the old end.
  SetLength(crt_vswprintf(at, units + 1, format, args) == n ? m_length + units : m_length);
}

t_str& t_str::operator<<(int value) {
  CatFormat(u"%d", value);
  return *this;
}

t_str& t_str::operator<<(unsigned int value) {
  CatFormat(u"%u", value);
  return *this;
}

t_str& t_str::operator<<(float value) { return *this << static_cast<double>(value); }

t_str& t_str::operator<<(double value) {
  CatFormat(u"%.3g", value);
  return *this;
}

t_str& t_str::operator<<(const char16_t* text) {
  CatFormat(u"%s", text);
  return *this;
}

t_str& t_str::operator<<(char16_t unit) {
  // Control units below 0x20 are appended as '?'.
  Cat(unit < 0x20 ? u'?' : unit);
  return *this;
}

t_str& t_str::operator<<(const unsigned char* pointer) {
  CatFormat(u"0x%08I64x", static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)));
  return *this;
}

void t_str::FormatTime(time_t time, const char16_t* pattern) {
  struct tm broken {};
  // A time that localtime cannot convert empties the string.
  if (crt_localtime_s(&broken, &time) != 0) {
    Reset();
    return;
  }
  FormatTime(broken, pattern);
}

void t_str::FormatTime(const struct tm& time, const char16_t* pattern) {
  // Appends to the current text rather than replacing it, and a null pattern appends nothing.
  if (pattern == nullptr) return;
  for (const char16_t* p = pattern; *p != 0; ++p) {
    if (*p != u'%') {
      Cat(*p);
      continue;
    }
    // A '%' at the end of the pattern reads the terminator and reaches the default case, so
    // formatting stops there.
    switch (*++p) {
      case u'%':
        Cat(u'%');
        break;
      case u'Y':
        CatFormat(u"%04d", time.tm_year + 1900);
        break;
      case u'M':
        // tm_mon counts from 0, so a value of 0 prints as 01.
        CatFormat(u"%02d", time.tm_mon + 1);
        break;
      case u'D':
        CatFormat(u"%02d", time.tm_mday);
        break;
      case u'h':
        CatFormat(u"%02d", time.tm_hour);
        break;
      case u'm':
        CatFormat(u"%02d", time.tm_min);
        break;
      case u's':
        CatFormat(u"%02d", time.tm_sec);
        break;
      case u'W':
        // tm_wday runs from 0 to 6 and prints as one digit.
        CatFormat(u"%01d", time.tm_wday);
        break;
      default:
        return;  // an unknown unit or the end of the pattern
    }
  }
}

bool t_str::ToAnsi(char* buffer, int size) const {
  if (buffer == nullptr || size <= 0) return false;
  int n = ZVWideCharToMultiByte(ZV_CP_GBK, 0, sz(), static_cast<int>(m_length), buffer, size, nullptr, nullptr);
  // On a failed conversion the buffer is left empty.
  if (n <= 0) {
    buffer[0] = 0;
    return false;
  }
  return true;
}

bool t_str::FromAnsi(const char* bytes, unsigned int codePage) {
  if (bytes == nullptr) return false;
  size_t n = std::strlen(bytes);
  if (n >= 0x7FFFFFFF) return false;
  // Room for n + 1 units, so converting n bytes cannot need more.
  std::vector<char16_t> units(n + 1);
  int converted =
      ZVMultiByteToWideChar(codePage, 0, bytes, static_cast<int>(n), units.data(), static_cast<int>(units.size()));
  // A failed conversion empties the string, as well as returning false.
  if (converted <= 0) {
    Reset();
    return false;
  }
  NCopy(units.data(), static_cast<unsigned int>(converted));
  return true;
}

// Lowers the first m_length units in place; the buffer already holds m_length + 1 units, so Ptr
// grows nothing.
void t_str::ToLower() { n_commonFunc::EnToLower(m_buf.Ptr(0, m_length + 1), static_cast<int>(m_length)); }

int t_str::Replace(char16_t from, char16_t to) {
  int count = 0;
  char16_t* text = m_buf.Ptr(0, m_length + 1);
  for (unsigned int i = 0; i < m_length; ++i) {
    if (text[i] == from) {
      text[i] = to;
      ++count;
    }
  }
  return count;
}

void t_str::FixSymbolAnd() {
  // Inserts a second '&' before each one, and the search resumes two units later to step over the
  // pair: "a&b" becomes "a&&b".
  for (int at = Find(u'&', 0); at >= 0; at = Find(u'&', at + 2)) {
    auto pos = static_cast<unsigned int>(at);
    ReplacePos(pos, pos, u"&", 1);
  }
}

const char16_t* t_str::_tcsistr(const char16_t* text, const char16_t* sub) {
  // A null text finds nothing.
  if (text == nullptr) return nullptr;
  return n_commonFunc::MyStrStrI(text, static_cast<int>(crt_wcslen(text)), sub);
}

// ---- t_lineCutter -----------------------------------------------------------

t_lineCutter& t_lineCutter::SetLine(const char16_t* line) {
  // Cleared first, so a null line or a failed copy leaves GetNextSeg with no segments.
  m_cursor = m_end = nullptr;
  if (line == nullptr) return *this;
  // Segments are cut in this private copy, which is why GetNextSeg can write terminators into it.
  char16_t* copy = m_heap.SzDup(line);
  if (copy == nullptr) return *this;
  size_t n = crt_wcslen(copy);
  while (n > 0 && (copy[n - 1] == u'\r' || copy[n - 1] == u'\n')) copy[--n] = 0;
  m_cursor = copy;
  m_end = copy + n;
  return *this;
}

bool t_lineCutter::IsOneExtraSeparator(char16_t unit) const {
  return m_extra != nullptr && unit != 0 && crt_wcschr(m_extra, unit) != nullptr;
}

// Splits at commas and extra separators after skipping spaces and tabs; a quoted segment keeps
// separators and turns "" into one quote. Any text between a closing quote and the next separator
// is dropped. The line a, "x""y" ,b gives a, then x"y, then b.
char16_t* t_lineCutter::GetNextSeg() {
  if (m_cursor == nullptr) return nullptr;
  char16_t* p = m_cursor;
  while (p < m_end && (*p == u' ' || *p == u'\t')) ++p;
  m_cursor = p;
  if (p >= m_end) return nullptr;
  char16_t* segment = p;
  if (*p == u'"') {
    // Move the quoted units down in place; "" stands for one quote.
    segment = ++p;
    char16_t* write = p;
    while (true) {
      if (p >= m_end) {
        // A quote with no closing quote ends the line and yields no segment.
        m_cursor = nullptr;
        return nullptr;
      }
      if (*p == u'"' && p[1] == u'"') {
        *write++ = u'"';
        p += 2;
      } else if (*p == u'"') {
        *write = 0;
        *p++ = 0;
        break;
      } else {
        *write++ = *p++;
      }
    }
  }
  while (p < m_end && *p != u',' && !IsOneExtraSeparator(*p)) ++p;
  *p = 0;
  // The cursor becomes null when the segment ended at the end of the line, so the next call
  // returns null.
  m_cursor = p < m_end ? p + 1 : nullptr;
  return segment;
}
