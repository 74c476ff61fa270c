/*
 * Tests that stored font names map to installed families, that fonts are sized in pixels, and that
 * the fixed measurer gives sizes proportional to the font and can be installed as the shared
 * measurer for one scope.
 */
#include "platform/draw/JXFonts.h"

#include "JXDrawTestSupport.h"
#include "platform/draw/JXTextMeasurer.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

// A name missing from the table passes through unchanged, as the last case shows with a family
// that is installed as named.
TEST(JXFontsTest, TheTableMapsTheStoredNamesToInstalledFamilies) {
  struct Case {
    QString name;
    QString family;
  };
  const Case cases[] = {
      {"Lucida Grande", kJXLatinFamily},
      {"LucidaGrande", kJXLatinFamily},
      {"Helvetica", kJXLatinFamily},
      {"Arial", kJXLatinFamily},
      {"STHeitiSC-Light", kJXCJKFamily},
      {"STHeiti", kJXCJKFamily},
      {"Hei", kJXCJKFamily},
      {QStringLiteral("黑体"), kJXCJKFamily},
      {"Arial Unicode MS", kJXCJKFamily},
      {"AquaKana", kJXCJKFamily},
      {"Apple Color Emoji", kJXEmojiFamily},
      {"DejaVu Serif", "DejaVu Serif"},
  };
  // The stored name is streamed with each failure so that the failing row can be told apart.
  for (const Case& c : cases) EXPECT_EQ(JXFontFamilyFor(c.name), c.family) << c.name.toStdString();
}

TEST(JXFontsTest, FontsAreMadeInPixelsAndResolveToInstalledFonts) {
  jxqt::guiApp();
  QFont latin = JXFont("Lucida Grande", 16);
  EXPECT_EQ(latin.pixelSize(), 16);
  EXPECT_EQ(JXFontSize(latin), 16);
  EXPECT_EQ(QFontInfo(latin).family(), kJXLatinFamily);
  EXPECT_EQ(QFontInfo(JXFont("STHeiti", 12)).family(), kJXCJKFamily);
  // A fractional size is reported rounded to the nearest pixel: 10.6 gives 11.
  EXPECT_EQ(JXFontSize(JXFontWithSize(latin, 10.6)), 11);
  QFont system = JXSystemFont(16);
  EXPECT_EQ(system.family(), JXSystemFontFamily());
  EXPECT_EQ(JXFontSize(system), 16);
  // N points are N pixels: the real line height is close to the size, not
  // a third larger.
  double height = JXFontTextMeasurer().sizeOfString("v", JXFont("Helvetica", 30)).height;
  EXPECT_GT(height, 30);
  // With a 30-pixel font the height must fall between 30 and 37.5.
  EXPECT_LT(height, 30 * 1.25);
}

TEST(JXFontsTest, TheFixedMeasurerScalesWithTheFontAndTheScopeInstallsIt) {
  JXFixedTextMeasurer fixed;
  QFont font = JXFont("Helvetica", 16);
  EXPECT_EQ(fixed.sizeOfString("1.ab", font), (JXSize{32, 20}));
  EXPECT_EQ(fixed.sizeOfString("", font), (JXSize{0, 20}));
  EXPECT_EQ(fixed.descent(font), 4);
  // Each wrapped line is 20 high, so 3 lines give 60.
  EXPECT_EQ(fixed.heightOfWrappedString("abcdefghij", font, 30), 60);  // 80 wide in 30: 3 lines
  const JXTextMeasurer* real = &JXTextMeasurer::shared();
  {
    // The scope makes `fixed` the shared measurer, and leaving the block puts back the one that
    // was there before.
    JXScopedTextMeasurer scope(fixed);
    EXPECT_EQ(&JXTextMeasurer::shared(), &fixed);
  }
  EXPECT_EQ(&JXTextMeasurer::shared(), real);
}

}  // namespace
