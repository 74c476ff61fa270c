/*
 * Tests the abbreviation loader and the entry-file helpers of the phrase map. The loader tests add
 * trigger, phrase and position triples under one trigger. They read the phrase list back through
 * FindAbbrNode, check the length limits on triggers and phrases, and compare the image size
 * CalcSize reports with the bytes Fill writes. The AbbrEntryFile fixture gives each test a
 * Phrases.ini path under MakeTempDir, and WriteAbbrEntry, ReadAbbrEntry and FiltData run on that
 * path, with the records or raw bytes checked afterwards.
 */
#include "auxdict/t_abbrLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aux_test_files.h"
#include "auxdict/t_abbrMap.h"
#include "testsupport/jx_test_support.h"

namespace {

// The trigger's phrases in list order as "text@position".
std::vector<std::u16string> List(const t_abbrLoader& loader, const char16_t* trigger) {
  std::vector<std::u16string> out;
  const auto* node = loader.FindAbbrNode(trigger);
  // An unknown trigger gives a null node and so an empty list. Each phrase is rendered with its
  // position in decimal, so both order and positions compare in one EXPECT_EQ.
  for (auto* p = node != nullptr ? node->phrases : nullptr; p != nullptr; p = p->next)
    out.push_back(std::u16string(p->text) + u"@" + auxtest::U16(std::to_string(p->position)));
  return out;
}

TEST(AbbrLoader, CollisionsPushOlderPhrasesDown) {
  struct Step {
    const char16_t* phrase;
    int16_t position;
    bool added;
  };
  struct Case {
    std::vector<Step> steps;
    std::vector<std::u16string> want;
  };
  // Each case runs on a fresh loader under the trigger "abc". added is what Add must return, so
  // false marks a text already under the trigger: it is either dropped as a repeat or moved to the
  // new position. In the cascade, d at 1 displaces c to 2, which displaces b to 3, which displaces
  // a to 4.
  const Case cases[] = {
      {{{u"first", 1, true}, {u"second", 1, true}}, {u"second@1", u"first@2"}},
      // y (newer, at 2) is passed before x is pushed to 2; the pushed phrase
      // is not compared again with those already passed.
      {{{u"x", 1, true}, {u"y", 2, true}, {u"z", 1, true}}, {u"z@1", u"y@2", u"x@2"}},
      // A cascade down the list.
      {{{u"a", 3, true}, {u"b", 2, true}, {u"c", 1, true}, {u"d", 1, true}}, {u"d@1", u"c@2", u"b@3", u"a@4"}},
      // The same text again: a duplicate, or a move to the new position.
      {{{u"x", 1, true}, {u"x", 1, false}}, {u"x@1"}},
      {{{u"x", 1, true}, {u"x", 5, false}}, {u"x@5"}},
  };
  for (const Case& c : cases) {
    t_abbrLoader loader;
    // Every step's result is checked, so a case fails at the first Add that accepts or refuses
    // against expectation.
    for (const Step& s : c.steps) EXPECT_EQ(loader.Add(u"abc", s.phrase, s.position), s.added);
    EXPECT_EQ(List(loader, u"abc"), c.want);
  }
}

TEST(AbbrLoader, RejectsOversizedTriggersAndPhrases) {
  t_abbrLoader loader;
  // A 21-character trigger is accepted and a 22-character one refused. A phrase is refused above
  // c_maxPhraseLen, and so is one of 65535 characters. Only the two accepted Adds count, one
  // phrase each under two triggers.
  EXPECT_TRUE(loader.Add(std::u16string(21, u'a').c_str(), u"x", 1));
  EXPECT_FALSE(loader.Add(std::u16string(22, u'a').c_str(), u"x", 1));
  EXPECT_FALSE(loader.Add(u"abc", std::u16string(65535, u'x').c_str(), 1));
  EXPECT_FALSE(loader.Add(u"abc", std::u16string(t_abbrLoader::c_maxPhraseLen + 1, u'x').c_str(), 1));
  EXPECT_TRUE(loader.Add(u"abc", std::u16string(t_abbrLoader::c_maxPhraseLen, u'x').c_str(), 1));
  EXPECT_EQ(loader.GetTriggerCount(), 2);
  EXPECT_EQ(loader.GetPhraseCount(), 2);
}

TEST(AbbrLoader, ImageSizeAndLayout) {
  t_abbrLoader empty;
  unsigned char zero[4] = {9, 9, 9, 9};
  ASSERT_EQ(empty.CalcSize(), 4u);
  // Fill must overwrite all four 9s, so an empty loader's whole image is zero bytes.
  ASSERT_TRUE(empty.Fill(zero, 4));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(zero), 4), std::string(4, '\0'));

  t_abbrLoader loader;
  // The flag is switched between the two Adds, so the two phrases are recorded under different
  // loading sources.
  loader.SetLoadingSys(false);
  loader.Add(u"b", u"xy", 3);
  loader.SetLoadingSys(true);
  loader.Add(u"a", u"z", 1);
  // 4 + 8 x 2 triggers + 5 x 2 phrases + 2 x (2 + 3) characters
  ASSERT_EQ(loader.CalcSize(), 40u);
  std::string image(40, '\0');
  // The buffer holds exactly CalcSize bytes, so a successful Fill shows the image needs no more
  // room than reported.
  ASSERT_TRUE(loader.Fill(reinterpret_cast<unsigned char*>(image.data()), 40));
  const std::string want = std::string(
                               "\x02\0\0\0"
                               "\x0c\0\0\0"
                               "\x19\0\0\0",
                               12) +
                           std::string(
                               "a\0\0\0"
                               "\x01\0"
                               "\x02\0"
                               "z\0"
                               "\x01\0"
                               "\x01",
                               13) +
                           std::string(
                               "b\0\0\0"
                               "\x01\0"
                               "\x04\0"
                               "x\0y\0"
                               "\x03\0"
                               "\x00",
                               15);
  EXPECT_EQ(image, want);
}

