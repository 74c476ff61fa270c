#include "auxdict/TimeConvertor.h"

#include <atomic>
#include <cstring>

#include "auxdict/DigitalToHanzi.h"
#include "auxdict/t_lunarDate.h"
#include "base/crt.h"

const char16_t* const TimeConvertor::s_szaMacro[] = {
    u"YEAR_YY", u"YEAR",    u"MONTH_MM", u"MONTH",    u"FULLMONTH", u"HALFMONTH", u"DAY_DD", u"DAY",     u"WEEKDAY",
    u"FULLDAY", u"HALFDAY", u"FULLHOUR", u"HALFHOUR", u"AMPM",      u"MINUTE",    u"SECOND", u"VERSION", u"LUNARDATE"};
const int TimeConvertor::s_aMacroType[] = {c_yearYY,   c_year, c_monthMM, c_month,   c_fullMonth, c_halfMonth,
                                           c_dayDD,    c_day,  c_weekday, c_fullDay, c_halfDay,   c_fullHour,
                                           c_halfHour, c_ampm, c_minute,  c_second,  c_version,   c_lunarDate};
const char16_t* const TimeConvertor::s_szaTimeCode[] = {u"%y", u"%Y", u"%b", u"%m", u"%B", u"%b", u"%d", u"%d", u"%w",
                                                        u"%A", u"%a", u"%H", u"%I", u"%p", u"%M", u"%S", u"",   u""};
const int TimeConvertor::s_macroCount = sizeof(s_aMacroType) / sizeof(s_aMacroType[0]);

namespace {

constexpr int kExpansionUnits = 64;

// The index of the macro whose name starts at text, or -1.
int MatchMacro(const char16_t* text) {
  for (int i = 0; i < TimeConvertor::s_macroCount; ++i) {
    const char16_t* name = TimeConvertor::s_szaMacro[i];
    if (crt__wcsnicmp(text, name, crt_wcslen(name)) == 0) return i;
  }
  return -1;
}

// Copies src into out (room units, terminator included); the units copied.
int CopyInto(char16_t* out, int room, const char16_t* src) {
  if (src == nullptr || room <= 0) return 0;
  int n = 0;
  while (src[n] != 0 && n < room - 1) {
    out[n] = src[n];
    ++n;
  }
  out[n] = 0;
  return n;
}

}  // namespace

int TimeConvertor::CutString(t_heap& heap, const char16_t* text) {
  m_parts = nullptr;
  m_partCount = 0;
  m_macroCount = 0;
  const int len = static_cast<int>(crt_wcslen(text));
  if (len == 0) return 0;
  // A macro takes at least two units, so parts never outnumber the units.
  m_parts = static_cast<t_part*>(heap.Calloc(static_cast<unsigned long>(len) * sizeof(t_part)));
  if (m_parts == nullptr) return 0;
  int literalStart = 0;
  int pos = 0;
  while (pos < len) {
    const int macro = text[pos] == u'$' ? MatchMacro(text + pos + 1) : -1;
    if (macro < 0) {
      ++pos;
      continue;
    }
    if (pos > literalStart) m_parts[m_partCount++] = t_part{c_literal, false, literalStart, pos - literalStart};
    int macroLen = 1 + static_cast<int>(crt_wcslen(s_szaMacro[macro]));
    const bool chinese = crt__wcsnicmp(text + pos + macroLen, u"_cn", 3) == 0;
    if (chinese) macroLen += 3;
    m_parts[m_partCount++] = t_part{s_aMacroType[macro], chinese, pos, macroLen};
    ++m_macroCount;
    pos += macroLen;
    literalStart = pos;
  }
  if (len > literalStart) m_parts[m_partCount++] = t_part{c_literal, false, literalStart, len - literalStart};
  return m_partCount;
}

