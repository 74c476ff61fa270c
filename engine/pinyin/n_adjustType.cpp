/*
 * Maps correction kinds to and from their three-letter abbreviations by indexing a table laid out
 * in e_adjustType order, and sorts the kinds into groups.
 */
#include "pinyin/n_adjustType.h"

namespace n_adjustType {

namespace {

// Indexed by e_adjustType, so slot 0 ("err") serves adjNone and every out-of-range value.
constexpr const char16_t* c_abbr[] = {u"err", u"sub", u"del", u"ins", u"tra"};

}  // namespace

const char16_t* GetAdjustTypeAbbr(int type) {
  return type >= adjSubstitution && type <= adjTransposition ? c_abbr[type] : c_abbr[adjNone];
}

e_adjustType GetAdjustTypeFromString(const char16_t* text) {
  if (text == nullptr) return adjUnknown;
  for (int type = adjSubstitution; type <= adjTransposition; ++type) {
    const char16_t* abbr = c_abbr[type];
    // Only the first three units are compared, so "subst" also yields adjSubstitution.
    if (text[0] == abbr[0] && text[1] == abbr[1] && text[2] == abbr[2]) return static_cast<e_adjustType>(type);
  }
  return adjUnknown;
}

bool IsHighLevelAdjType(int type) { return type == adjInsertion || type == adjTransposition; }
bool IsLowLevelAdjType(int type) { return type == adjSubstitution || type == adjDeletion; }
bool IsToLowPosAdjType(int type) { return type != adjTransposition; }

}  // namespace n_adjustType
