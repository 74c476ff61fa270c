/*
 * Tests t_pyHzBinMaker, which reads a syllable list, unigram and bigram files and a readings file,
 * then writes the pinyin and character tables. Each output is checked by attaching it with
 * t_sysCopusPy or t_sysCopusHz. The fixture writes every input into a temporary directory. The
 * unigram, bigram and readings loaders need LoadPy to have succeeded after ResetBuffer. The cases
 * check each input line strictly and test the character table's size limits. A refused dump leaves
 * any existing output file untouched.
 */
#include "dict/t_pyHzBinMaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dict/t_sysCopusHz.h"
#include "dict/t_sysCopusPy.h"
#include "dictTestData.h"
#include "testsupport/jx_test_support.h"

namespace t_pyHzBinMaker_test {
namespace {

using dicttest::U16;

// UTF-8 byte order mark placed before every readings file here.
const std::string c_bom = "\xEF\xBB\xBF";

class PyHzBinMakerTest : public testing::Test {
 protected:
  void SetUp() override { m_dir = jxtest::MakeTempDir("maker"); }

  // Writes the file and returns its path in UTF-16, the form the maker's loaders take.
  std::u16string Write(const std::string& name, const std::string& text) {
    dicttest::WriteFile(m_dir + "/" + name, text);
    return Path(name);
  }
  std::u16string Path(const std::string& name) const { return U16(m_dir + "/" + name); }

  // The syllable list of the inventory with line `index` replaced (or
  // removed when replacement is empty); -1 changes nothing.
  std::string SyllableList(int index = -1, const std::string& replacement = "") {
    std::vector<std::string> s = dicttest::Syllables();
    if (index >= 0) {
      if (replacement.empty())
        s.erase(s.begin() + index);
      else
        s[static_cast<size_t>(index)] = replacement;
    }
    // The rendered text begins with a 9-character magic line, which the cases remove with
    // substr(9).
    return dicttest::SyllableListText(s);
  }

  // ResetBuffer and then the unchanged inventory, which the unigram, bigram and readings tests
  // need first.
  bool LoadInventory(t_pyHzBinMaker& maker) {
    return maker.ResetBuffer() && maker.LoadPy(Write("syllables.txt", SyllableList()).c_str());
  }

