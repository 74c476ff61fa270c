// The lstring: a 16-bit little-endian byte count N followed by N bytes of
// UTF-16LE text, no terminator, stored alike in memory and in dictionary
// files. n_lstring works on caller-supplied buffers (sizes in bytes), never
// allocates, reports failure as false and may be called from any thread.
#pragma once

#include <cstdint>

namespace n_lstring {

// N from the header.
int GetLen(const unsigned char* lstr);
// N, or 0 for a null pointer.
int GetCBLen(const unsigned char* lstr);
// N / 2 units, or 0 for a null pointer.
int GetTcharLen(const unsigned char* lstr);
void SetLen(unsigned char* lstr, int bytes);
const unsigned char* GetBase(const unsigned char* lstr);
unsigned char* GetBase(unsigned char* lstr);
// The byte at `offset` of the text.
const unsigned char* GetAt(const unsigned char* lstr, int offset);
unsigned char* GetAt(unsigned char* lstr, int offset);
// The code unit at `index` of the text.
const char16_t* TcharAt(const unsigned char* lstr, int index);
char16_t* TcharAt(unsigned char* lstr, int index);
// Text unit `index`, read byte by byte (no alignment needed).
char16_t UnitAt(const unsigned char* lstr, int index);

// Building and copying: the output is written only when the whole result,
// header included, fits in outSize bytes.
// An lstring of `units` units of text (fewer than 32,768).
bool Make(unsigned char* out, int outSize, const char16_t* text, int units);
// The text as a zero-terminated 16-bit string (outSize in bytes).
bool MakeSZ(char16_t* out, int outSize, const unsigned char* lstr);
bool Copy(unsigned char* out, int outSize, const unsigned char* lstr);
// Text bytes from..to inclusive as a new lstring.
bool CopyPart(unsigned char* out, int outSize, const unsigned char* lstr, int from, int to);
// Cat and Combine count only the low 16 bits of outSize, which keeps every
// result within the 16-bit header.
bool Cat(unsigned char* out, int outSize, const unsigned char* lstr);
bool Combine(unsigned char* out, int outSize, const char16_t* text, const unsigned char* lstr);
bool Combine(unsigned char* out, int outSize, const unsigned char* a, const unsigned char* b);

// Ordinal order: +-2 at the first differing unit, else +-1 by length, 0 equal.
int Compare(const unsigned char* a, const unsigned char* b);
// Skips apostrophes on both sides and folds A-Z of b only (a is expected in
// lower case): +-2 at a differing unit, else +-1 by the remaining counts.
int CompareNoCase(const unsigned char* a, const unsigned char* b);
// Letter order: case and apostrophes ignored first (+-1, +-2); among equal
// words a capital or an apostrophe at the first place where they differ, or
// a greater length, sorts after (+-3). A left text over 255 units gives +2.
int CompareByLetter(const unsigned char* a, const unsigned char* b);
bool IsEqualToSz(const unsigned char* lstr, const char16_t* text, bool ignoreCase);
// Prints prefix, the lstring's units and suffix to standard output.
void Print(const char16_t* prefix, const unsigned char* lstr, const char16_t* suffix);

}  // namespace n_lstring
