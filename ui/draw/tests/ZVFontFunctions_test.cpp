/*
 * Tests the font helpers with a measurer swapped in for the real one, so a line height is whatever
 * the case's function returns for a size. RecordingMeasurer logs every size it is asked about.
 * That lets a case check both the order of the sizes tried and the size that is kept.
 */
#include "ui/draw/ZVFontFunctions.h"

#include "platform/draw/JXTextMeasurer.h"
#include "platform/draw/tests/JXDrawTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Line height as a function of the font size; records the sizes measured.
class RecordingMeasurer : public JXFixedTextMeasurer {
 public:
  explicit RecordingMeasurer(std::function<double(double)> height) : m_height(std::move(height)) {}
  JXSize sizeOfString(const QString& text, const QFont& font) const override {
    // The size is logged before measuring, so sizes holds every call in order, including the sizes
    // whose height loses.
    sizes.push_back(JXFontSize(font));
    return {text.size() * 1.0, m_height(JXFontSize(font))};
  }
  // This is mutable because sizeOfString is const and still has to append.
  mutable std::vector<double> sizes;

 private:
  std::function<double(double)> m_height;
};

TEST(ZVFontFunctionsTest, FontForHeightTriesTheHeightThenSmallerSizesDownToEight) {
  jxqt::guiApp();
  struct Case {
    double height;
    std::function<double(double)> lineHeight;
    std::vector<double> tried;
    double chosen;
  };
  // Each case lists the sizes the search must measure, in order, and the size it keeps. Worked
  // example: with height 1.25 × size, sizes 12 to 8 give 15, 13.75, 12.5, 11.25 and 10. The
  // distances from 12 are 3, 1.75, 0.5, 0.75 and 2, so size 10 wins.
  const Case cases[] = {
      // Below 9 only the height itself.
      {8, [](double s) { return s * 3; }, {8}, 8},
      {5, [](double s) { return s * 3; }, {5}, 5},
      {12, [](double s) { return s * 1.25; }, {12, 11, 10, 9, 8}, 10},  // 12.5 is closest
      // A tie goes to the smaller size: 11 → 13 and 10 → 11 are both 1 off.
      {12, [](double s) { return s == 11   ? 13.0
                                 : s == 10 ? 11.0
                                           : 40.0; }, {12, 11, 10, 9, 8}, 10},
  };
  for (const Case& c : cases) {
    RecordingMeasurer measurer(c.lineHeight);
    // A measurer is installed per case, so each font search is measured by that case's own
    // recorder.
    JXScopedTextMeasurer scope(measurer);
    std::optional<QFont> font = ZVGetFontForHeight("Lucida Grande", c.height);
    ASSERT_TRUE(font) << c.height;
    EXPECT_EQ(measurer.sizes, c.tried) << c.height;
    EXPECT_EQ(JXFontSize(*font), c.chosen) << c.height;
  }
  // An unknown family and a zero height both yield no font at all, not a fallback.
  EXPECT_FALSE(ZVGetFontForHeight("No Such Family Here", 12));
  EXPECT_FALSE(ZVGetFontForHeight("Helvetica", 0));
  // The system variant resolves at the smallest tried size and keeps the platform's system family.
  std::optional<QFont> system = ZVGetSystemFontForHeight(8);
  ASSERT_TRUE(system);
  EXPECT_EQ(system->family(), JXSystemFontFamily());
}

TEST(ZVFontFunctionsTest, HeightsGoThroughTheMeasurer) {
  JXFixedTextMeasurer fixed;
  JXScopedTextMeasurer scope(fixed);
  QFont font = JXFont("Helvetica", 16);
  // A null font gives a height of 0 instead of failing.
  EXPECT_EQ(ZVHeightForFont(&font), 20);
  EXPECT_EQ(ZVHeightForFont(nullptr), 0);
  // String heights go through the same measurer, and a null font again gives 0.
  EXPECT_EQ(ZVHeightForStringDrawing("abcdefghij", &font, 30), 60);
  EXPECT_EQ(ZVHeightForStringDrawing("abc", nullptr, 30), 0);
}

TEST(ZVFontFunctionsTest, MatchedFontNames) {
  // Each input name is paired with the name it maps to. An empty name, an unmatched name and a
  // name that is itself a mapping target all fall back to the default name.
  const std::pair<QString, QString> names[] = {
      {"", "LucidaGrande"},      {QStringLiteral("黑体"), "Hei"}, {"Arial", "Helvetica"},
      {"Times", "LucidaGrande"}, {"Hei", "LucidaGrande"},
  };
  for (const auto& [in, out] : names) EXPECT_EQ(ZVFindMatchedFontName(in), out) << in.toStdString();
  // The font table resolves every answer.
  EXPECT_EQ(JXFontFamilyFor(ZVFindMatchedFontName(QStringLiteral("黑体"))), kJXCJKFamily);
  EXPECT_EQ(JXFontFamilyFor(ZVFindMatchedFontName("Arial")), kJXLatinFamily);
}

}  // namespace
