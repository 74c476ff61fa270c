// 16-bit string primitives: length, copy, compare, ASCII case folding,
// append, search and tokenizing.
#include "base/crt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Shared body of the four comparisons: stops at a difference, at the end of
// `a`, or after n units; `fold` applies ASCII case folding to both sides.
int CompareUnits(const char16_t* a, const char16_t* b, size_t n, bool fold) {
  if (n == 0) return 0;
  unsigned int x = 0;
  unsigned int y = 0;
  for (size_t i = 0; i < n; ++i) {
    x = fold ? s_tolower16(a[i]) : a[i];
    y = fold ? s_tolower16(b[i]) : b[i];
    // Testing x alone for the terminator is enough, because x equals y at that point, so both
    // strings ended together; when all n units match, the last x and y are equal and the result is
    // 0.
    if (x != y || x == 0) break;
  }
  // The result is the difference of the last pair read, folded when asked: comparing "ab" with
  // "aC" folded gives 'b' (98) minus 'c' (99) = -1.
  return static_cast<int>(x) - static_cast<int>(y);
}

// Shared body of the counted comparisons; `swapB` reads b's units big-endian.
int CompareCounted(const char16_t* a, size_t na, const char16_t* b, size_t nb, bool swapB) {
  auto unitB = [&](size_t i) -> int {
    char16_t u = b[i];
    // Swaps the two bytes of each unit of b, so 0x4100 is read as 0x0041 before it is compared
    // with a's unit.
    if (swapB) u = static_cast<char16_t>((u >> 8) | (u << 8));
    return u;
  };
  size_t common = std::min(na, nb);
  for (size_t i = 0; i < common; ++i) {
    int d = static_cast<int>(a[i]) - unitB(i);
    if (d != 0) return d;
  }
  // When a is a prefix of b, the result is minus b's next unit, so it is negative unless that unit
  // is 0.
  if (na < nb) return -unitB(na);
  if (nb < na) return a[nb];
  return 0;
}

}  // namespace

// Only the 26 units A to Z (65 to 90) move up by 32 to a to z; every other unit, non-ASCII ones
// included, comes back unchanged.
char16_t s_tolower16(char16_t u) { return (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 32) : u; }

// SIZE_MAX as the count means the loop ends only at a difference or at a's terminator.
int s_strcmp16(const char16_t* a, const char16_t* b) { return CompareUnits(a, b, SIZE_MAX, false); }
int s_stricmp16(const char16_t* a, const char16_t* b) { return CompareUnits(a, b, SIZE_MAX, true); }
int s_strncmp16(const char16_t* a, const char16_t* b, size_t n) { return CompareUnits(a, b, n, false); }
int s_strnicmp16(const char16_t* a, const char16_t* b, size_t n) { return CompareUnits(a, b, n, true); }

char16_t* s_strcpy16(char16_t* dst, const char16_t* src) {
  size_t i = 0;
  while ((dst[i] = src[i]) != 0) ++i;
  return dst;
}

size_t s_strlen16(const char16_t* s) { return crt_wcslen(s); }

// dst must hold n + 1 units: with src "ab" and n = 3, the loop copies a, b and 0, leaves i = 3,
// and dst[3] is set to 0 as well.
char16_t* s_strncpy16(char16_t* dst, const char16_t* src, size_t n) {
  size_t i = 0;
  while (i < n) {
    dst[i] = src[i];
    if (src[i++] == 0) break;
  }
  dst[i] = 0;
  return dst;
}

