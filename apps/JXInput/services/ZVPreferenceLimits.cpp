#include "ZVPreferenceLimits.h"

#include <limits>

namespace ZVPreferenceLimits {

namespace {

struct Row {
  const char16_t* key;
  Range range;
};

constexpr qint64 kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr Range kSwitch{0, 1};
constexpr Range kCount{0, kInt32Max};

// One row per integer preference. The switches narrowed to a boolean
// (spUseQuanPin, keyCnUseCnSymbol, enModeToZevraInputController) take any
// value and have no row.
constexpr Row kRows[] = {
    {u"pinYinMode", {0, 1}},          // full pinyin, double pinyin
    {u"fuzzyCode", kSwitch},          // the engine's fuzzy switch is a boolean
    {u"keyEnCnSwitch", {0, 3}},       // lone Shift, lone Control, none, Caps Lock
    {u"keyPressValue", {0, 0x1F}},    // the five paging-key bits
    {u"candPageSize", {1, 9}},        // one digit selects each candidate of a page
    {u"keyGrowlSwitch", kSwitch},     //
    {u"keyNotiSwitch", kSwitch},      //
    {u"keyAddPlanSwitch", kSwitch},   //
    {u"upSoftMode", {0, 2}},          // the engine's update modes (default 2)
    {u"autoUpSoftTime", kCount},      // times in seconds
    {u"lastAutoUpSoftTime", kCount},  //
    {u"UpdateTime", kCount},          //
    {u"ToDaySecondsForAutoPingBack", kCount},
    {u"AutoPBCounts", kCount},
    {u"singleLineMode", kSwitch},  // two-line or single-line composition
    {u"keyDefaultShape", kSwitch},
    {u"keyDefaultCnEn", kSwitch},
    {u"keyDefaultJianFan", kSwitch},
    {u"keyQuanBanSwitch", kSwitch},
    {u"keyAutoEngMode", kSwitch},
    {u"keyRandomChangeSkinSwitch", kSwitch},
    {u"keyUseCellDict", kSwitch},
    {u"keyJianFanSwitch", kSwitch},
    {u"keyAutoSpaces", kSwitch},
    {u"keyEngHelper", {0, 3}},     // 3 hands English keys to the helper
    {u"keyEngHelperSet", {0, 2}},  // 0 everywhere, 1 outside English-first applications
    {u"keyMaciCloudSet", kSwitch},
    {u"keyEmojiSwitch", kSwitch},
    {u"keyTempCnEnSymbolSwitch", kSwitch},
};

struct TextRow {
  const char16_t* key;
  qsizetype max;
};

constexpr TextRow kTextRows[] = {
    {u"spChemeName", kMaxSchemeName},
    {u"keyboardSelected", kMaxKeyboardName},
    {u"skinPath", kMaxSkinPath},
    {u"fontName", kMaxFontName},
    {u"kDownloadUserDictPath", kMaxSkinPath},
    {u"version", kMaxVersionText},
    {u"count", kMaxCountText},
    {u"maxItem", kMaxCountText},
    {u"dictNum", kMaxCountText},
};

}  // namespace

std::optional<Range> rangeOf(QStringView key) {
  for (const Row& row : kRows)
    if (key == QStringView(row.key)) return row.range;
  return std::nullopt;
}

std::optional<qsizetype> maxTextLength(QStringView key) {
  for (const TextRow& row : kTextRows)
    if (key == QStringView(row.key)) return row.max;
  return std::nullopt;
}

QString outOfRange(QStringView key, qint64 value, const Range& range) {
  return QStringLiteral("%1: %2 is outside %3 to %4").arg(key).arg(value).arg(range.min).arg(range.max);
}

QString tooLong(QStringView key, qsizetype length, qsizetype max) {
  return QStringLiteral("%1: %2 characters, at most %3").arg(key).arg(length).arg(max);
}

}  // namespace ZVPreferenceLimits
