/*
 * Tests t_pysListMaker, which walks a pinyin network from a given start node along the attached
 * small system dictionary. It adds runs of syllables to a t_pysList as arcs grouped in bundles per
 * end node. The fixture builds the dictionary core once per process, attaches it for each test and
 * empties the process's user dictionary. Arcs lays out strict networks by hand, and Found flattens
 * the list by end node, bundle and arc for comparison.
 */
#include "pinyin/t_pysListMaker.h"

#include <gtest/gtest.h>

#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "dict/tests/sysCoreFixture.h"
#include "pinyin/t_pyNetNormalMaker.h"
#include "pinyin/t_pysHeap.h"
#include "pynet_fixture.h"

namespace t_pysListMaker_test {
using namespace sysCoreTest;

namespace {

// The small system dictionary attached as the process's, a conversion heap,
// pools and a list.
struct t_pysListMakerTest : ::testing::Test {
  t_error err;
  t_lockerMemSharable lock;
  t_heap heap{1 << 16};
  // Both pools draw from the one conversion heap.
  t_pysHeap<t_pysBundle> bundles{heap};
  t_pysHeap<t_pysArc> arcs{heap};

  void SetUp() override {
    // Static, so the core is built once per process and shared by every test.
    static const t_builtCore core = BuildCore(MakePacker(), "pyslist-core");
    ASSERT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
    ASSERT_TRUE(lock.Lock(err));
    ASSERT_TRUE(t_sysDict::Instance().Attach(err, lock, U16(core.core).c_str(), false));
    // The walks read the process's user dictionary too: words another test
    // of the program left in it would add runs of their own.
    t_usrDict* usr = t_usrDict::GetInstance();
    if (usr != nullptr && usr->IsValid()) {
      ASSERT_TRUE(usr->CleanAll(err));
      ASSERT_TRUE(usr->CheckVersion(err, false));
    }
  }
  // Pairs with the Attach in SetUp, so each test starts from its own attach.
  void TearDown() override { t_sysDict::Instance().Detach(); }

