/*
 * Tests how a syllable list, gram entries, words and word pairs are packed into a system core, and
 * how text files feed that packer. The packer is built from the syllable spellings; grams, words
 * and pairs are then added and checked, and Pack writes the result. t_sysModelText reads each text
 * file into the packer and keeps counts and the last error. Grams must be read before words and
 * pairs, because those refer to gram ids. BuildCore turns the packer into a core that t_sysDict
 * and t_gramInfo attach to and query.
 */
#include "dict/t_sysModelPacker.h"

#include <gtest/gtest.h>

#include <fstream>

#include "dict/t_gramInfo.h"
#include "dict/t_sysDict.h"
#include "dict/t_sysModelText.h"
#include "sysCoreFixture.h"

namespace t_sysModelPacker_test {
using namespace sysCoreTest;
using namespace n_coreFile;

namespace {

// Every refused input must give a negative AddWord result and leave a message in LastError.
TEST(SysModelPackerTest, RefusesWhatTheFormatCannotHold) {
  const struct {
    const char* what;
    std::u16string text;
    std::vector<int16_t> pys;
    int freq, gram;
    uint8_t attr;
  } words[] = {
      {"frequency code 2048", u"你", {ni}, 2048, 0, 0},
      {"negative frequency code", u"你", {ni}, -1, 0, 0},
      {"gram id of 18 bits", u"你", {ni}, 1, 131072, 0},
      {"12 syllables", u"你你你你你你你你你你你你", std::vector<int16_t>(12, ni), 1, 0, 0},
      {"12 units", u"你你你你你你你你你你你你", {ni}, 1, 0, 0},
      {"no syllables", u"你", {}, 1, 0, 0},
      {"unknown pinyin id", u"你", {11}, 1, 0, 0},
      {"attribute bit 7", u"你", {ni}, 1, 0, 0x80},
  };
  for (const auto& w : words) {
    // A fresh packer for each case keeps one refusal from affecting the next.
    t_sysModelPacker packer(kSyllables);
    EXPECT_LT(packer.AddWord(w.text, w.pys, w.freq, w.gram, w.attr), 0) << w.what;
    EXPECT_FALSE(packer.LastError().empty()) << w.what;
  }

  t_sysModelPacker packer(kSyllables);
  // Gram frequency codes and back-off values have upper bounds, and pairs need defined grams at
  // both ends.
  EXPECT_FALSE(packer.AddGram(16384, 0));
  EXPECT_FALSE(packer.AddGram(-1, 0));
  EXPECT_FALSE(packer.AddGram(1, 65536));
  EXPECT_FALSE(packer.AddPair(0, 1, 0));
  std::vector<unsigned char> out;
  EXPECT_FALSE(packer.Pack(out)) << "no words";
  // Grams take ids 1, 2, … in the order they are added. After one AddGram, this word's gram 2 does
  // not exist yet, so Pack fails until a second gram is added.
  ASSERT_GE(packer.AddWord(u"你", {ni}, 1, 2), 0);
  ASSERT_TRUE(packer.AddGram(1, 1));
  EXPECT_FALSE(packer.Pack(out)) << "gram 2 not defined";
  ASSERT_TRUE(packer.AddGram(1, 1));
  ASSERT_TRUE(packer.AddPair(1, 3, 0));
  EXPECT_FALSE(packer.Pack(out)) << "pair of gram 3";

  t_sysModelPacker full(kSyllables);
  // Ids run from 1 to kMaxGramId, so the next AddGram has no id left and is refused.
  for (int g = 1; g <= kMaxGramId; ++g) ASSERT_TRUE(full.AddGram(1, 1));
  EXPECT_FALSE(full.AddGram(1, 1)) << "gram 131,072";
}

// The level boundary falls between -270 (level 72) and -268 (level 90). Costs beyond the table
// clamp: -9999 packs like -512, and 9999 packs like 106. The flag selects a different set of
// levels.
TEST(SysModelPackerTest, PairCostsTakeTheNearestLevel) {
  const struct {
    int cost;
    bool flag;
    int value;
  } cases[] = {
      {-512, false, 0}, {-9999, false, 0}, {-300, false, 72},  {-270, false, 72}, {-268, false, 90}, {-158, false, 118},
      {0, false, 168},  {106, false, 206}, {9999, false, 206}, {-100, true, 139}, {-512, true, 1},   {253, true, 207},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t_sysModelPacker::PairValue(c.cost, c.flag), c.value) << c.cost << (c.flag ? " flagged" : "");
}

class SysModelTextTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = jxtest::MakeTempDir("text"); }

