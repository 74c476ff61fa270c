/*
 * Exercises the bigram model attached from a built core file, after the word dictionary that sits
 * in front of it in the same file. The fixture attaches both singletons, detaches them after each
 * test, and wraps GetBigram so each case reads the cost together with the found, flag and extra
 * outputs. The cases cover stored, unknown and capped pair costs, a different model attached in
 * turn, the adaptor's combined scores, half grams, gram ids past 16 bits, and refusal of damaged
 * model data.
 */
#include "dict/t_gramInfo.h"

#include <gtest/gtest.h>

#include <functional>

#include "dict/t_gramAdaptor.h"
#include "dict/t_sysDict.h"
#include "sysCoreFixture.h"

namespace t_gramInfo_test {
using namespace sysCoreTest;
using namespace n_coreFile;
using namespace n_byteCoding;

namespace {

class GramInfoTest : public ::testing::Test {
 protected:
  // Both objects are process-wide singletons, so each test must leave them unattached for the
  // next.
  void TearDown() override {
    model.Detach();
    t_sysDict::Instance().Detach();
  }

  // Attaches the word dictionary and then the model of one file.
  bool Attach(const std::string& path) {
    // Short-circuits: the model is not attached when the dictionary fails.
    return t_sysDict::Instance().Attach(err, lock, U16(path).c_str(), false) &&
           model.Attach(err, lock, U16(path).c_str(), false);
  }

  // Passes half and back-off to GetBigram and copies the found flag, pair flag and extra value to
  // whichever pointers are given; position starts at -1 on each call.
  int Bigram(int a, int b, bool half, bool backoff, bool* found = nullptr, bool* flag = nullptr, int* extra = nullptr) {
    bool f = false, fl = false;
    int x = 0, position = -1;
    const int cost = model.GetBigram(a, b, half, f, fl, x, position, 0, backoff);
    if (found != nullptr) *found = f;
    if (flag != nullptr) *flag = fl;
    if (extra != nullptr) *extra = x;
    return cost;
  }

  t_error err;
  t_lockerMemSharable lock;
  t_gramInfo& model = t_gramInfo::Instance();
};

TEST_F(GramInfoTest, StoredPairsGiveTheirLevelAndUnknownPairsTheNeutralCost) {
  const t_builtCore built = BuildCore(MakePacker(), "gram");
  ASSERT_TRUE(Attach(built.core));
  // Gram 8 has unigram 1008; ids 0 and 15 lie outside the 15 grams and give kUnknownUnigram.
  EXPECT_EQ(model.GetCount(), 15);
  EXPECT_EQ(model.GetUnigram(8), 1008);
  EXPECT_EQ(model.GetUnigram(0), kUnknownUnigram);
  EXPECT_EQ(model.GetUnigram(15), kUnknownUnigram);

  // An unknown pair costs the neutral 350 and reports not found; among these cases only 8,4
  // carries the flag.
  const struct {
    int a, b;
    bool half, backoff;
    int cost;
    bool found, flag;
  } cases[] = {
      {8, 5, false, false, -296, true, false},  {8, 5, true, true, -296, true, false},
      {8, 4, false, false, -95, true, true},    {5, 8, false, false, 350, false, false},  // unknown pair
      {5, 8, true, true, 350, false, false},   // back-off 500 does not lower it
      {7, 5, false, true, 100, false, false},  // back-off 100 does
      {7, 2, false, true, 100, true, false},   // and caps a stored 106
      {7, 2, false, false, 106, true, false},   {0, 5, false, false, 350, false, false},
      {8, 15, false, false, 350, false, false},  // 15 is not a gram
  };
  for (const auto& c : cases) {
    // found starts true so that an unknown pair must clear it.
    bool found = true, flag = false;
    EXPECT_EQ(Bigram(c.a, c.b, c.half, c.backoff, &found, &flag), c.cost) << c.a << "," << c.b;
    EXPECT_EQ(found, c.found) << c.a << "," << c.b;
    EXPECT_EQ(flag, c.flag) << c.a << "," << c.b;
  }
  // GetPureBigram reads the stored cost alone: -296 for 8,5 and the neutral 350 for an id far past
  // the grams. With no half grams, getHalfBigram also falls back to 350.
  EXPECT_EQ(model.GetPureBigram(8, 5), -296);
  EXPECT_EQ(model.GetPureBigram(8, 99999), 350);
  EXPECT_EQ(model.getHalfBigram(8, 5), 350);  // no half grams
}

// Lookups are remembered per thread; a model attached in place of another
// answers with its own pairs, whole answers (half grams, back-off) and pure
// pairs alike.
TEST_F(GramInfoTest, AModelAttachedAgainAnswersWithItsOwnPairs) {
  // The second model stores 5,8 with the flagged cost, a pair the first model lacks.
  t_sysModelPacker other = MakePacker();
  ASSERT_TRUE(other.AddPair(5, 8, kFlaggedPairCost, true));  // unknown in the first model
  const t_builtCore first = BuildCore(MakePacker(), "gram-first");
  const t_builtCore second = BuildCore(std::move(other), "gram-second");
  // Two rounds switch models twice, so an answer remembered from one model must not be returned
  // after the other is attached.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Attach(first.core));
    bool found = true, flag = true;
    // Each lookup is asked twice, the second time after the per-thread memory already holds the
    // first answer.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Bigram(5, 8, false, false, &found, &flag), 350);
      EXPECT_FALSE(found);
      EXPECT_EQ(Bigram(5, 8, true, true, &found), 350);
      EXPECT_EQ(model.GetPureBigram(5, 8), 350);
    }
    model.Detach();
    t_sysDict::Instance().Detach();
    ASSERT_TRUE(Attach(second.core));
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Bigram(5, 8, false, false, &found, &flag), -95);
      EXPECT_TRUE(found);
      EXPECT_TRUE(flag);
      EXPECT_EQ(Bigram(5, 8, true, true, &found), -95);
      EXPECT_EQ(model.GetPureBigram(5, 8), -95);
    }
    model.Detach();
    t_sysDict::Instance().Detach();
  }
}

