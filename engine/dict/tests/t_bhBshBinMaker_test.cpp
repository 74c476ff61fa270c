/*
 * Tests t_bhBshBinMaker, which builds a stroke and component table from a stroke file, a split
 * file and a code-letter file, and t_sysBhBsh, which reads the built image back.
 * bhbshtest::t_sources lays out the source files and runs the build. The tests cover parsing of
 * stroke lines with their log messages, the contents of a built table, byte-identical rebuilds,
 * refusal of sources the format cannot hold (leaving no output), and failure when any one source
 * is missing.
 */
#include "dict/t_bhBshBinMaker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "base/lstring.h"
#include "bhBshTestData.h"
#include "dict/t_sysBhBsh.h"
#include "testsupport/jx_test_support.h"

namespace t_bhBshBinMaker_test {
namespace {

using jxtest::Utf8;

using bhbshtest::c_bom;

class BhBshBinMakerTest : public testing::Test {
 protected:
  // Runs once before any test in the suite.
  static void SetUpTestSuite() { bhbshtest::AttachTables(); }
};

// Returns an empty vector when the character has no stroke group. Otherwise it reads GetLen stroke
// codes starting at index 2 of the group's lstring.
std::vector<int> GroupCodes(const t_bhBshBinMaker::t_nodeHzBh* node) {
  std::vector<int> out;
  if (node->group != nullptr)
    for (int i = 0; i < n_lstring::GetLen(node->group->strokes); ++i) out.push_back(node->group->strokes[2 + i]);
  return out;
}

TEST_F(BhBshBinMakerTest, StrokeLines) {
  // Each line tests one parsing rule: four characters are accepted, and every other line is
  // skipped with a log message.
  const std::string text = c_bom +
                           "丁,12hs,\"dīng\"\n"           // digits, then letters: the digits only
                           "七,hz, \"qī\" ,2\n"           // blanks before a segment
                           "丁,hs,\"dīng\"\n"             // repeated character
                           "a,hs,\"a\"\n"                 // not a character
                           "万\n"                         // no strokes
                           "三,x1,\"sān\"\n"              // no stroke key first
                           "上,shh,\"shàng,shang,xx\"\n"  // an unreadable reading is dropped
                           "下,hsn\n" +                   // no reading
                           "丈," +
                           std::string(39, 'h') + ",\"zhàng\"\n";  // too long to store
  bhbshtest::t_sources sources("strokelines", text);
  t_bhBshBinMaker maker;
  t_heap heap(131064);
  ASSERT_TRUE(maker.reset());
  // LoadBh returns the count of accepted characters: 丁, 七, 上 and 下.
  ASSERT_EQ(maker.LoadBh(heap, dicttest::U16(sources.strokes).c_str(), dicttest::U16(sources.log).c_str()), 4);
  struct Expect {
    char16_t hz;
    std::vector<int> strokes;
    int readings;
  };
  // The expected codes show h as 1, s as 2, n as 4 and z as 5. For example, 上 "shh" gives {2, 1,
  // 1}, and the xx reading is dropped, leaving 2 readings.
  const Expect expected[] = {{u'丁', {1, 2}, 1}, {u'七', {1, 5}, 1}, {u'上', {2, 1, 1}, 2}, {u'下', {1, 2, 4}, 0}};
  for (const Expect& e : expected) {
    int32_t index = 0;
    ASSERT_TRUE(maker.findHzBh(e.hz, index));
    EXPECT_EQ(GroupCodes(maker.HzAt(index)), e.strokes);
    EXPECT_EQ(maker.HzAt(index)->readingCount, e.readings);
  }
  const std::string log = dicttest::ReadFile(sources.log);
  // Each message is searched for as UTF-8 text anywhere in the log, so order does not matter.
  for (const char16_t* message :
       {u" 重复汉字：丁,hs,\"dīng\" ", u" 错误汉字，跳过：a,hs", u" 错误行，缺少笔画信息: 万 ",
        u"跳过错误笔画串行：三,x1", u"无法解析 xx", u"缺少读音: 下,hsn", u"跳过错误笔画串行：丈"})
    EXPECT_NE(log.find(Utf8(message)), std::string::npos) << Utf8(message);
}

TEST_F(BhBshBinMakerTest, BuildsTheTable) {
  bhbshtest::t_sources sources("build");
  ASSERT_TRUE(sources.Build());
  const std::string image = dicttest::ReadFile(sources.out);
  t_sysBhBsh table;
  t_error err;
  // The image is attached from memory, and the version and counts are read straight from it.
  ASSERT_TRUE(table.AttachMemory(err, image.data(), image.size(), u"ruzu_annex.bin"));
  EXPECT_EQ(table.GetVersion(), 20101217);
  // Groups: hs, hhs, hsh, hspn, hspnhspn, szh, szhs, zsh, znh, znhzsh.
  EXPECT_EQ(table.BhCount(), 10);

  struct Split {
    char16_t hz;
    std::vector<char16_t> units;  // empty: no split record
  };
  // units holds the split's parts in order; an empty list means GetPartsForZi must find no record.
  const Split splits[] = {
      {u'好', {u'女', u'子'}},
      {u'中', {u'口', 2}},            // the approximate component's stroke
      {u'森', {u'*', u'木', u'林'}},  // no approximate 木: * stays as the mark
      {u'街', {u'行', u'土'}},        // 行 settled by the code-letter file
      {u'干', {}},                    // 丁 has no reading
      {u'张', {}},                    // 长 has readings with different letters
      {u'口', {}},                    // one part only
  };
  for (const Split& s : splits) {
    SCOPED_TRACE(static_cast<int>(s.hz));
    int32_t count = 0;
    const uint8_t* units = nullptr;
    std::vector<char16_t> got;
    if (table.GetPartsForZi(s.hz, count, units))
      for (int32_t i = 0; i < count; ++i) got.push_back(static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8));
    EXPECT_EQ(got, s.units);
  }
  // Code letters: from a single reading, from the code-letter file, none.
  int32_t index = 0;
  // 255 means no code letter. It is also what the loop uses for a character FindHzIndex cannot
  // find.
  const std::pair<char16_t, uint8_t> letters[] = {{u'女', 'n'}, {u'行', 'x'}, {u'林', 'l'}, {u'丁', 255}, {u'长', 255}};
  for (const auto& [hz, letter] : letters) {
    const bool found = FindHzIndex(hz, table.Items(), table.HzBhCount(), index);
    EXPECT_EQ(found ? table.Items()[index].codeLetter : 255, letter) << static_cast<int>(hz);
  }
  // Readings keep the stroke file's order.
  t_str readings;
  // The return value is the reading count; readings are joined by commas in source order.
  EXPECT_EQ(table.GetHzPyWithTone(u'好', readings), 2);
  EXPECT_TRUE(readings.Equals(u"hǎo,hào"));

