// Operations on lstrings. Text units are read and written byte by byte in
// little-endian order, so an lstring may lie at any address.
#include "base/lstring.h"

#include <algorithm>
#include <cstring>

#include "base/crt.h"
#include "base/crt_format.h"
#include "base/n_byteCoding.h"

namespace {

// Apostrophes are skipped by CompareNoCase and ranked by CompareByLetter.
constexpr char16_t kApostrophe = u'\'';

bool IsUpper(char16_t u) { return u >= u'A' && u <= u'Z'; }

// True when one unit is an ASCII lower-case letter and the other the same
// letter in upper case.
bool EqualCharInDiffCase(char16_t x, char16_t y) {
  // For example, 'a' (97) and 'A' (65) match; units outside the two letter ranges never do.
  return (x >= u'a' && x <= u'z' && y == x - 32) || (y >= u'a' && y <= u'z' && x == y - 32);
}

void WriteUnits(unsigned char* dst, const char16_t* text, int units) {
  for (int i = 0; i < units; ++i) {
    // The low byte is written first, which is the order UnitAt reads back at any address.
    dst[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
    dst[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
  }
}

// Writes the two text parts and the header; the caller has checked the
// room. The second part moves first, so either part may be `out` itself.
void Join(unsigned char* out, const unsigned char* first, int firstBytes, const unsigned char* second,
          int secondBytes) {
  std::memmove(out + 2 + firstBytes, second, static_cast<size_t>(secondBytes));
  std::memmove(out + 2, first, static_cast<size_t>(firstBytes));
  n_lstring::SetLen(out, firstBytes + secondBytes);
}

}  // namespace

namespace n_lstring {

int GetLen(const unsigned char* lstr) { return n_byteCoding::Get16(lstr); }
int GetCBLen(const unsigned char* lstr) { return lstr == nullptr ? 0 : GetLen(lstr); }
int GetTcharLen(const unsigned char* lstr) { return GetCBLen(lstr) / 2; }

// Only the low 16 bits are kept, so a count of 65536 would be stored as 0.
void SetLen(unsigned char* lstr, int bytes) { n_byteCoding::Set16(lstr, static_cast<uint16_t>(bytes & 0xFFFF)); }

const unsigned char* GetBase(const unsigned char* lstr) { return lstr + 2; }
unsigned char* GetBase(unsigned char* lstr) { return lstr + 2; }
const unsigned char* GetAt(const unsigned char* lstr, int offset) { return lstr + 2 + offset; }
unsigned char* GetAt(unsigned char* lstr, int offset) { return lstr + 2 + offset; }

const char16_t* TcharAt(const unsigned char* lstr, int index) {
  // The pointer is only as aligned as lstr is; UnitAt reads the same unit without that need.
  return reinterpret_cast<const char16_t*>(lstr + 2 + 2 * index);
}
char16_t* TcharAt(unsigned char* lstr, int index) { return reinterpret_cast<char16_t*>(lstr + 2 + 2 * index); }

char16_t UnitAt(const unsigned char* lstr, int index) {
  return static_cast<char16_t>(n_byteCoding::Get16(lstr + 2 + 2 * index));
}

bool Make(unsigned char* out, int outSize, const char16_t* text, int units) {
  if (out == nullptr || units < 0 || (units > 0 && text == nullptr)) return false;
  // The product is taken in 64 bits so that a large units value cannot overflow an int; the
  // largest accepted count is 32767 units, or 65534 bytes, and the buffer needs two more bytes for
  // the header.
  long long n = 2LL * units;
  if (n >= 0xFFFF || outSize < n + 2) return false;
  SetLen(out, static_cast<int>(n));
  WriteUnits(out + 2, text, units);
  return true;
}

bool MakeSZ(char16_t* out, int outSize, const unsigned char* lstr) {
  if (out == nullptr || lstr == nullptr) return false;
  int n = GetLen(lstr);
  // The text bytes plus two zero bytes must fit: a 6-byte text needs outSize 8.
  if (outSize < n + 2) return false;
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  std::memmove(bytes, lstr + 2, static_cast<size_t>(n));
  bytes[n] = 0;
  bytes[n + 1] = 0;
  return true;
}

bool Copy(unsigned char* out, int outSize, const unsigned char* lstr) {
  if (out == nullptr || lstr == nullptr) return false;
  int n = GetLen(lstr);
  if (outSize < n + 2) return false;
  // The two header bytes are copied along with the text.
  std::memmove(out, lstr, static_cast<size_t>(n) + 2);
  return true;
}

bool CopyPart(unsigned char* out, int outSize, const unsigned char* lstr, int from, int to) {
  if (out == nullptr || lstr == nullptr || from < 0 || to < from) return false;
  // The byte range is inclusive: from 2 to 5 is 4 bytes and needs outSize 6, and to must lie
  // inside the text.
  if (to >= GetLen(lstr) || outSize < to - from + 3) return false;
  int n = to - from + 1;
  std::memmove(out + 2, lstr + 2 + from, static_cast<size_t>(n));
  SetLen(out, n);
  return true;
}

bool Cat(unsigned char* out, int outSize, const unsigned char* lstr) {
  if (out == nullptr || lstr == nullptr) return false;
  // Passing out as the first part selects the two-lstring Combine, whose Join leaves the existing
  // text in place and appends lstr after it.
  return Combine(out, outSize, out, lstr);
}

bool Combine(unsigned char* out, int outSize, const char16_t* text, const unsigned char* lstr) {
  if (out == nullptr || lstr == nullptr) return false;
  // A null text counts as 0 units.
  size_t units = crt_wcslen(text);
  int tail = GetLen(lstr);
  if (static_cast<size_t>(outSize & 0xFFFF) < 2 * units + static_cast<size_t>(tail) + 2) return false;
  int head = static_cast<int>(2 * units);
  // The tail is moved before the text is written, so lstr may be out itself.
  std::memmove(out + 2 + head, lstr + 2, static_cast<size_t>(tail));
  WriteUnits(out + 2, text, static_cast<int>(units));
  SetLen(out, head + tail);
  return true;
}

bool Combine(unsigned char* out, int outSize, const unsigned char* a, const unsigned char* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return false;
  int na = GetLen(a);
  int nb = GetLen(b);
  // For example, a 4-byte part and a 6-byte part need outSize 12 and produce a header of 10.
  if ((outSize & 0xFFFF) < na + nb + 2) return false;
  Join(out, a + 2, na, b + 2, nb);
  return true;
}

int Compare(const unsigned char* a, const unsigned char* b) {
  int na = GetTcharLen(a);
  int nb = GetTcharLen(b);
  int common = std::min(na, nb);
  for (int i = 0; i < common; ++i) {
    char16_t x = UnitAt(a, i);
    char16_t y = UnitAt(b, i);
    if (x != y) return x > y ? 2 : -2;
  }
  if (na == nb) return 0;
  return na > nb ? 1 : -1;
}

int CompareNoCase(const unsigned char* a, const unsigned char* b) {
  const int lenA = GetTcharLen(a);
  const int lenB = GetTcharLen(b);
  int i = 0;  // units compared
  int ia = 0;
  int ib = 0;
  auto skipApostrophes = [](const unsigned char* s, int len, int& at) {
    while (at < len && UnitAt(s, at) == kApostrophe) ++at;
  };
  while (ia < lenA && ib < lenB) {
    skipApostrophes(a, lenA, ia);
    skipApostrophes(b, lenB, ib);
    // The loop stops when either side has run out after its apostrophes were skipped.
    if (ia >= lenA || ib >= lenB) break;
    char16_t x = UnitAt(a, ia);
    char16_t y = s_tolower16(UnitAt(b, ib));
    if (y < x) return 2;
    if (x < y) return -2;
    ++ia, ++ib, ++i;
  }
  skipApostrophes(a, lenA, ia);
  skipApostrophes(b, lenB, ib);
  // Each side's length less the apostrophes skipped on it.
  int restA = lenA - (ia - i);
  // For a "ab" and b "a'b", both units match, with i = 2, ia = 2 and ib = 3, so restA = 2 and
  // restB = 3 - 1 = 2, and the result is 0.
  int restB = lenB - (ib - i);
  if (restB < restA) return 1;
  if (restA < restB) return -1;
  return 0;
}

int CompareByLetter(const unsigned char* a, const unsigned char* b) {
  unsigned char folded[512];
  if (!Copy(folded, sizeof(folded), a)) return 2;
  int na = GetTcharLen(a);
  for (int i = 0; i < na; ++i) {
    // Only the low byte is raised, since A to Z have a zero high byte: 'A' (0x41) becomes 0x61.
    if (IsUpper(UnitAt(folded, i))) folded[2 + 2 * i] += 32;
  }
  // The folded copy of a meets CompareNoCase's need for a lower-case left side.
  int r = CompareNoCase(folded, b);
  if (r != 0) return r;
  int nb = GetTcharLen(b);
  for (int i = 0, common = std::min(na, nb); i < common; ++i) {
    char16_t x = UnitAt(a, i);
    char16_t y = UnitAt(b, i);
    // At each position the apostrophe test runs before the case test.
    if ((x == kApostrophe) != (y == kApostrophe)) return x == kApostrophe ? 3 : -3;
    if (IsUpper(x) != IsUpper(y)) return IsUpper(x) ? 3 : -3;
  }
  if (nb < na) return 3;
  if (na < nb) return -3;
  return 0;
}

bool IsEqualToSz(const unsigned char* lstr, const char16_t* text, bool ignoreCase) {
  int n = GetTcharLen(lstr);
  // GetTcharLen gives 0 for a null lstr, so n is computed before the null test without harm;
  // counting up to n + 1 units accepts only a text of exactly n units.
  if (lstr == nullptr || text == nullptr || s_strnlen16(text, static_cast<size_t>(n) + 1) != static_cast<size_t>(n)) {
    return false;
  }
  for (int i = 0; i < n; ++i) {
    char16_t x = UnitAt(lstr, i);
    if (x != text[i] && !(ignoreCase && EqualCharInDiffCase(x, text[i]))) return false;
  }
  return true;
}

void Print(const char16_t* prefix, const unsigned char* lstr, const char16_t* suffix) {
  crt_wprintf(u"%s", prefix);
  // Each unit is printed on its own with %c.
  for (int i = 0, n = GetTcharLen(lstr); i < n; ++i) crt_wprintf(u"%c", UnitAt(lstr, i));
  crt_wprintf(u"%s", suffix);
}

}  // namespace n_lstring
