// Fuzzy-reading and key-map learning of the facade: adopting a weak ("gray")
// fuzzy reading the user confirmed as one of the user's fuzzy rules, and
// counting the use of each key-to-syllable reading of a committed candidate
// (logging the fuzzy ones to the key-to-hanzi log). Engine thread; the key
// map is read and counted under the global shared-memory lock.
#pragma once

#include <cstdint>

#include "base/t_error.h"

class t_env;

namespace n_convertor {

bool LearnGrayFuzzy(t_error& err, uint32_t userId, const t_env& env, const char16_t* comp, const unsigned char* segs,
                    const unsigned char* pys);
bool LearnKeymapUsed(t_error& err, const t_env& env, const char16_t* comp, const unsigned char* segs,
                     const unsigned char* pys, const unsigned char* cand);

}  // namespace n_convertor