  std::string m_dir;
  t_error m_err;
  t_lockerMemSharable m_lock;
};

TEST_F(PyHzBinMakerTest, BuildsBothTables) {
  // After the mark, the first line is copied into the first header field of the character table.
  // Each later line gives a character and a syllable, with optional tone text and a number.
  const std::string readings = c_bom +
                               "20240601\n"
                               "行xing\txíng\t10\n"
                               "行hang\tháng\t40\n"
                               "中zhong\tzhōng\t1\n"
                               "中zhong\tzhòng\t9\n"  // same syllable, other tone: kept once
                               "# comment\n"
                               "乙yi\tyǐ\n"
                               "長Zhang\n"   // not lower case: skipped
                               "长zhongg\n"  // no such syllable: skipped
                               "A行xing\n"
                               "长chang\n"
                               "行heng\n";
  t_pyHzBinMaker maker;
  ASSERT_TRUE(maker.makeBins(Write("syllables.txt", SyllableList()).c_str(), Write("readings.txt", readings).c_str(),
                             Write("ugm.txt", dicttest::UnigramText()).c_str(),
                             Write("bgm.txt", dicttest::BigramText()).c_str(), Path("ruzu_py.bin").c_str(),
                             Path("ruzu_hz.bin").c_str()));

  // The pinyin table is exactly the reference image: 349,000 bytes on disk
  // declaring 386,935, the bigram line x|y stored for GetBgm(y, x).
  const std::string py = dicttest::ReadFile(m_dir + "/ruzu_py.bin");
  // The file is 349,000 bytes, though the 32-bit field at offset 8 declares 386,935.
  ASSERT_EQ(py.size(), 349000u);
  int32_t declared = 0;
  std::memcpy(&declared, py.data() + 8, 4);
  EXPECT_EQ(declared, 386935);
  // Byte-for-byte equal to the reference image the other tests attach.
  EXPECT_TRUE(py == dicttest::PyImage());
  t_sysCopusPy pyTable;
  ASSERT_TRUE(pyTable.Attach(m_err, m_lock, Path("ruzu_py.bin").c_str()));
  EXPECT_GE(pyTable.Id(u"zhuang"), 0);
  EXPECT_EQ(pyTable.Id(u"zhuangg"), -1);

  t_sysCopusHz hzTable;
  ASSERT_TRUE(hzTable.Attach(m_err, m_lock, Path("ruzu_hz.bin").c_str()));
  // Four characters with six readings in all: 行 has 3, and 中, 乙 and 长 have 1 each, which header[2]
  // holds.
  EXPECT_EQ(hzTable.Count(), 4);  // 中 乙 长 行
  const std::string hz = dicttest::ReadFile(m_dir + "/ruzu_hz.bin");
  int32_t header[4];
  std::memcpy(header, hz.data(), sizeof(header));
  EXPECT_EQ(header[0], 20240601);
  EXPECT_EQ(header[2], 6);
  auto readingsOf = [&](char16_t c) {
    const int16_t* ids = nullptr;
    const int16_t n = hzTable.GetPyByHz(c, ids);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(jxtest::Utf8(pyTable.Sz(ids[i])));
    return out;
  };
  // Readings keep their file order, with repeats dropped.
  EXPECT_EQ(readingsOf(u'行'), (std::vector<std::string>{"xing", "hang", "heng"}));
  EXPECT_EQ(readingsOf(u'中'), (std::vector<std::string>{"zhong"}));
  EXPECT_EQ(readingsOf(u'长'), (std::vector<std::string>{"chang"}));
  EXPECT_EQ(hzTable.Id(u'長'), -1);
}

TEST_F(PyHzBinMakerTest, SyllableListMustHoldTheInventory) {
  const struct {
    const char* what;
    std::string text;
    bool ok;
  } cases[] = {
      {"the inventory", SyllableList(), true},
      {"comments, blank lines and trailing text", "20091118\n\n# list\n" + SyllableList().substr(9) + "1 2 3\n", true},
      {"trailing text after a syllable", SyllableList(7, "ban 12"), true},
      {"wrong magic", "20091119\n" + SyllableList().substr(9), false},
      {"no magic", SyllableList().substr(9), false},
      {"414 syllables", SyllableList(411, "zuo\nzuozuo"), false},
      {"412 syllables", SyllableList(7), false},
      {"a syllable twice", SyllableList(6, "ba"), false},
      {"out of order", SyllableList(0, "zz"), false},
      {"eight letters", SyllableList(411, "zunzunzu"), false},
      {"upper case inside a syllable", SyllableList(7, "bAn"), false},
      {"a 27th letter", SyllableList(7, "Ban"), false},
      {"missing letters", SyllableList().substr(0, SyllableList().size() - 4), false},
  };
  // Each case gets a fresh maker and ResetBuffer, so a failed load cannot carry into the next
  // case.
  for (const auto& c : cases) {
    t_pyHzBinMaker maker;
    ASSERT_TRUE(maker.ResetBuffer());
    EXPECT_EQ(maker.LoadPy(Write("syllables.txt", c.text).c_str()), c.ok) << c.what;
  }
  t_pyHzBinMaker maker;
  ASSERT_TRUE(maker.ResetBuffer());
  // A file that does not exist fails to load.
  EXPECT_FALSE(maker.LoadPy(Path("missing.txt").c_str()));
}

TEST_F(PyHzBinMakerTest, UnigramLinesAreCheckedStrictly) {
  const std::string good = dicttest::UnigramText();
  // The first line is the one for "a". Replacing it tests one line's format while every other line
  // stays valid, and 1250 is the largest value accepted.
  const size_t secondLine = good.find('\n') + 1;
  const std::string rest = good.substr(secondLine);  // every syllable but "a"
  const struct {
    const char* what;
    std::string text;
    bool ok;
  } cases[] = {
      {"all syllables", good, true},
      {"largest value", "Prob(a)\t1250\t0.5\n" + rest, true},
      {"CR LF line ends and an exponent", "Prob(a)\t7\t1e-05\r\n" + rest, true},
      {"value too large", "Prob(a)\t1251\t0.5\n" + rest, false},
      {"spaces for tabs", "Prob(a) 7 0.5\n" + rest, false},
      {"signed value", "Prob(a)\t-7\t0.5\n" + rest, false},
      {"no real number", "Prob(a)\t7\n" + rest, false},
      {"text after the real", "Prob(a)\t7\t0.5x\n" + rest, false},
      {"unknown syllable", "Prob(aa)\t7\t0.5\n" + rest, false},
      {"eight letters", "Prob(zhuangzh)\t7\t0.5\n" + rest, false},
      {"two names", "Prob(a|a)\t7\t0.5\n" + rest, false},
      {"a syllable missing", rest, false},
      {"a syllable missing, another twice", "Prob(ai)\t7\t0.5\n" + rest, false},
      {"blank line", good + "\n", false},
  };
  for (const auto& c : cases) {
    t_pyHzBinMaker maker;
    ASSERT_TRUE(LoadInventory(maker));
    EXPECT_EQ(maker.LoadPyUgm(Write("ugm.txt", c.text).c_str()), c.ok) << c.what;
  }
}

TEST_F(PyHzBinMakerTest, BigramLinesAreCheckedStrictly) {
  const std::string good = dicttest::BigramText();
  // The first bigram line is a|a, and it is replaced the same way.
  const std::string rest = good.substr(good.find('\n') + 1);  // all but a|a
  const struct {
    const char* what;
    std::string text;
    bool ok;
  } cases[] = {
      {"all pairs", good, true},
      {"one name", "Prob(a)\t7\t0.5\n" + rest, false},
      {"unknown second syllable", "Prob(a|qq)\t7\t0.5\n" + rest, false},
      {"value too large", "Prob(a|a)\t1251\t0.5\n" + rest, false},
      {"a pair missing", rest, false},
  };
  for (const auto& c : cases) {
    t_pyHzBinMaker maker;
    ASSERT_TRUE(LoadInventory(maker));
    EXPECT_EQ(maker.LoadPyBgm(Write("bgm.txt", c.text).c_str()), c.ok) << c.what;
  }
}

TEST_F(PyHzBinMakerTest, ReadingsNeedTheSyllablesFirst) {
  t_pyHzBinMaker maker;
  t_heap heap(131064);
  ASSERT_TRUE(maker.ResetBuffer());
  // Without the syllables loaded, even a valid reading is refused.
  EXPECT_FALSE(maker.LoadHz(heap, Write("readings.txt", c_bom + "1\n中zhong\n").c_str()));
  ASSERT_TRUE(LoadInventory(maker));
  // A file with bad lines fails, while a file with one valid reading then loads.
  EXPECT_FALSE(maker.LoadHz(heap, Write("readings.txt", c_bom + "1\nabc\n中zz\n").c_str()));
  EXPECT_TRUE(maker.LoadHz(heap, Write("readings.txt", c_bom + "1\n中zhong\n").c_str()));
}

// The format addresses 32,768 characters and reading runs that start below
// entry 65,536; the builder refuses to write past either limit.
TEST_F(PyHzBinMakerTest, RefusesTablesBeyondTheFormatsLimits) {
  struct {
    const char* what;
    int chars;
    int readingsEach;
    bool ok;
  } cases[] = {
      {"32,768 characters", 32768, 1, true},
      {"32,769 characters", 32769, 1, false},
      {"last run starts at 65,200, ends past 65,536", 164, 400, true},
      {"a run starts at 65,600", 165, 400, false},
  };
  for (const auto& c : cases) {
    t_pyHzBinMaker maker;
    t_heap heap(131064);
    ASSERT_TRUE(LoadInventory(maker));
    for (int i = 0; i < c.chars; ++i)
      for (int r = 0; r < c.readingsEach; ++r)
        ASSERT_TRUE(maker.InsertHzPy(heap, static_cast<char16_t>(0x100 + i), static_cast<int16_t>(r)));
    const std::u16string out = Path("ruzu_hz.bin");
    // A stale file, so a refused dump can be shown to leave it as it was.
    dicttest::WriteFile(m_dir + "/ruzu_hz.bin", "old");
    // DumpHz returns the number of characters written, or -1 when it refuses.
    EXPECT_EQ(maker.DumpHz(out.c_str()), c.ok ? c.chars : -1) << c.what;
    t_sysCopusHz table;
    EXPECT_EQ(table.Attach(m_err, m_lock, out.c_str()), c.ok) << c.what;
    if (c.ok) {
      const int16_t* ids = nullptr;
      EXPECT_EQ(table.GetPyByHz(static_cast<char16_t>(0x100 + c.chars - 1), ids), c.readingsEach);
      EXPECT_EQ(ids[c.readingsEach - 1], c.readingsEach - 1);
    } else {
      EXPECT_EQ(dicttest::ReadFile(m_dir + "/ruzu_hz.bin"), "old") << c.what;
    }
  }
}

}  // namespace

}  // namespace t_pyHzBinMaker_test
