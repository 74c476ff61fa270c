#include "pinyin/t_keyMapIniParser.h"

#include <gtest/gtest.h>

#include "keymap_fixture.h"

namespace t_keyMapIniParser_test {
using namespace keymaptest;

TEST(t_keyMapIniParser, FuzzyFileSectionsVersionsAndSaving) {
  t_keyMapSettings s = DefaultSettings();
  WriteFile(s.userFolder, "Fuzzy.dat",
            "; comment\n[ Metadata ]\nversion = 1\n[Fuzzy]\nz=zh\nbad line\n=x\nc=\n[Gray]\nan=ang\n"
            "[Other]\nq=x\n[Commit]\nzi => zhi\nabcdefgh=zhi\n");
  t_error err;
  t_keyMapIniParser parser;
  ASSERT_TRUE(parser.LoadFuzzy(err, s));
  ASSERT_EQ(parser.GetFuzzyList().size(), 1u);
  EXPECT_TRUE(parser.GetFuzzyList()[0].Is(u"z", u"zh"));
  ASSERT_EQ(parser.GetGrayFuzzyList().size(), 1u);
  ASSERT_EQ(parser.GetCommittedFuzzyList().size(), 2u);
  EXPECT_TRUE(parser.GetCommittedFuzzyList()[0].Is(u"zi", u"zhi"));
  EXPECT_TRUE(parser.GetCommittedFuzzyList()[1].Is(u"", u"zhi"));  // 8 characters: stored empty

  // Pair editing: the eleven items and either order.
  parser.SetFuzzyByItem(1, t_keyMapIniParser::e_fuzzyGray);             // c, ch
  parser.SetFuzzyByItem(6, t_keyMapIniParser::e_fuzzyOn);               // an, ang: moves from gray to on
  EXPECT_EQ(parser.GetFuzzyItemType(0), t_keyMapIniParser::e_fuzzyOn);  // read as z=zh, stored order differs
  EXPECT_EQ(parser.GetFuzzyItemType(1), t_keyMapIniParser::e_fuzzyGray);
  EXPECT_EQ(parser.GetFuzzyItemType(6), t_keyMapIniParser::e_fuzzyOn);
  EXPECT_EQ(parser.GetFuzzyItemType(3), t_keyMapIniParser::e_fuzzyOff);
  parser.SetFuzzy(u"z", u"zh");  // already there as the file's (z, zh): not added twice
  EXPECT_EQ(parser.GetFuzzyList().size(), 2u);
  parser.SetNoFuzzy(u"z", u"zh");  // removes the file's (z, zh) too
  EXPECT_EQ(parser.GetFuzzyItemType(0), t_keyMapIniParser::e_fuzzyOff);
  parser.SetFuzzyByItem(0, t_keyMapIniParser::e_fuzzyOn);
  parser.SetNoFuzzy(u"zh", u"z");  // and the stored (zh, z) from the other side
  EXPECT_EQ(parser.GetFuzzyItemType(0), t_keyMapIniParser::e_fuzzyOff);
  parser.SetCommitFuzzy(u"shi", u"si");
  parser.SetCommitFuzzy(u"shi", u"si");

  // What is saved loads back the same.
  ASSERT_TRUE(parser.SaveFuzzy(err, s.userFolder));
  t_keyMapIniParser again;
  ASSERT_TRUE(again.LoadFuzzy(err, s));
  EXPECT_EQ(again.GetFuzzyItemType(1), t_keyMapIniParser::e_fuzzyGray);
  EXPECT_EQ(again.GetFuzzyItemType(6), t_keyMapIniParser::e_fuzzyOn);
  // The pair with an emptied side is written as "=>zhi" and skipped on reading.
  ASSERT_EQ(again.GetCommittedFuzzyList().size(), 2u);
  EXPECT_TRUE(again.GetCommittedFuzzyList()[1].Is(u"si", u"shi"));

  // Another version loads as empty lists and still succeeds.
  WriteFile(s.userFolder, "Fuzzy.dat", "[Metadata]\nversion=2\n[Fuzzy]\nz=zh\n[Commit]\nzi=>zhi\n");
  ASSERT_TRUE(again.LoadFuzzy(err, s));
  EXPECT_FALSE(again.HasFuzzy());
}

TEST(t_keyMapIniParser, CorrectionsAndSchemeCodes) {
  t_keyMapIniParser parser;
  t_error err;
  t_keyMapSettings s = DefaultSettings();
  WriteFile(s.userFolder, "correction.ini", "[Correction]\ngn=ng\niou=iu\nxxxxx=ang\n");
  ASSERT_TRUE(parser.LoadCorrection(err, s));
  std::u16string out[6];
  ASSERT_EQ(parser.FindCorrection(out, 6, u"zhuang"), 1);  // zhuaxxxxx would be too long
  EXPECT_EQ(out[0], u"zhuagn");
  EXPECT_EQ(parser.FindCorrection(out, 6, u"liu"), 1);
  EXPECT_EQ(out[0], u"liou");
  EXPECT_EQ(parser.FindCorrection(out, 6, u""), 0);

  // A lower-case one-letter line never replaces the built-in letter; an
  // upper-case one does, and codes come back lower-cased.
  WriteFile(s.userFolder, "s.ini", "[声母]\nzh=V\nb=X\n[韵母]\nV=Y\nong=S\n[零声母音节的韵母]\nang=OHX\nA=OA\n");
  ASSERT_TRUE(parser.LoadFileSp(err, t_path(s.userFolder, u"s.ini")));
  char16_t code[3];
  const struct {
    const char16_t* pinyin;
    int type;
    const char16_t* code;
  } cases[] = {{u"zh", 0, u"v"}, {u"b", 0, u"b"},      {u"v", 1, u"y"},    {u"ong", 1, u"s"},
               {u"a", 2, u"oa"}, {u"ang", 2, nullptr}, {u"ch", 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pinyin, c.pinyin + std::char_traits<char16_t>::length(c.pinyin)));
    ASSERT_EQ(parser.FindSp(code, 3, c.pinyin, c.type), c.code != nullptr);
    if (c.code != nullptr) {
      EXPECT_EQ(std::u16string_view(code), c.code);
    }
  }
}

}  // namespace t_keyMapIniParser_test
