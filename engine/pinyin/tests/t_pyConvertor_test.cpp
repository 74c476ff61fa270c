// Conversions through the driver over the system data the build makes
// (share/jxinput beside the test program), with the key map of the shipped
// rules and an empty private user dictionary. Skipped when that data was not
// built in this configuration.
#include "pinyin/t_pyConvertor.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "convertor_dict_fixture.h"
#include "dict/t_gramInfo.h"
#include "dict/t_sysCopusHz.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "pinyin/t_CAStringCache.h"
#include "pinyin/t_cloudJudgeResult.h"
#include "pinyin/t_cloudParams.h"
#include "pynet_fixture.h"

namespace t_pyConvertor_test {
namespace {

struct t_cand {
  std::u16string text;
  int cComp;
  std::vector<int> segs;  // end node of every segment
  std::vector<int16_t> pys;
  int realType;
  bool word;
  int32_t gram;
  std::u16string show;  // the display text, "<null>" when the word itself is shown
};

std::vector<int> ReadShorts(const unsigned char* lstr) {
  std::vector<int> out;
  if (lstr == nullptr) return out;
  const unsigned char* base = n_lstring::GetBase(lstr);
  for (int i = 0; i + 1 < n_lstring::GetLen(lstr); i += 2)
    out.push_back(static_cast<int16_t>(base[i] | (base[i + 1] << 8)));
  return out;
}

std::string DataDir() {
  const char16_t* dir = ZVGetSystemDictPath();
  return dir != nullptr ? ZVToUtf8(dir) : std::string();
}

class PyConvertorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string data = DataDir();
    if (data.empty() || ::access((data + "/ruzu_core.bin").c_str(), R_OK) != 0)
      GTEST_SKIP() << "no built system data in share/jxinput beside the test program (configure with "
                      "JX_BUILD_DATA=ON and build the target jx_system_data)";
    t_error err;
    ASSERT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
    ASSERT_TRUE(t_versionReg::Create(err));
    {
      t_lockerMemSharable lock;
      ASSERT_TRUE(lock.Lock(err));
      const std::u16string dir = jxtest::U16(data) + u"/";
      ASSERT_TRUE(t_sysCopusPy::Instance().Attach(err, lock, (dir + u"ruzu_py.bin").c_str()));
      ASSERT_TRUE(t_sysCopusHz::Instance().Attach(err, lock, (dir + u"ruzu_hz.bin").c_str()));
      t_gramInfo::Instance().Detach();
      t_sysDict::Instance().Detach();
      ASSERT_TRUE(t_sysDict::Instance().Attach(err, lock, (dir + u"ruzu_core.bin").c_str(), false));
      ASSERT_TRUE(t_gramInfo::Instance().Attach(err, lock, (dir + u"ruzu_core.bin").c_str(), false));
      convtest::CreateUserDict(lock, u"drivertest");
    }
    ASSERT_TRUE(t_usrDict::GetInstance()->CheckVersion(err, false));
    convtest::ClearUserDict();
    pynettest::UseDefaultKeyMap();
    t_CAStringCache::Instance().Clear();
    m_conv = std::make_unique<t_pyConvertor>();
  }

