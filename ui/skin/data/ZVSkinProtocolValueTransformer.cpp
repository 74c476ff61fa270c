/*
 * Converts skin description strings to points, sizes, rectangles, colours and text attributes, and
 * back. Each reader splits a string value on commas and reads every part with the lenient decimal
 * reader. A wrong count or a non-string gives a fixed default. The writers round to whole numbers.
 * The two attribute methods pair up the FontSize, FontColor, FontStyle and FontName keys.
 */
#include "ZVSkinProtocolValueTransformer.h"

#include "ZVSkinPlistValues.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The comma-separated components of a string value; none for other values.
std::optional<QStringList> componentsOf(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString().split(u',');
}

bool within(double v, double low, double high) { return v >= low && v <= high; }

}  // namespace

JXPoint ZVSkinProtocolValueTransformer::pointFromString(const QVariant& value, int kind) {
  const auto parts = componentsOf(value);
  // Any two-part string is used, so "a,b" gives (0,0) rather than the kind's default; only a
  // non-string or wrong count uses the per-kind fallback.
  if (parts && parts->size() == 2) return {ZVSkinDoubleOfText((*parts)[0]), ZVSkinDoubleOfText((*parts)[1])};
  switch (kind) {
    case ZVSkinPointGrowlText:
      return {20, 17};
    case ZVSkinPointHummingOffset:
      return {7, 6};
    default:
      return {0, 0};
  }
}

QString ZVSkinProtocolValueTransformer::stringFromPoint(JXPoint point) {
  // %.0f rounds rather than truncates, so (2.6, 3.4) writes "3,3".
  return QString::asprintf("%.0f,%.0f", point.x, point.y);
}

// Same parsing as points, with (0,0) as the only fallback.
JXSize ZVSkinProtocolValueTransformer::sizeFormString(const QVariant& value) {
  const auto parts = componentsOf(value);
  if (parts && parts->size() == 2) return {ZVSkinDoubleOfText((*parts)[0]), ZVSkinDoubleOfText((*parts)[1])};
  return {0, 0};
}

QString ZVSkinProtocolValueTransformer::stringFromSize(JXSize size) {
  return QString::asprintf("%.0f,%.0f", size.width, size.height);
}

JXRect ZVSkinProtocolValueTransformer::rectFromString(const QVariant& value) {
  const auto parts = componentsOf(value);
  // Parts are read as x, y, width, height, the order stringFromRect writes.
  if (parts && parts->size() == 4)
    return {ZVSkinDoubleOfText((*parts)[0]), ZVSkinDoubleOfText((*parts)[1]), ZVSkinDoubleOfText((*parts)[2]),
            ZVSkinDoubleOfText((*parts)[3])};
  return {0, 0, 0, 0};
}

QString ZVSkinProtocolValueTransformer::stringFromRect(const JXRect& rect) {
  return QString::asprintf("%.0f,%.0f,%.0f,%.0f", rect.x, rect.y, rect.width, rect.height);
}

QColor ZVSkinProtocolValueTransformer::colorFromString(const QVariant& value) {
  const QColor black = QColor::fromRgbF(0, 0, 0, 1);
  const auto parts = componentsOf(value);
  // Three parts mean opaque. Any other count, or a non-string, gives opaque black; "255,128,0" is
  // orange at alpha 1.
  if (!parts || (parts->size() != 3 && parts->size() != 4)) return black;
  const double r = ZVSkinDoubleOfText((*parts)[0]);
  const double g = ZVSkinDoubleOfText((*parts)[1]);
  const double b = ZVSkinDoubleOfText((*parts)[2]);
  const double a = parts->size() == 4 ? ZVSkinDoubleOfText((*parts)[3]) : 1.0;
  // Channels must lie in 0..255 and alpha in 0..1 inclusive, so "256,0,0" gives black. An
  // overflowing part reads as infinity and fails too.
  if (!within(r, 0, 255) || !within(g, 0, 255) || !within(b, 0, 255) || !within(a, 0, 1)) return black;
  return QColor::fromRgbF(static_cast<float>(r / 255), static_cast<float>(g / 255), static_cast<float>(b / 255),
                          static_cast<float>(a));
}

