/*
 * Exercises the growable buffer, the wide string t_str and the line splitter t_lineCutter through
 * gtest cases that pin down exact results: growth sizes, clamping of out-of-range positions,
 * terminator handling, formatting and segment splitting. Each case builds its own objects, so
 * cases share no state, and the Segments helper gives every split a fresh heap and cutter.
 */
#include "base/t_str.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lstring.h"

namespace {

// Takes the comparison value from the explicit length, not from the terminator, so an embedded
// zero or a missing terminator shows in the result.
std::u16string S(const t_str& s) { return std::u16string(s.sz(), s.GetLength()); }

TEST(GrowableBuffer, GrowsByTheDoublingRuleAndLeavesTheInlineAreaOnce) {
  // The numbers below follow new count = 2 × old + 16 whenever a request exceeds the count: 16 →
  // 48 → 112 → 240 → 496. The byte size is count × 2 + 4, so 16 units give 36 bytes.
  t_bufv<char16_t, true> buf(16);
  EXPECT_EQ(buf.GetCount(), 16u);
  EXPECT_EQ(buf.GetBufferSize(), 36u);
  const unsigned char* inlineArea = buf.GetBuffer();
  buf.Expand(17);
  EXPECT_EQ(buf.GetCount(), 48u);
  buf.Expand(49);
  EXPECT_EQ(buf.GetCount(), 112u);
  EXPECT_EQ(buf.GetBuffer(), inlineArea);  // 228 bytes still fit inline
  char16_t* p = buf.Ptr(0, 3);
  p[0] = u'x', p[1] = u'y', p[2] = u'z';
  buf.Expand(113);
  EXPECT_EQ(buf.GetCount(), 240u);
  // 240 units need 484 bytes, which no longer fit the inline area, so the storage moves out of it.
  EXPECT_NE(buf.GetBuffer(), inlineArea);
  EXPECT_EQ(std::u16string(buf.Ptr(0, 3), 3), u"xyz");  // contents moved along
  buf.Expand(241);
  EXPECT_EQ(buf.GetCount(), 496u);
  buf.Expand(10);
  EXPECT_EQ(buf.GetCount(), 496u);  // never shrinks

  t_bufv<char16_t, true> direct(16);
  // A request beyond the doubled size (201 > 2 × 16 + 16 = 48) is taken as it is.
  direct.Expand(201);
  EXPECT_EQ(direct.GetCount(), 201u);

  t_bufv<unsigned char, true> bytes(4);
  bytes.CopyFrom(reinterpret_cast<const unsigned char*>("abcdef"), 6);
  // Replaces the half-open range [1, 3), here "bc", by three bytes, so "abcdef" becomes "aXYZdef".
  // The 4-unit start shows CopyFrom growing the buffer as well.
  bytes.ReplacePos(1, 3, reinterpret_cast<const unsigned char*>("XYZ"), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Ptr(0, 7)), 7), "aXYZdef");
}

