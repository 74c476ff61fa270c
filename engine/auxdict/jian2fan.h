// Simplified-to-traditional conversion of the engine: a character pass over
// the map of characters.ini, then the phrase pass over ruzu_tra.bin, which
// takes at each position, from the end of the text backwards, the longest
// phrase ending there. Process-wide map filled at the first call; the
// engine's one thread.
#pragma once

#include <cstddef>
#include <map>

#include "base/t_error.h"

// Converts between two iconv encodings into out (cleared first); 0, or -1
// when the converter cannot convert.
int code_convert(const char* from, const char* to, const char* in, std::size_t inLen, char* out, std::size_t outSize);
// Adds the pairs of a character file to the map (first pair of a character
// counts); 0, or -1 when the file cannot be opened.
int loadDict(const char16_t* path, std::map<char16_t, char16_t>& map);

namespace n_convertor {

// The character pass: count units of src into dst (at least count units);
// returns count.
int simple_jian2fan(const char16_t* src, int count, char16_t* dst, int dstSize, int unused);
// Both passes; out holds at least length units, capacity bounds the phrases
// copied. 0 when the phrase pass ran, else the character pass's count.
int Jian2Fan(t_error& err, char16_t* out, int capacity, const char16_t* src, int length);

}  // namespace n_convertor
