// Fix-first words of the facade: pinning a word first for a composition,
// unpinning it, and pinning it by itself when the user commits the same word
// for the same composition three times in a row within 20 seconds (read
// from the learn record's repeat count and times). Engine thread; each takes
// the global shared-memory lock itself.
#pragma once

namespace n_convertor {

inline constexpr int c_fixFirstRepeats = 3;
inline constexpr long long c_fixFirstWindowMs = 19999;

void SetFixFirst(const char16_t* comp, const unsigned char* word, const unsigned char* pys, const unsigned char* segs);
// 0 when the pin was removed, -1 on failure.
int DeleteFixFirst(const char16_t* comp, const unsigned char* word);
void FixFirstLearnWord(const char16_t* comp, const unsigned char* word, const unsigned char* pys,
                       const unsigned char* segs);

}  // namespace n_convertor