TEST(WideString, BuildingAndEditing) {
  t_str s;
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.sz()[0], 0);
  EXPECT_EQ(s.GetTail(), 0);

  std::u16string expected;
  for (int i = 0; i < 200; ++i) {
    s.Cat(static_cast<char16_t>(u'a' + i % 26));
    expected += static_cast<char16_t>(u'a' + i % 26);
  }
  EXPECT_EQ(S(s), expected);
  // The 200 appends pass through several growths, and the string stays zero-terminated at its
  // length.
  EXPECT_EQ(s.sz()[200], 0);

  t_str copy(s);
  copy += copy;  // appending to itself
  EXPECT_EQ(S(copy), expected + expected);
  // Appends the copy from index 1 onward, again from its own storage: 400 + 399 = 799 units.
  copy.Cat(copy.sz(1));
  EXPECT_EQ(copy.GetLength(), 799u);

  t_str e(u"abcdef");
  // Positions form a half-open range [2, 4). A start past the length does nothing, and an end past
  // it is clamped to the length.
  e.DeleteFrom(2, 4);
  EXPECT_EQ(S(e), u"abef");
  e.DeleteFrom(10, 12);
  EXPECT_EQ(S(e), u"abef");
  e.DeleteFrom(1, 99);
  EXPECT_EQ(S(e), u"a");
  // The source count decides, not its terminator: only the first 2 units of "xyz" replace "a".
  e.ReplacePos(0, 1, u"xyz", 2);
  EXPECT_EQ(S(e), u"xy");
  e.NCat(u"1234", 2);
  // A null source appends nothing.
  e.NCat(nullptr, 3);
  EXPECT_EQ(S(e), u"xy12");
  // Copies exactly 4 units, the embedded zero included, so the length counts 4.
  e.NCopy(u"ab\0cd", 4);
  EXPECT_EQ(e.GetLength(), 4u);
  e.Copy(nullptr);
  EXPECT_TRUE(e.IsEmpty());

  t_str t(u" \t ab c\t ");
  // Removes units of the set from both ends only; the space inside stays.
  t.Trim(u" \t");
  EXPECT_EQ(S(t), u"ab c");

  unsigned char lstr[8];
  // Builds an lstring of the 3 units in an 8-byte block for CopyLStr to read back.
  ASSERT_TRUE(n_lstring::Make(lstr, 8, u"xyz", 3));
  t.CopyLStr(lstr);
  EXPECT_EQ(S(t), u"xyz");

  t_str amp(u"a&b&&");
  // Each '&' is doubled, so three become six, and Replace returns how many units it replaced.
  amp.FixSymbolAnd();
  EXPECT_EQ(S(amp), u"a&&b&&&&");
  EXPECT_EQ(amp.Replace(u'&', u'+'), 6);
  t_str mixed(u"AbC\xFF21");
  // Only ASCII letters are lowered; the unit outside ASCII stays as it is.
  mixed.ToLower();
  EXPECT_EQ(S(mixed), u"abc\xFF21");
}

TEST(WideString, OpenBufferNeedsATerminator) {
  t_str s(u"old");
  // AllocateBuffer hands out writable storage, and ReleaseBuffer takes the length from the first
  // zero written into it.
  char16_t* area = s.AllocateBuffer(4);
  area[0] = u'h', area[1] = u'i', area[2] = 0;
  EXPECT_TRUE(s.ReleaseBuffer());
  EXPECT_EQ(S(s), u"hi");
  area = s.AllocateBuffer(2);
  area[0] = u'a', area[1] = u'b', area[2] = u'c';
  // With no zero inside the 2 requested units, the release fails and leaves the string empty
  // rather than holding the unterminated text.
  EXPECT_FALSE(s.ReleaseBuffer());
  EXPECT_TRUE(s.IsEmpty());
}

