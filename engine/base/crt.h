// The engine's runtime over 16-bit text (UTF-16 code units, char16_t): length,
// copy, compare, ASCII case folding, search, tokenizing, UTF-8 and GBK
// conversion, wide-path file access, console input, time and a scanner.
// Plain functions without state of their own; any thread may call them.
// Formatted output and number parsing live in crt_format.h.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

// ---- 16-bit primitives ---------------------------------------------------

// A-Z folded to a-z; every other unit unchanged.
char16_t s_tolower16(char16_t u);
// Unit by unit until a difference, the end of `a` or n units; the result is
// the difference of the last compared units as unsigned values.
int s_strcmp16(const char16_t* a, const char16_t* b);
int s_stricmp16(const char16_t* a, const char16_t* b);
int s_strncmp16(const char16_t* a, const char16_t* b, size_t n);
int s_strnicmp16(const char16_t* a, const char16_t* b, size_t n);
char16_t* s_strcpy16(char16_t* dst, const char16_t* src);
size_t s_strlen16(const char16_t* s);
// Copies up to n units, stopping after a copied terminator, and writes a
// zero unit after the last copied unit (dst needs n + 1 units).
char16_t* s_strncpy16(char16_t* dst, const char16_t* src, size_t n);
size_t s_strnlen16(const char16_t* s, size_t max);
// Compares two counted strings; a shorter one that is a prefix of the other
// yields minus (or plus) the first unit past the common part.
int s_strzcmp16(const char16_t* a, size_t na, const char16_t* b, size_t nb);
// As s_strzcmp16 with the units of b stored big-endian.
int s_strzcmp16_h_n(const char16_t* a, size_t na, const char16_t* b, size_t nb);

// ---- length, copy, duplicate ---------------------------------------------

// Units before the terminator; 0 for a null pointer.
size_t crt_wcslen(const char16_t* s);
size_t zv_wcslen(const char16_t* s);
// A malloc'ed copy (release with free); null for a null s or no memory.
char16_t* crt__wcsdup(const char16_t* s);

// The bounded copies below take the smaller of the destination size and the
// count and return 0; a negative byte size copies nothing.
int crt_memcpy_s(void* dst, int dstBytes, const void* src, int count);
int crt_memmove_s(void* dst, int dstBytes, const void* src, int count);
int crt_wmemcpy_s(char16_t* dst, size_t dstUnits, const char16_t* src, size_t count);
// Copies exactly min(dstUnits, count) units, terminators included, and writes
// no terminator of its own.
int crt_wcsncpy_s(char16_t* dst, size_t dstUnits, const char16_t* src, size_t count);
int crt_wcscpy_s(char16_t* dst, const char16_t* src);
// What the bounded string copies and appends return when the text did not
// fit and was cut. A caller keeping a name (a path, a block name) checks it
// and refuses the name: a cut name is another file's.
inline constexpr int crt_cut = 34;
// Copies src with its terminator and returns 0; a text that does not fit is
// cut to dstUnits - 1 units, terminated, and crt_cut is returned.
int crt_wcscpy_s(char16_t* dst, size_t dstUnits, const char16_t* src);
// 8-bit copy of at most size bytes, zero-padded up to size.
int crt_strcpy_s(char* dst, size_t size, const char* src);

// ---- compare --------------------------------------------------------------

int crt_wcscmp(const char16_t* a, const char16_t* b);
int crt_wcsicmp(const char16_t* a, const char16_t* b);
int crt_wcsncmp(const char16_t* a, const char16_t* b, size_t n);
int crt__wcsnicmp(const char16_t* a, const char16_t* b, size_t n);
// -1, 0 or +1 by the first of n units that differs; zero units are ordinary.
int crt_wmemcmp(const char16_t* a, const char16_t* b, size_t n);

// ---- case folding and append ---------------------------------------------

// Folds A-Z to a-z in place over at most n units, stopping at the terminator.
int crt__wcslwr_s(char16_t* s, size_t n);
int crt_wcscat_s(char16_t* dst, const char16_t* src);
// Appends src to the text in dst (dstUnits in all); what does not fit is cut,
// the result is always terminated within dstUnits, and crt_cut is returned.
int crt_wcscat_s(char16_t* dst, size_t dstUnits, const char16_t* src);
// Appends at most count units of src, within the room dstUnits leaves;
// crt_cut when the room, not count or the terminator, ended the copy.
int crt_wcsncat_s(char16_t* dst, size_t dstUnits, const char16_t* src, size_t count);

// ---- search and tokenizing ----------------------------------------------