class AbbrEntryFile : public testing::Test {
 protected:
  std::string path = jxtest::MakeTempDir("abbr") + "/Phrases.ini";
  std::u16string Path() const { return jxtest::U16(path); }
};

TEST_F(AbbrEntryFile, WriteThenReadKeepsEveryRecord) {
  std::vector<t_abbrEntry> in(4);
  in[0] = {u"abc", u"hello", 3, true};
  // This record holds an empty line and a trailing line break, to check that a multi-line phrase
  // survives the round trip.
  in[1] = {u"abc", u"line one\r\n\r\nline two\r\n", 1, true};
  in[2] = {u"off", u"switched off", 2, false};
  in[3] = {u"zero", u"at zero", 0, true};
  ASSERT_TRUE(t_abbrMap::WriteAbbrEntry(in.data(), 4, Path().c_str()));

  std::vector<t_abbrEntry> out(10);
  ASSERT_EQ(t_abbrMap::ReadAbbrEntry(out.data(), 10, Path().c_str()), 4);
  // Only the first three records are compared field by field, because the fourth does not read
  // back as written.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::u16string(out[i].trigger.sz()), std::u16string(in[i].trigger.sz())) << i;
    EXPECT_EQ(std::u16string(out[i].phrase.sz()), std::u16string(in[i].phrase.sz())) << i;
    EXPECT_EQ(out[i].position, in[i].position) << i;
    EXPECT_EQ(out[i].checked, in[i].checked) << i;
  }
  // A checked record at position 0 reads back as switched off.
  EXPECT_EQ(out[3].position, 0);
  EXPECT_FALSE(out[3].checked);

  // The file is UTF-16LE behind the mark, opens with the comment block and
  // ends without a line break.
  const std::string bytes = auxtest::ReadBytes(path);
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE;\0", 4));
  EXPECT_NE(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));
  // substr(2) drops the mark so the snippet can be found mid-file. It shows a multi-line phrase
  // written as "abc,1=" followed by its lines.
  const std::string entry = auxtest::Utf16File(u"\r\nabc,3=hello\r\nabc,1=\r\nline one").substr(2);
  EXPECT_NE(bytes.find(entry), std::string::npos);
}

TEST_F(AbbrEntryFile, ReadingStopsAtTheMaximumAndMissingFileGivesNothing) {
  auxtest::WriteUtf16(path, u"a=1\nb=2\nc=3\nd=4\ne=5\n");
  std::vector<t_abbrEntry> out(5);
  // Five records exist, but the limit of 2 stops reading after "b". A missing file gives a count
  // of 0.
  EXPECT_EQ(t_abbrMap::ReadAbbrEntry(out.data(), 2, Path().c_str()), 2);
  EXPECT_EQ(std::u16string(out[1].trigger.sz()), u"b");
  EXPECT_EQ(t_abbrMap::ReadAbbrEntry(out.data(), 5, (Path() + u".missing").c_str()), 0);
}

TEST_F(AbbrEntryFile, FilterRemovesPhrasesHeldByTheFilterFile) {
  const std::string filter = path + ".filter";
  auxtest::WriteUtf16(path, u"abc,1=keep\nabc,2=drop\nabd,-3=off\n");
  // The filter holds abc,2=drop exactly, but "keep" only at position 5. Only "drop" goes, so both
  // text and position must match for a phrase to be filtered. The -3 line survives and reads back
  // switched off.
  auxtest::WriteUtf16(filter, u"abc,2=drop\nabc,5=keep\n");
  t_error err;
  ASSERT_TRUE(t_abbrMap::FiltData(err, Path().c_str(), (Path() + u".filter").c_str()));
  std::vector<t_abbrEntry> out(5);
  ASSERT_EQ(t_abbrMap::ReadAbbrEntry(out.data(), 5, Path().c_str()), 2);
  EXPECT_EQ(std::u16string(out[0].phrase.sz()), u"keep");
  EXPECT_EQ(std::u16string(out[1].phrase.sz()), u"off");
  EXPECT_FALSE(out[1].checked);
  // A missing phrase file is nothing to filter; a missing filter is an error.
  EXPECT_TRUE(t_abbrMap::FiltData(err, (Path() + u".none").c_str(), (Path() + u".filter").c_str()));
  EXPECT_FALSE(t_abbrMap::FiltData(err, Path().c_str(), (Path() + u".none").c_str()));
}

}  // namespace
