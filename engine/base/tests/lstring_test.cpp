/*
 * Exercises the length-prefixed string helpers. Each lstring begins with two little-endian bytes
 * holding its text length in bytes, followed by that many bytes of UTF-16 units and no terminator.
 * The L wrapper builds the inputs and Text reads results back, so each test checks both the bytes
 * produced and the room checks that make the helpers refuse rather than overflow. The ordering
 * test pins the exact return codes of the three comparisons, not just their signs.
 */
#include "base/lstring.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// An lstring built from text, at an odd offset inside its storage so that
// no operation may rely on alignment.
class L {
 public:
  // The storage holds one spare leading byte, 2 header bytes and 2 bytes per unit. Make gets all
  // but the spare byte, so "abc" gets storage 9 and room 8, exactly enough.
  explicit L(const std::u16string& text) : m_storage(2 * text.size() + 3) {
    EXPECT_TRUE(
        n_lstring::Make(ptr(), static_cast<int>(m_storage.size() - 1), text.data(), static_cast<int>(text.size())));
  }
  unsigned char* ptr() { return m_storage.data() + 1; }
  // Lets an L be passed wherever an n_lstring function takes a const lstring pointer.
  operator const unsigned char*() { return ptr(); }

 private:
  std::vector<unsigned char> m_storage;
};

// Rebuilds the text from the length field and the units alone, so a wrong length shows up as
// missing or extra characters.
std::u16string Text(const unsigned char* lstr) {
  std::u16string out;
  for (int i = 0; i < n_lstring::GetTcharLen(lstr); ++i) out += n_lstring::UnitAt(lstr, i);
  return out;
}

TEST(Lstring, MakeChecksRoomAndLength) {
  unsigned char buf[8];
  // Three units need 2 header bytes plus 6 text bytes, so room 8 fits and room 7 is refused.
  EXPECT_TRUE(n_lstring::Make(buf, 8, u"abc", 3));
  EXPECT_EQ(buf[0], 6);
  EXPECT_EQ(buf[1], 0);
  EXPECT_EQ(buf[2], 'a');
  EXPECT_EQ(buf[3], 0);
  EXPECT_FALSE(n_lstring::Make(buf, 7, u"abc", 3));

  std::vector<unsigned char> big(65536);
  std::u16string longText(32768, u'x');
  // 32767 units give a length of 65534, which exactly fills the 65536-byte room with its header.
  // 32768 units would need 65538 bytes and a length above 16 bits.
  EXPECT_TRUE(n_lstring::Make(big.data(), 65536, longText.data(), 32767));
  EXPECT_EQ(n_lstring::GetLen(big.data()), 65534);
  EXPECT_FALSE(n_lstring::Make(big.data(), 65536, longText.data(), 32768));

  // A null lstring reads as length zero.
  EXPECT_EQ(n_lstring::GetCBLen(nullptr), 0);
  EXPECT_EQ(n_lstring::GetTcharLen(nullptr), 0);
}