  // A strict network over the fixture's syllable ids: each (start, end, id).
  void Arcs(t_pyNetwork& net, std::initializer_list<std::tuple<int, int, int>> arcList) {
    net.SetPrFore(0, 1.0);
    for (const auto& [s, e, py] : arcList) {
      net.AddArc(s, e, e - s, py, 1.0f, false);
      if (net.GetPrFore(s) > 0) net.SetPrFore(e, net.GetPrFore(s) * 0.999);
    }
    net.CalcPrBack(false);
  }
};

struct t_found {
  int start, end;
  e_dictSource source;
  std::vector<int16_t> pys;
  bool operator==(const t_found&) const = default;
};

std::vector<t_found> Found(const t_pysList& list) {
  std::vector<t_found> out;
  for (int end = 1; end <= list.GetN(); ++end)
    for (const t_pysBundle* b = list.GetFirstBundle(end); b != nullptr; b = b->m_next)
      for (const t_pysArc* a = b->m_arcs; a != nullptr; a = a->m_next) {
        std::vector<int16_t> pys;
        // Abbreviation arcs carry no syllable list here, so their pys stay empty.
        if (a->m_source != kDictSourceSysJp)
          for (char16_t u : LstrText(a->m_pys)) pys.push_back(static_cast<int16_t>(u));
        out.push_back({a->m_start, a->m_end, a->m_source, pys});
      }
  return out;
}

TEST_F(t_pysListMakerTest, WalksTheNetworkAlongTheSystemDictionary) {
  t_pyNetwork net(heap, lock, u"nihao", 5);
  // ni 0->2, hao 2->5, and the letter n 0->1 that must add nothing.
  Arcs(net, {{0, 2, ni}, {2, 5, hao}, {0, 1, 413 + ('n' - 'a')}, {1, 2, men}});
  t_pysList list(5, bundles, arcs);
  t_pysListMaker maker(heap, list, net, lock, u"nihao");
  // Walks start only at the given nodes, 0 and 2. Node 1 is never a start, so men 1->2 adds
  // nothing.
  maker.fillPys(0, false, true, nullptr, 0, nullptr);
  maker.fillPys(2, true, true, nullptr, 0, nullptr);
  list.computeDistToEnd();
  const std::vector<t_found> expected = {
      {0, 2, kDictSourceSys, {ni}}, {0, 5, kDictSourceSys, {ni, hao}}, {2, 5, kDictSourceSys, {hao}}};
  EXPECT_EQ(Found(list), expected);
  const t_pysArc* whole = list.GetFirstBundle(5)->m_arcs;
  // Segment ends of the two-syllable run: ni ends at key 2, hao at 5.
  EXPECT_EQ(LstrText(whole->m_ends), (std::u16string{2, 5}));
  int offset = 0;
  uint16_t freq = 0;
  int gram = 0;
  bool more = false;
  ASSERT_TRUE(t_sysDict::Instance().GetWord(whole->m_id, offset, freq, gram, more));
  const std::u16string word = LstrText(t_sysDict::Instance().GetWordLstr(offset));
  // Both words share this reading in the fixture, so either may be the one stored under the id.
  EXPECT_TRUE(word == u"你好" || word == u"妮好") << std::string(word.begin(), word.end());
  EXPECT_TRUE(list.hasQuanPin());
  // The run 0->5 reaches the end in one step.
  EXPECT_EQ(list.GetDist().m_toEnd[0], 1);
  EXPECT_EQ(list.GetDist().m_pyLenFromBegin[5], 2);
}

TEST_F(t_pysListMakerTest, MinimumEndAndMinimumSyllables) {
  t_pyNetwork net(heap, lock, u"zhongguoren", 11);
  Arcs(net, {{0, 5, zhong}, {5, 8, guo}, {8, 11, ren}});
  t_pysList list(11, bundles, arcs);
  {
    t_pysListMaker maker(heap, list, net, lock, u"zhongguoren");
    // Runs ending before key 8 are dropped, so zhong alone (0->5) is missing.
    maker.SetMinComp(8);
    maker.fillPys(0, false, false, nullptr, 0, nullptr);
    const std::vector<t_found> expected = {{0, 8, kDictSourceSys, {zhong, guo}},
                                           {0, 11, kDictSourceSys, {zhong, guo, ren}}};
    EXPECT_EQ(Found(list), expected);
  }
  // clear resets the same list for a second walk.
  list.clear(11);
  // Runs of fewer than 3 syllables are dropped, leaving only zhong guo ren.
  list.SetPyLenMin(3);
  t_pysListMaker maker(heap, list, net, lock, u"zhongguoren");
  maker.fillPys(0, false, false, nullptr, 0, nullptr);
  const std::vector<t_found> expected = {{0, 11, kDictSourceSys, {zhong, guo, ren}}};
  EXPECT_EQ(Found(list), expected);
  // Nothing ends at node 5 any more, so it counts as unreached.
  EXPECT_EQ(list.GetDist().m_fromBegin[5], 0);
}

TEST_F(t_pysListMakerTest, JianpinTailFromTheSystemData) {
  const s_jpData* records = nullptr;
  const int count = t_sysDict::Instance().GetJpDatas(u'n', u'h', 2, records);
  const s_jpData* single = nullptr;
  // Record counts for the initials n,h and for n alone; each case expects a tail arc with as many
  // syllables as records, or no arc when there are none.
  const int singleCount = t_sysDict::Instance().GetJpDatas(u'n', 0, 1, single);
  struct t_case {
    std::u16string keys;
    int expected;
    const s_jpData* first;
  };
  for (const t_case& c : {t_case{u"nh", count, records}, t_case{u"n'", singleCount, single}}) {
    SCOPED_TRACE(std::string(c.keys.begin(), c.keys.end()));
    t_pyNetwork net(heap, lock, c.keys.c_str(), 2);
    net.AddArc(0, 1, 1, ni, 0.1f, true);
    net.SetPrBack(0, 0.05);  // an abbreviated tail
    t_pysList list(2, bundles, arcs);
    t_pysListMaker maker(heap, list, net, lock, c.keys.c_str());
    maker.SetSysJp(true, false);
    maker.fillPys(0, false, false, nullptr, 0, nullptr);
    const t_pysArc* jp = list.GetFirstBundle(2) != nullptr ? list.GetFirstBundle(2)->m_arcs : nullptr;
    if (c.expected <= 0) {
      EXPECT_EQ(jp, nullptr);
      continue;
    }
    ASSERT_NE(jp, nullptr);
    EXPECT_EQ(jp->m_source, kDictSourceSysJp);
    EXPECT_EQ(jp->m_syllables, c.expected);
    EXPECT_EQ(jp->JpData(), c.first);
    EXPECT_FLOAT_EQ(jp->m_weight, 0.01f);
  }
  // The fixture has n,h records, so the first case always checks a real arc.
  EXPECT_GT(count, 0);
}

TEST_F(t_pysListMakerTest, LongCompositionFillsOnlyTheFirstHundredNodes) {
  // With the fixture's ids read as the table's, bei ai bang ba spells 中国人民.
  pynettest::UseDefaultKeyMap();
  std::u16string keys;
  while (keys.size() < 150) keys += u"beiaibangba";
  keys.resize(150);
  t_pyNetNormalMaker made(err, heap, lock, keys.c_str(), 150, true, false);
  const t_pyNetwork& net = made.GetNetwork();
  t_pysList list(150, bundles, arcs);
  // The list caps itself at 100 nodes though the network has 150.
  ASSERT_EQ(list.GetN(), 100);
  t_pysListMaker maker(heap, list, net, lock, keys.c_str());
  maker.SetSysJp(true, true);
  maker.fillPys(0, true, true, nullptr, 0, nullptr);
  for (int i = 1; i < list.GetN(); ++i)
    if (list.GetDist().m_fromBegin[i] != 0) maker.fillPys(i, true, true, nullptr, 0, nullptr);
  list.computeDistToEnd();
  const auto found = Found(list);
  EXPECT_GT(found.size(), 20u);
  for (const t_found& f : found) EXPECT_LE(f.end, 100);
  // bei ai bang ba spans 3 + 2 + 4 + 2 = 11 keys, the run 0->11.
  EXPECT_NE(std::find(found.begin(), found.end(), t_found{0, 11, kDictSourceSys, {zhong, guo, ren, min}}), found.end());
}

}  // namespace

}  // namespace t_pysListMaker_test
