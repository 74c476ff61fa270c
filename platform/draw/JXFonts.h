// Fonts of the views. The views name fonts as their stored settings and skins
// do ("Lucida Grande", "STHeiti", ...); one table turns those names into the
// families installed here. Sizes are in points, and one point is one logical
// pixel: a font of N points is made with a pixel size of N (rounded to a
// whole pixel), never with Qt's point size, which assumes 96 dpi and would
// draw text a third larger than the layout expects.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The family installed for the font name `name`: a Latin sans for the Latin
// names, the CJK font for the Chinese and Japanese names, the colour emoji
// font for the emoji name. A name outside the table is returned as it is (an
// installed family, or a name the desktop's font matching resolves).
QString JXFontFamilyFor(const QString& name);

// The desktop's general font family ("the system font").
QString JXSystemFontFamily();

// The font `name` (resolved through the table; an empty name is the system
// font) at `size` points.
QFont JXFont(const QString& name, double size);

// The system font at `size` points.
QFont JXSystemFont(double size);

// The size in points of a font made here (its pixel size); for a font made
// elsewhere with a point size, that point size.
double JXFontSize(const QFont& font);

// The same font at another size.
QFont JXFontWithSize(const QFont& font, double size);

// The installed families the table maps to.
inline constexpr const char* kJXLatinFamily = "DejaVu Sans";
inline constexpr const char* kJXCJKFamily = "WenQuanYi Micro Hei";
inline constexpr const char* kJXEmojiFamily = "Noto Color Emoji";

// A font and a text colour: what the views draw a text with.
struct JXTextAttributes {
  QFont font;
  QColor color = Qt::black;
};
