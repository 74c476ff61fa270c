// The parameters of one pinyin conversion: the composition, what to convert
// and which candidate sources take part. The facade fills one from the
// settings and the last committed candidate before each conversion; the
// conversion driver reads it on the converting thread.
#pragma once

#include <cstdint>

struct t_convertPyParams {
  const char16_t* m_szInput = nullptr;   // the composition, zero-terminated
  int32_t m_cInput = 0;                  // its length in characters
  const char16_t* m_szFilter = nullptr;  // stroke or component filter text, may be null or empty
  int32_t m_cConvert = 0;                // leading characters to convert; 0 = the whole composition
  bool m_bNoUsrDict = false;
  bool m_bExtDict = false;
  bool m_bNoPhrase = false;
  bool m_bHasCapital = false;  // the composition holds a letter A to Z
  bool m_bCustomPhrase = false;
  bool m_bEngFill = false;
  bool m_bEngFillExact = false;  // the English match must cover the whole composition
  int32_t m_nMaxWordCand = 0;    // word-candidate limit of the list, 0 for none
  uint8_t m_gapLevel = 0;        // ratio of the user dictionary's frequency preparation
  bool m_bPyTip = false;
  bool m_bFuzzyTip = false;
  bool m_bQuickInput = false;
  int32_t m_idLastGram = 0;  // gram id of the last committed word, 0 when none
  bool m_bMakeName = false;
  bool m_bFixFirst = false;
  bool m_bCorrection = false;
  bool m_bSysJp = false;
  bool m_bSuperJp = false;
  uint8_t m_lastNametype = 0;
  uint8_t m_lastNamerank = 0;
  const unsigned char* m_lstrLastWord = nullptr;  // text of the last committed word
  const unsigned char* m_lstrLastPys = nullptr;   // its pinyin ids
  int32_t m_idLastTwoChars = 0;                   // the last two committed single characters read as one word
  bool m_bSecondPass = false;                     // the smart-fuzzy second pass
  bool m_bShuangPin = false;
};