TEST(WideString, SearchAndParts) {
  t_str s(u"abcabc");
  EXPECT_EQ(s.Find(u'c', 3), 5);
  EXPECT_EQ(s.Find(u'c', 6), -1);
  // The third argument bounds the search, and a match must end at or before it. So "bc" at index
  // 1, which ends at 3, needs a bound of 3; -1 searches to the end.
  EXPECT_EQ(s.Find(u"bc", 0, 2), -1);
  EXPECT_EQ(s.Find(u"bc", 0, 3), 1);
  EXPECT_EQ(s.Find(u"bc", 2, -1), 4);
  EXPECT_EQ(s.FindI(u"BCA", 0, -1), 1);
  EXPECT_EQ(s.FindI(u"BCA", 0, 3), -1);
  // A hit at index 0 gives 0, which stays distinct from the -1 of no hit.
  EXPECT_EQ(t_str(u"/abc").ReverseFind(u'/'), 0);
  EXPECT_EQ(s.ReverseFind(u'z'), -1);
  const char16_t* hay = u"xxAbC";
  EXPECT_EQ(t_str::_tcsistr(hay, u"abc"), hay + 2);
  // An empty needle gives null, not the haystack.
  EXPECT_EQ(t_str::_tcsistr(hay, u""), nullptr);

  t_str abc(u"abc");
  t_str out(u"old");
  abc.Right(out, 2);
  EXPECT_EQ(S(out), u"bc");
  // A count beyond the length leaves out as it was ("bc" from the call before). Left with the same
  // count returns the whole string instead.
  abc.Right(out, 5);
  EXPECT_EQ(S(out), u"bc");
  abc.Left(out, 5);
  EXPECT_EQ(S(out), u"abc");
  abc.Mid(out, 1, 1);
  EXPECT_EQ(S(out), u"b");
  // A start at the length also leaves out unchanged. A count past the end is clamped, even when
  // out is the source itself.
  abc.Mid(out, 3, 1);
  EXPECT_EQ(S(out), u"b");
  abc.Mid(abc, 1, 5);
  EXPECT_EQ(S(abc), u"bc");

  t_str path(u"abc.txt");
  EXPECT_TRUE(path.CheckHead(u"ab"));
  EXPECT_FALSE(path.CheckHead(u"abc.txt"));  // the string must be longer than the prefix
  // The stop character ends the pattern, so only "abc" before the '*' is compared.
  EXPECT_TRUE(path.CheckHead(u"abc*zzz", u'*'));
  EXPECT_FALSE(path.CheckHead(u"abd"));
  EXPECT_TRUE(path.CheckTail(u".txt"));
  // Unlike CheckHead, CheckTail accepts a pattern as long as the whole string. With '*', only the
  // part after it is compared.
  EXPECT_TRUE(path.CheckTail(u"abc.txt"));
  EXPECT_TRUE(path.CheckTail(u"zz*.txt", u'*'));
  EXPECT_FALSE(path.CheckTail(u".doc"));
  EXPECT_FALSE(path.CheckTail(u"xabc.txt"));

  EXPECT_TRUE(t_str(u"ABC").EqualsI(u"abc"));
  EXPECT_FALSE(t_str(u"ABC").Equals(u"abc"));
  EXPECT_TRUE(t_str(u"a") < t_str(u"b"));
  EXPECT_TRUE(t_str(u"b") >= t_str(u"b"));
  EXPECT_TRUE(t_str(u"x") == u"x");
}

TEST(WideString, FormattingAndStreaming) {
  t_str s;
  // %s takes a wide string and %04d zero-pads to four digits. CatFormat appends instead of
  // replacing.
  s.Format(u"%s-%04d", u"id", 42);
  EXPECT_EQ(S(s), u"id-0042");
  s.CatFormat(u"|%x", 255);
  EXPECT_EQ(S(s), u"id-0042|ff");
  std::u16string big(70000, u'w');
  // The result is not capped: 70000 units plus '!' give 70001.
  s.Format(u"%s!", big.c_str());
  EXPECT_EQ(s.GetLength(), 70001u);

  t_str st;
  // Floating values stream with three significant digits and use exponent form when needed (1234.5
  // → 1.23e+03, 2.0 → 2). The control unit 7 becomes '?'.
  st << 5 << u' ' << 7u << u'\x07' << 2.0 << u"," << 0.1234 << u"," << 1234.5f;
  EXPECT_EQ(S(st), u"5 7?2,0.123,1.23e+03");

  struct tm t {};
  t.tm_year = 115, t.tm_mon = 5, t.tm_mday = 2, t.tm_hour = 9, t.tm_min = 3, t.tm_sec = 7, t.tm_wday = 2;
  t_str time(u">");
  // Appends to the existing text. tm_year 115 gives 2015 and tm_mon 5 gives 06, both zero-padded;
  // %W is the weekday number and %% a literal '%'.
  time.FormatTime(t, u"%Y-%M-%D(%W) %h:%m:%s %%");
  EXPECT_EQ(S(time), u">2015-06-02(2) 09:03:07 %");
  time.Reset();
  // An unknown directive (%x) ends the output, so the %M after it is dropped.
  time.FormatTime(t, u"%Y%x%M");
  EXPECT_EQ(S(time), u"2015");
}

