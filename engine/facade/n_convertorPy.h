// The facade's entry to pinyin conversion: turns a settings set and the
// last committed candidate into the conversion parameters, answers inputs
// in capitals itself, brings the user-side data up to date and runs the
// process's conversion driver (g_pyConvertor). Engine thread only; the
// entries returned stay valid until the next conversion.
#pragma once

#include <cstdint>

#include "base/t_error.h"

class t_env;
class t_candEntry;
class i_candidateFilter;
struct t_candLast;
struct t_cloudParams;
struct t_cloudJudgeResult;
struct t_convertPyParams;
struct t_splitZiQueryResult;

namespace n_convertor {

// Converts input (compLength leading units, 0 for all) into at most max
// entries from place skip on. secondInput is the text after a Tab or null.
// With fuzzyTip given, a smart-fuzzy second pass may leave a suggested
// correction there (null when none).
int ConvertPy(t_error& err, const t_env& env, const char16_t* input, int compLength, const char16_t* secondInput,
              const t_candLast& last, t_candEntry** entries, int skip, int max, bool fullConvert, t_cloudParams* cloud,
              t_cloudJudgeResult* verdict, uint16_t& status, t_splitZiQueryResult* split, t_candEntry** fuzzyTip,
              i_candidateFilter* filter);

// Version checks of the key map, the user dictionary, the fix-first words
// and the custom phrases before a conversion; a failure is latched per kind
// for the life of the process.
void UpdateData(t_error& err, const t_convertPyParams& params);

}  // namespace n_convertor