TEST_F(GramInfoTest, AdaptorAddsUnigramsOnlyToStoredPairs) {
  const t_builtCore built = BuildCore(MakePacker(), "adaptor");
  ASSERT_TRUE(Attach(built.core));
  // The score is the pair cost plus the unigrams of both grams, so 8,5 gives -296 + 1005 + 1008 =
  // 1717; unknown pairs and invalid ids give kNoBigram.
  const t_gramAdaptor adaptor(&model);
  // With needFlag true, a flagged pair keeps its full score, and a pair without the flag keeps its
  // score but reports not found.
  const struct {
    int previous, current;
    bool needFlag;
    int score;
    bool found;
  } cases[] = {
      {0, 5, false, t_gramAdaptor::kNoBigram, false},
      {8, -1, false, t_gramAdaptor::kNoBigram, false},
      {5, 8, false, t_gramAdaptor::kNoBigram, false},
      {8, 5, false, -296 + 1005 + 1008, true},
      {8, 5, true, -296 + 1005 + 1008, false},       // flag needed but clear
      {8, 4, false, -95 - 200 + 1004 + 1008, true},  // flag lowers the score
      {8, 4, true, -95 + 1004 + 1008, true},
      {7, 2, false, 100 + 1002 + 1007, true},  // back-off below the pair
  };
  for (const auto& c : cases) {
    // found starts opposite to the expected value, so every case proves it is written.
    bool found = !c.found;
    EXPECT_EQ(adaptor.getGram_BiPlusUni(c.previous, c.current, found, c.needFlag), c.score)
        << c.previous << "," << c.current;
    EXPECT_EQ(found, c.found) << c.previous << "," << c.current;
  }
  EXPECT_EQ(adaptor.getUnigram(3), 1003);
  EXPECT_EQ(adaptor.getUnigram(0), kUnknownUnigram);
}

TEST_F(GramInfoTest, HalfGramsStandInForMissingPairs) {
  t_sysModelPacker packer(kSyllables);
  ASSERT_GE(packer.AddWord(u"你", {ni}, 1, 1), 0);
  ASSERT_TRUE(packer.AddGram(100, 500));
  ASSERT_TRUE(packer.AddGram(100, 500));
  ASSERT_TRUE(packer.AddGram(100, 500, 0x11, 0, 1));  // right half 1
  ASSERT_TRUE(packer.AddGram(100, 500, 0, 2, 0));     // left half 2
  ASSERT_TRUE(packer.AddPair(1, 4, -296));
  ASSERT_TRUE(packer.AddPair(3, 2, -458));
  const t_builtCore built = BuildCore(std::move(packer), "half");
  ASSERT_TRUE(Attach(built.core));
  // The half cost averages the stored -458 with the neutral 350 using integer division: -108 / 2 =
  // -54.
  EXPECT_EQ(model.getHalfBigram(3, 4), (-458 + 350) / 2);
  int extra = 0;
  bool found = true;
  // GetBigram with half grams on gives the same value, still reports not found, and sets extra to
  // 8.
  EXPECT_EQ(Bigram(3, 4, true, false, &found, nullptr, &extra), (-458 + 350) / 2);
  EXPECT_FALSE(found);
  EXPECT_EQ(extra, 8);
  EXPECT_EQ(Bigram(3, 4, false, false), 350);
  // GetPattern returns the pattern given to AddGram, 0x11 for gram 3, and 0 for gram 0.
  EXPECT_EQ(model.GetPattern(3), 0x11);
  EXPECT_EQ(model.GetPattern(0), 0);
}

