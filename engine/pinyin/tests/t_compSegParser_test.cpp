/*
 * Tests two string cutters. t_compSegParser splits a composition at segment ends held in an
 * lstring and numbers the segments from 1. t_candSegParser walks a candidate, taking each run of
 * letters as one segment and any other character alone.
 */
#include "pinyin/t_compSegParser.h"

#include <gtest/gtest.h>

#include "base/lstring.h"
#include "base/t_heap.h"
#include "pinyin/t_candSegParser.h"

TEST(t_compSegParser, SegmentsOfTheComposition) {
  t_heap heap(4096);
  const char16_t segValues[] = {2, 6, 9};
  unsigned char* segs = heap.DupStrToLstr(segValues, 3);
  t_compSegParser parser(u"xian'", nullptr);
  int length = -1;
  EXPECT_EQ(parser.GetPinyinCompAt(1, length), nullptr);  // no segments

  t_compSegParser p(u"xiana'", segs);
  const char16_t* s1 = p.GetPinyinCompAt(1, length);
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(std::u16string_view(s1, length), u"xi");
  const char16_t* s2 = p.GetPinyinCompAt(2, length);
  ASSERT_NE(s2, nullptr);
  // Segment 2 spans 2 to 6, the four characters ana' including the apostrophe, while its lstring
  // form in the next call holds only ana.
  EXPECT_EQ(length, 4);
  const unsigned char* l2 = p.GetPinyinLstrCompAt(heap, 2);
  ASSERT_NE(l2, nullptr);
  EXPECT_TRUE(n_lstring::IsEqualToSz(l2, u"ana", false));
  EXPECT_EQ(p.GetPinyinCompAt(3, length), nullptr);  // ends past the composition
  EXPECT_EQ(p.GetPinyinCompAt(0, length), nullptr);
  EXPECT_EQ(p.GetPinyinCompAt(4, length), nullptr);
}

TEST(t_candSegParser, CharactersAndLetterRuns) {
  t_heap heap(4096);
  unsigned char* cand = heap.DupStrToLstr(u"中文abc字1!", 8);
  t_candSegParser parser(cand);
  std::vector<int> lengths;
  int length = 0;
  while (parser.GetNextCandSeg(length) != nullptr) lengths.push_back(length);
  // The digit 1 and the ! each come out alone, so only a..z runs are joined; all 8 characters are
  // consumed.
  EXPECT_EQ(lengths, (std::vector<int>{1, 1, 3, 1, 1, 1}));
  EXPECT_EQ(parser.GetNGotChar(), 8);
}
