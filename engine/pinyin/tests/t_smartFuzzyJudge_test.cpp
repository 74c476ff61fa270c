/*
 * Tests the smart-fuzzy judge, which works in two steps. PreJudge looks at the first candidate
 * page and decides whether a second pass should run. PostJudge then picks a tipped candidate from
 * that pass, measured against what PreJudge noted on the same object; a fresh judge accepts any
 * tipped system word. Both steps are tuned by t_smartFuzzyParams, loaded here from small text
 * files: a format line, a content version and four comma-separated values. A failed load leaves
 * the values already in force untouched.
 */
#include "pinyin/t_smartFuzzyJudge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testsupport/jx_test_support.h"

namespace t_smartFuzzyJudge_test {
namespace {

// A page entry: word of `chars` characters, confidence, type and cost.
struct t_page {
  // Each word buffer has 2 + 2 * chars bytes. Byte 0 holds the byte length 2 * chars, and the
  // character bytes stay zero.
  std::vector<std::vector<unsigned char>> words;
  std::vector<t_candEntry> entries;
  std::vector<t_candEntry*> ptrs;

  void Add(int chars, double prPos, int realType, int16_t sysFreq, bool withTip = false) {
    std::vector<unsigned char> w(2 + 2 * static_cast<size_t>(chars), 0);
    w[0] = static_cast<unsigned char>(2 * chars);
    words.push_back(std::move(w));
    t_candEntry e;
    e.m_prPos = prPos;
    e.m_realType = realType;
    e.m_sysFreq = sysFreq;
    entries.push_back(e);
    tips.push_back(withTip);
  }
  // Rebuilds every pointer on each call, because push_back in Add may move entries and leave older
  // pointers dangling. Call it after the last Add.
  t_candEntry** Get() {
    ptrs.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
      entries[i].m_lstrCand = words[i].data();
      // A tipped entry shows c_tip instead of its own word, so its show text differs from its
      // candidate text.
      entries[i].m_lstrShow = tips[i] ? c_tip : words[i].data();
      ptrs.push_back(&entries[i]);
    }
    return ptrs.data();
  }
  int N() const { return static_cast<int>(entries.size()); }