  // The composition's parameters as an interactive whole conversion sets them.
  t_convertPyParams Params(const std::u16string& input) {
    m_input = input;
    t_convertPyParams p;
    p.m_szInput = m_input.c_str();
    p.m_cInput = static_cast<int>(m_input.size());
    p.m_bSysJp = true;
    p.m_bHasCapital = std::any_of(m_input.begin(), m_input.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
    return p;
  }

  std::vector<t_cand> Convert(t_convertPyParams p, int skip = 0, int max = 10) {
    m_conv->clearHeap();
    std::vector<t_candEntry*> out(static_cast<size_t>(max) + 1, nullptr);
    t_error err;
    uint16_t mask = 7;
    const int n = m_conv->convert(err, p, out.data(), skip, max, nullptr, nullptr, nullptr, mask);
    EXPECT_EQ(0, mask);
    EXPECT_LE(n, max);
    EXPECT_EQ(nullptr, out[static_cast<size_t>(max)]) << "a slot beyond max was written";
    std::vector<t_cand> cands;
    for (int i = 0; i < n; ++i) {
      const t_candEntry* e = out[static_cast<size_t>(i)];
      std::vector<int> pys = ReadShorts(e->m_lstrPys);
      cands.push_back({convtest::Text(e->m_lstrCand), e->m_cComp, ReadShorts(e->m_lstrSegs),
                       std::vector<int16_t>(pys.begin(), pys.end()), e->m_realType, e->m_bWord, e->m_idGram,
                       convtest::Text(e->m_lstrShow)});
    }
    return cands;
  }
  std::vector<t_cand> Convert(const std::u16string& input, int skip = 0, int max = 10) {
    return Convert(Params(input), skip, max);
  }

  static int RankOf(const std::vector<t_cand>& cands, const std::u16string& text) {
    for (size_t i = 0; i < cands.size(); ++i)
      if (cands[i].text == text) return static_cast<int>(i);
    return -1;
  }

  static std::string Dump(const std::vector<t_cand>& cands) {
    std::string out;
    for (const t_cand& c : cands) out += ZVToUtf8(c.text.c_str()) + "/" + std::to_string(c.cComp) + " ";
    return out;
  }

  std::u16string m_input;
  std::unique_ptr<t_pyConvertor> m_conv;
};

TEST_F(PyConvertorTest, WholeWordComesFirstWithItsSegments) {
  const auto cands = Convert(u"nihao");
  ASSERT_FALSE(cands.empty());
  EXPECT_EQ(u"你好", cands[0].text) << Dump(cands);
  EXPECT_EQ(5, cands[0].cComp);
  EXPECT_EQ((std::vector<int>{2, 5}), cands[0].segs);
}

TEST_F(PyConvertorTest, ExpectedWordsAppearNearTheTop) {
  struct t_case {
    std::u16string input;
    std::u16string word;
    int withinTop;
  };
  const t_case cases[] = {
      // Initials only: a word of conversation, rare in the language
      // model's prose, on the first page by its typed frequency.
      {u"nh", u"你好", 10},
      {u"woaibeijing", u"我爱北京", 2},  // a sentence of the bigram search
      {u"xi'an", u"西安", 1},            // the apostrophe splits xian
      {u"zhongguo", u"中国", 1},
  };
  for (const t_case& c : cases) {
    const auto cands = Convert(c.input, 0, c.withinTop > 10 ? c.withinTop : 10);
    const int rank = RankOf(cands, c.word);
    EXPECT_TRUE(rank >= 0 && rank < c.withinTop)
        << ZVToUtf8(c.input.c_str()) << ": rank " << rank << " in " << Dump(cands);
  }
}

// A syllable typed whole leads with its own characters: a word that the
// initials table offers for the same letters (ce: 从而 c'e, e: 而 er) comes
// after the syllable's commonest character and stays on the first two
// pages; typed as initials only, those words lead as before.
TEST_F(PyConvertorTest, WholeSyllableLeadsWithItsOwnCharacters) {
  const t_sysCopusPy& table = t_sysCopusPy::Instance();
  const t_sysDict& dict = t_sysDict::Instance();
  std::string found;
  int checked = 0;
  for (int16_t id = 0; id < t_sysCopusPy::HzPyCount(); ++id) {
    const char16_t* sz = table.Sz(id);
    if (sz == nullptr) continue;
    const std::u16string syllable(sz);
    // What the initials table holds for the syllable's last one or two
    // letters, the tail it is added for.
    std::vector<std::u16string> initials;
    for (int k = 1; k <= 2 && k <= static_cast<int>(syllable.size()); ++k) {
      const char16_t a = syllable[syllable.size() - static_cast<size_t>(k)];
      const char16_t b = k == 2 ? syllable.back() : char16_t{0};
      const s_jpData* records = nullptr;
      const int count = dict.GetJpDatas(a, b, k, records);
      for (int i = 0; i < count && records != nullptr; ++i) {
        const std::vector<int> pys = ReadShorts(records[i].Pys());
        if (pys != std::vector<int>{id}) initials.push_back(convtest::Text(records[i].Word()));
      }
    }
    const auto cands = Convert(syllable);
    ++checked;
    for (const t_cand& c : cands) {
      if (c.pys == std::vector<int16_t>{id} && !c.word) break;  // the syllable's commonest character
      if (std::find(initials.begin(), initials.end(), c.text) != initials.end())
        found += ZVToUtf8(syllable.c_str()) + ": " + ZVToUtf8(c.text.c_str()) + " before its own characters (" +
                 Dump(cands) + ")\n";
    }
  }
  EXPECT_GE(checked, 400);
  EXPECT_EQ("", found);

  const int rank = RankOf(Convert(u"ce"), u"从而");
  EXPECT_TRUE(rank >= 0 && rank < 10) << "ce: 从而 at " << rank << " in " << Dump(Convert(u"ce"));
  struct t_case {
    std::u16string input;
    std::u16string word;
  };
  for (const t_case& c : {t_case{u"zg", u"中国"}, t_case{u"bj", u"北京"}}) {
    const auto cands = Convert(c.input);
    const int at = RankOf(cands, c.word);
    EXPECT_TRUE(at >= 0 && at < 2) << ZVToUtf8(c.input.c_str()) << ": " << Dump(cands);
  }
}

// Names beside the sentences of the same keys. A common surname with a
// usual given name leads the sentence that reads the surname as a lone
// character; a frequent word that leads into what follows, or a common word
// that is no usual given name, keeps the sentence first. The given name is
// the commonest, or the sentence's own where it ranks close to that (小红
// beside 小鸿, not 校名 beside 小明). The syllables' next surname makes a
// name too where it is an alternative (解 after 谢, 仇 after 邱), but not a
// rare one, nor from initials at the cost of a word.
TEST_F(PyConvertorTest, NamesBesideTheSentencesOfTheSameKeys) {
  constexpr int kAbsent = 0;
  constexpr int kFirst = 1;
  constexpr int kFirstPage = 9;
  struct t_case {
    std::u16string input;
    std::u16string text;
    int within;
  };
  const t_case cases[] = {
      // Names first: before a lone character's sentence, and alone.
      {u"lixiaohong", u"李小红", kFirst},
      {u"lixiaoming", u"李小明", kFirst},
      {u"wangxiaohong", u"王小红", kFirst},
      {u"xiexiaoming", u"谢小明", kFirst},
      {u"qiuxiaoming", u"邱小明", kFirst},
      {u"shanxiaoming", u"单小明", kFirst},
      {u"zhaxiaoming", u"查小明", kFirst},
      {u"yangjing", u"杨静", kFirst},
      {u"sunjing", u"孙静", kFirst},
      {u"linming", u"林明", kFirst},
      {u"luoming", u"罗明", kFirst},
      {u"hanbin", u"韩斌", kFirst},  // not 韩宾: 宾 is met half as often as 斌
      // Names on the first page with the given name the user means.
      {u"liuxiaoming", u"刘小明", kFirstPage},
      {u"chenxiaoming", u"陈小明", kFirstPage},
      {u"wangxiaohua", u"王小华", kFirstPage},
      {u"wanglihua", u"王丽华", kFirstPage},
      {u"yangxiuzhen", u"杨秀珍", kFirstPage},
      {u"huangzhiming", u"黄志明", kFirstPage},
      {u"wangjianguo", u"王建国", kFirstPage},
      {u"wuxiaohong", u"吴小红", kFirstPage},    // 无效|红: 红 the sentence's, 小 the commonest
      {u"zhoulihua", u"周丽华", kFirstPage},     // 州立|花: 立 belongs to the surname's word
      {u"liangxiaoyan", u"梁小燕", kFirstPage},  // 两|消炎: 消 no given name, so not 炎 either
      {u"liuxiaoming", u"刘校名", kAbsent},
      {u"yangjing", u"杨经", kAbsent},
      {u"liangxiaoyan", u"梁小炎", kAbsent},
      // Phrases first.
      {u"dengmingtian", u"等明天", kFirst},
      {u"yumingtian", u"于明天", kFirst},
      {u"shixiaoming", u"是小明", kFirst},
      {u"baxiaoming", u"把小明", kFirst},
      {u"beixiaoming", u"被小明", kFirst},
      // The next surname where it is an alternative, and only there.
      {u"xiexiaoming", u"解小明", kFirstPage},
      {u"qiuxiaoming", u"仇小明", kFirstPage},
      {u"zhouyulan", u"籀玉兰", kAbsent},
      {u"zhaxiaoming", u"霅小明", kAbsent},
      // Initials keep their words.
      {u"chmch", u"陈美成", kFirstPage},
      {u"chmch", u"传媒", kFirstPage},
      {u"chmch", u"程美成", kAbsent},
      {u"knq", u"柯南", kFirstPage},
      {u"knq", u"康南全", kAbsent},
  };
  for (const t_case& c : cases) {
    t_convertPyParams p = Params(c.input);
    p.m_bMakeName = true;
    const auto cands = Convert(p);
    const int rank = RankOf(cands, c.text);
    if (c.within == kAbsent)
      EXPECT_EQ(rank, -1) << ZVToUtf8(c.input.c_str()) << ": " << Dump(cands);
    else
      EXPECT_TRUE(rank >= 0 && rank < c.within)
          << ZVToUtf8(c.input.c_str()) << ": " << ZVToUtf8(c.text.c_str()) << " at " << rank << " in " << Dump(cands);
  }

  // Lines of the development set and common words after a surname's
  // syllable: the sentence stays first, whatever it reads.
  constexpr int kRealTypeName = 9;
  for (const char16_t* input : {u"jinfuzhi", u"kuangyidao", u"zhaozhongguo", u"xubeijing"}) {
    t_convertPyParams p = Params(input);
    p.m_bMakeName = true;
    const auto cands = Convert(p);
    ASSERT_FALSE(cands.empty()) << ZVToUtf8(input);
    EXPECT_NE(cands[0].realType, kRealTypeName) << ZVToUtf8(input) << ": " << Dump(cands);
  }
}

// A word typed with a common misreading is offered, showing its right
// reading; typed rightly it shows itself. Tips on, as the setting's default.
TEST_F(PyConvertorTest, MisreadWordShowsItsRightReading) {
  const struct {
    std::u16string input;
    std::u16string word;
    std::u16string show;
  } cases[] = {
      {u"yunrang", u"酝酿", u"酝酿(yùn niàng)"},
      {u"yunniang", u"酝酿", u"<null>"},
      {u"cukuang", u"粗犷", u"粗犷(cū guǎng)"},
      {u"zaozhi", u"造诣", u"造诣(zào yì)"},
  };
  for (const auto& c : cases) {
    t_convertPyParams p = Params(c.input);
    p.m_bPyTip = true;
    const auto cands = Convert(p, 0, 20);
    const int rank = RankOf(cands, c.word);
    ASSERT_GE(rank, 0) << ZVToUtf8(c.input.c_str()) << ": " << Dump(cands);
    EXPECT_EQ(cands[static_cast<size_t>(rank)].show, c.show) << ZVToUtf8(c.input.c_str());
  }
}

TEST_F(PyConvertorTest, SeparatorKeepsTwoSyllables) {
  const int16_t xian = t_sysCopusPy::Instance().Id(u"xian");
  ASSERT_GE(xian, 0);
  const auto cands = Convert(u"xi'an");
  for (const t_cand& c : cands) {
    if (c.cComp != 5) continue;
    EXPECT_NE(std::vector<int16_t>{xian}, c.pys) << ZVToUtf8(c.text.c_str()) << " reads as xian";
  }
}

TEST_F(PyConvertorTest, UserWordOfTheWholeInputLeadsTheSystemWords) {
  const t_sysCopusPy& py = t_sysCopusPy::Instance();
  convtest::AddUserWord({py.Id(u"ni"), py.Id(u"hao")}, u"拟好");
  const auto cands = Convert(u"nihao");
  const int user = RankOf(cands, u"拟好");
  const int sys = RankOf(cands, u"你好");
  ASSERT_GE(user, 0) << Dump(cands);
  EXPECT_TRUE(sys < 0 || user < sys) << Dump(cands);
}

TEST_F(PyConvertorTest, PagesDoNotRepeat) {
  for (const std::u16string input : {u"shi", u"nihao", u"woaibeijing"}) {
    const auto first = Convert(input, 0, 5);
    const auto second = Convert(input, 5, 5);
    ASSERT_EQ(5u, first.size()) << ZVToUtf8(input.c_str());
    ASSERT_FALSE(second.empty()) << ZVToUtf8(input.c_str());
    for (const t_cand& c : second)
      EXPECT_LT(RankOf(first, c.text), 0)
          << ZVToUtf8(c.text.c_str()) << " on both pages of " << ZVToUtf8(input.c_str());
  }
}

TEST_F(PyConvertorTest, LastCommittedWordRaisesItsContinuation) {
  const auto bei = Convert(u"bei", 0, 30);
  const int beiRank = RankOf(bei, u"北");
  ASSERT_GE(beiRank, 0) << Dump(bei);
  const t_sysCopusPy& py = t_sysCopusPy::Instance();
  const auto lastPys = convtest::PysLstr({py.Id(u"bei")});
  const auto lastWord = convtest::TextLstr(u"北");

  const auto alone = Convert(u"jing", 0, 30);
  t_convertPyParams p = Params(u"jing");
  p.m_idLastGram = bei[static_cast<size_t>(beiRank)].gram;
  p.m_lstrLastPys = lastPys.data();
  p.m_lstrLastWord = lastWord.data();
  t_CAStringCache::Instance().Clear();
  const auto after = Convert(p, 0, 30);
  const int before = RankOf(alone, u"京");
  const int raised = RankOf(after, u"京");
  ASSERT_GE(raised, 0) << Dump(after);
  EXPECT_TRUE(before < 0 || raised < before) << Dump(alone) << " / " << Dump(after);
}

TEST_F(PyConvertorTest, LeadingCapitals) {
  struct t_case {
    std::u16string input;
    std::u16string text;
    int cComp;
    bool word;
  };
  const t_case cases[] = {
      {u"ABni", u"AB", 2, true},
      {u"Ani", u"A", 1, false},
  };
  for (const t_case& c : cases) {
    const auto cands = Convert(c.input, 0, 20);
    const int rank = RankOf(cands, c.text);
    ASSERT_GE(rank, 0) << ZVToUtf8(c.input.c_str()) << ": " << Dump(cands);
    EXPECT_EQ(c.cComp, cands[static_cast<size_t>(rank)].cComp) << ZVToUtf8(c.input.c_str());
    EXPECT_EQ(c.word, cands[static_cast<size_t>(rank)].word) << ZVToUtf8(c.input.c_str());
  }
}

TEST_F(PyConvertorTest, CompositionItselfEntry) {
  const std::u16string text = u"Abcd";
  t_candEntry* entry = nullptr;
  ASSERT_TRUE(m_conv->MakeEntrySameAsComp(entry, text.c_str(), 2));
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(u"Ab", convtest::Text(entry->m_lstrCand));
  EXPECT_EQ(2, entry->m_cComp);
  EXPECT_EQ(17, entry->m_realType);
  EXPECT_EQ(t_candEntry::e_freqCost, entry->m_freqType);
  EXPECT_EQ(199, entry->m_sysFreq);
  EXPECT_FALSE(entry->m_bWord);
  EXPECT_EQ((std::vector<int>{2}), ReadShorts(entry->m_lstrSegs));
  EXPECT_EQ(nullptr, entry->m_szScript);
}

TEST_F(PyConvertorTest, LongCompositionConvertsItsFirstHundredKeys) {
  std::u16string input;
  while (input.size() < 150) input += u"woaibeijingtiananmen";
  input.resize(150);
  t_convertPyParams p = Params(input);
  const auto cands = Convert(p);
  ASSERT_FALSE(cands.empty());
  int widest = 0;
  for (const t_cand& c : cands) widest = std::max(widest, c.cComp);
  EXPECT_EQ(t_pyConvertor::c_maxConvert, widest) << Dump(cands);
  // A partial conversion stops at its own length.
  p.m_cConvert = 5;
  for (const t_cand& c : Convert(p)) EXPECT_LE(c.cComp, 5);
}

TEST_F(PyConvertorTest, CloudWithoutRequestBufferLeavesTheVerdictFalse) {
  t_cloudParams cloud;
  t_cloudJudgeResult verdict;
  verdict.m_bRequest = true;
  t_convertPyParams p = Params(u"woaibeijing");
  t_candEntry* out[5] = {};
  t_error err;
  uint16_t mask = 0;
  EXPECT_GT(m_conv->convert(err, p, out, 0, 5, &cloud, &verdict, nullptr, mask), 0);
  EXPECT_FALSE(verdict.m_bRequest);
}

TEST_F(PyConvertorTest, RepeatedConversionsKeepMemoryFlat) {
  const std::u16string inputs[] = {u"nihao", u"woaibeijing", u"zhongguorenmin", u"xi'an"};
  for (int i = 0; i < 200; ++i) Convert(inputs[i % 4]);
  const size_t base = mallinfo2().uordblks;
  for (int i = 0; i < 10000; ++i) Convert(inputs[i % 4]);
  const size_t grown = mallinfo2().uordblks;
  EXPECT_LT(grown, base + 512 * 1024) << "heap grew from " << base << " to " << grown;
}

TEST(PyConvertorGrade, RegularizeAndGrade) {
  struct t_case {
    float low, high, x, want;
  };
  const t_case cases[] = {{0, 4, -1, -1}, {0, 4, 0, -1}, {0, 4, 1, -0.5f},
                          {0, 4, 4, 1},   {0, 0, 0, -1}, {-512, 350, -81, 0}};
  for (const t_case& c : cases)
    EXPECT_FLOAT_EQ(c.want, t_pyConvertor::SvmRegularize(c.low, c.high, c.x)) << c.low << " " << c.high << " " << c.x;
  // All statistics at the middle: z = 0, the grade is one half; extreme
  // values stay finite and inside (0, 1).
  EXPECT_FLOAT_EQ(0.5f, t_pyConvertor::LRGrade(0, 0, 0, 0, 0, 0));
  const float good = t_pyConvertor::LRGrade(1, -1, -1, -1, -1, 1);
  const float bad = t_pyConvertor::LRGrade(-1, 1, 1, 1, 1, -1);
  EXPECT_LT(good, 0.01f);
  EXPECT_GT(bad, 0.99f);
  EXPECT_LE(bad, 1.0f);
}

}  // namespace

}  // namespace t_pyConvertor_test