size_t s_strnlen16(const char16_t* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

int s_strzcmp16(const char16_t* a, size_t na, const char16_t* b, size_t nb) {
  return CompareCounted(a, na, b, nb, false);
}

int s_strzcmp16_h_n(const char16_t* a, size_t na, const char16_t* b, size_t nb) {
  return CompareCounted(a, na, b, nb, true);
}

size_t crt_wcslen(const char16_t* s) {
  if (s == nullptr) return 0;
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

size_t zv_wcslen(const char16_t* s) { return crt_wcslen(s); }

char16_t* crt__wcsdup(const char16_t* s) {
  if (s == nullptr) return nullptr;
  // The byte count includes the terminator: a 3-unit string gives 8 bytes, and the copy comes from
  // std::malloc.
  size_t bytes = (crt_wcslen(s) + 1) * sizeof(char16_t);
  auto* copy = static_cast<char16_t*>(std::malloc(bytes));
  if (copy != nullptr) std::memcpy(copy, s, bytes);
  return copy;
}

int crt_memcpy_s(void* dst, int dstBytes, const void* src, int count) {
  // The smaller of the two counts is copied, and a zero or negative count copies nothing; 0 is
  // returned in every case.
  int n = std::min(dstBytes, count);
  if (n > 0) std::memcpy(dst, src, static_cast<size_t>(n));
  return 0;
}

int crt_memmove_s(void* dst, int dstBytes, const void* src, int count) {
  int n = std::min(dstBytes, count);
  if (n > 0) std::memmove(dst, src, static_cast<size_t>(n));
  return 0;
}

int crt_wmemcpy_s(char16_t* dst, size_t dstUnits, const char16_t* src, size_t count) {
  size_t n = std::min(dstUnits, count);
  if (n > 0) std::memcpy(dst, src, n * sizeof(char16_t));
  return 0;
}

int crt_wcsncpy_s(char16_t* dst, size_t dstUnits, const char16_t* src, size_t count) {
  // Copies count units as they are, bounded by dstUnits, with no search for a terminator and none
  // added.
  return crt_wmemcpy_s(dst, dstUnits, src, count);
}

int crt_wcscpy_s(char16_t* dst, const char16_t* src) {
  s_strcpy16(dst, src);
  return 0;
}

int crt_wcscpy_s(char16_t* dst, size_t dstUnits, const char16_t* src) {
  // With no room at all, nothing is written, and the result is 0 only for an empty src.
  if (dstUnits == 0) return src[0] == 0 ? 0 : crt_cut;
  // At most dstUnits - 1 units are copied so the terminator always fits: dstUnits 4 and src
  // "hello" give n = 3, dst "hel", and src[3] = 'l', which yields crt_cut.
  size_t n = s_strnlen16(src, dstUnits - 1);
  std::memmove(dst, src, n * sizeof(char16_t));
  dst[n] = 0;
  return src[n] == 0 ? 0 : crt_cut;
}

int crt_strcpy_s(char* dst, size_t size, const char* src) {
  size_t i = 0;
  for (; i < size && src[i] != 0; ++i) dst[i] = src[i];
  // After src ends, the rest of the size bytes are filled with zeros.
  for (; i < size; ++i) dst[i] = 0;
  return 0;
}

int crt_wcscmp(const char16_t* a, const char16_t* b) { return s_strcmp16(a, b); }
int crt_wcsicmp(const char16_t* a, const char16_t* b) { return s_stricmp16(a, b); }
int crt_wcsncmp(const char16_t* a, const char16_t* b, size_t n) { return s_strncmp16(a, b, n); }
int crt__wcsnicmp(const char16_t* a, const char16_t* b, size_t n) { return s_strnicmp16(a, b, n); }

int crt_wmemcmp(const char16_t* a, const char16_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Units are compared as unsigned 16-bit values, and the result is only -1 or 1 rather than
    // their difference.
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

int crt__wcslwr_s(char16_t* s, size_t n) {
  for (size_t i = 0; i < n && s[i] != 0; ++i) s[i] = s_tolower16(s[i]);
  return 0;
}

int crt_wcscat_s(char16_t* dst, const char16_t* src) {
  // The append has no bound; dst must have room for both strings and one terminator.
  s_strcpy16(dst + crt_wcslen(dst), src);
  return 0;
}

int crt_wcscat_s(char16_t* dst, size_t dstUnits, const char16_t* src) {
  return crt_wcsncat_s(dst, dstUnits, src, SIZE_MAX);
}

int crt_wcsncat_s(char16_t* dst, size_t dstUnits, const char16_t* src, size_t count) {
  size_t used = s_strnlen16(dst, dstUnits);
  if (used >= dstUnits) return crt_cut;  // no terminator within dst: nothing to append to
  // The room left is dstUnits - 1 - used: with dstUnits 8 and dst "abc", 4 units fit, so src
  // "defgh" leaves "abcdefg" and, since src[4] is 'h' and count is more than 4, crt_cut.
  size_t n = s_strnlen16(src, std::min(count, dstUnits - 1 - used));
  std::memmove(dst + used, src, n * sizeof(char16_t));
  dst[used + n] = 0;
  return n == count || src[n] == 0 ? 0 : crt_cut;
}

const char16_t* crt_wcschr(const char16_t* s, char16_t c) {
  for (;; ++s) {
    // The match test comes before the end test, so searching for 0 returns the terminator's
    // address.
    if (*s == c) return s;
    if (*s == 0) return nullptr;
  }
}

const char16_t* crt_wcsrchr(const char16_t* s, char16_t c) {
  const char16_t* found = nullptr;
  for (;; ++s) {
    // Keeps the last match; with c equal to 0 this is the terminator itself.
    if (*s == c) found = s;
    if (*s == 0) return found;
  }
}

const char16_t* crt_wcsstr(const char16_t* s, const char16_t* sub) {
  // An empty sub matches at the start of s.
  if (*sub == 0) return s;
  for (; *s != 0; ++s) {
    size_t i = 0;
    while (sub[i] != 0 && s[i] == sub[i]) ++i;
    if (sub[i] == 0) return s;
  }
  return nullptr;
}

char16_t* crt_wcschr(char16_t* s, char16_t c) {
  // Both the non-const overloads reuse the const search and cast the result back, since the
  // pointer came from a non-const string.
  return const_cast<char16_t*>(crt_wcschr(static_cast<const char16_t*>(s), c));
}
char16_t* crt_wcsrchr(char16_t* s, char16_t c) {
  return const_cast<char16_t*>(crt_wcsrchr(static_cast<const char16_t*>(s), c));
}
char16_t* crt_wcsstr(char16_t* s, const char16_t* sub) {
  return const_cast<char16_t*>(crt_wcsstr(static_cast<const char16_t*>(s), sub));
}
const char16_t* crt__wcschr(const char16_t* s, char16_t c) { return crt_wcschr(s, c); }
char16_t* crt__wcschr(char16_t* s, char16_t c) { return crt_wcschr(s, c); }
const char16_t* crt__wcsrchr(const char16_t* s, char16_t c) { return crt_wcsrchr(s, c); }
char16_t* crt__wcsrchr(char16_t* s, char16_t c) { return crt_wcsrchr(s, c); }
const char16_t* crt__wcsstr(const char16_t* s, const char16_t* sub) { return crt_wcsstr(s, sub); }
char16_t* crt__wcsstr(char16_t* s, const char16_t* sub) { return crt_wcsstr(s, sub); }

size_t crt_wcscspn(const char16_t* s, const char16_t* set) {
  size_t n = 0;
  while (s[n] != 0 && crt_wcschr(set, s[n]) == nullptr) ++n;
  return n;
}

char16_t* crt_wcstok_s(char16_t* s, const char16_t* delims, char16_t** context) {
  char16_t* p = s != nullptr ? s : *context;
  if (p == nullptr) return nullptr;
  // 0 is excluded because searching delims for 0 would find delims' own terminator and treat the
  // end of text as a delimiter.
  auto isDelim = [delims](char16_t u) { return u != 0 && crt_wcschr(delims, u) != nullptr; };
  while (isDelim(*p)) ++p;
  if (*p == 0) {
    *context = nullptr;
    return nullptr;
  }
  char16_t* token = p;
  while (*p != 0 && !isDelim(*p)) ++p;
  // With the text "a,,b" and delims ",", the first call cuts at the first comma and sets the
  // context to the second one; the next call skips that comma, returns "b" and sets the context to
  // null, so a further call returns null.
  if (*p == 0) {
    *context = nullptr;
  } else {
    *p = 0;
    *context = p + 1;
  }
  return token;
}

char16_t* crt_wcstok(char16_t* s, const char16_t* delims) {
  // The context is local, so no position is carried from one call to the next.
  char16_t* context = nullptr;
  return crt_wcstok_s(s, delims, &context);
}

int crt__finite(double x) { return std::isfinite(x) ? 1 : 0; }

// Each of these functions ignores its arguments and returns a fixed value.
char16_t* crt__wsetlocale(int, const char16_t*) { return nullptr; }
bool DataValid() { return false; }

bool AddAccessRight(const char16_t*, int, unsigned int) { return true; }
bool AddAccessRight(void*, int, unsigned int) { return true; }
bool SetLowLabel(const char16_t*, int) { return true; }
bool SetLowLabel(void*, int) { return true; }
bool SetMediumLabel(void*, int) { return true; }
bool SetMediumLabel(const char16_t*, int) { return true; }
bool SetLowLabel_r(const char16_t*) { return true; }
