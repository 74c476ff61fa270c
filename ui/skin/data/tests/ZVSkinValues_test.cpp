/*
 * Tests the conversions between skin property list values and point, size, rect, colour, font and
 * number types. ZVSkinProtocolValueTransformer, aliased as T, turns strings into these types and
 * back. ZVSkinPadding parses four-part padding strings, and ZVSkinIntValue and ZVSkinBoolValue
 * read loosely typed values. Each table pairs inputs with expected results, including wrong part
 * counts, wrong types and out-of-range parts.
 */
#include "ui/skin/data/ZVSkinPadding.h"
#include "ui/skin/data/ZVSkinPlistValues.h"
#include "ui/skin/data/ZVSkinProtocolValueTransformer.h"

#include "platform/tests/JXQtGuiTestApp.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace ZVSkinValues_test {
namespace {

using T = ZVSkinProtocolValueTransformer;

// Builds a colour from components in 0..1, so 0.2 stands for 51 of 255.
QColor rgba(double r, double g, double b, double a) {
  return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

TEST(ZVSkinValuesTest, PointsAndSizesReadByCountAndKindAndWriteRounded) {
  struct Case {
    QVariant text;
    int kind;
    JXPoint point;
    JXSize size;
  };
  // Two-part strings parse for every kind. For other counts or non-string input, kinds 1 and 2
  // give their own fixed points and kind 3 gives zero, while sizes become 0,0.
  const Case cases[] = {
      {QStringLiteral("12.6,7"), 0, {12.6, 7}, {12.6, 7}},
      {QStringLiteral("1,2,3"), 1, {20, 17}, {0, 0}},
      {QStringLiteral("1,2,3"), 2, {7, 6}, {0, 0}},
      {QStringLiteral("1,2,3"), 3, {0, 0}, {0, 0}},
      {QVariant(), 1, {20, 17}, {0, 0}},
      {QVariant(qint64(5)), 2, {7, 6}, {0, 0}},                  // a number is no string
      {QStringLiteral("  -3.5e1px, x"), 0, {-35, 0}, {-35, 0}},  // lenient numbers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toString().toStdString());
    EXPECT_EQ(T::pointFromString(c.text, c.kind), c.point);
    EXPECT_EQ(T::sizeFormString(c.text), c.size);
  }
  // Writing rounds to whole numbers: 12.6 becomes 13, and in rects 3.4 becomes 3 and 5.6 becomes
  // 6.
  EXPECT_EQ(T::stringFromPoint({12.6, 7}), QStringLiteral("13,7"));
  EXPECT_EQ(T::stringFromSize({0, 0}), QStringLiteral("0,0"));
  EXPECT_EQ(T::rectFromString(QStringLiteral("1,2,3.4,5")), (JXRect{1, 2, 3.4, 5}));
  // A rect needs exactly four parts; three parts give an empty rect.
  EXPECT_EQ(T::rectFromString(QStringLiteral("1,2,3")), JXRect{});
  EXPECT_EQ(T::stringFromRect({1, 2, 3.4, 5.6}), QStringLiteral("1,2,3,6"));
}

TEST(ZVSkinValuesTest, ColoursOutsideTheirRangesOrCountsAreOpaqueBlack) {
  struct Case {
    const char* text;
    QColor colour;
  };
  // RGB parts must lie in 0 to 255 and alpha in 0 to 1, with three or four parts in all; anything
  // else gives opaque black. For example, 51,102,153 gives 0.2, 0.4 and 0.6.
  const Case cases[] = {
      {"255,255,255", rgba(1, 1, 1, 1)},      {"256,0,0", rgba(0, 0, 0, 1)},
      {"0,0,0,1.5", rgba(0, 0, 0, 1)},        {"10,20", rgba(0, 0, 0, 1)},
      {"-1,0,0,1", rgba(0, 0, 0, 1)},         {"255,0,0,0.5", rgba(1, 0, 0, 0.5)},
      {"51,102,153", rgba(0.2, 0.4, 0.6, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(T::colorFromString(QString::fromLatin1(c.text)), c.colour);
  }
  EXPECT_EQ(T::colorFromString(QVariant(qint64(3))), rgba(0, 0, 0, 1));
  // Alpha is written with two decimals, an HSV colour is written as RGB, and an invalid colour
  // gives a null string.
  EXPECT_EQ(T::stringFromColor(rgba(217.0 / 255, 1, 0, 0.5)), QStringLiteral("217,255,0,0.50"));
  EXPECT_EQ(T::stringFromColor(QColor(Qt::red).toHsv()), QStringLiteral("255,0,0,1.00"));
  EXPECT_TRUE(T::stringFromColor(QColor()).isNull());
}

TEST(ZVSkinValuesTest, TextAttributesClampTheSizeAndReadStyleAndColour) {
  jxqt::guiApp();
  auto raw = [](const char* size, const char* style) {
    QVariantMap d{{QStringLiteral("FontSize"), QString::fromLatin1(size)}};
    if (style) d.insert(QStringLiteral("FontStyle"), QString::fromLatin1(style));
    return QVariant(d);
  };
  struct Case {
    const char* size;
    const char* style;
    double points;
    bool bold, italic;
  };
  // Sizes are clamped: 100 gives 96 and 8 gives 12. A style of one part other than 0 or 1, or of
  // three parts, sets neither bold nor italic.
  const Case cases[] = {
      {"100", "0|0", 96, false, false}, {"8", nullptr, 12, false, false},
      {"20", "2|1", 20, true, true},    {"20", "2", 20, false, false},  // one part other than 0 or 1
      {"20", "1", 20, false, true},     {"20", "1|2|0", 20, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size) + " " + (c.style ? c.style : "-"));
    const JXTextAttributes a = T::attrDictFromRawDict(raw(c.size, c.style), ZVSkinTextCandidate);
    EXPECT_EQ(JXFontSize(a.font), c.points);
    EXPECT_EQ(a.font.bold(), c.bold);
    EXPECT_EQ(a.font.italic(), c.italic);
  }
  // No FontColor: black, even for the white and grey kinds; no dictionary:
  // the kind's colour at 12 points.
  EXPECT_EQ(T::attrDictFromRawDict(raw("14", nullptr), ZVSkinTextHumming).color, rgba(0, 0, 0, 1));
  EXPECT_EQ(T::attrDictFromRawDict(raw("14", nullptr), ZVSkinTextNotification).color, rgba(0, 0, 0, 1));
  EXPECT_EQ(T::attrDictFromRawDict(QVariant(), ZVSkinTextHumming).color, rgba(1, 1, 1, 1));
  EXPECT_EQ(T::attrDictFromRawDict(QVariant(), ZVSkinTextNotification).color,
            rgba(217.0 / 255, 217.0 / 255, 217.0 / 255, 1));
  EXPECT_EQ(JXFontSize(T::attrDictFromRawDict(QVariant(), ZVSkinTextCandidate).font), 12);
  // A named font goes through the font table; an unknown one is the system font.
  QVariantMap named{{QStringLiteral("FontName"), QStringLiteral("Lucida Grande")},
                    {QStringLiteral("FontSize"), qint64(16)}};
  EXPECT_EQ(T::attrDictFromRawDict(named, 0).font.family(), QString::fromLatin1(kJXLatinFamily));
  named[QStringLiteral("FontName")] = QStringLiteral("NoSuchFontAnywhere");
  EXPECT_EQ(T::attrDictFromRawDict(named, 0).font.family(), JXSystemFont(16).family());
}

TEST(ZVSkinValuesTest, RawDictionaryOfAttributesAndTheDefaultOne) {
  jxqt::guiApp();
  // Passing nullptr gives the default raw dictionary.
  const QVariantMap def = T::rawDictFromAttrDict(nullptr);
  EXPECT_EQ(def.value(QStringLiteral("FontName")).toString(), QStringLiteral("SystemDefault"));
  EXPECT_EQ(def.value(QStringLiteral("FontColor")).toString(), QStringLiteral("0,0,0,1"));
  EXPECT_EQ(def.value(QStringLiteral("FontStyle")).toString(), QStringLiteral("0|0"));
  // "SystemDefault" names no font: the system font of 16 points, black.
  const JXTextAttributes back = T::attrDictFromRawDict(def, ZVSkinTextHumming);
  EXPECT_EQ(back.font.family(), JXSystemFont(16).family());
  EXPECT_EQ(JXFontSize(back.font), 16);
  EXPECT_EQ(back.color, rgba(0, 0, 0, 1));

  // The 18.4-point size is written back as "18".
  QFont bold = JXFont(QStringLiteral("Lucida Grande"), 18.4);
  bold.setBold(true);
  const JXTextAttributes attrs{bold, rgba(1, 0, 0, 0.25)};
  const QVariantMap raw = T::rawDictFromAttrDict(&attrs);
  EXPECT_EQ(raw.value(QStringLiteral("FontColor")).toString(), QStringLiteral("255,0,0,0.25"));
  EXPECT_EQ(raw.value(QStringLiteral("FontSize")).toString(), QStringLiteral("18"));
  EXPECT_EQ(raw.value(QStringLiteral("FontStyle")).toString(), QStringLiteral("2|1"));
  EXPECT_EQ(raw.value(QStringLiteral("FontName")).toString(), QString::fromLatin1(kJXLatinFamily));
}

TEST(ZVSkinValuesTest, PaddingReadsFourComponentsInItsOrder) {
  // Parts are read in the order top, right, bottom, left.
  const ZVSkinPadding p(QStringLiteral("5,10,15,20"));
  EXPECT_EQ(p.topPadding, 5);
  EXPECT_EQ(p.rightPadding, 10);
  EXPECT_EQ(p.bottomPadding, 15);
  EXPECT_EQ(p.leftPadding, 20);
  EXPECT_EQ(p.dStr(), QStringLiteral("5,10,15,20"));
  // Any count other than four, or a value that is not a string, gives the default padding.
  for (const QVariant& v :
       {QVariant(QStringLiteral("5,10")), QVariant(QStringLiteral("1,2,3,4,5")), QVariant(qint64(5)), QVariant()}) {
    EXPECT_EQ(ZVSkinPadding(v), ZVSkinPadding()) << v.toString().toStdString();
  }
  // The arguments are left, right, top, bottom: left 1, right 2, top 3, bottom 4 print as 3,2,4,1.
  const auto q = ZVSkinPadding::skinPaddingWithLeft(1, 2, 3, 4);
  EXPECT_EQ(q->dStr(), QStringLiteral("3,2,4,1"));
}

TEST(ZVSkinValuesTest, WholeNumbersAndFlagsOfNumbersAndStrings) {
  struct Case {
    QVariant value;
    int32_t number;
    bool flag;
  };
  // Strings read their leading integer after spaces. "yes" reads as 0 yet flags true, while "abc"
  // flags false. Values beyond 32 bits clamp to INT32_MAX or INT32_MIN, doubles truncate so 2.9
  // gives 2, and lists and maps give 0 and false.
  const Case cases[] = {
      {QStringLiteral(" 12abc"), 12, true},
      {QStringLiteral("-3"), -3, true},
      {QStringLiteral("abc"), 0, false},
      {QStringLiteral("yes"), 0, true},
      {QStringLiteral("007"), 7, true},
      {QStringLiteral("99999999999"), INT32_MAX, true},
      {QVariant(qint64(-99999999999)), INT32_MIN, true},
      {QVariant(true), 1, true},
      {QVariant(2.9), 2, true},
      {QVariant(0.5), 0, true},
      {QVariant(QVariantList{qint64(1)}), 0, false},
      {QVariant(QVariantMap{{QStringLiteral("a"), qint64(1)}}), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_EQ(ZVSkinIntValue(c.value), c.number);
    EXPECT_EQ(ZVSkinBoolValue(c.value), c.flag);
  }
}

}  // namespace

}  // namespace ZVSkinValues_test
