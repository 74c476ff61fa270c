#include "pinyin/t_pyNetNormalMaker.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "dict/t_sysCopusPy.h"
#include "pinyin/t_keyMapCache.h"
#include "pinyin/t_pyNetMakerForSuperJP.h"
#include "pynet_fixture.h"

namespace t_pyNetNormalMaker_test {
using namespace pynettest;

namespace {

struct t_built {
  t_heap heap{1 << 16};
  t_lockerMemSharable lock;
  t_error err;
  std::u16string keys;
};

// Builds a normal network over keys and hands it to check.
template <typename F>
void WithNetwork(const std::u16string& keys, bool tolerant, F check) {
  UseDefaultKeyMap();
  t_built b;
  b.keys = keys;
  ASSERT_TRUE(b.lock.Lock(b.err));
  t_pyNetNormalMaker maker(b.err, b.heap, b.lock, b.keys.c_str(), static_cast<int>(keys.size()), tolerant, false);
  check(maker.GetNetwork());
}

std::vector<int> Pys(const std::vector<t_arcView>& arcs) {
  std::vector<int> out;
  for (const t_arcView& a : arcs) out.push_back(a.py);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(t_pyNetNormalMaker, XiApostropheAnReadsOnlyAsXiThenAn) {
  for (bool tolerant : {false, true}) {
    SCOPED_TRACE(tolerant ? "tolerant" : "strict");
    WithNetwork(u"xi'an", tolerant, [&](const t_pyNetwork& net) {
      const std::vector<t_arcView> expected = {
          {0, 3, 2, Id(u"xi"), false}, {3, 4, 1, Id(u"a"), false}, {3, 5, 2, Id(u"an"), false}};
      // In strict mode the dead end "a" (3 -> 4) is pruned.
      std::vector<t_arcView> want = expected;
      if (!tolerant) want.erase(want.begin() + 1);
      EXPECT_EQ(HanziArcs(net), want);
      EXPECT_TRUE(ArcsOut(net, 2).empty());
      EXPECT_GT(net.GetPrFore(5), 0);
      EXPECT_EQ(net.CountEffectNode(), 5);
    });
  }
}

TEST(t_pyNetNormalMaker, StrictPrunesWhatNoCompleteReadingUses) {
  WithNetwork(u"xiang", false, [](const t_pyNetwork& net) {
    const std::vector<t_arcView> expected = {
        {0, 2, 2, Id(u"xi"), false}, {0, 5, 5, Id(u"xiang"), false}, {2, 5, 3, Id(u"ang"), false}};
    EXPECT_EQ(AllArcs(net), expected);
  });
  WithNetwork(u"xiang", true, [](const t_pyNetwork& net) {
    // Tolerant keeps the dead ends and adds a letter arc per key.
    const auto arcs = AllArcs(net);
    EXPECT_NE(std::find(arcs.begin(), arcs.end(), t_arcView{0, 4, 4, Id(u"xian"), false}), arcs.end());
    EXPECT_NE(std::find(arcs.begin(), arcs.end(), t_arcView{2, 4, 2, Id(u"an"), false}), arcs.end());
    EXPECT_EQ(arcs.size() - HanziArcs(net).size(), 5u);
    // No abbreviation where a full reading reaches: "n" and "g" start nothing covered.
    for (const t_arcView& a : arcs) EXPECT_FALSE(a.covered) << a.start << "->" << a.end;
  });
}

TEST(t_pyNetNormalMaker, AbbreviationsFillOnlyWhereNoFullReadingReaches) {
  // "nh": both keys only abbreviate.
  WithNetwork(u"nh", false, [](const t_pyNetwork& net) {
    const auto from0 = ArcsOut(net, 0);
    const auto from1 = ArcsOut(net, 1);
    ASSERT_FALSE(from0.empty());
    ASSERT_FALSE(from1.empty());
    for (const auto& a : from0) EXPECT_TRUE(a.covered && a.end == 1);
    for (const auto& a : from1) EXPECT_TRUE(a.covered && a.end == 2);
    const auto p0 = Pys(from0);
    EXPECT_TRUE(std::binary_search(p0.begin(), p0.end(), Id(u"ni")));
    const auto p1 = Pys(from1);
    EXPECT_TRUE(std::binary_search(p1.begin(), p1.end(), Id(u"hao")));
    EXPECT_GT(net.GetPrFore(2), 0);
    EXPECT_LT(net.GetPrBack(0), 0.02);  // two abbreviations of weight 0.1
  });
  // A one-letter full reading blocks the abbreviations only when it is the whole input.
  struct t_case {
    std::u16string keys;
    bool coveredFromZero;
  };
  for (const t_case& c : {t_case{u"a", false}, t_case{u"ag", true}}) {
    WithNetwork(c.keys, false, [&](const t_pyNetwork& net) {
      bool covered = false;
      for (const auto& a : AllArcs(net)) covered = covered || (a.start == 0 && a.covered);
      EXPECT_EQ(covered, c.coveredFromZero) << std::string(c.keys.begin(), c.keys.end());
    });
  }
}

TEST(t_pyNetNormalMaker, ACapitalGivesExactlyOneLetterArc) {
  WithNetwork(u"Ai", true, [](const t_pyNetwork& net) {
    const std::vector<t_arcView> expected = {{0, 1, 1, t_sysCopusPy::IdEng(u'A'), false}};
    EXPECT_EQ(ArcsOut(net, 0), expected);
    EXPECT_EQ(net.GetPrFore(1), 0);
    EXPECT_FLOAT_EQ(net.GetArcOut(0, net.GetHeadArcOutPos(0))->GetPr(), 1.0f);
  });
  // Strict: nothing after the capital is reachable.
  WithNetwork(u"Aai", false, [](const t_pyNetwork& net) {
    EXPECT_TRUE(HanziArcs(net).empty());
    EXPECT_EQ(net.CountEffectNode(), 0);
  });
}

TEST(t_pyNetNormalMaker, ApostropheAtTheEndAndUnreadableFirstKey) {
  WithNetwork(u"xi'", false, [](const t_pyNetwork& net) {
    const std::vector<t_arcView> expected = {{0, 3, 2, Id(u"xi"), false}};
    EXPECT_EQ(HanziArcs(net), expected);
  });
  // Tolerant: a first key the key map cannot read does not stop the later ones.
  WithNetwork(u"3ni", true, [](const t_pyNetwork& net) {
    const auto arcs = HanziArcs(net);
    EXPECT_NE(std::find(arcs.begin(), arcs.end(), t_arcView{1, 3, 2, Id(u"ni"), false}), arcs.end());
    EXPECT_EQ(net.GetPrFore(3), 0);
    EXPECT_EQ(net.CountEffectNode(), 0);
    EXPECT_DOUBLE_EQ(net.GetPrBack(2), 0.98);
  });
  WithNetwork(u"3ni", false, [](const t_pyNetwork& net) { EXPECT_TRUE(AllArcs(net).empty()); });
}

TEST(t_pyNetNormalMaker, LongCompositionStaysInsideItsNodes) {
  std::u16string keys;
  while (keys.size() < 150) keys += u"zhongguo'renmin";
  keys.resize(150);
  for (bool tolerant : {false, true}) {
    WithNetwork(keys, tolerant, [](const t_pyNetwork& net) {
      EXPECT_EQ(net.CountNode(), 150);
      for (const auto& a : AllArcs(net)) {
        EXPECT_LT(a.start, a.end);
        EXPECT_LE(a.end, 150);
      }
    });
  }
}

// The measure must report exactly what a strict build reports, with and
// without a key-map cache, and a cache must not change the built network.
TEST(t_pyNetNormalMaker, StrictMeasureAgreesWithTheBuiltNetwork) {
  UseDefaultKeyMap();
  const std::u16string inputs[] = {
      u"n",
      u"nihao",
      u"nihoa",
      u"xi'an",
      u"xian'",
      u"'ni",
      u"zhgr",
      u"Aai",
      u"niA",
      u"3ni",
      u"ni'3",
      u"xiang",
      u"zhuangzh",
      u"bcdfg",
      u"lvelve",
      u"womenyiqiqubeijingkankan",
      u"zaiyuyanxiangguanzidingyicidianzhon",
      u"zhong''guo",
      u"nhaoya",
  };
  t_built b;
  ASSERT_TRUE(b.lock.Lock(b.err));
  t_keyMapCache cache(t_keyMap::GetInstance());
  for (const std::u16string& keys : inputs) {
    SCOPED_TRACE(std::string(keys.begin(), keys.end()));
    const int n = static_cast<int>(keys.size());
    t_pyNetNormalMaker plain(b.err, b.heap, b.lock, keys.c_str(), n, false, false);
    t_pyNetNormalMaker cached(b.err, b.heap, b.lock, keys.c_str(), n, false, false, &cache);
    const t_pyNetwork& net = plain.GetNetwork();
    EXPECT_EQ(AllArcs(cached.GetNetwork()), AllArcs(net));
    for (int i = 0; i <= n; ++i) EXPECT_EQ(cached.GetNetwork().GetPrFore(i), net.GetPrFore(i)) << i;
    for (t_keyMapCache* c : {static_cast<t_keyMapCache*>(nullptr), &cache}) {
      const auto m = t_pyNetNormalMaker::MeasureStrict(b.err, b.lock, keys.c_str(), n, c);
      EXPECT_EQ(m.prFore, net.GetPrFore(n));
      EXPECT_EQ(m.shortPath, net.CalcLenOfShortPathToEnd());
    }
  }
  // Nothing to read: no probability and no reading.
  const auto none = t_pyNetNormalMaker::MeasureStrict(b.err, b.lock, u"", 0, &cache);
  EXPECT_EQ(none.prFore, 0);
  EXPECT_EQ(none.shortPath, INT_MAX);
}

// Measuring an edit against a recorded pass of the typed keys resumes
// before the edit; the result must still be what a full build reports,
// wherever the edit lies and whatever its length change.
TEST(t_pyNetNormalMaker, StrictMeasureResumingFromARecordedPassAgrees) {
  UseDefaultKeyMap();
  t_built b;
  ASSERT_TRUE(b.lock.Lock(b.err));
  t_keyMapCache cache(t_keyMap::GetInstance());
  for (const std::u16string& typed :
       {std::u16string(u"zaiyuyanxiangguanzidingyicidianzhon"), std::u16string(u"zhongguo'renminjiefangjun")}) {
    t_pyNetNormalMaker::t_strictPass pass;
    t_pyNetNormalMaker::RecordStrict(b.err, b.lock, typed.c_str(), static_cast<int>(typed.size()), &cache, pass);
    // Keys with a separator are not recorded: their measures start afresh.
    EXPECT_EQ(pass.marks.empty(), typed.find(u'\'') != std::u16string::npos);
    std::vector<std::u16string> edits = {typed, typed + u"g", typed.substr(0, typed.size() - 1)};
    for (size_t j = 0; j + 1 < typed.size(); ++j) {
      std::u16string swapped = typed, replaced = typed, inserted = typed, deleted = typed;
      std::swap(swapped[j], swapped[j + 1]);
      replaced[j] = replaced[j] == u'a' ? u'e' : u'a';
      inserted.insert(j, 1, u'h');
      deleted.erase(j, 1);
      edits.insert(edits.end(), {swapped, replaced, inserted, deleted});
    }
    for (const std::u16string& keys : edits) {
      SCOPED_TRACE(std::string(keys.begin(), keys.end()));
      const int n = static_cast<int>(keys.size());
      t_pyNetNormalMaker built(b.err, b.heap, b.lock, keys.c_str(), n, false, false);
      const auto m = t_pyNetNormalMaker::MeasureStrict(b.err, b.lock, keys.c_str(), n, &cache, &pass);
      EXPECT_EQ(m.prFore, built.GetNetwork().GetPrFore(n));
      EXPECT_EQ(m.shortPath, built.GetNetwork().CalcLenOfShortPathToEnd());
    }
  }
}

// An edit is told to end at or below a floor from the keys up to where its
// pass is in step with the recorded one: that answer must never be yes when
// the full measure ends above the floor, also for floors a rounding away
// from the measured end, and it must be yes for most edits that cannot beat
// the typed keys.
TEST(t_pyNetNormalMaker, EndBoundFromARecordedPassNeverUnderstates) {
  UseDefaultKeyMap();
  t_built b;
  ASSERT_TRUE(b.lock.Lock(b.err));
  t_keyMapCache cache(t_keyMap::GetInstance());
  int told = 0;
  int tried = 0;
  for (const char16_t* text :
       {u"zaiyuyanxiangguanzidingyicidianzhon", u"fanhuiyigeshuzideshuangquzhengxianzh", u"nhaoyazhgr",
        u"xianshiyongyubiaotidegeshiyangsh", u"tashichuangjianqitawendangdejich", u"qigeshiyoulianghuosanbufenzuch",
        u"baocunzaixiamianshujukuziduanz", u"zaicidianjiyidingyixianduandeduand", u"keyiyouyekeyimeiyouqianr",
        u"xuanzeyigeanzh", u"zhgrnhwmxian", u"xianganxiangexianganxian"}) {
    const std::u16string typed = text;
    SCOPED_TRACE(std::string(typed.begin(), typed.end()));
    const int typedCount = static_cast<int>(typed.size());
    t_pyNetNormalMaker::t_strictPass pass;
    t_pyNetNormalMaker::RecordStrict(b.err, b.lock, typed.c_str(), typedCount, &cache, pass);
    const double typedPr = t_pyNetNormalMaker::MeasureStrict(b.err, b.lock, typed.c_str(), typedCount, &cache).prFore;
    std::vector<std::u16string> edits = {typed, typed + u"g", typed.substr(0, typed.size() - 1)};
    for (size_t j = 0; j + 1 < typed.size(); ++j) {
      std::u16string swapped = typed, deleted = typed;
      std::swap(swapped[j], swapped[j + 1]);
      deleted.erase(j, 1);
      edits.insert(edits.end(), {swapped, deleted});
      for (char16_t letter : std::u16string(u"aeghinou")) {
        std::u16string replaced = typed, inserted = typed;
        replaced[j] = letter;
        inserted.insert(j, 1, letter);
        edits.insert(edits.end(), {replaced, inserted});
      }
    }
    for (const std::u16string& keys : edits) {
      const int n = static_cast<int>(keys.size());
      const double pr = t_pyNetNormalMaker::MeasureStrict(b.err, b.lock, keys.c_str(), n, &cache).prFore;
      for (double floor : {pr, std::nextafter(pr, 0.0), pr * (1 - 1e-12), typedPr, std::nextafter(typedPr, 0.0)}) {
        const bool atMost = t_pyNetNormalMaker::EndsAtMost(b.err, b.lock, keys.c_str(), n, &cache, pass, floor);
        if (atMost) {
          EXPECT_LE(pr, floor) << std::string(keys.begin(), keys.end());
        }
      }
      if (pr <= typedPr) {
        ++tried;
        if (t_pyNetNormalMaker::EndsAtMost(b.err, b.lock, keys.c_str(), n, &cache, pass, typedPr)) ++told;
      }
    }
  }
  EXPECT_GT(told, tried / 2) << told << " of " << tried;
  // Keys with a separator record no pass: nothing can be told.
  t_pyNetNormalMaker::t_strictPass apart;
  t_pyNetNormalMaker::RecordStrict(b.err, b.lock, u"xi'an", 5, &cache, apart);
  EXPECT_FALSE(t_pyNetNormalMaker::EndsAtMost(b.err, b.lock, u"xi'en", 5, &cache, apart, 1.0));
}

TEST(t_pyNetMakerForSuperJP, EveryKeyIsOneSyllableAndApostrophesAreSkipped) {
  UseDefaultKeyMap();
  t_built b;
  ASSERT_TRUE(b.lock.Lock(b.err));
  t_pyNetMakerForSuperJP maker(b.err, b.heap, b.lock, u"n'h", 3);
  const t_pyNetwork& net = maker.GetNetwork();
  const auto from0 = ArcsOut(net, 0);
  ASSERT_FALSE(from0.empty());
  for (const auto& a : from0) EXPECT_EQ(a.end, 2);
  EXPECT_TRUE(ArcsOut(net, 1).empty());
  ASSERT_FALSE(ArcsOut(net, 2).empty());
  float best = 0;
  for (auto pos = net.GetHeadArcOutPos(0); *pos != nullptr; pos = net.GetNextArcOutPos(0, pos))
    best = std::max(best, net.GetArcOut(0, pos)->GetPr());
  EXPECT_FLOAT_EQ(best, 0.1f * 0.9f);
  EXPECT_DOUBLE_EQ(net.GetPrFore(2), static_cast<double>(best));
  EXPECT_GT(net.GetPrFore(3), 0);
  EXPECT_DOUBLE_EQ(net.GetPrBack(3), 1.0);

  t_pyNetMakerForSuperJP leading(b.err, b.heap, b.lock, u"'nh", 3);
  EXPECT_TRUE(ArcsOut(leading.GetNetwork(), 0).empty());
  EXPECT_EQ(leading.GetNetwork().GetPrFore(3), 0);
}

}  // namespace

}  // namespace t_pyNetNormalMaker_test