  std::vector<bool> tips;
  static constexpr unsigned char c_tip[4] = {2, 0, 'x', 0};
};

t_smartFuzzyParams Params(int maxUsr, int maxSys, int minFreq, float ratio) {
  const std::string dir = jxtest::MakeTempDir("sfp");
  // Writes the format line, content version 3, and the values in the order maxUsr, maxSys,
  // minFreq, ratio. That order matches the fields checked in LoadsTheFileOrKeepsWhatIsInForce.
  std::ofstream(dir + "/p.txt") << "20090410\n3\n" << maxUsr << "," << maxSys << "," << minFreq << "," << ratio << "\n";
  t_smartFuzzyParams params;
  t_error err;
  EXPECT_TRUE(params.Load(err, t_path(jxtest::U16(dir).c_str(), u"p.txt")));
  return params;
}

TEST(t_smartFuzzyJudge, PreJudgeRunsTheSecondPassOnlyOnAWeakFirstPage) {
  const t_smartFuzzyParams defaults;
  // With this set, one good system word skips the second pass at cost 99 but not at 100. Two good
  // system words skip it even at cost 300.
  const t_smartFuzzyParams oneSys = Params(0, 1, 100, 1.0f);
  struct {
    const char* what;
    const t_smartFuzzyParams& params;
    std::vector<std::tuple<int, double, int, int16_t>> page;  // chars, prPos, type, cost
    bool run;
  } const cases[] = {
      {"empty page", defaults, {}, true},
      {"five characters first", defaults, {{5, 0.5, 0, 50}}, true},
      {"six characters first", defaults, {{6, 0.5, 0, 50}}, false},
      {"one good user word", defaults, {{2, 1.0, 1, 50}}, false},
      {"one good fix-first word", defaults, {{2, 1.0, 10, 50}}, false},
      {"weak words only", defaults, {{2, 0.9, 0, 50}, {2, 0.9, 1, 50}}, true},
      {"good word of another type", defaults, {{2, 1.0, 3, 50}}, true},
      {"one good system word, cost 99", oneSys, {{2, 1.0, 0, 99}}, false},
      {"one good system word, cost 100", oneSys, {{2, 1.0, 0, 100}}, true},
      {"two good system words", oneSys, {{2, 1.0, 0, 300}, {2, 1.0, 0, 300}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t_page page;
    for (const auto& [chars, pr, type, cost] : c.page) page.Add(chars, pr, type, cost);
    t_smartFuzzyJudge judge(c.params);
    // true means the second pass should run.
    EXPECT_EQ(judge.PreJudge(page.Get(), page.N()), c.run);
  }
}

// The first page's judge: one good system word of cost 200.
t_smartFuzzyJudge JudgedOn200(const t_smartFuzzyParams& params) {
  t_page first;
  first.Add(2, 1.0, 0, 200);
  t_smartFuzzyJudge judge(params);
  // The judge is returned by value carrying what PreJudge noted about this page. The PostJudge
  // cases below measure against its single word of cost 200.
  judge.PreJudge(first.Get(), first.N());
  return judge;
}

TEST(t_smartFuzzyJudge, PostJudgePicksTheFirstTippedCandidateThatBeatsThePage) {
  // All three sets have maxSys 5 and minFreq 0; only the ratio differs.
  const t_smartFuzzyParams ratio1 = Params(0, 5, 0, 1.0f);
  const t_smartFuzzyParams ratio2 = Params(0, 5, 0, 2.0f);
  const t_smartFuzzyParams ratio0 = Params(0, 5, 0, 0.0f);
  struct {
    const char* what;
    const t_smartFuzzyParams& params;
    std::vector<std::tuple<double, int, int16_t, bool>> page;  // prPos, type, cost, tip
    int chosen;                                                // index, -1 for none
  } const cases[] = {
      {"no tip anywhere", ratio1, {{1.0, 0, 100, false}}, -1},
      {"cheaper system word", ratio1, {{1.0, 0, 150, false}, {1.0, 0, 199, true}}, 1},
      {"equal cost is not enough", ratio1, {{1.0, 0, 200, true}}, -1},
      {"weak entry ends the scan", ratio1, {{0.5, 0, 100, false}, {1.0, 0, 100, true}}, -1},
      {"weak type 2 does not", ratio1, {{0.5, 2, 100, false}, {1.0, 0, 100, true}}, 1},
      {"user word whatever its cost", ratio1, {{1.0, 1, 9000, true}}, 0},
      {"other types are refused", ratio1, {{1.0, 3, 10, true}}, -1},
      {"ratio 0 takes any", ratio0, {{1.0, 3, 10, true}}, 0},
      {"ratio 2 needs 45.86 less: 154", ratio2, {{1.0, 0, 154, true}}, 0},
      {"ratio 2 needs 45.86 less: 155", ratio2, {{1.0, 0, 155, true}}, -1},
  };
  // A tipped system word must cost strictly less than 200. An untipped weak entry of type 0 ends
  // the scan, but one of type 2 does not. User words pass at any cost. Type 3 passes only with
  // ratio 0. With ratio 2, cost 154 (46 below 200) passes and 155 (45 below) fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t_page page;
    for (const auto& [pr, type, cost, tip] : c.page) page.Add(2, pr, type, cost, tip);
    const t_smartFuzzyJudge judge = JudgedOn200(c.params);
    t_candEntry** entries = page.Get();
    // PostJudge returns the chosen entry's pointer itself, or nullptr when nothing qualifies.
    EXPECT_EQ(judge.PostJudge(entries, page.N()), c.chosen < 0 ? nullptr : entries[c.chosen]);
  }
  // Without a good system word on the first page any tipped system word goes.
  t_page page;
  page.Add(2, 1.0, 0, 5000, true);
  t_smartFuzzyJudge fresh(ratio1);
  EXPECT_NE(fresh.PostJudge(page.Get(), page.N()), nullptr);
}

TEST(t_smartFuzzyParams, LoadsTheFileOrKeepsWhatIsInForce) {
  const std::string dir = jxtest::MakeTempDir("sfp-load");
  const auto path = [&dir](const std::string& name) {
    const std::string full = dir + "/" + name;
    return t_path(jxtest::U16(full).c_str());
  };
  t_smartFuzzyParams params;
  t_error err;
  // A missing file is not an error: Load succeeds and the built-in minimum first system cost of
  // 100 stays.
  EXPECT_TRUE(params.Load(err, path("missing.txt")));
  EXPECT_EQ(params.GetParams().m_minFirstSysFreq, 100);

  // CRLF line ends are accepted.
  std::ofstream(dir + "/good.txt") << "20090410\r\n7\r\n2,3,150,1.5\r\n";
  ASSERT_TRUE(params.Load(err, path("good.txt")));
  EXPECT_EQ(params.GetParams().m_maxUsrHit, 2);
  EXPECT_EQ(params.GetParams().m_maxSysHit, 3);
  EXPECT_EQ(params.GetParams().m_minFirstSysFreq, 150);
  EXPECT_FLOAT_EQ(params.GetParams().m_ratio, 1.5f);
  EXPECT_EQ(params.GetContentVersion(), 7);

  const char* bad[] = {
      "",                                  // no format line
      "20090411\n7\n1,1,1,1\n",            // wrong format version
      "20090410\n",                        // no content version
      "20090410\n0\n1,1,1,1\n",            // content version below 1
      "20090410\n99999999999\n1,1,1,1\n",  // out of range
      "20090410\n7\n",                     // no value line
      "20090410\n7\n1,1,1\n",              // three values
      "20090410\n7\n1,-1,1,1\n",           // a negative value
  };
  // Each bad text replaces the file. Every rejected load must leave good.txt's values and content
  // version 7 in force.
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::ofstream(dir + "/bad.txt", std::ios::trunc) << text;
    EXPECT_FALSE(params.Load(err, path("bad.txt")));
    EXPECT_EQ(params.GetParams().m_minFirstSysFreq, 150);
    EXPECT_EQ(params.GetContentVersion(), 7);
  }
}

}  // namespace

}  // namespace t_smartFuzzyJudge_test