TEST(Lstring, CopiesRefuseToOverflow) {
  L abc(u"abc");
  unsigned char out[16] = {};
  // Copy needs room for header and text, 2 + 6 = 8 bytes for "abc". A null source is refused.
  EXPECT_FALSE(n_lstring::Copy(out, 7, abc));
  EXPECT_TRUE(n_lstring::Copy(out, 8, abc));
  EXPECT_EQ(Text(out), u"abc");
  EXPECT_FALSE(n_lstring::Copy(out, 8, nullptr));

  char16_t sz[4];
  // MakeSZ's size is in bytes and counts the terminator: 3 units plus one terminator make 8 bytes.
  EXPECT_FALSE(n_lstring::MakeSZ(sz, 7, abc));
  EXPECT_TRUE(n_lstring::MakeSZ(sz, 8, abc));
  EXPECT_EQ(std::u16string(sz), u"abc");

  L abcd(u"abcd");
  // The part keeps 4 text bytes, so room 6 (header plus 4) is enough and room 5 is not. A last
  // argument of 8 is refused even with room 16.
  EXPECT_TRUE(n_lstring::CopyPart(out, 6, abcd, 2, 5));
  EXPECT_EQ(n_lstring::GetLen(out), 4);
  EXPECT_EQ(Text(out), u"bc");
  EXPECT_FALSE(n_lstring::CopyPart(out, 16, abcd, 2, 8));
  EXPECT_FALSE(n_lstring::CopyPart(out, 5, abcd, 2, 5));

  // Cat: 6 + 8 text bytes need 16 bytes with the header.
  unsigned char cat[16];
  ASSERT_TRUE(n_lstring::Copy(cat, 16, abc));
  // The refused Cat must leave the destination as it was.
  EXPECT_FALSE(n_lstring::Cat(cat, 15, abcd));
  EXPECT_EQ(Text(cat), u"abc");
  EXPECT_TRUE(n_lstring::Cat(cat, 16, abcd));
  EXPECT_EQ(Text(cat), u"abcabcd");
  // Only the low 16 bits of the size count.
  ASSERT_TRUE(n_lstring::Copy(cat, 16, abc));
  // 0x10000 + 4 is read as 4, below the 16 bytes needed, so this Cat is refused.
  EXPECT_FALSE(n_lstring::Cat(cat, 0x10000 + 4, abcd));

  unsigned char combined[32];
  // The first part may be a terminated UTF-16 string. "xy" + "abc" is 10 text bytes plus the
  // header, 12 in all, so room 11 is refused.
  EXPECT_TRUE(n_lstring::Combine(combined, 32, u"xy", abc));
  EXPECT_EQ(Text(combined), u"xyabc");
  EXPECT_FALSE(n_lstring::Combine(combined, 11, u"xy", abc));
  EXPECT_TRUE(n_lstring::Combine(combined, 32, abc, abcd));
  EXPECT_EQ(Text(combined), u"abcabcd");
  // The result may be built over its own second part.
  EXPECT_TRUE(n_lstring::Combine(combined, 32, abc, combined));
  EXPECT_EQ(Text(combined), u"abcabcabcd");
}

TEST(Lstring, OrderingsAndEquality) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int compare;
    int noCase;
    int byLetter;
  };
  // Compare gives -1 or 1 when one side is a prefix of the other, and ±2 at the first differing
  // unit. CompareByLetter gives ±3 in exactly the pairs that differ only by case or an apostrophe.
  const Case cases[] = {
      {u"ab", u"abc", -1, -1, -1}, {u"abc", u"ab", 1, 1, 1},      {u"abd", u"abc", 2, 2, 2},
      {u"b", u"abc", 2, 2, 2},     {u"", u"", 0, 0, 0},           {u"it's", u"ITS", 2, 0, -3},
      {u"it's", u"its", -2, 0, 3}, {u"ITS", u"its", -2, -2, 3},   {u"Abc", u"abc", -2, -2, 3},
      {u"abc", u"Abc", 2, 0, -3},  {u"abc", u"abcd", -1, -1, -1}, {u"its", u"it's", 2, 0, -3},
      {u"a'", u"a", 1, 0, 3},      {u"\xFFFF", u"a", 2, 2, 2},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    L a(c.a);
    L b(c.b);
    EXPECT_EQ(n_lstring::Compare(a, b), c.compare);
    EXPECT_EQ(n_lstring::CompareNoCase(a, b), c.noCase);
    EXPECT_EQ(n_lstring::CompareByLetter(a, b), c.byLetter);
  }
  // A 256-unit left side against its one-unit prefix gets 2 from CompareByLetter, where the short
  // prefixes in the table get 1.
  L longLeft(std::u16string(256, u'a'));
  L shortRight(u"a");
  EXPECT_EQ(n_lstring::CompareByLetter(longLeft, shortRight), 2);

  L upper(u"ABC");
  EXPECT_FALSE(n_lstring::IsEqualToSz(upper, u"abc", false));
  // The last argument selects case-insensitive matching. A shorter or longer text stays unequal
  // even then.
  EXPECT_TRUE(n_lstring::IsEqualToSz(upper, u"abc", true));
  EXPECT_TRUE(n_lstring::IsEqualToSz(upper, u"ABC", false));
  EXPECT_FALSE(n_lstring::IsEqualToSz(upper, u"ab", true));
  EXPECT_FALSE(n_lstring::IsEqualToSz(upper, u"abcd", true));
  L symbols(u"@[");
  // '@'/'`' and '['/'{' differ by 0x20, as letter case does, yet are not treated as case variants.
  EXPECT_FALSE(n_lstring::IsEqualToSz(symbols, u"`{", true));
}

}  // namespace