QString ZVSkinProtocolValueTransformer::stringFromColor(const QColor& color) {
  // An invalid colour writes a null string, which rawDictFromAttrDict uses to leave FontColor out.
  if (!color.isValid()) return QString();
  const QColor rgb = color.toRgb();
  // Channels are rounded to whole numbers but alpha keeps two decimals, so half-transparent red
  // writes "255,0,0,0.50".
  return QString::asprintf("%.0f,%.0f,%.0f,%.2f", rgb.redF() * 255.0, rgb.greenF() * 255.0, rgb.blueF() * 255.0,
                           static_cast<double>(rgb.alphaF()));
}

QColor ZVSkinProtocolValueTransformer::defaultTextColor(int kind) {
  switch (kind) {
    case ZVSkinTextNotification:
      return QColor::fromRgbF(217.0f / 255, 217.0f / 255, 217.0f / 255, 1);
    case ZVSkinTextHumming:
      return QColor::fromRgbF(1, 1, 1, 1);
    default:
      return QColor::fromRgbF(0, 0, 0, 1);
  }
}

JXTextAttributes ZVSkinProtocolValueTransformer::attrDictFromRawDict(const QVariant& raw, int kind) {
  // Starts from the 12-point system font and the kind's colour; a value that is not a dictionary
  // returns exactly this.
  JXTextAttributes attrs{JXSystemFont(12), defaultTextColor(kind)};
  const auto dict = ZVSkinMapValue(raw);
  if (!dict) return attrs;

  double size = ZVSkinDoubleValue(dict->value(QStringLiteral("FontSize")));
  // Size is held to 12..96: "8" becomes 12, "200" becomes 96, and a missing key reads 0 and so 12.
  if (std::isnan(size) || size < 12) size = 12;
  if (size >= 96) size = 96;

  // A missing or bad FontColor gives black, replacing the kind's colour set above.
  attrs.color = colorFromString(dict->value(QStringLiteral("FontColor")));

  int traits = 0;
  const QVariant style = dict->value(QStringLiteral("FontStyle"));
  if (style.typeId() == QMetaType::QString) {
    const QStringList parts = style.toString().split(u'|');
    if (parts.size() == 2) {
      // Two parts are ORed, so "2|1" gives 3, bold and italic. A single part is kept only when it
      // is 0 or 1, so "2" alone gives no traits.
      traits = ZVSkinIntOfText(parts[0]) | ZVSkinIntOfText(parts[1]);
    } else if (parts.size() == 1) {
      const int only = ZVSkinIntOfText(parts[0]);
      traits = (only == 0 || only == 1) ? only : 0;
    }
  }

  const QVariant nameValue = dict->value(QStringLiteral("FontName"));
  const QString name = nameValue.typeId() == QMetaType::QString ? nameValue.toString() : QString();
  // The named font is used only when the family the font table maps the name to is installed.
  // Otherwise the system font is used at the clamped size.
  QFont font =
      (!name.isEmpty() && QFontDatabase::hasFamily(JXFontFamilyFor(name))) ? JXFont(name, size) : JXSystemFont(size);
  // Value 2 sets bold and value 1 sets italic.
  if (traits & 2) font.setBold(true);
  if (traits & 1) font.setItalic(true);
  attrs.font = font;
  return attrs;
}

QVariantMap ZVSkinProtocolValueTransformer::rawDictFromAttrDict(const JXTextAttributes* attrs) {
  if (attrs == nullptr) {
    // A null pointer yields a fixed default description rather than an empty map.
    return {{QStringLiteral("FontColor"), QStringLiteral("0,0,0,1")},
            {QStringLiteral("FontName"), QStringLiteral("SystemDefault")},
            {QStringLiteral("FontSize"), QStringLiteral("16")},
            {QStringLiteral("FontStyle"), QStringLiteral("0|0")}};
  }
  QVariantMap raw;
  const QString color = stringFromColor(attrs->color);
  if (!color.isNull()) raw.insert(QStringLiteral("FontColor"), color);
  const QString family = attrs->font.family();
  // The italic value is written as 1 for every installed font: the stored
  // skin descriptions carry "|1" so, and their readers expect it.
  const int bold = attrs->font.bold() ? 2 : 0;
  const int italic = QFontDatabase::hasFamily(family) ? 1 : 0;
  raw.insert(QStringLiteral("FontStyle"), QString::asprintf("%d|%d", bold, italic));
  // The point size is rounded to a whole number, so 13.6 writes "14".
  raw.insert(QStringLiteral("FontSize"), QString::asprintf("%.0f", JXFontSize(attrs->font)));
  raw.insert(QStringLiteral("FontName"), family);
  return raw;
}
