// Reading the scalar values of a skin description. Whole numbers and flags
// may be stored as property-list numbers or as strings; numbers inside value
// strings are read leniently: leading blanks skipped, trailing characters
// ignored, no digits reading as 0. Parsing never depends on the locale.
#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// The decimal number at the start of `text` (after blanks); 0 without one.
double ZVSkinDoubleOfText(QStringView text);
// The whole number at the start of `text` (after blanks), clamped to 32 bits;
// 0 without one.
int32_t ZVSkinIntOfText(QStringView text);

// The integer value of a number, flag or string; 0 for anything else
// (arrays, dictionaries, data, dates, nothing). Clamped to 32 bits.
int32_t ZVSkinIntValue(const QVariant& value);
// The boolean value of a number, flag or string ("Y", "y", "T", "t" or a
// first non-zero digit after blanks, a sign and zeros); false otherwise.
bool ZVSkinBoolValue(const QVariant& value);
// The decimal value of a number or string; 0 for anything else.
double ZVSkinDoubleValue(const QVariant& value);

// The dictionary held by `value`, none when it holds something else.
std::optional<QVariantMap> ZVSkinMapValue(const QVariant& value);
