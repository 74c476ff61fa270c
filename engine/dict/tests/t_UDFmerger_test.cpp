/*
 * Tests t_UDFmerger::Merge, which combines dictionaries a and b in a temporary folder into c. It
 * returns 0 on success and a distinct negative code for each failure. The fixture writes both
 * inputs with WriteChecked and merges them. ReadC then reads c back through its header, the
 * skipped pinyin map and LoadPys. The tests check how counts, times and flags of shared words are
 * combined, and which input faults give which code.
 */
#include "dict/t_UDFmerger.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/t_fileBuffer.h"
#include "t_usrDictTestFile.h"
#include "testsupport/jx_test_support.h"

namespace t_UDFmerger_test {
namespace {

using namespace usrdicttest;

const t_bytes kNi = Pys({200});
const t_bytes kWo = Pys({300});
const t_bytes kTa = Pys({250});

class MergerTest : public ::testing::Test {
 protected:
  void SetUp() override { m_dir = jxtest::MakeTempDir("merge"); }
  t_path P(const char* name) const { return t_path(U16(m_dir + "/" + name).c_str()); }

  // flag is passed as Merge's last argument; CombinesNameTypes shows it changes how flags combine.
  int Merge(const std::string& a, const std::string& b, bool flag = false) {
    WriteChecked(m_dir + "/a", a);
    WriteChecked(m_dir + "/b", b);
    t_error err;
    return t_UDFmerger().Merge(err, P("a"), P("b"), P("c"), flag);
  }
  // The three reads share one stream and must follow the file's order: header, then pinyin map,
  // then entries.
  t_UDFmerger::t_file ReadC() {
    t_error err;
    t_fileBufferRead in;
    t_UDFmerger::t_file c;
    EXPECT_TRUE(in.Open(err, P("c"), nullptr, t_fileBufferRead::e_verifyBlock));
    EXPECT_TRUE(c.header.Read(err, in));
    EXPECT_TRUE(t_UDFmerger::SkipPyMap(err, in));
    EXPECT_TRUE(t_UDFmerger::LoadPys(err, in, c));
    return c;
  }

  std::string m_dir;
};

// A's clock is 100 and B's is 1000. A word's age is its clock minus its time, and the merged time
// is C's clock minus the smaller age.
TEST_F(MergerTest, KeepsTheLargerCountAndTheNewerTimeOnOneClock) {
  t_fileLayout a;
  a.pseudoTime = 100;
  t_fileLayout b;
  b.pseudoTime = 1000;
  ASSERT_EQ(Merge(Content({{kNi, u"你", 3, 0, 90}, {kTa, u"他", 1, 0, 500}, {kWo, u"我", 1, 0, 50}}, a),
                  Content({{kNi, u"你", 7, 0, 500}, {kWo, u"窝", 2, 0x1, 990}}, b)),
            0);
  const t_UDFmerger::t_file c = ReadC();
  // C takes the later clock, 1000.
  EXPECT_EQ(c.header.pseudoTime, 1000u);
  EXPECT_EQ(c.header.pyCount, 3);
  // Four words in three entries, 你, 他 and 我 plus 窝; freqSum adds the kept counts, 11.
  EXPECT_EQ(c.header.wordCount, 4);
  EXPECT_EQ(c.header.freqSum, 7u + 1 + 1 + 2);
  ASSERT_EQ(c.entries.size(), 3u);
  // 你: age 10 in A, 500 in B: the newer is A's.
  EXPECT_EQ(c.entries[0].words[0].count, 7);
  // Count is the larger, 7. Time is 1000 − 10 = 990.
  EXPECT_EQ(c.entries[0].words[0].time, 990u);
  // 他: a time ahead of A's clock becomes 1.
  EXPECT_EQ(c.entries[1].words[0].time, 1u);
  // wo: A's word moved onto C's clock, B's word copied with its flags.
  ASSERT_EQ(c.entries[2].words.size(), 2u);
  // 我 at 50 on A's clock has age 50, so 1000 − 50 = 950.
  EXPECT_EQ(c.entries[2].words[0].time, 950u);
  EXPECT_EQ(c.entries[2].words[1].flags, 0x1);
  EXPECT_EQ(c.entries[2].words[1].time, 990u);
}

// The same word sits in both files with flags a and b; out is the flags expected in c. For
// example, 1 and 2 give 0 without flag and 1 with it.
TEST_F(MergerTest, CombinesNameTypes) {
  struct {
    uint16_t a, b;
    bool flag;
    uint16_t out;
  } cases[] = {{1, 2, false, 0},   {3, 1, false, 1}, {2, 0, false, 2}, {0x4 | 1, 0x4 | 1, false, 0x4 | 1},
               {0x4, 0, false, 0}, {1, 2, true, 1}};
  for (const auto& k : cases) {
    ASSERT_EQ(Merge(Content({{kNi, u"你", 1, k.a, 1}}), Content({{kNi, u"你", 1, k.b, 1}}), k.flag), 0);
    EXPECT_EQ(ReadC().entries[0].words[0].flags, k.out) << k.a << " " << k.b;
  }
}

TEST_F(MergerTest, ReportsEachFailure) {
  const std::string good = Content({{kNi, u"你"}});
  std::string negative = good;
  // Bytes 20 to 23 become all ones. Only B carries this fault, and it gives −4.
  negative.replace(20, 4, std::string("\xFF\xFF\xFF\xFF", 4));  // P = -1
  t_fileLayout fewWords;
  // fewWords keeps the body's one word but declares zero words in the header.
  fewWords.w = 0;  // the body holds more words than the header says
  std::string bigTable = good;
  bigTable.replace(44, 4, std::string("\xBA\x01\x00\x00", 4));  // 442 names
  t_fileLayout v0;
  v0.magic = 0x55440101;
  // Faults in A give −3. The same magic in B passes, and a missing A or B gives −1 or −2.
  EXPECT_EQ(Merge(good, negative), -4);
  EXPECT_EQ(Merge(bigTable, good), -3);
  EXPECT_EQ(Merge(Content({{kNi, u"你"}}, v0), good), -3);
  EXPECT_EQ(Merge(Content({{kNi, u"你"}}, fewWords), good), -3);
  EXPECT_EQ(Merge(good, Content({{kNi, u"你"}}, v0)), 0);  // B's magic is not checked
  t_error err;
  EXPECT_EQ(t_UDFmerger().Merge(err, P("none"), P("b"), P("c"), false), -1);
  EXPECT_EQ(t_UDFmerger().Merge(err, P("a"), P("none"), P("c"), false), -2);
}

}  // namespace

}  // namespace t_UDFmerger_test
