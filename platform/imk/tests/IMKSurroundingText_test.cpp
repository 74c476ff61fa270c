// The desktop frameworks' surrounding text as every front door judges it:
// the selection in the server's UTF-16 units from a sound report, nothing
// from one that is not, and replacement ranges placed as deletions.
#include "platform/imk/IMKSurroundingText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace IMKSurroundingText_test {
namespace {

TEST(IMKSurroundingText, ASoundReportGivesTheSelectionInUtf16Units) {
  const struct {
    const char* text;
    std::uint32_t cursor, anchor;
    bool sound;
    std::int64_t location, length;
  } cases[] = {
      {"hello", 5, 5, true, 5, 0},
      {"hello", 1, 4, true, 1, 3},
      {"hello", 4, 1, true, 1, 3},
      {"", 0, 0, true, 0, 0},
      {"你好", 2, 1, true, 1, 1},
      // characters beyond the basic plane count once in the report, twice here
      {"a\U0001F600b", 2, 2, true, 3, 0},
      {"a\U0001F600b", 3, 0, true, 0, 4},
      // the cursor or the anchor outside the text
      {"hello", 6, 6, false, 0, 0},
      {"hello", 2, 9, false, 0, 0},
      {"", 0, 1, false, 0, 0},
      {"a\U0001F600b", 4, 4, false, 0, 0},
      // text that is not UTF-8: a stray byte, an overlong form, a
      // surrogate, a character cut short, one past U+10FFFF
      {"ab\xff", 0, 0, false, 0, 0},
      {"\xc0\xaf", 0, 0, false, 0, 0},
      {"\xed\xa0\x80", 0, 0, false, 0, 0},
      {"\xe4\xbd", 0, 0, false, 0, 0},
      {"\xf4\x90\x80\x80", 0, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.cursor << " " << c.anchor);
    // Whatever came before, the report alone decides.
    IMKSurroundingText s;
    ASSERT_TRUE(s.set("abcdef", 3, 6));
    EXPECT_EQ(s.set(c.text, c.cursor, c.anchor), c.sound);
    EXPECT_EQ(s.isSound(), c.sound);
    EXPECT_EQ(s.selectionLocation(), c.location);
    EXPECT_EQ(s.selectionLength(), c.length);
  }
}

TEST(IMKSurroundingText, AReplacementRangeIsDeletedAroundTheCursorInCharacters) {
  constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();
  const struct {
    const char* text;
    std::uint32_t cursor;
    std::int64_t location, length;
    bool deletes;
    std::int64_t offset, count;
  } cases[] = {
      {"ab\U0001F600cd", 5, 0, 2, true, -5, 2},
      {"ab\U0001F600cd", 5, 2, 2, true, -3, 1},   // the pair is one character
      {"ab\U0001F600cd", 5, 4, 10, true, -2, 2},  // as much as lies in the text
      {"ab\U0001F600cd", 1, 4, 2, true, 2, 2},    // after the cursor
      {"你好世界", 2, 0, 2, true, -2, 2},
      {"你好世界", 2, 2, 2, true, 0, 2},
      {"ab\U0001F600cd", 5, 3, 1, false, 0, 0},  // the second half of the pair alone
      {"ab\U0001F600cd", 5, 6, 1, false, 0, 0},  // past the text
      {"ab\U0001F600cd", 5, kNotFound, 1, false, 0, 0},
      {"ab\U0001F600cd", 5, -1, 2, false, 0, 0},
      {"ab\U0001F600cd", 5, 1, 0, false, 0, 0},
      {"ab", 5, 0, 2, false, 0, 0},  // a report that is not sound
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.cursor << " " << c.location << "+" << c.length);
    IMKSurroundingText s;
    s.set(c.text, c.cursor, c.cursor);
    std::int64_t offset = 7, count = 7;
    EXPECT_EQ(s.deletion(c.location, c.length, offset, count), c.deletes);
    if (c.deletes) {
      EXPECT_EQ(offset, c.offset);
      EXPECT_EQ(count, c.count);
    }
  }
  // Cleared, nothing is placed.
  IMKSurroundingText s;
  ASSERT_TRUE(s.set("abc", 3, 3));
  s.clear();
  std::int64_t offset = 0, count = 0;
  EXPECT_FALSE(s.deletion(0, 1, offset, count));
  EXPECT_FALSE(s.isSound());
}

}  // namespace
}  // namespace IMKSurroundingText_test
