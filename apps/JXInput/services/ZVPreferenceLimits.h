// The ranges of the preferences that other processes may set, in one place:
// the integer settings by their preference key, the font sizes and the
// lengths of texts. The distributed object refuses a call with a value out
// of range (a D-Bus error that names the key and the range); the
// preferences notice ignores such a pair and logs it once per key. The
// ranges are those of the settings: booleans of the engine's settings table
// are 0 or 1, switches hold the values the preferences program offers, and
// times and counters are non-negative 32-bit numbers.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace ZVPreferenceLimits {

struct Range {
  qint64 min = 0;
  qint64 max = 0;
  bool contains(qint64 v) const { return v >= min && v <= max; }
};

// The range of the integer preference `key` (a key of the preference set or
// of the preferences notice); none for keys without one (texts, fonts, and
// the switches narrowed to a boolean whatever they are given).
std::optional<Range> rangeOf(QStringView key);

// Font sizes in points: below 6 a candidate cannot be read, above 72 a page
// of nine is wider than a common screen.
inline constexpr double kMinFontPoints = 6;
inline constexpr double kMaxFontPoints = 72;

// Text lengths in UTF-16 units. Scheme names are a few characters; a
// keyboard layout id is a short reverse-domain name; font family names are
// short; a skin id or skin folder is a path.
inline constexpr qsizetype kMaxSchemeName = 64;
inline constexpr qsizetype kMaxKeyboardName = 256;
inline constexpr qsizetype kMaxFontName = 256;
inline constexpr qsizetype kMaxSkinPath = 4096;
// Other texts of the notices: a version ("1.2.3.4567"), and the counts the
// statistics keep (decimal numbers).
inline constexpr qsizetype kMaxVersionText = 64;
inline constexpr qsizetype kMaxCountText = 20;
// The test hook converts at most what the composition takes as input, and
// lists at most 1000 words.
inline constexpr qsizetype kMaxTestPinyin = 63;
inline constexpr qint64 kMaxTestCount = 1000;

// The longest text allowed for the text preference or notice value `key`;
// none for keys that are not texts.
std::optional<qsizetype> maxTextLength(QStringView key);

// Why `value` of `key` is refused: "candPageSize: 0 is outside 1 to 9".
QString outOfRange(QStringView key, qint64 value, const Range& range);
QString tooLong(QStringView key, qsizetype length, qsizetype max);

}  // namespace ZVPreferenceLimits
