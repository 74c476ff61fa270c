// The text side of the digit-string converter: splits a typed text into runs
// of one character class and writes the forms a digit string can stand for
// (numerals, Roman numeral, thousands form, dates, times, money, symbols).
// DigitalConvertor<TEntry> wraps the texts into candidate entries. All text
// lives on the caller's arena; the runs are rebuilt by every CutString. One
// object per conversion, on the converting thread.
#pragma once

#include <cstdint>

#include "base/crt.h"
#include "base/t_heap.h"

class DigitalConvertorCore {
 public:
  // Character classes of JudgeCharType.
  enum : uint8_t { c_other = 0, c_digit = 1, c_letter = 2, c_colon = 3, c_point = 4, c_dash = 5, c_typeCount = 6 };

  // A maximal run of characters of one class, pointing into the input text.
  struct t_stringSeg {
    const char16_t* start;
    uint32_t length;
    t_stringSeg* next;
    uint8_t type;
  };

  static uint8_t JudgeCharType(char16_t c);
  // True when the value is at least 1,000 or at most -1,000.
  static bool BePartable(double value);

  // Builds the runs of the text on the arena; the first, or null for an
  // empty text (or no memory).
  t_stringSeg* CutString(t_heap& heap, const char16_t* text);

  // Writes up to capacity texts for the forms of the text, best first; the
  // number written. The text must start with a digit.
  int MakeForms(t_heap& heap, const char16_t* text, const char16_t** out, int capacity, bool fullWidthRome);

  // The thousands form of a text that is one digit run or money-shaped
  // (digits, ".", optional digits); null otherwise or under 1,000.
  char16_t* MakePartedText(t_heap& heap, const char16_t* text);

  static const char16_t* const aszSymbols[10];
  static const char16_t* const szTimeUnit[3];
  static const char16_t* const s_szWeekdays[7];
  static constexpr int s_lenWeekday = 5;
  static const uint8_t cRomeGivenNum[4];
  static const char16_t* const szRomeNumber[13];
  static constexpr int s_nMapCount = 12;
  static const char16_t* const szRomeNumberMapKey[s_nMapCount];
  static const char16_t* const szRomeNumberMapValue[s_nMapCount];

 private:
  bool IsNumberShape() const;
  bool IsMoneyShape() const;
  int Count(uint8_t type) const { return m_typeCount[type]; }

  char16_t* MakeRomeNumber(t_heap& heap, const t_stringSeg* seg, bool fullWidth);
  char16_t* MakePartedNumber(t_heap& heap, const t_stringSeg* seg);
  char16_t* MakeFullDate(t_heap& heap, bool chinese);
  char16_t* MakeTime(t_heap& heap, int units);
  char16_t* MakeMixDate(t_heap& heap, bool chinese);
  char16_t* MakeMoney(t_heap& heap, bool ordinary);

  t_stringSeg* m_first = nullptr;
  int m_segCount = 0;
  int m_typeCount[c_typeCount] = {};
};
