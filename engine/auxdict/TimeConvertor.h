// Expands the date and time macros of custom phrases and quick-input entries
// ($YEAR, $MONTH_cn, $LUNARDATE ...) into the current local date and time.
// A macro is "$" and a name in any case, optionally followed at once by
// "_cn" for Chinese numerals. One object per expansion, on the caller's
// stack; its parts and results live on the caller's arena. Any thread.
#pragma once

#include <ctime>

#include "base/t_heap.h"

class TimeConvertor {
 public:
  // Macro types, in the order names are tried (the first whole match wins).
  enum t_macroType : int {
    c_literal = 0,
    c_yearYY = 2,
    c_year,
    c_monthMM,
    c_month,
    c_fullMonth,
    c_halfMonth,
    c_dayDD,
    c_day,
    c_weekday,
    c_fullDay,
    c_halfDay,
    c_fullHour,
    c_halfHour,
    c_ampm,
    c_minute,
    c_second,
    c_version,
    c_lunarDate,
  };

  struct t_part {
    int type;      // c_literal or a macro type
    bool chinese;  // "_cn" followed the name
    int pos;       // first unit in the text ("$" for a macro)
    int len;       // units, "$", name and "_cn" included
  };

  // The text with every macro expanded for the local time now; the text
  // itself when it holds no macro; null for an empty text, no memory, or
  // when every part expanded to nothing.
  const char16_t* ConvertToNow(t_heap& heap, const char16_t* text);
  // The same for a given broken-down local time.
  const char16_t* ConvertAt(t_heap& heap, const char16_t* text, const std::tm& now);
  // Tests fix the time ConvertToNow expands for (null: the clock again).
  // Not for concurrent use with expansions.
  static void SetNowForTesting(const std::tm* now);

  // Splits the text into literal and macro parts; the number of parts.
  int CutString(t_heap& heap, const char16_t* text);
  int GetPartCount() const { return m_partCount; }
  int GetMacroCount() const { return m_macroCount; }
  const t_part* GetParts() const { return m_parts; }

  static const char16_t* const s_szaMacro[];
  static const int s_aMacroType[];
  static const char16_t* const s_szaTimeCode[];
  static const int s_macroCount;

 private:
  // Writes the expansion of one macro into out (room units); its length.
  // chineseHalfDay: the text names the half of the day in Chinese
  // ($AMPM_cn), which reads the hour after midnight as 00.
  static int Expand(t_heap& heap, const t_part& part, const std::tm& now, bool chineseHalfDay, char16_t* out, int room);

  t_part* m_parts = nullptr;
  int m_partCount = 0;
  int m_macroCount = 0;
};
