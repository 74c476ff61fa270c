/*
 * Maps the font names used by views and stored settings to installed families through a
 * case-insensitive table lookup, and builds QFonts whose pixel size is the requested size in
 * points rounded to a whole pixel. JXFont turns an empty name into the desktop's general font. Any
 * other name goes through JXFontFamilyFor. JXFontSize reads the pixel size back.
 */
#include "JXFonts.h"

#include <QFontDatabase>

#include <array>
#include <cmath>
#include <utility>

namespace {

struct FontName {
  const char16_t* name;
  const char* family;
};

// The names the stored settings, skins and drawing code use.
const std::array<FontName, 11> kTable = {{
    {u"Lucida Grande", kJXLatinFamily},
    {u"LucidaGrande", kJXLatinFamily},
    {u"Helvetica", kJXLatinFamily},
    {u"Arial", kJXLatinFamily},
    {u"STHeitiSC-Light", kJXCJKFamily},
    {u"STHeiti", kJXCJKFamily},
    {u"Hei", kJXCJKFamily},
    {u"黑体", kJXCJKFamily},
    {u"Arial Unicode MS", kJXCJKFamily},
    {u"AquaKana", kJXCJKFamily},
    {u"Apple Color Emoji", kJXEmojiFamily},
}};

}  // namespace

QString JXFontFamilyFor(const QString& name) {
  for (const FontName& entry : kTable) {
    if (name.compare(QString::fromUtf16(entry.name), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(entry.family);
  }
  return name;
}

QString JXSystemFontFamily() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(); }

QFont JXFont(const QString& name, double size) {
  QFont font(name.isEmpty() ? JXSystemFontFamily() : JXFontFamilyFor(name));
  // lround rounds half away from zero, so 12.5 gives 13, and 0.4 gives 0, which the max lifts to
  // 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  return font;
}

QFont JXSystemFont(double size) { return JXFont(QString(), size); }

// Qt reports a pixel size of -1 for a font set in points, so such a font falls back to pointSizeF.
double JXFontSize(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF(); }

QFont JXFontWithSize(const QFont& font, double size) {
  QFont sized(font);
  sized.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  return sized;
}
