/*
 * Turns a text that starts with a digit into display forms: numerals, Roman numerals, the
 * thousands form, dates, times, money amounts, and the symbols of a lone digit. CutString splits
 * the text into runs of characters of one type and records them in m_first, m_segCount and
 * m_typeCount. Every Make* method then reads that shared state, so CutString must run first;
 * MakeForms and MakePartedText call it themselves. MakeForms picks one shape from the run counts
 * and gathers the forms in order. Each form is built in a bounded t_formText buffer and then
 * copied to the caller's arena.
 */
#include "facade/DigitalConvertorCore.h"

#include <cstring>

#include "auxdict/DigitalToHanzi.h"
#include "base/crt.h"

// MakeTime indexes this table by units - 1, so in a three-part time the first field gets 时, then
// 分, then 秒.
const char16_t* const DigitalConvertorCore::szTimeUnit[3] = {u"秒", u"分", u"时"};
const char16_t* const DigitalConvertorCore::s_szWeekdays[7] = {u"(星期日)", u"(星期一)", u"(星期二)", u"(星期三)",
                                                               u"(星期四)", u"(星期五)", u"(星期六)"};
// Read together with szRomeNumber at index place * 4 + k. For tens (place 1) the values 1, 4, 5, 9
// give X, XL, L, XC.
const uint8_t DigitalConvertorCore::cRomeGivenNum[4] = {1, 4, 5, 9};
const char16_t* const DigitalConvertorCore::szRomeNumber[13] = {u"I",  u"IV", u"V",  u"IX", u"X",  u"XL", u"L",
                                                                u"XC", u"C",  u"CD", u"D",  u"CM", u"M"};
// Keys and values pair up by index; MakeRomeNumber matches the longest key greedily and emits the
// paired full-width character.
const char16_t* const DigitalConvertorCore::szRomeNumberMapKey[s_nMapCount] = {
    u"I", u"II", u"III", u"IV", u"V", u"VI", u"VII", u"VIII", u"IX", u"X", u"L", u"C"};
const char16_t* const DigitalConvertorCore::szRomeNumberMapValue[s_nMapCount] = {u"Ⅰ", u"Ⅱ", u"Ⅲ", u"Ⅳ", u"Ⅴ",  u"Ⅵ",
                                                                                 u"Ⅶ", u"Ⅷ", u"Ⅸ", u"Ⅹ", u"Ｌ", u"Ｃ"};

namespace {

// A date form is at most this long, weekday included.
constexpr int kMaxDateUnits = 20;

// Collects one form in a bounded buffer; a form that would not fit fails.
class t_formText {
 public:
  // A negative count appends the whole zero-terminated text.
  void Append(const char16_t* text, int count) {
    if (text != nullptr && count < 0) count = static_cast<int>(crt_wcslen(text));
    if (text == nullptr) {
      m_ok = false;
      return;
    }
    // At most kUnits - 1 units are ever held. Once any append fails, m_ok stays false, so Finish
    // returns null even if later appends fit.
    if (count > kUnits - 1 - m_len) {
      m_ok = false;
      return;
    }
    std::memcpy(m_buf + m_len, text, static_cast<size_t>(count) * sizeof(char16_t));
    m_len += count;
  }
  void Append(const char16_t* text) { Append(text, static_cast<int>(crt_wcslen(text))); }
  int Length() const { return m_len; }
  bool Ok() const { return m_ok; }
  // The form on the arena; null when empty, failed or out of memory.
  char16_t* Finish(t_heap& heap) const { return m_ok && m_len > 0 ? heap.DupStrToSz(m_buf, m_len) : nullptr; }

