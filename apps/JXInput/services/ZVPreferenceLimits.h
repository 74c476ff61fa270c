// The ranges of the preferences that other processes may set, in one place:
// the integer settings by their preference key, the font sizes and the
// lengths of texts. The distributed object refuses a call with a value out
// of range (a D-Bus error that names the key and the range); the
// preferences notice ignores such a pair and logs it once per key. The
// ranges are those of the settings: booleans of the engine's settings table
// are 0 or 1, switches hold the values the preferences program offers, bit
// sets (the fuzzy pairs, the paging keys) any set of their known bits, and
// times and counters are non-negative 32-bit numbers. Each range takes
// every value the preferences program sends, its Restore All included.
#pragma once

#include "base/ZVIniText.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace ZVPreferenceLimits {

struct Range {
  qint64 min = 0;
  qint64 max = 0;
  // A bit set: the value holds no other bit than these (0: a plain range).
  qint64 bits = 0;
  bool contains(qint64 v) const { return v >= min && v <= max && (bits == 0 || (v & ~bits) == 0); }
};

// The fuzzy-pinyin pairs as bits of `fuzzyCode`: z/zh 0x1, c/ch 0x2, s/sh
// 0x4, l/n 0x8, f/h 0x10, r/l 0x20, an/ang 0x80, en/eng 0x100, in/ing
// 0x200, ian/iang 0x400, uan/uang 0x800 (0x40 names no pair).
inline constexpr qint64 kFuzzyPairBits = 0xFBF;
// The paging keys of `keyPressValue`: [ ] 0x1, - = 0x2, , . 0x4, Tab 0x8,
// the arrows 0x10.
inline constexpr qint64 kPagingKeyBits = 0x1F;

// The range of the integer preference `key` (a key of the preference set or
// of the preferences notice); none for keys without one (texts, fonts, and
// the switches narrowed to a boolean whatever they are given).
std::optional<Range> rangeOf(QStringView key);

// Font sizes in points: below 6 a candidate cannot be read, above 72 a page
// of nine is wider than a common screen.
inline constexpr double kMinFontPoints = 6;
inline constexpr double kMaxFontPoints = 72;

// Text lengths in UTF-16 units. A scheme is named by its file in a
// scheme folder (the preferences program lists the files it finds), so a
// file name's length; a keyboard layout id is a short reverse-domain name;
// font family names are short; a skin id or skin folder is a path.
inline constexpr qsizetype kMaxSchemeName = 255;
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

// Why `value` of `key` is refused: "candPageSize: 0 is outside 1 to 9",
// "fuzzyCode: 64 has a bit outside 0xfbf".
QString outOfRange(QStringView key, qint64 value, const Range& range);
QString tooLong(QStringView key, qsizetype length, qsizetype max);

// Whether `text` may be a setting's text: the engine refuses the C0 and C1
// controls (line breaks among them) and the line and paragraph separators,
// which the property lists that carry the settings cannot hold.
inline bool isPlainText(QStringView text) {
  return ZVIsPlainSettingText(std::u16string_view(text.utf16(), size_t(text.size())));
}
// Why a text is refused for holding one.
inline QString notPlainText(QStringView key) {
  return QStringLiteral("%1: a text without control characters or line breaks was expected").arg(key);
}

// Whether `text` is a skin id as the skin installer names skins (the name
// of its file in the skin folder): the one name of a skin over the bus.
bool isSkinId(const QString& text);
// Why a text is refused as a skin id.
QString notSkinId(QStringView key);

}  // namespace ZVPreferenceLimits
