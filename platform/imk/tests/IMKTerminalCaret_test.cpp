/*
 * Checks three IMKTerminalCaret functions: where composition begins in terminal cells, how a cell
 * maps to a one-pixel-wide caret rectangle in the terminal window, and how a rectangle written as
 * four comma-separated numbers is parsed. The cell cases form a table compared as optionals, so a
 * geometry with no rows or an empty window must give no rectangle at all.
 */
#include "platform/imk/terminal/IMKTerminalCaret.h"

#include <gtest/gtest.h>

namespace {

using IMKTerminalCaret::Cell;
using IMKTerminalCaret::Terminal;

TEST(IMKTerminalCaretTest, CompositionStartsAfterTheLabelBelowTheCommittedLines) {
  EXPECT_EQ(IMKTerminalCaret::compositionCell(QString()).row, 2);
  EXPECT_EQ(IMKTerminalCaret::compositionCell(QString()).column, 12);
  // With nothing committed, composition starts at row 2, column 12. Each committed line pushes it
  // down a row, so these two newline-ended lines give row 4.
  EXPECT_EQ(IMKTerminalCaret::compositionCell(QStringLiteral("你好\nab\n")).row, 4);
}

TEST(IMKTerminalCaretTest, CellRectangleInTheTerminalWindow) {
  // An 80 x 24 terminal of 6 x 13 cells in a window with a 2-pixel border
  // at (100, 50).
  const Terminal xterm{{100, 50, 484, 316}, 24, 80, 480, 312};
  struct Case {
    const char* what;
    Terminal t;
    Cell cell;
    std::optional<IMKRect> want;
  };
  // Cells here are 480 / 80 = 6 by 312 / 24 = 13 pixels inside the 2-pixel border. So cell {2, 12}
  // lands at x 102 + 12 * 6 and y 52 + 2 * 13. Without a usable pixel size, the 800 x 240 window
  // gives 10 x 10 cells.
  const Case cases[] = {
      {"first cell inside the border", xterm, {0, 0}, IMKRect{102, 52, 1, 13}},
      {"composition cell", xterm, {2, 12}, IMKRect{102 + 72, 52 + 26, 1, 13}},
      {"a cell past the last row stays on it", xterm, {40, 0}, IMKRect{102, 52 + 23 * 13, 1, 13}},
      {"no pixel size: cells fill the window", {{0, 0, 800, 240}, 24, 80, 0, 0}, {1, 10}, IMKRect{100, 10, 1, 10}},
      {"pixel size larger than the window is ignored",
       {{0, 0, 800, 240}, 24, 80, 9000, 9000},
       {1, 10},
       IMKRect{100, 10, 1, 10}},
      {"no rows", {{0, 0, 800, 240}, 0, 80, 0, 0}, {0, 0}, std::nullopt},
      {"empty window", {{0, 0, 0, 0}, 24, 80, 0, 0}, {0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<IMKRect> got = IMKTerminalCaret::cellRect(c.t, c.cell);
    // Checking presence first keeps the dereference below from touching an empty optional.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(*got, *c.want) << c.what;
    }
  }
}

TEST(IMKTerminalCaretTest, CommandLineRectangle) {
  EXPECT_EQ(IMKTerminalCaret::parseRect(QStringLiteral("10,20,2,18")), (IMKRect{10, 20, 2, 18}));
  EXPECT_EQ(IMKTerminalCaret::parseRect(QStringLiteral(" 1.5, 2 ,0,0")), (IMKRect{1.5, 2, 0, 0}));
  // The refused inputs cover a wrong number of fields, a non-number, a negative size, an
  // out-of-range coordinate and NaN.
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "a,2,3,4", "1,2,-3,4", "1e9,0,1,1", "nan,0,1,1"})
    EXPECT_FALSE(IMKTerminalCaret::parseRect(QString::fromLatin1(bad))) << bad;
}

}  // namespace