 private:
  static constexpr int kUnits = 512;
  char16_t m_buf[kUnits] = {};
  int m_len = 0;
  bool m_ok = true;
};

// The decimal value of a digit run, saturated well above any date field.
uint32_t RunValue(const DigitalConvertorCore::t_stringSeg* seg) {
  // Example: "12345678" stops at 1000000 once the value passes it, and MakeFullDate's year > 9999
  // test then rejects it.
  uint32_t value = 0;
  for (uint32_t i = 0; i < seg->length; ++i) {
    value = value * 10 + static_cast<uint32_t>(seg->start[i] - u'0');
    if (value > 1000000) return 1000000;
  }
  return value;
}

// Skips the leading "0"s of a digit run; the remaining digits and their count.
const char16_t* IgnoreZeroHeader(const DigitalConvertorCore::t_stringSeg* seg, int& count) {
  // Example: "0007" gives count 1 pointing at "7"; "000" gives count 0.
  uint32_t i = 0;
  while (i < seg->length && seg->start[i] == u'0') ++i;
  count = static_cast<int>(seg->length - i);
  return seg->start + i;
}

bool IsSeparator(const DigitalConvertorCore::t_stringSeg* seg) {
  return seg != nullptr && (seg->type == DigitalConvertorCore::c_point || seg->type == DigitalConvertorCore::c_dash);
}

// Examples: 1900 is not a leap year (19 % 4 != 0), 2000 is, and 2024 is.
bool IsLeapYear(uint32_t year) { return year % 100 == 0 ? (year / 100) % 4 == 0 : year % 4 == 0; }

int DaysInMonth(uint32_t year, uint32_t month) {
  switch (month) {
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return 31;
  }
}

// Day of the week (Sunday 0) of a proleptic Gregorian date; 400 years are a
// whole number of weeks, so the shift keeps year 0 in range.
int Weekday(uint32_t year, uint32_t month, uint32_t day) {
  static constexpr int kMonthShift[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // Example: 2000-01-01 gives y = 2399 and 2399 + 599 - 23 + 5 + 0 + 1 = 2981; 2981 % 7 is 6,
  // Saturday.
  const uint32_t y = year + 400 - (month < 3 ? 1 : 0);
  return static_cast<int>((y + y / 4 - y / 100 + y / 400 + kMonthShift[month - 1] + day) % 7);
}

// Date unit words of the mixed date: n / nian (year), y / yue (month),
// r / ri (day). The unit (0, 1, 2) and the units it consumes, or -1.
int JudgeDateUnit(const char16_t* text, int remaining, int& consumed) {
  static constexpr struct {
    char16_t letter;
    const char16_t* word;
  } kUnits[3] = {{u'n', u"nian"}, {u'y', u"yue"}, {u'r', u"ri"}};
  // The full word is consumed only when it fits and matches; otherwise the letter alone counts. So
  // "nix" consumes 1 unit for n, and then "i" returns -1.
  for (int unit = 0; unit < 3; ++unit) {
    if (text[0] != kUnits[unit].letter) continue;
    const int wordLen = static_cast<int>(crt_wcslen(kUnits[unit].word));
    consumed =
        wordLen <= remaining && crt_wcsncmp(text, kUnits[unit].word, static_cast<size_t>(wordLen)) == 0 ? wordLen : 1;
    return unit;
  }
  return -1;
}

}  // namespace

uint8_t DigitalConvertorCore::JudgeCharType(char16_t c) {
  if (c >= u'0' && c <= u'9') return c_digit;
  // Only lowercase letters are c_letter; uppercase letters fall through to c_other.
  if (c >= u'a' && c <= u'z') return c_letter;
  switch (c) {
    case u':':
      return c_colon;
    case u'.':
      return c_point;
    case u'-':
    case u'/':
      return c_dash;
    default:
      return c_other;
  }
}

bool DigitalConvertorCore::BePartable(double value) { return value >= 1000.0 || value <= -1000.0; }

// The state is reset first, so a null text or a failed allocation leaves an empty list. Example:
// "2024-5-1" becomes digit, dash, digit, dash, digit, which is 5 segments, 3 of them digits and 2
// dashes.
DigitalConvertorCore::t_stringSeg* DigitalConvertorCore::CutString(t_heap& heap, const char16_t* text) {
  m_first = nullptr;
  m_segCount = 0;
  std::memset(m_typeCount, 0, sizeof(m_typeCount));
  if (text == nullptr) return nullptr;
  t_stringSeg** link = &m_first;
  for (const char16_t* p = text; *p != 0;) {
    auto* seg = static_cast<t_stringSeg*>(heap.Calloc(sizeof(t_stringSeg)));
    if (seg == nullptr) {
      m_first = nullptr;
      m_segCount = 0;
      std::memset(m_typeCount, 0, sizeof(m_typeCount));
      return nullptr;
    }
    seg->start = p;
    seg->type = JudgeCharType(*p);
    while (*p != 0 && JudgeCharType(*p) == seg->type) ++p;
    seg->length = static_cast<uint32_t>(p - seg->start);
    *link = seg;
    link = &seg->next;
    ++m_segCount;
    ++m_typeCount[seg->type];
  }
  return m_first;
}

bool DigitalConvertorCore::IsNumberShape() const { return m_segCount == 1 && m_first->type == c_digit; }

bool DigitalConvertorCore::IsMoneyShape() const {
  // Examples: "12.5" has 2 digit runs plus 1 point, matching its 3 segments, so it passes; "12."
  // also passes; "1.2.3" fails the point count.
  const int digits = Count(c_digit);
  return m_first != nullptr && m_first->type == c_digit && m_segCount == digits + Count(c_point) &&
         (digits == 1 || digits == 2) && Count(c_point) == 1;
}

int DigitalConvertorCore::MakeForms(t_heap& heap, const char16_t* text, const char16_t** out, int capacity,
                                    bool fullWidthRome) {
  if (text == nullptr || JudgeCharType(text[0]) != c_digit || out == nullptr || capacity <= 0) return 0;
  if (CutString(heap, text) == nullptr) return 0;
  int n = 0;
  // Stores a made form while there is room; whether it was stored.
  auto add = [&](const char16_t* form) {
    if (form == nullptr || n >= capacity) return false;
    out[n++] = form;
    return true;
  };
  auto room = [&] { return n < capacity; };
  const t_stringSeg* first = m_first;
  const int digits = Count(c_digit);

  // This branch is tested first because a single digit run would also satisfy the mixed-date test
  // below. The short forms are tried only for runs longer than one digit.
  if (IsNumberShape()) {
    const int len = static_cast<int>(first->length);
    if (room()) add(DigitalToHanzi::ToLongHanzi(heap, first->start, len, false, true));
    if (room()) add(DigitalToHanzi::ToLongHanzi(heap, first->start, len, true, false));
    if (room()) add(MakeRomeNumber(heap, first, fullWidthRome));
    if (len > 1 && room() && add(DigitalToHanzi::ToShortHanzi(heap, first->start, len, true)) && room()) {
      add(DigitalToHanzi::ToShortHanzi(heap, first->start, len, false));
    }
    if (room()) add(MakePartedNumber(heap, first));
  } else if (((m_segCount == 5 && digits == 3) || (m_segCount == 4 && digits == 2)) &&
             (Count(c_point) == 2 || Count(c_dash) == 2)) {
    if (room() && add(MakeFullDate(heap, false)) && room()) add(MakeFullDate(heap, true));
  } else if (digits == 2 && Count(c_colon) == 1 && m_segCount == 3) {
    if (room()) add(MakeTime(heap, 3));
    if (room()) add(MakeTime(heap, 2));
  } else if (digits == 3 && Count(c_colon) == 2 && m_segCount == 5) {
    if (room()) add(MakeTime(heap, 3));
  } else if (m_segCount == digits + Count(c_letter)) {
    if (room() && add(MakeMixDate(heap, false)) && room()) add(MakeMixDate(heap, true));
  } else if (IsMoneyShape()) {
    if (room() && add(MakeMoney(heap, true)) && room()) add(MakeMoney(heap, false));
    if (room()) add(MakePartedNumber(heap, first));
  }

  // A lone digit 1 to 9 also offers each character of its aszSymbols entry as a one-character
  // form, after the other forms and while there is room.
  if (text[0] != u'0' && text[1] == 0) {
    for (const char16_t* sym = aszSymbols[text[0] - u'0']; *sym != 0 && room(); ++sym) {
      if (!add(heap.DupStrToSz(sym, 1))) break;
    }
  }
  return n;
}

char16_t* DigitalConvertorCore::MakePartedText(t_heap& heap, const char16_t* text) {
  // This re-cuts the text, which replaces the segment state of any earlier call.
  if (CutString(heap, text) == nullptr) return nullptr;
  return IsNumberShape() || IsMoneyShape() ? MakePartedNumber(heap, m_first) : nullptr;
}

char16_t* DigitalConvertorCore::MakeRomeNumber(t_heap& heap, const t_stringSeg* seg, bool fullWidth) {
  int count = 0;
  const char16_t* digits = IgnoreZeroHeader(seg, count);
  // Only 1 to 99 after leading zeros are stripped. Example: 49 gives XL for the tens and IX for
  // the ones, so "XLIX"; "10" gives "X"; "0" gives null.
  if (count < 1 || count > 2) return nullptr;
  t_formText ascii;
  for (int i = 0; i < count; ++i) {
    const int place = count - 1 - i;
    int digit = digits[i] - u'0';
    for (int k = 3; k >= 0; --k) {
      while (digit >= cRomeGivenNum[k]) {
        ascii.Append(szRomeNumber[place * 4 + k]);
        digit -= cRomeGivenNum[k];
      }
    }
  }
  if (!fullWidth) return ascii.Finish(heap);

  // Rewrites the letters greedily: the longest run of keys that extends one
  // letter at a time becomes one full-width character.
  char16_t* letters = ascii.Finish(heap);
  if (letters == nullptr) return nullptr;
  const int len = static_cast<int>(crt_wcslen(letters));
  t_formText wide;
  for (int pos = 0; pos < len;) {
    int matched = -1;
    int matchedLen = 0;
    for (int take = 1; pos + take <= len; ++take) {
      int key = -1;
      for (int k = 0; k < s_nMapCount; ++k) {
        if (static_cast<int>(crt_wcslen(szRomeNumberMapKey[k])) == take &&
            crt_wcsncmp(letters + pos, szRomeNumberMapKey[k], static_cast<size_t>(take)) == 0) {
          key = k;
          break;
        }
      }
      if (key < 0) break;
      matched = key;
      matchedLen = take;
    }
    if (matched < 0) return nullptr;
    wide.Append(szRomeNumberMapValue[matched]);
    pos += matchedLen;
  }
  return wide.Finish(heap);
}

char16_t* DigitalConvertorCore::MakePartedNumber(t_heap& heap, const t_stringSeg* seg) {
  if (seg == nullptr || seg->type != c_digit) return nullptr;
  int count = 0;
  const char16_t* digits = IgnoreZeroHeader(seg, count);
  if (count < 4) return nullptr;
  t_formText form;
  // head is the size of the first group. With 7 digits head is 1, so "1234567" becomes
  // "1,234,567"; with 6 digits head is 3, so "123,456". The fraction is appended unchanged, as in
  // "12,345.6".
  const int head = (count - 1) % 3 + 1;
  form.Append(digits, head);
  for (int i = head; i < count; i += 3) {
    form.Append(u",", 1);
    form.Append(digits + i, 3);
  }
  if (const t_stringSeg* point = seg->next; point != nullptr) {
    if (point->type != c_point) return nullptr;
    form.Append(u".", 1);
    if (const t_stringSeg* fraction = point->next; fraction != nullptr && fraction->type == c_digit) {
      form.Append(fraction->start, static_cast<int>(fraction->length));
    }
  }
  return form.Finish(heap);
}

char16_t* DigitalConvertorCore::MakeFullDate(t_heap& heap, bool chinese) {
  const t_stringSeg* seg = m_first;
  t_formText form;
  const uint32_t year = RunValue(seg);
  if (year > 9999) return nullptr;
  const int yearLen = static_cast<int>(seg->length);
  if (chinese) {
    const char16_t* text = DigitalToHanzi::ToShortHanzi(heap, seg->start, yearLen, true);
    // The year must fit the date limit; the Chinese year is appended with as many units as the
    // digit run has.
    if (text == nullptr || yearLen > kMaxDateUnits) return nullptr;
    form.Append(text, yearLen);
  } else {
    form.Append(seg->start, yearLen);
  }

  seg = seg->next;
  // Leaves room for 年 plus at least one more unit within kMaxDateUnits.
  if (!IsSeparator(seg) || form.Length() > kMaxDateUnits - 2) return nullptr;
  form.Append(u"年");

  seg = seg->next;
  if (seg == nullptr || seg->type != c_digit || seg->length > 2) return nullptr;
  const uint32_t month = RunValue(seg);
  if (month < 1 || month > 12) return nullptr;
  form.Append(
      chinese ? DigitalToHanzi::ToLongHanzi(heap, seg->start, static_cast<int>(seg->length), false, true) : seg->start,
      chinese ? -1 : static_cast<int>(seg->length));

  seg = seg->next;
  if (!IsSeparator(seg)) return nullptr;
  form.Append(u"月");

  seg = seg->next;
  if (seg != nullptr) {
    if (seg->type != c_digit || seg->length > 2) return nullptr;
    const uint32_t day = RunValue(seg);
    // The month's length is consulted only past day 28. So 2023-2-29 is rejected and 2024-2-29 is
    // kept.
    if (day < 1 || day > 31 || (day > 28 && static_cast<int>(day) > DaysInMonth(year, month))) return nullptr;
    form.Append(chinese ? DigitalToHanzi::ToLongHanzi(heap, seg->start, static_cast<int>(seg->length), false, true)
                        : seg->start,
                chinese ? -1 : static_cast<int>(seg->length));
    form.Append(u"日");
    // The weekday is added only for a full three-field date with a year of at most 3000;
    // s_lenWeekday units of the text are appended.
    if (Count(c_digit) == 3 && year <= 3000) form.Append(s_szWeekdays[Weekday(year, month, day)], s_lenWeekday);
  }
  if (form.Length() > kMaxDateUnits) return nullptr;
  return form.Finish(heap);
}

char16_t* DigitalConvertorCore::MakeTime(t_heap& heap, int units) {
  t_formText form;
  // The unit word is chosen by the remaining count, so the first field of a three-unit time takes
  // 时. The loop stops early when the segments run out.
  for (const t_stringSeg* seg = m_first; seg != nullptr && units > 0; --units) {
    if (seg->type != c_digit || seg->length > 2) return nullptr;
    form.Append(DigitalToHanzi::ToLongHanzi(heap, seg->start, static_cast<int>(seg->length), false, true));
    form.Append(szTimeUnit[units - 1]);
    seg = seg->next;
    if (seg != nullptr) {
      if (seg->type != c_colon) return nullptr;
      seg = seg->next;
    }
  }
  return form.Finish(heap);
}

char16_t* DigitalConvertorCore::MakeMixDate(t_heap& heap, bool chinese) {
  static const char16_t* const kUnitText[3] = {u"年", u"月", u"日"};
  t_formText form;
  for (const t_stringSeg* seg = m_first; seg != nullptr; seg = seg->next) {
    const int len = static_cast<int>(seg->length);
    if (seg->type == c_digit) {
      if (!chinese) {
        form.Append(seg->start, len);
      } else if (seg->next != nullptr && seg->next->start[0] == u'n') {
        form.Append(DigitalToHanzi::ToShortHanzi(heap, seg->start, len, true));
      } else {
        form.Append(DigitalToHanzi::ToLongHanzi(heap, seg->start, len, false, true));
      }
      continue;
    }
    for (int pos = 0; pos < len;) {
      int consumed = 0;
      const int unit = JudgeDateUnit(seg->start + pos, len - pos, consumed);
      if (unit < 0) return nullptr;
      // Only the first unit of a letter run writes text. In "5yr", y writes 月 and r is consumed
      // silently.
      if (pos == 0) form.Append(kUnitText[unit]);
      pos += consumed;
    }
  }
  return form.Finish(heap);
}

char16_t* DigitalConvertorCore::MakeMoney(t_heap& heap, bool ordinary) {
  const t_stringSeg* whole = m_first;
  const t_stringSeg* point = whole->next;
  if (whole->type != c_digit || point == nullptr || point->type != c_point) return nullptr;
  const t_stringSeg* fraction = point->next;
  if (fraction != nullptr && (fraction->type != c_digit || fraction->length > 2)) return nullptr;

  t_formText form;
  int count = 0;
  // Examples: "12.05" gives 12元, then 零 and 5分 because the tenths digit is zero. "0.50" has no 元
  // part and gives 5角整. "12.0" gives 12元整. "0.00" writes nothing, so Finish returns null.
  const char16_t* digits = IgnoreZeroHeader(whole, count);
  const bool wholeWritten = count > 0;
  if (wholeWritten) {
    form.Append(DigitalToHanzi::ToLongHanzi(heap, digits, count, true, ordinary));
    form.Append(u"元");
  }
  auto appendDigit = [&](const char16_t* digit, const char16_t* unit) {
    form.Append(DigitalToHanzi::ToShortHanzi(heap, digit, 1, ordinary));
    form.Append(unit);
  };
  if (fraction != nullptr) {
    const bool tenthsZero = fraction->start[0] == u'0';
    if (!tenthsZero) appendDigit(fraction->start, u"角");
    if (fraction->length == 2) {
      if (fraction->start[1] != u'0') {
        if (tenthsZero && wholeWritten) form.Append(u"零");
        appendDigit(fraction->start + 1, u"分");
      } else if (wholeWritten || !tenthsZero) {
        form.Append(u"整");
      }
    } else if (tenthsZero && wholeWritten) {
      form.Append(u"整");
    }
  }
  return form.Finish(heap);
}
