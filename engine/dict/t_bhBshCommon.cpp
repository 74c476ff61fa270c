/*
 * Turns typed stroke keys into stroke codes 1..5 and orders or prefix-matches stroke lstrings,
 * reading their lengths and bodies through n_lstring. The key conversions write at most
 * t_bhBshBinHeader::c_maxStrokes codes.
 */
#include "dict/t_bhBshCommon.h"

#include <cstring>

#include "base/lstring.h"
#include "dict/t_bhBshBinHeader.h"

int t_bhBshCommon::IsBhChar(char16_t ch) {
  if (ch >= u'1' && ch <= u'5') return 1;
  switch (ch) {
    case u'd':
    case u'h':
    case u'n':
    case u'p':
    case u's':
    case u'z':
      return 2;
    default:
      return 0;
  }
}

uint8_t t_bhBshCommon::KeyToBhCode(char16_t ch) {
  switch (ch) {
    case u'h':
    case u'1':
      return 1;
    case u's':
    case u'2':
      return 2;
    case u'p':
    case u'3':
      return 3;
    case u'd':
    // Both d and n give code 4, so either letter types the same stroke.
    case u'n':
    case u'4':
      return 4;
    case u'z':
    case u'5':
      return 5;
    case u'?':
      return c_wildcard;
    default:
      return c_unknown;
  }
}

int t_bhBshCommon::SzCompToBhCodes_Wildcard(const char16_t* s, uint8_t* codes, bool allowUnknown) {
  if (s == nullptr) return 0;
  int n = 0;
  // The loop ends at the terminator or after c_maxStrokes keys, whichever comes first; keys past
  // the cap are dropped without error.
  for (; n < t_bhBshBinHeader::c_maxStrokes && s[n] != 0; ++n) {
    const uint8_t code = KeyToBhCode(s[n]);
    // One unknown key rejects the whole string with 0, though codes already written stay in the
    // buffer.
    if (code == c_unknown && !allowUnknown) return 0;
    codes[n] = code;
  }
  return n;
}

int t_bhBshCommon::SzCompToLstrBh_Wildcard(const char16_t* s, uint8_t* lstr) {
  // Codes are written straight into the lstring body; on failure the length becomes 0, giving an
  // empty stroke lstring.
  const int n = SzCompToBhCodes_Wildcard(s, n_lstring::GetBase(lstr), false);
  n_lstring::SetLen(lstr, n);
  return n;
}

int t_bhBshCommon::CompareBh(const uint8_t* a, const uint8_t* b) {
  const int la = n_lstring::GetLen(a);
  const int lb = n_lstring::GetLen(b);
  const int order = std::memcmp(n_lstring::GetBase(a), n_lstring::GetBase(b), static_cast<size_t>(la < lb ? la : lb));
  if (order != 0) return order > 0 ? 2 : -2;
  // Example: a = 1 3 against b = 1 2 3 compares two bytes, and 3 > 2 gives 2; a = 1 2 3 against b
  // = 1 2 finds them equal over two bytes, then la > lb gives 1.
  return la > lb ? 1 : la < lb ? -1 : 0;
}

int t_bhBshCommon::MatchBh_Wildcard(const uint8_t* filter, const uint8_t* strokes) {
  const int lf = n_lstring::GetLen(filter);
  const int ls = n_lstring::GetLen(strokes);
  const uint8_t* f = n_lstring::GetBase(filter);
  const uint8_t* s = n_lstring::GetBase(strokes);
  for (int i = 0; i < lf && i < ls; ++i)
    if (f[i] != s[i] && f[i] != c_wildcard) return 1;
  // Example: filter 1 ? 3 against strokes 1 4 3 5 passes all three positions, since ? accepts the
  // 4; then lf 3 < ls 4 gives -1.
  return lf == ls ? 0 : lf > ls ? 1 : -1;
}
