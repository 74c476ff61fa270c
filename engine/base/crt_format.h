// The engine's printf over 16-bit text and its number/text conversions.
// Formats follow the Windows wide printf: %s is 16-bit text, %S narrow GBK
// text, %c one 16-bit unit, %hd 16-bit, %ld 32-bit, %lld and %I64d 64-bit.
// Plain functions without state of their own; any thread may call them.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The formatter's output record: a string target of `room` bytes. A null
// `start` counts units without storing them.
struct crt_FILE {
  char16_t* pos = nullptr;
  int room = 0;
  char16_t* start = nullptr;
  bool stringTarget = true;
  bool writeFlag = true;
};

// What %Z reads: a counted narrow (or, with %wZ, 16-bit) text.
struct crt_countedString {
  uint16_t length;  // in bytes
  uint16_t capacity;
  void* text;
};

// Stores one unit when 2 bytes of room remain; -1 (nothing stored) otherwise.
int crt__putwc_nolock(char16_t unit, crt_FILE* f);
// The formatter: the number of units written, or -1 when the output is full
// or narrow text does not decode.
int crt_output_s(crt_FILE* f, const char16_t* format, va_list args);

// Formats into buffer (units in all) and terminates it. Returns the length
// of the text, or -1 when the text and its terminator do not fit: what fits
// is stored then, cut and terminated. A null buffer only counts.
int s_vswprintf(char16_t* buffer, size_t units, const char16_t* format, va_list args);
int crt_vswprintf(char16_t* buffer, size_t units, const char16_t* format, va_list args);
int crt_swprintf(char16_t* buffer, size_t units, const char16_t* format, ...);
// Units the formatted text needs, without its terminator.
int crt__vscwprintf(const char16_t* format, va_list args);
// Formats up to 1024 units and prints them as UTF-8 to standard output.
int crt_wprintf(const char16_t* format, ...);
// Formats up to 1024 units and writes them as raw UTF-16LE units to a file
// stream; text for standard output or standard error is dropped.
int crt_fwprintf(FILE* stream, const char16_t* format, ...);

// Integer to text: digits 0-9 then a-z. crt_itow with radix 10 writes a sign;
// other radixes print the 32 bits unsigned. Return out.
char16_t* crt_xtow(uint32_t value, char16_t* out, unsigned radix, bool negative);
char16_t* crt_itow(int32_t value, char16_t* out, int radix);
char16_t* crt_ultow(uint32_t value, char16_t* out, int radix);
// The forms without a size trust the caller for 34 units of room; the sized
// forms write an empty text and return ERANGE when the digits do not fit.
int crt__itow_s(int32_t value, char16_t* out, int radix);
int crt__itow_s(int32_t value, char16_t* out, size_t size, int radix);
int crt__ultow_s(uint32_t value, char16_t* out, int radix);
int crt__ultow_s(uint32_t value, char16_t* out, size_t size, int radix);
// 8-bit "%.*g" text of value (at most 17 significant digits). The form
// without a size trusts the caller for 32 bytes; 0 on success, else -1.
int crt__gcvt_s(char* out, double value, int digits);
int crt__gcvt_s(char* out, size_t size, double value, int digits);

// Text to a 32-bit number (base 0: 0x.. hexadecimal, 0.. octal, else
// decimal). Out-of-range values clamp and set errno to ERANGE. *end (when
// end is not null) receives the first unit not read, s when no digit was.
uint32_t crt_wcstoxl(const char16_t* s, const char16_t** end, int base, bool isSigned);
int32_t crt__wtoi(const char16_t* s);
int32_t crt__wtol(const char16_t* s);
uint32_t crt_wcstoul(const char16_t* s, const char16_t** end, int base);
uint32_t crt_wcstoul(char16_t* s, char16_t** end, int base);
// A decimal floating number at the start of s (after white space); 0.0 when
// there is none.
double crt__wtof(const char16_t* s);
