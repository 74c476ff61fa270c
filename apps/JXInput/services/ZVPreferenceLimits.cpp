/*
 * Holds the tables behind the preference limits and the lookups and refusal messages built on
 * them. Both lookups scan their table in order and compare keys by content, so the first row with
 * a matching key wins and an unknown key gives no value. The integer table gives each key a range;
 * the text table gives each key a length limit. The message helpers only format text: the caller
 * decides whether a value is refused, and passes the range or limit it checked against.
 */
#include "ZVPreferenceLimits.h"

#include "common/ZVSharedNames.h"
#include "platform/limits/JXSafeName.h"

#include <limits>
#include <span>

namespace ZVPreferenceLimits {

namespace {

struct Row {
  QStringView key;
  Range range;
};

// Times and counters are capped at the largest 32-bit signed value, so every accepted value fits a
// 32-bit integer.
constexpr qint64 kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr Range kSwitch{0, 1};
constexpr Range kCount{0, kInt32Max};

// One row per integer preference. The switches narrowed to a boolean
// (spUseQuanPin, keyCnUseCnSymbol, enModeToZevraInputController) take any
// value and have no row.
std::span<const Row> rows() {
  // A function-local static, built on the first call and shared by later calls. A key listed twice
  // would only ever use its earlier row.
  static const Row kRows[] = {
      {zvprefkey::kPinYinMode, {0, 1}},                              // full pinyin, double pinyin
      {zvprefkey::kFuzzyCode, {0, kFuzzyPairBits, kFuzzyPairBits}},  // one bit per fuzzy pair
      {zvprefkey::kEnCnSwitch, {0, 3}},                              // lone Shift, lone Control, none, Caps Lock
      {zvprefkey::kPressValue, {0, kPagingKeyBits, kPagingKeyBits}},
      {zvprefkey::kCandPageSize, {1, 9}},        // one digit selects each candidate of a page
      {zvprefkey::kGrowlSwitch, kSwitch},        //
      {zvprefkey::kNotiSwitch, kSwitch},         //
      {zvprefkey::kAddPlanSwitch, kSwitch},      //
      {zvprefkey::kUpSoftMode, {0, 2}},          // the engine's update modes (default 2)
      {zvprefkey::kAutoUpSoftTime, kCount},      // times in seconds
      {zvprefkey::kLastAutoUpSoftTime, kCount},  //
      {zvprefkey::kUpdateTime, kCount},          //
      {zvprefkey::kToDaySecondsForAutoPingBack, kCount},
      {zvprefkey::kAutoPBCounts, kCount},
      {zvprefkey::kSingleLineMode, kSwitch},  // two-line or single-line composition
      {zvprefkey::kDefaultShape, kSwitch},
      {zvprefkey::kDefaultCnEn, kSwitch},
      {zvprefkey::kDefaultJianFan, kSwitch},
      {zvprefkey::kQuanBanSwitch, kSwitch},
      {zvprefkey::kAutoEngMode, kSwitch},
      {zvprefkey::kRandomChangeSkinSwitch, kSwitch},
      {zvprefkey::kUseCellDict, kSwitch},
      {zvprefkey::kJianFanSwitch, kSwitch},
      {zvprefkey::kAutoSpaces, kSwitch},
      {zvprefkey::kEngHelper, {0, 3}},     // 3 hands English keys to the helper
      {zvprefkey::kEngHelperSet, {0, 2}},  // 0 everywhere, 1 outside English-first applications
      {zvprefkey::kMaciCloudSet, kSwitch},
      {zvprefkey::kEmojiSwitch, kSwitch},
      {zvprefkey::kTempCnEnSymbolSwitch, kSwitch},
  };
  return kRows;
}

// The limit is counted in UTF-16 units, the same units as a QString's length.
struct TextRow {
  QStringView key;
  qsizetype max;
};

std::span<const TextRow> textRows() {
  static const TextRow kTextRows[] = {
      {zvprefkey::kSpChemeName, kMaxSchemeName},
      {zvprefkey::kKeyboardSelected, kMaxKeyboardName},
      {zvnoticekey::kSkinPath, kMaxSkinPath},
      {zvprefkey::kFontName, kMaxFontName},
      {zvnoticekey::kDownloadUserDictPath, kMaxSkinPath},
      {zvnoticekey::kVersion, kMaxVersionText},
      {zvnoticekey::kCount, kMaxCountText},
      {zvnoticekey::kMaxItem, kMaxCountText},
      {zvnoticekey::kDictNum, kMaxCountText},
  };
  return kTextRows;
}

}  // namespace

// Returns a copy of the row's range, so a caller cannot change the table.
std::optional<Range> rangeOf(QStringView key) {
  for (const Row& row : rows())
    if (key == row.key) return row.range;
  return std::nullopt;
}

std::optional<qsizetype> maxTextLength(QStringView key) {
  for (const TextRow& row : textRows())
    if (key == row.key) return row.max;
  return std::nullopt;
}

// For a bit-set range, a value inside min to max can only fail on a stray bit. Example: fuzzyCode
// 64 against {0, 0xFBF, 0xFBF} lies inside 0 to 4031, so it gets "has a bit outside 0xfbf". A
// value of 5000 instead gets "is outside 0 to 4031".
QString outOfRange(QStringView key, qint64 value, const Range& range) {
  if (range.bits != 0 && value >= range.min && value <= range.max)
    return QStringLiteral("%1: %2 has a bit outside 0x%3").arg(key).arg(value).arg(range.bits, 0, 16);
  return QStringLiteral("%1: %2 is outside %3 to %4").arg(key).arg(value).arg(range.min).arg(range.max);
}

QString tooLong(QStringView key, qsizetype length, qsizetype max) {
  return QStringLiteral("%1: %2 characters, at most %3").arg(key).arg(length).arg(max);
}

// Converts the text to a UTF-8 std::string and leaves the check to JXIsSafeName with the SkinId
// kind.
bool isSkinId(const QString& text) { return JXIsSafeName(text.toStdString(), JXNameKind::SkinId); }

QString notSkinId(QStringView key) {
  return QStringLiteral("%1: a skin id was expected (1 to 64 of A-Z a-z 0-9 _ { } -)").arg(key);
}

}  // namespace ZVPreferenceLimits
