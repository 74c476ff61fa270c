// String, URL and English input of the facade: a composition that is not
// pinyin (a web or mail address, English in English mode) is completed from
// a string dictionary, each match shown with its gloss from the English
// translation dictionary, with custom phrases mixed in at their fixed
// positions; plus the URL guide's hint, the resets of learned strings and
// the letter ids of a Latin composition. Entries live on g_convertorHeap
// until the next facade conversion. Engine thread only.
#pragma once

#include <cstdint>

#include "base/t_error.h"

class t_candEntry;

namespace n_convertor {

// Flags of the string conversions.
enum e_stringFlags : unsigned {
  e_strEngFill = 1,      // English completion dictionary
  e_strUrl = 2,          // URL and mail dictionary (over e_strEngFill)
  e_strExactSetting = 4  // exact-match switch from "EnglishInput_ExactMatches"
};

// The candidate kinds the string conversion makes (m_realType).
inline constexpr int32_t c_realTypeUrlUser = 5;
inline constexpr int32_t c_realTypeUrlSys = 6;
inline constexpr int32_t c_realTypeEngUser = 7;
inline constexpr int32_t c_realTypeEngSys = 8;

bool ConvertStringFill(t_error& err, const char16_t* typed, int unused, unsigned flags, int first, int capacity,
                       t_candEntry** out, int& count, bool withPhrases);
// first: candidates before the wanted page; matchOffset: the least length
// a completion must have.
bool ConvertStringInput(t_error& err, const char16_t* typed, int unused, unsigned flags, int first, int capacity,
                        int matchOffset, t_candEntry** out, int& count, bool withPhrases);

// One candidate as the URL guide sees it.
struct t_candRecover {
  int32_t type;          // the candidate's m_realType
  double score;          // its m_prPos
  const char16_t* text;  // zero-terminated
};

// The URL guide's hint.
struct t_urlHint {
  static constexpr int c_hintUnits = 32;
  static constexpr int c_urlUnits = 256;
  char16_t hint[c_hintUnits];
  char16_t url[c_urlUnits];
  uint8_t kind;
};

// 0 hint filled, 1 no hint, 2 guide not available or its texts too long.
int GuideUrl(t_error& err, const t_candRecover* cands, int unused, int count, const char16_t* typed, t_urlHint& hint);

// Forget what the user taught the URL, English completion or English input
// dictionary; the first two note the time of the reset in the settings.
bool UrlToDefault(t_error& err, uint32_t userId);
bool EngToDefault(t_error& err, uint32_t userId);
bool EngInputToDefault(t_error& err, uint32_t userId);

// The letter ids of a Latin composition (on g_convertorHeap); pys is null
// when the letters have none. Fails for text that is not all Latin letters.
bool MakePysForComp(t_error& err, const char16_t* typed, const unsigned char*& pys);

}  // namespace n_convertor
