/*
 * Byte and 16-bit string routines written as plain loops, plus a base-10 logarithm that uses only
 * multiplication, division and comparison. The string routines stop at a zero unit. The memory
 * routines work on an explicit byte count and ignore terminators.
 */
#include "IMUtility.h"

#include <cmath>

size_t IM_wcslen(const char16_t* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

char16_t* IM_wcscpy(char16_t* dst, const char16_t* src) {
  size_t i = 0;
  // The do-while copies the terminator too, so an empty src still leaves a terminated string in
  // dst.
  do {
    dst[i] = src[i];
  } while (src[i++] != 0);
  return dst;
}

char16_t* IM_wcscat(char16_t* dst, const char16_t* src) {
  // dst must already be terminated and have room for both strings; the copy starts on dst's own
  // terminator.
  IM_wcscpy(dst + IM_wcslen(dst), src);
  return dst;
}

int IM_wcsncmp(const char16_t* a, const char16_t* b, size_t n) {
  if (n == 0) return 0;
  // Decrementing first caps the compared units at n: for "abc" and "abd" with n 2, the loop
  // advances once and stops on the b's, giving 0.
  while (--n != 0 && *a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(static_cast<uint16_t>(*a)) - static_cast<int>(static_cast<uint16_t>(*b));
}

int IM_wcscmp(const char16_t* a, const char16_t* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  // Units are compared as unsigned 16-bit values, so a unit of 0x8000 or above sorts after ASCII.
  if (static_cast<uint16_t>(*a) == static_cast<uint16_t>(*b)) return 0;
  return static_cast<uint16_t>(*a) < static_cast<uint16_t>(*b) ? -1 : 1;
}

void* IM_memmove(void* dst, const void* src, size_t n) {
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  // Only a destination starting inside the source needs a backward copy; otherwise copying forward
  // never overwrites a byte before it is read.
  if (d > s && d < s + n) {
    while (n-- != 0) d[n] = s[n];
  } else {
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
  }
  return dst;
}

int IM_memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return static_cast<int>(x[i]) - static_cast<int>(y[i]);
  return 0;
}

void* IM_memset(void* dst, int value, size_t n) {
  auto* d = static_cast<unsigned char*>(dst);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(value);
  return dst;
}

void IM_tolower(char16_t* s) {
  for (; *s != 0; ++s)
    if (*s >= u'A' && *s <= u'Z') *s = static_cast<char16_t>(*s - u'A' + u'a');
}

void IM_toupper(char16_t* s) {
  for (; *s != 0; ++s)
    if (*s >= u'a' && *s <= u'z') *s = static_cast<char16_t>(*s - u'a' + u'A');
}

double IM_log10(double x) {
  // The negated test also sends NaN here, since every comparison with NaN is false.
  if (!(x > 1e-8)) return 4294967295.0;
  if (std::isinf(x)) return x;  // no finite scaling reaches [1, 10)
  // The integer part: scale x into [1, 10).
  int whole = 0;
  // Example: 20 leaves this loop as 2 with whole set to 1.
  while (x >= 10) {
    x /= 10;
    ++whole;
  }
  while (x < 1) {
    x *= 10;
    --whole;
  }
  // Each squaring doubles the logarithm; a square of 10 or more carries
  // the next binary digit of the fraction.
  double fraction = 0;
  double bit = 0.5;
  for (int i = 0; i < 31; ++i) {
    // For 2 the squares are 4, then 16, which carries the 0.25 bit and leaves 1.6; later bits
    // refine toward the logarithm's fraction.
    x *= x;
    if (x >= 10) {
      fraction += bit;
      x /= 10;
    }
    bit /= 2;
  }
  return whole + fraction;
}
