#include "ui/candidate/parts/ZVPinyinTextView.h"

#include "platform/draw/JXFonts.h"
#include "platform/draw/JXTextMeasurer.h"
#include "ui/candidate/tests/ZVCandidatePartsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// With the fixed measurer a character of an N-point font is N / 2 wide and
// a line 1.25 N high.
class PinyinTextViewTest : public ::testing::Test {
 protected:
  jxpartstest::GuiAppFirst app_;
  JXFixedTextMeasurer fixed_;
  JXScopedTextMeasurer scope_{fixed_};
  ZVPinyinTextView view_;
};

// The x of the first pixel column, counted from the left, that is mostly
// `colour` in the image's bottom row (below the text).
int lineColumn(const QImage& image, const QColor& colour) {
  const int y = image.height() - 2;
  for (int x = 0; x < image.width(); ++x)
    if (jxdrawtest::near(image.pixelColor(x, y), colour, 40)) return x;
  return -1;
}

TEST_F(PinyinTextViewTest, WithoutTextTheLineStandsAtTheLeftEdgeAndTheSizeIsTheFonts) {
  view_.setFont(JXFont(QString(), 16));
  view_.setTextColor(QColor(200, 0, 0));
  EXPECT_FALSE(view_.attrStr().has_value());
  EXPECT_EQ(view_.layoutRect(), (JXRect{0, 0, 0, 16}));
  EXPECT_EQ(view_.cursorLineX(), 0.5);
  view_.resize(20, 20);
  const QImage image = jxpartstest::renderWhite(view_);
  EXPECT_EQ(lineColumn(image, QColor(200, 0, 0)), 0);
  EXPECT_EQ(image.pixelColor(1, image.height() - 2), QColor(Qt::white));
}

TEST_F(PinyinTextViewTest, CursorLineStandsAtTheWholeWidthOfThePrefix) {
  struct Case {
    double size;
    int cursor;
    int column;
  };
  // Six characters; the prefix is cursor × size / 2 wide.
  const Case cases[] = {{16, 2, 16}, {11, 3, 16}, {11, 0, 0}, {13, 6, 39}, {13, 9, 39}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    view_.setFont(JXFont(QString(), c.size));
    view_.setTextColor(QColor(0, 0, 200));
    view_.setText(QStringLiteral("nihaom"));
    view_.setCursorLocation(c.cursor);
    EXPECT_EQ(view_.cursorLineX(), c.column + 0.5);
    const JXRect needed = view_.layoutRect();
    EXPECT_EQ(needed, (JXRect{0, 0, 6 * c.size / 2 + 4, 1.25 * c.size}));
    // Taller than the text, so the bottom rows hold only the line.
    view_.resize(int(needed.width) + 2, int(std::ceil(needed.height)) + 8);
    const QImage image = jxpartstest::renderWhite(view_);
    EXPECT_EQ(lineColumn(image, QColor(0, 0, 200)), c.column);
  }
}

TEST_F(PinyinTextViewTest, NewFontRemeasuresAtOnce) {
  view_.setFont(JXFont(QString(), 10));
  view_.setText(QStringLiteral("ni'hao"));
  EXPECT_EQ(view_.layoutRect().width, 6 * 5 + 4);
  view_.setFont(JXFont(QString(), 20));
  EXPECT_EQ(view_.layoutRect(), (JXRect{0, 0, 6 * 10 + 4, 25}));
  view_.setText(QString());
  EXPECT_EQ(view_.layoutRect(), (JXRect{0, 0, 0, 20}));
}

TEST_F(PinyinTextViewTest, PullsTextAndCursorFromTheDataSource) {
  jxpartstest::FakeSource source;
  source.pinyin = QStringLiteral("zhong'wen");
  source.cursor = 5;
  view_.setFont(JXFont(QString(), 10));
  view_.setDataSource(&source);
  view_.updatePinyinText();
  view_.updateCursorLocation();
  EXPECT_EQ(view_.str(), source.pinyin);
  EXPECT_EQ(view_.cursorLocation(), 5);
  EXPECT_EQ(view_.cursorLineX(), 25.5);
}

}  // namespace
