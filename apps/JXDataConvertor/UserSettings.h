// The first import step: the earlier input method's preference property
// list becomes this system's env.ini (section "Setting"), and beside it,
// each only when the preferences call for it, the fuzzy-pinyin pairs
// (Fuzzy.dat, section "Fuzzy"), the skin list (skin.plist) and the
// symbol-substitution list (symbolSubsitute.plist). Each file written
// replaces the earlier one whole. Single-threaded.
#pragma once

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

#include "ui/skin/ini/ZevraIniParser.h"

class AppConfig;

namespace UserSettings {

// What the preferences translate into.
struct Translation {
  ZVIniSection setting;              // env.ini's keys, in the order they are written
  ZVIniSection fuzzy;                // the chosen fuzzy pairs; empty for none
  QVariantList skins;                // "SkinArray"; empty for none
  QVariantList symbols;              // the symbol list to write; empty for none
  bool symbolListMissing = false;    // the list was asked for but the default is missing or empty
  std::vector<std::string> leftOut;  // values that could not be taken, each "<key>: <reason>"
};

// The longest text taken into a setting (a keyboard layout, font or skin
// name); a longer one is left out.
constexpr qsizetype c_longestSettingText = 256;

// The boolean and integer readings of a property-list value: numbers and
// flags by value; text by its start ("Y", "y", "T", "t" or a first non-zero
// digit after blanks, a sign and zeros is true; an integer is the leading
// decimal number, clamped to 32 bits); anything else false or 0.
bool BoolReading(const QVariant& value);
int32_t IntReading(const QVariant& value);

// The translation of the preferences; `defaultSymbols` is the shipped
// symbol list (read only when the preferences ask for it). A text value
// that cannot stand on one row of env.ini (a line break or NUL) or is
// longer than c_longestSettingText is left out alone, as if it were not
// there, and named in `leftOut`.
Translation Translate(const QVariantMap& preferences, const std::optional<QVariantList>& defaultSymbols);

// The step: reads the preferences and the default symbol list at the
// configuration's paths and writes the targets. Nothing is written when the
// preferences are missing or no dictionary.
void convert(const AppConfig& config);

}  // namespace UserSettings