  // Writes the UTF-8 bytes as they are, with any BOM kept, and returns the path in UTF-16 for the
  // readers.
  std::u16string File(const std::string& name, const std::string& utf8) {
    std::ofstream(dir + "/" + name, std::ios::binary) << utf8;
    return U16(dir + "/" + name);
  }

  std::string dir;
};

TEST_F(SysModelTextTest, TextInputsPackIntoAWorkingDictionary) {
  const auto syllables = File("syllables.txt", "20091118\nge\nguo\nhao\nhua\nmen\nmin\nni\nqu\nren\nwen\nzhong\n");
  // Columns are text, unigram cost and back-off. Grams are numbered by line, so 中国 is 1, 人 is 2
  // and 你好 is 3, which is why GetUnigram(2) returns 300.
  const auto grams = File("grams.txt", "\xEF\xBB\xBF中国\t500\t40\n人\t300\t-5\n你好\t700\t400\n");
  // The last column is the gram id. The supplementary-plane word with gram 0 checks that surrogate
  // pairs survive packing and lookup.
  const auto words = File("words.txt",
                          "\xEF\xBB\xBF中国\tzhong'guo\t552\t1\n人\tren\t300\t2\n你好\tni'hao\t700\t3\n"
                          "\xF0\xA0\x80\x80\tqu\t900\t0\n");
  // A pair stores cost(second | first) - cost(second): 人 after 中国 gives
  // -200, kept (back-off of 中国 40); after 你好 +30, kept (你好's back-off
  // 400 leaves the neutral 350); after 人 +60, left out (人's back-off of -5
  // is held as 0, cheaper than any level near +60).
  const auto pairs = File("pairs.txt", "\xEF\xBB\xBF中国\t人\t100\n你好\t人\t330\n人\t人\t360\n");
  // Of these two lines, only the 人 line is matched; the 无 line is counted as unmatched.
  const auto names = File("names.txt", "\xEF\xBB\xBF人\tren\t2\t5\n无\twu\t2\t5\n");

  t_sysModelText text;
  std::vector<std::u16string> spellings;
  ASSERT_TRUE(text.ReadSyllables(syllables.c_str(), spellings)) << text.LastError();
  EXPECT_EQ(spellings, kSyllables);
  t_sysModelPacker packer(spellings);
  ASSERT_TRUE(text.ReadGrams(grams.c_str(), packer)) << text.LastError();
  ASSERT_TRUE(text.ReadWords(words.c_str(), packer)) << text.LastError();
  ASSERT_TRUE(text.ReadPairs(pairs.c_str(), packer)) << text.LastError();
  ASSERT_TRUE(text.ReadNames(names.c_str(), packer)) << text.LastError();
  EXPECT_EQ(text.Stats().pairsRead, 3);
  EXPECT_EQ(text.Stats().pairsKept, 2);
  EXPECT_EQ(text.Stats().names, 1);
  EXPECT_EQ(text.Stats().namesUnmatched, 1);

  // The packer is moved into the build, so it must not be used after this.
  const t_builtCore built = BuildCore(std::move(packer), "textcore");
  t_error err;
  t_lockerMemSharable lock;
  t_sysDict& dict = t_sysDict::Instance();
  t_gramInfo& model = t_gramInfo::Instance();
  // Dictionary and model attach to the same core file, so ids from FindPysWord index the same
  // grams.
  ASSERT_TRUE(dict.Attach(err, lock, U16(built.core).c_str(), false));
  ASSERT_TRUE(model.Attach(err, lock, U16(built.core).c_str(), false));
  int index = 0, offset = 0, gram = 0;
  EXPECT_TRUE(dict.FindPysWord(PysLstr({zhong, guo}).data(), TextLstr(u"中国").data(), index, offset, gram));
  EXPECT_EQ(gram, 1);
  EXPECT_TRUE(dict.FindPysWord(PysLstr({qu}).data(), TextLstr(u"\U00020000").data(), index, offset, gram));
  EXPECT_EQ(model.GetUnigram(2), 300);
  EXPECT_EQ(model.GetPureBigram(1, 2), PairCost(t_sysModelPacker::PairValue(-200, false)));
  EXPECT_EQ(model.GetPureBigram(3, 2), PairCost(t_sysModelPacker::PairValue(30, false)));
  EXPECT_EQ(model.GetPureBigram(2, 2), kNeutralBigram);
  bool found = false, flag = false;
  int extra = 0, position = -1;
  EXPECT_EQ(model.GetBigram(2, 1, false, found, flag, extra, position, 0, true), 0);  // negative back-off kept as 0
  model.Detach();
  dict.Detach();
}