int TimeConvertor::Expand(t_heap& heap, const t_part& part, const std::tm& now, bool chineseHalfDay, char16_t* out,
                          int room) {
  if (part.type == c_version) {
    // The version text needs the dictionary versions of the loaded engine,
    // which this layer cannot reach; the macro expands to nothing.
    return 0;
  }
  if (part.type == c_lunarDate) {
    const t_lunarDate::t_date date{now.tm_year + 1900, now.tm_mon + 1, now.tm_mday};
    return t_lunarDate::ConvetToLunarString(out, room, date) ? static_cast<int>(crt_wcslen(out)) : 0;
  }
  char16_t plain[kExpansionUnits] = {};
  crt_wcsftime(plain, kExpansionUnits, s_szaTimeCode[part.type - c_yearYY], &now);
  // Beside 上午 the twelve-hour clock of the hour after midnight reads 00, as
  // a Chinese reader expects (上午12点 reads as noon); beside AM, or with no
  // half of the day, it stays 12 (12:05 AM).
  if (part.type == c_halfHour && now.tm_hour == 0 && chineseHalfDay) CopyInto(plain, kExpansionUnits, u"00");
  const int plainLen = static_cast<int>(crt_wcslen(plain));
  const char16_t* result = plain;
  if (part.chinese) {
    switch (part.type) {
      case c_yearYY:
      case c_year:
        result = DigitalToHanzi::ToShortHanzi(heap, plain, plainLen, true);
        break;
      case c_weekday:
        result = plain[0] == u'0' ? u"日" : DigitalToHanzi::ToLongHanzi(heap, plain, plainLen, false, true);
        break;
      case c_ampm:
        result = crt_wcscmp(plain, u"AM") == 0 ? u"上午" : u"下午";
        break;
      case c_month:
      case c_dayDD:
      case c_day:
        // A month or a day is written without a leading zero in numerals
        // (五月六日, not 〇五月〇六日).
        {
          const int skip = plain[0] == u'0' && plainLen > 1 ? 1 : 0;
          result = DigitalToHanzi::ToLongHanzi(heap, plain + skip, plainLen - skip, false, true);
          break;
        }
      case c_fullHour:
      case c_halfHour:
      case c_minute:
      case c_second:
        result = DigitalToHanzi::ToLongHanzi(heap, plain, plainLen, false, true);
        break;
      default:
        // Month and weekday names have no numeral form: they stay as named.
        break;
    }
  }
  return CopyInto(out, room, result);
}

namespace {

// The time a test fixed for ConvertToNow (s_fixedNow set), else the clock.
std::atomic<bool> s_fixedNow{false};
std::tm s_fixedTime{};

}  // namespace

void TimeConvertor::SetNowForTesting(const std::tm* now) {
  s_fixedNow = false;
  if (now == nullptr) return;
  s_fixedTime = *now;
  s_fixedNow = true;
}

const char16_t* TimeConvertor::ConvertToNow(t_heap& heap, const char16_t* text) {
  if (s_fixedNow) return ConvertAt(heap, text, s_fixedTime);
  crt__tzset();
  const std::time_t t = std::time(nullptr);
  std::tm now{};
  if (crt_localtime_s(&now, &t) != 0) return nullptr;
  return ConvertAt(heap, text, now);
}

const char16_t* TimeConvertor::ConvertAt(t_heap& heap, const char16_t* text, const std::tm& now) {
  if (CutString(heap, text) == 0) return nullptr;
  if (m_macroCount == 0) return text;
  const int room = static_cast<int>(crt_wcslen(text)) + kExpansionUnits * m_macroCount + 1;
  auto* out = static_cast<char16_t*>(heap.Alloc(static_cast<unsigned long>(room) * sizeof(char16_t)));
  if (out == nullptr) return nullptr;
  bool chineseHalfDay = false;
  for (int i = 0; i < m_partCount; ++i)
    if (m_parts[i].type == c_ampm && m_parts[i].chinese) chineseHalfDay = true;
  int len = 0;
  for (int i = 0; i < m_partCount; ++i) {
    const t_part& part = m_parts[i];
    if (part.type == c_literal) {
      std::memcpy(out + len, text + part.pos, static_cast<size_t>(part.len) * sizeof(char16_t));
      len += part.len;
    } else {
      len += Expand(heap, part, now, chineseHalfDay, out + len, room - len);
    }
  }
  out[len] = 0;
  return len == 0 ? nullptr : out;
}