TEST_F(GramInfoTest, HighRangeGramsAreFoundInTheirParts) {
  t_sysModelPacker packer(kSyllables);
  ASSERT_GE(packer.AddWord(u"你", {ni}, 1, 70000), 0);
  // Seventy thousand grams push ids past 65535; each gram's first AddGram argument, g % 3000,
  // comes back as its unigram.
  for (int g = 1; g <= 70000; ++g) ASSERT_TRUE(packer.AddGram(g % 3000, 500));
  const struct {
    int a, b, cost;
  } pairs[] = {{5, 6, -512}, {5, 66000, -458}, {66000, 5, -404}, {66000, 66001, -350}, {65535, 65536, -296}};
  for (const auto& p : pairs) ASSERT_TRUE(packer.AddPair(p.a, p.b, p.cost));
  const t_builtCore built = BuildCore(std::move(packer), "high");
  ASSERT_TRUE(Attach(built.core));
  // The count is one more than the grams added.
  EXPECT_EQ(model.GetCount(), 70001);
  for (const auto& p : pairs) EXPECT_EQ(model.GetPureBigram(p.a, p.b), p.cost) << p.a << "," << p.b;
  // Pairs that were not stored, mixing a high and a low id in either order, fall back to 350.
  EXPECT_EQ(model.GetPureBigram(66000, 6), 350);
  EXPECT_EQ(model.GetPureBigram(6, 66000), 350);
  EXPECT_EQ(model.GetUnigram(69999), 69999 % 3000);
  int index = 0, offset = 0, gram = 0;
  // The word dictionary returns the gram id 70000 given to AddWord.
  ASSERT_TRUE(t_sysDict::Instance().FindPysWord(PysLstr({ni}).data(), TextLstr(u"你").data(), index, offset, gram));
  EXPECT_EQ(gram, 70000);
}

// Damage to the model's part of an exact copy of the file; the word
// dictionary in front of it stays intact and attaches.
TEST_F(GramInfoTest, RefusesTruncatedOrDamagedModels) {
  const t_builtCore built = BuildCore(MakePacker(), "gramdamage");
  // The intact bytes are kept so each case damages a fresh copy and changes one thing only.
  const std::vector<unsigned char> good = ReadBytes(built.core);
  ASSERT_TRUE(Attach(built.core));
  // The model data begins where the dictionary ends; its first part follows the model header and
  // 15 gram records.
  const size_t at = static_cast<size_t>(t_sysDict::Instance().GetSize());
  const size_t part0 = at + kModelHeaderSize + 15 * kGramRecordSize;
  const struct {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
  } cases[] = {
      {"one byte short", [](auto& f) { f.pop_back(); }},
      {"no model", [&](auto& f) { f.resize(at); }},
      {"wrong format", [&](auto& f) { Set32(f.data() + at, kBigramFormat + 1); }},
      {"format 0", [&](auto& f) { Set32(f.data() + at, 0); }},
      {"gram count beyond the file", [&](auto& f) { Set32(f.data() + at + 8, 100000); }},
      {"gram count beyond 17 bits", [&](auto& f) { Set32(f.data() + at + 8, 131073); }},
      {"half gram beyond the grams", [&](auto& f) { Set16(f.data() + at + kModelHeaderSize + 10 + 6, 15); }},
      {"too few index entries", [&](auto& f) { Set32(f.data() + part0 + 8, 14); }},
      {"index past the pairs", [&](auto& f) { Set32(f.data() + part0 + kPartHeaderSize + 14 * 4, 99); }},
      {"index going down", [&](auto& f) { Set32(f.data() + part0 + kPartHeaderSize, 1); }},
  };
  for (const auto& c : cases) {
    // Each case writes its damaged copy over the same file.
    std::vector<unsigned char> bad = good;
    c.damage(bad);
    const std::string path = built.dir + "/damaged.bin";
    WriteBytes(path, bad);
    // The dictionary still attaches from every damaged file, so the refusal comes from the model
    // alone; the refused model stays unattached and answers with kUnknownUnigram.
    ASSERT_TRUE(t_sysDict::Instance().Attach(err, lock, U16(path).c_str(), false)) << c.what;
    EXPECT_FALSE(model.Attach(err, lock, U16(path).c_str(), false)) << c.what;
    EXPECT_FALSE(model.IsAttached()) << c.what;
    EXPECT_EQ(model.GetUnigram(8), kUnknownUnigram) << c.what;
  }
  EXPECT_TRUE(Attach(built.core));
}

}  // namespace

}  // namespace t_gramInfo_test