// The error must name the file and its 1-based line. The unknown syllable haoo, for example, is
// reported at words.txt:2.
TEST_F(SysModelTextTest, BadLinesAreRefusedWithTheirPlace) {
  const auto syllables = File("syllables.txt", "ni\nhao\n");
  const auto grams = File("grams.txt", "你\t1\t1\n");
  const struct {
    const char* what;
    std::string words;
    const char* place;
  } cases[] = {
      {"unknown syllable", "你\tni\t1\t1\n好\thaoo\t1\t0\n", "words.txt:2"},
      {"count mismatch", "你好\tni\t1\t1\n", "words.txt:1"},
      {"missing field", "你\tni\t1\n", "words.txt:1"},
      {"not a number", "你\tni\tx\t1\n", "words.txt:1"},
      {"gram beyond grams", "你\tni\t1\t2\n", "words.txt:1"},
      {"frequency code 2048", "你\tni\t2048\t1\n", "words.txt:1"},
  };
  for (const auto& c : cases) {
    // A fresh reader and packer per case keep LastError specific to that case.
    t_sysModelText text;
    std::vector<std::u16string> spellings;
    ASSERT_TRUE(text.ReadSyllables(syllables.c_str(), spellings));
    t_sysModelPacker packer(spellings);
    ASSERT_TRUE(text.ReadGrams(grams.c_str(), packer));
    EXPECT_FALSE(text.ReadWords(File("words.txt", c.words).c_str(), packer)) << c.what;
    EXPECT_NE(text.LastError().find(c.place), std::string::npos) << c.what << ": " << text.LastError();
  }
  t_sysModelText text;
  std::vector<std::u16string> spellings;
  ASSERT_TRUE(text.ReadSyllables(syllables.c_str(), spellings));
  t_sysModelPacker packer(spellings);
  ASSERT_TRUE(text.ReadGrams(grams.c_str(), packer));
  // 他 is not among the grams read, so the pair cannot be resolved.
  EXPECT_FALSE(text.ReadPairs(File("pairs.txt", "你\t他\t5\n").c_str(), packer));
  // 16384 is above the frequency code AddGram accepts.
  EXPECT_FALSE(text.ReadGrams(File("grams2.txt", "他\t16384\t0\n").c_str(), packer));
  EXPECT_FALSE(text.ReadGrams(File("grams3.txt", "你\t1\t1\n").c_str(), packer)) << "listed twice";
  EXPECT_FALSE(text.ReadWords(U16(dir + "/absent.txt").c_str(), packer));
}

}  // namespace

}  // namespace t_sysModelPacker_test