TEST(WideString, GbkConversions) {
  char buf[10];
  // ToAnsi fills a caller buffer of the given size. It is false for an empty string, which still
  // gets a zero first byte.
  EXPECT_TRUE(t_str(u"abc").ToAnsi(buf, 10));
  EXPECT_STREQ(buf, "abc");
  EXPECT_TRUE(t_str(u"中").ToAnsi(buf, 10));
  EXPECT_STREQ(buf, "\xD6\xD0");
  EXPECT_FALSE(t_str(u"").ToAnsi(buf, 10));
  EXPECT_EQ(buf[0], 0);

  t_str s(u"old");
  // The second argument is a code page, 936 or 65001 here, and the result replaces the old text.
  EXPECT_TRUE(s.FromAnsi("\xD6\xD0x", 936));
  EXPECT_EQ(S(s), u"中x");
  EXPECT_TRUE(s.FromAnsi("\xE4\xB8\xAD", 65001));
  EXPECT_EQ(S(s), u"中");
  // A null source fails and keeps the text; an empty source fails too but empties it.
  EXPECT_FALSE(s.FromAnsi(nullptr, 936));
  EXPECT_EQ(S(s), u"中");
  EXPECT_FALSE(s.FromAnsi("", 936));
  EXPECT_TRUE(s.IsEmpty());
}

// Collects every segment until GetNextSeg gives null.
std::vector<std::u16string> Segments(const char16_t* line, const char16_t* extra = nullptr) {
  t_heap heap(4096);
  t_lineCutter cutter(heap);
  cutter.SetExtraSeparator(extra);
  cutter.SetLine(line);
  std::vector<std::u16string> out;
  while (const char16_t* seg = cutter.GetNextSeg()) out.emplace_back(seg);
  return out;
}

TEST(LineCutter, SplitsQuotedAndPlainSegments) {
  using V = std::vector<std::u16string>;
  // A quoted segment keeps its separators and turns a doubled quote into one. Blanks around a
  // segment and the line end are dropped.
  EXPECT_EQ(Segments(u"a, \"b,\"\"c\" ,d\r\n"), (V{u"a", u"b,\"c", u"d"}));
  // A trailing separator yields no empty segment but a leading one does; an empty line, or line
  // ends alone, yield none.
  EXPECT_EQ(Segments(u"a,"), (V{u"a"}));
  EXPECT_EQ(Segments(u",a"), (V{u"", u"a"}));
  EXPECT_EQ(Segments(u""), V{});
  EXPECT_EQ(Segments(u"\r\n\r"), V{});
  EXPECT_EQ(Segments(u"a;b", u";"), (V{u"a", u"b"}));
  // Leading blanks go, but the blank before the separator stays in "x y ".
  EXPECT_EQ(Segments(u"\t x y ,z"), (V{u"x y ", u"z"}));
  EXPECT_EQ(Segments(u"a,\"open"), (V{u"a"}));  // an unclosed quotation ends the line
  // Four quotes make one quoted segment holding a single doubled quote.
  EXPECT_EQ(Segments(u"\"\"\"\""), (V{u"\""}));

  t_heap heap(4096);
  t_lineCutter cutter(heap);
  cutter.SetLine(u"\"x");
  EXPECT_EQ(cutter.GetNextSeg(), nullptr);
  // After the end, further calls keep returning null.
  EXPECT_EQ(cutter.GetNextSeg(), nullptr);
  cutter.SetExtraSeparator(u"|;");
  // Membership is tested against each unit of the extra separator string.
  EXPECT_TRUE(cutter.IsOneExtraSeparator(u';'));
  EXPECT_FALSE(cutter.IsOneExtraSeparator(u','));
}

}  // namespace
