// The conversion dispatch of the facade and the conversions it reaches
// besides pinyin and strings: names, digit strings (numbers, dates, money,
// or an expression the calculator evaluates) and stroke codes, the last two
// mixed with the user's custom phrases and falling back to pinyin when they
// find nothing. Entries live on g_convertorHeap (or the pinyin converter's
// memory) until the next conversion. Engine thread only.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "facade/t_convertInput.h"
#include "facade/t_convertOutput.h"

class t_env;
class t_candEntry;

namespace n_convertor {

enum e_convertType : int {
  e_convertPy = 0,
  e_convertName = 1,
  e_convertBh = 2,
  e_convertDigital = 3,
  e_convertStringFill = 4,
  e_convertStringInput = 5,
  e_convertAbbr = 6,
};

// Runs the conversion of the kind; failures show only as a count of 0.
bool Convert(t_error& err, t_env& env, t_candLast& last, e_convertType kind, t_convertInput& in, t_convertOutput& out);
// Person's names for the composition; the pinyin converter makes none yet,
// so this finds nothing.
int ConvertName(t_error& err, t_env& env, const char16_t* comp, int intArg, const char16_t* second, t_candLast& last,
                t_candEntry** out, int first, int capacity);
int ConvertDigital(t_env& env, const char16_t* comp, const char16_t* digits, bool flag, t_candEntry** out, int first,
                   int capacity, int& digitResults, uint16_t& status);
int ConvertBh(t_env& env, const char16_t* comp, const char16_t* strokes, bool flag, t_candEntry** out, int first,
              int capacity, uint16_t& status);
bool NeedNameTip();
bool HasName();
int GetTryAdjustNum();
// Sets (non-empty letters) or clears the stroke filter of candidate lists.
void BhBsh_SetCodesFilter(const char16_t* strokes);
bool BhBsh_Match_Wildcard(const unsigned char* codes);

}  // namespace n_convertor