// A zero c finds the terminator; null when absent.
const char16_t* crt_wcschr(const char16_t* s, char16_t c);
char16_t* crt_wcschr(char16_t* s, char16_t c);
const char16_t* crt__wcschr(const char16_t* s, char16_t c);
char16_t* crt__wcschr(char16_t* s, char16_t c);
const char16_t* crt_wcsrchr(const char16_t* s, char16_t c);
char16_t* crt_wcsrchr(char16_t* s, char16_t c);
const char16_t* crt__wcsrchr(const char16_t* s, char16_t c);
char16_t* crt__wcsrchr(char16_t* s, char16_t c);
// An empty sub yields s; null when absent.
const char16_t* crt_wcsstr(const char16_t* s, const char16_t* sub);
char16_t* crt_wcsstr(char16_t* s, const char16_t* sub);
const char16_t* crt__wcsstr(const char16_t* s, const char16_t* sub);
char16_t* crt__wcsstr(char16_t* s, const char16_t* sub);
size_t crt_wcscspn(const char16_t* s, const char16_t* set);
// Splits s in place at delimiter units; the position after a token is kept
// in *context for the next call with a null s.
char16_t* crt_wcstok_s(char16_t* s, const char16_t* delims, char16_t** context);
// The first token of s only (its context starts null on every call).
char16_t* crt_wcstok(char16_t* s, const char16_t* delims);

// ---- conversions (results are malloc'ed; release with free) -------------

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD. Null for a null s.
char* crt_wcstr2cstr(const char16_t* s);
// UTF-8 to UTF-16; null for a null s or bytes that are not valid UTF-8.
char16_t* crt_cstr2wcstr(const char* s);
// The text in GBK (code page 936), zero-terminated; null when the conversion
// yields no bytes (an empty s included) or the conversion layer is missing.
char* crt_w2a(const char16_t* s);

// ---- files and console ---------------------------------------------------

// Paths and modes reach the C library as UTF-8. A file opened for writing
// or appending is created with mode 0600; an existing regular file of ours
// loses the access of group and others.
FILE* crt__wfopen(const char16_t* path, const char16_t* mode);
// Stores the stream (null on failure) through `out`; returns 0 in every case.
int crt__wfopen_s(FILE** out, const char16_t* path, const char16_t* mode);
int crt_wstat(const char16_t* path, struct stat* st);
size_t crt_fwrite(const void* data, size_t size, size_t count, FILE* stream);
int crt_rewind(FILE* stream);
// The next character of standard input (UTF-8) cut to 16 bits; 0xFFFF at
// the end of input.
char16_t crt_getch();
// One line of standard input without its line feed, cut to fit `units`;
// at the end of input the buffer is untouched. Returns buffer.
char16_t* crt__getws_s(char16_t* buffer, size_t units);
// Formats (crt_format.h conventions) and writes one line to standard error.
void crt_log(const char16_t* format, ...);

// ---- time ------------------------------------------------------------------

void crt__tzset();
int32_t crt__time32(int32_t* out);
// Seconds west of UTC; returns 0.
int crt__get_timezone(long* out);
// 0 on success, -1 on failure.
int crt_localtime_s(struct tm* out, const time_t* t);
int crt_gmtime_s(struct tm* out, const time_t* t);
// strftime over UTF-8; the result with its terminator is cut to fit `size`.
// Returns strftime's byte count, 0 when the result exceeds 255 bytes.
size_t crt_wcsftime(char16_t* out, size_t size, const char16_t* format, const struct tm* t);

// ---- scanning ----------------------------------------------------------

// Scans text by format: %d %i %u %x %X %o (h = 16-bit, l = 32-bit,
// ll / I64 = 64-bit targets), %f %e %g (float*; l or L: double*), %s, %c and
// %[set] (each followed by an `unsigned int` buffer size in units that is
// never written past), %n, %%, '*' to skip assignment, field widths,
// literal text and white space. Returns the number of assigned fields, or
// -1 when the text ends before the first conversion.
int crt_swscanf_s(const char16_t* text, const char16_t* format, ...);

// ---- other entries -------------------------------------------------------

char16_t* crt__wsetlocale(int category, const char16_t* locale);
int crt__finite(double x);
bool DataValid();

// Access rights and integrity labels have no meaning here: each returns true.
bool AddAccessRight(const char16_t* path, int, unsigned int);
bool AddAccessRight(void* handle, int, unsigned int);
bool SetLowLabel(const char16_t* path, int);
bool SetLowLabel(void* handle, int);
bool SetMediumLabel(void* handle, int);
bool SetMediumLabel(const char16_t* path, int);
bool SetLowLabel_r(const char16_t* path);
