// The kinds of single-letter correction the input adjuster makes, their
// three-letter abbreviations (used in debug labels) and the groups the
// adjuster and the corrected-input pass tell apart. Pure functions.
#pragma once

enum e_adjustType : int {
  adjNone = 0,
  adjSubstitution = 1,
  adjDeletion = 2,
  adjInsertion = 3,
  adjTransposition = 4,
  adjUnknown = 5,
};

namespace n_adjustType {

constexpr int LenOfAdjustTypeAbbr = 3;

// "sub", "del", "ins", "tra"; "err" for none or an unknown value.
const char16_t* GetAdjustTypeAbbr(int type);
// The kind whose abbreviation begins text, else adjUnknown.
e_adjustType GetAdjustTypeFromString(const char16_t* text);
// Insertion and transposition displace substitutions and deletions.
bool IsHighLevelAdjType(int type);
bool IsLowLevelAdjType(int type);
// Every kind but a transposition is merged at a low position.
bool IsToLowPosAdjType(int type);

}  // namespace n_adjustType
