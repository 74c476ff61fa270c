/*
 * Measures text heights through the shared JXTextMeasurer and picks the font size whose measured
 * line height best matches a wanted height, scanning sizes downward from that height.
 */
#include "ZVFontFunctions.h"

#include "platform/draw/JXTextMeasurer.h"

#include <QFontDatabase>

#include <cmath>

double ZVHeightForFont(const QFont* font) {
  if (font == nullptr) return 0;
  return JXTextMeasurer::shared().sizeOfString(QStringLiteral("Test"), *font).height;
}

double ZVHeightForStringDrawing(const QString& text, const QFont* font, double width) {
  if (font == nullptr) return 0;
  return JXTextMeasurer::shared().heightOfWrappedString(text, *font, width);
}

QString ZVFindMatchedFontName(const QString& name) {
  if (name == QStringLiteral("黑体")) return QStringLiteral("Hei");
  if (name == u"Arial") return QStringLiteral("Helvetica");
  return QStringLiteral("LucidaGrande");
}

std::optional<QFont> ZVGetFontForHeight(const QString& name, double height) {
  QString family = name.isEmpty() ? JXSystemFontFamily() : JXFontFamilyFor(name);
  // The negated test also rejects a NaN height; a family that is not installed gives no font.
  if (!(height > 0) || !QFontDatabase::hasFamily(family)) return std::nullopt;
  QFont best = JXFont(name, height);
  double bestGap = std::abs(ZVHeightForFont(&best) - height);
  // Example: height 12 tries 12, then 11 down to 8; because of <=, a later equal gap moves the
  // answer to the smaller size.
  for (double size = height - 1; size >= 8; size -= 1) {
    QFont font = JXFont(name, size);
    double gap = std::abs(ZVHeightForFont(&font) - height);
    if (gap <= bestGap) {
      best = font;
      bestGap = gap;
    }
  }
  return best;
}

std::optional<QFont> ZVGetSystemFontForHeight(double height) {
  return ZVGetFontForHeight(JXSystemFontFamily(), height);
}
