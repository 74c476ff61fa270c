// Font functions of the drawing toolbox. Heights are measured through
// JXTextMeasurer::shared(), so a layout test with the fixed measurer sees
// exact numbers. A font "that cannot be made" is one whose family (after the
// font table) is not installed.
#pragma once

#include "platform/draw/JXFonts.h"

#include <QFont>
#include <QString>

#include <optional>

// The line height of the text "Test" in `font`; 0 for no font.
double ZVHeightForFont(const QFont* font);
// The height of `text` wrapped at `width` in `font`; 0 for no font.
double ZVHeightForStringDrawing(const QString& text, const QFont* font, double width);
// The font name the stored settings use for `name`: an empty name gives
// "LucidaGrande", "黑体" gives "Hei", "Arial" gives "Helvetica", any other
// "LucidaGrande". JXFontFamilyFor resolves the answer to an installed family.
QString ZVFindMatchedFontName(const QString& name);
// The font `name` whose line height is closest to `height`: the font at
// `height` points, then each size from height − 1 down to 8, a tie going to
// the smaller size. No font when it cannot be made at `height`.
std::optional<QFont> ZVGetFontForHeight(const QString& name, double height);
// ZVGetFontForHeight with the system font.
std::optional<QFont> ZVGetSystemFontForHeight(double height);
