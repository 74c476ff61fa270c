// Association and small candidate utilities of the facade: the words that
// usually follow a committed word (from the association dictionary), the
// letter prefixes a digit-key composition can stand for, moving or putting a
// word at the head of a candidate page, the segmented pinyin text of a
// candidate, the apostrophe-joined text of a pinyin, and the family-name
// test. Engine thread only.
#pragma once

#include <string>
#include <vector>

#include "base/t_str.h"

class t_candEntry;

namespace n_convertor {

inline constexpr int c_legendMax = 10;
inline constexpr int c_changeTopPlaces = 10;

// Association candidates after the committed word (pys may be null); their
// entries live in the pinyin converter's memory until the next conversion.
int LegendWord(t_candEntry** out, const unsigned char* word, const unsigned char* pys, int capacity);
// The distinct letter strings the prefixes (up to 8 keys) of a composition
// of digits 1 to 9 read as, in ascending order; 0 for anything else, and
// out is then untouched.
int PYSelect(const char16_t* comp, std::vector<std::u16string>& out);
// Moves the word to place 0 when one of the first count entries holds it
// (0), else puts a new entry there (1 when nothing fell off the 10 places).
int ChangeTop(t_candEntry** entries, int count, const char16_t* word, const char16_t* show, const unsigned char* pys,
              const unsigned char* segs, int length);
// The candidate's pinyin as typed, syllables joined by apostrophes; a
// static buffer that the next call overwrites, or null.
const char16_t* GetSegString(const t_candEntry* entry, const char16_t* comp);
void MakePysToString(t_str& out, const unsigned char* pys);
bool IsLastName(const unsigned char* pys, const char16_t* word);
// Unit by unit; a text comes before its own extensions.
int TCHAR_Compare(const char16_t* a, const char16_t* b);

}  // namespace n_convertor