  const std::string log = dicttest::ReadFile(sources.log);
  for (const char16_t* message : {u"缺少读音: @,hs", u"拆字信息太短: 口口", u"多音偏旁“长", u"找不到 丁",
                                  u"缺少近似部件的笔画信息: 木 of 森*木林", u"从拆字文件中成功加载 6 个结构字"})
    EXPECT_NE(log.find(Utf8(message)), std::string::npos) << Utf8(message);
}

TEST_F(BhBshBinMakerTest, BuildingTwiceGivesTheSameBytes) {
  bhbshtest::t_sources sources("twice");
  ASSERT_TRUE(sources.Build());
  // bhbshtest::BuiltImage is a separate build of the same sources, so equal bytes show the build
  // is repeatable.
  EXPECT_EQ(dicttest::ReadFile(sources.out), bhbshtest::BuiltImage());
}

// Sources beyond what the format holds fail the build and leave no file.
TEST_F(BhBshBinMakerTest, RefusesWhatTheFormatCannotHold) {
  std::string sameStrokes = c_bom;
  // 256 characters all have the stroke string "h", so all fall into one stroke group.
  for (char16_t ch = u'一'; ch < u'一' + 256; ++ch) sameStrokes += Utf8(std::u16string(1, ch).c_str()) + ",h\n";
  // More than 32,767 reading entries before the last character's readings.
  std::string manyReadings = c_bom;
  // 16,400 characters with two readings each give 32,800 reading entries.
  int chars = 0;
  for (char16_t ch = 0x3400; chars < 16400; ++ch, ++chars)
    manyReadings += Utf8(std::u16string(1, ch).c_str()) + ",hs,\"a,o\"\n";
  for (const std::string& text : {sameStrokes, manyReadings}) {
    bhbshtest::t_sources sources("capacity", text);
    EXPECT_FALSE(sources.Build());
    // A failed build must leave the output empty or absent.
    EXPECT_TRUE(dicttest::ReadFile(sources.out).empty());
  }
}

// Each call replaces one of the three sources with a file that does not exist, and each must fail.
TEST_F(BhBshBinMakerTest, MissingSourcesFail) {
  bhbshtest::t_sources sources("missing");
  t_bhBshBinMaker maker;
  const std::u16string absent = dicttest::U16(sources.dir + "/absent.txt");
  EXPECT_FALSE(maker.makeBin(absent.c_str(), dicttest::U16(sources.splits).c_str(),
                             dicttest::U16(sources.codes).c_str(), dicttest::U16(sources.out).c_str(),
                             dicttest::U16(sources.log).c_str()));
  EXPECT_FALSE(maker.makeBin(dicttest::U16(sources.strokes).c_str(), absent.c_str(),
                             dicttest::U16(sources.codes).c_str(), dicttest::U16(sources.out).c_str(),
                             dicttest::U16(sources.log).c_str()));
  EXPECT_FALSE(maker.makeBin(dicttest::U16(sources.strokes).c_str(), dicttest::U16(sources.splits).c_str(),
                             absent.c_str(), dicttest::U16(sources.out).c_str(), dicttest::U16(sources.log).c_str()));
}

}  // namespace

}  // namespace t_bhBshBinMaker_test
