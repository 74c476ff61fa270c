// String and memory helpers of the phrase-store kernel, over 16-bit text
// units. Plain functions without state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Length of a zero-terminated 16-bit string.
size_t IM_wcslen(const char16_t* s);
// Copies `src` with its terminator to `dst`; returns `dst`.
char16_t* IM_wcscpy(char16_t* dst, const char16_t* src);
// Appends `src` with its terminator to the end of `dst`; returns `dst`.
char16_t* IM_wcscat(char16_t* dst, const char16_t* src);
// Compares at most `n` units, stopping after the first difference or at a
// zero unit of `a`; the difference of the two units reached (as unsigned
// 16-bit values), 0 when `n` is 0.
int IM_wcsncmp(const char16_t* a, const char16_t* b, size_t n);
// -1, 0 or 1 by the order of two zero-terminated strings.
int IM_wcscmp(const char16_t* a, const char16_t* b);

// Byte move that allows overlap (copies backwards when `dst` lies inside
// the source); returns `dst`.
void* IM_memmove(void* dst, const void* src, size_t n);
// The difference of the first differing bytes, 0 when all `n` agree.
int IM_memcmp(const void* a, const void* b, size_t n);
// Fills `n` bytes with `value`; returns `dst`.
void* IM_memset(void* dst, int value, size_t n);

// Lower- or upper-cases the ASCII letters of a zero-terminated string in
// place; other units stay.
void IM_tolower(char16_t* s);
void IM_toupper(char16_t* s);

// Decimal logarithm by scaling and repeated squaring (31 fraction bits);
// 4294967295.0 for x <= 1e-8.
double IM_log10(double x);
