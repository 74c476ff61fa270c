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
  jxpartstest::GuiAppFirst m_app;
  JXFixedTextMeasurer m_fixed;
  JXScopedTextMeasurer m_scope{m_fixed};
  ZVPinyinTextView m_view;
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
  m_view.setFont(JXFont(QString(), 16));
  m_view.setTextColor(QColor(200, 0, 0));
  EXPECT_FALSE(m_view.attrStr().has_value());
  EXPECT_EQ(m_view.layoutRect(), (JXRect{0, 0, 0, 16}));
  EXPECT_EQ(m_view.cursorLineX(), 0.5);
  m_view.resize(20, 20);
  const QImage image = jxpartstest::renderWhite(m_view);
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
    m_view.setFont(JXFont(QString(), c.size));
    m_view.setTextColor(QColor(0, 0, 200));
    m_view.setText(QStringLiteral("nihaom"));
    m_view.setCursorLocation(c.cursor);
    EXPECT_EQ(m_view.cursorLineX(), c.column + 0.5);
    const JXRect needed = m_view.layoutRect();
    EXPECT_EQ(needed, (JXRect{0, 0, 6 * c.size / 2 + 4, 1.25 * c.size}));
    // Taller than the text, so the bottom rows hold only the line.
    m_view.resize(int(needed.width) + 2, int(std::ceil(needed.height)) + 8);
    const QImage image = jxpartstest::renderWhite(m_view);
    EXPECT_EQ(lineColumn(image, QColor(0, 0, 200)), c.column);
  }
}

TEST_F(PinyinTextViewTest, NewFontRemeasuresAtOnce) {
  m_view.setFont(JXFont(QString(), 10));
  m_view.setText(QStringLiteral("ni'hao"));
  EXPECT_EQ(m_view.layoutRect().width, 6 * 5 + 4);
  m_view.setFont(JXFont(QString(), 20));
  EXPECT_EQ(m_view.layoutRect(), (JXRect{0, 0, 6 * 10 + 4, 25}));
  m_view.setText(QString());
  EXPECT_EQ(m_view.layoutRect(), (JXRect{0, 0, 0, 20}));
}

TEST_F(PinyinTextViewTest, PullsTextAndCursorFromTheDataSource) {
  jxpartstest::FakeSource source;
  source.pinyin = QStringLiteral("zhong'wen");
  source.cursor = 5;
  m_view.setFont(JXFont(QString(), 10));
  m_view.setDataSource(&source);
  m_view.updatePinyinText();
  m_view.updateCursorLocation();
  EXPECT_EQ(m_view.str(), source.pinyin);
  EXPECT_EQ(m_view.cursorLocation(), 5);
  EXPECT_EQ(m_view.cursorLineX(), 25.5);
}

}  // namespace
