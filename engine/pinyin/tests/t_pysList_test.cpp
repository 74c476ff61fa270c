/*
 * Checks t_pysList, which files pinyin arcs under their end node in bundles grouped by start node
 * and updates distance tables as each arc arrives. Arcs and bundles come from the two pools given
 * to the constructor: heap-backed t_pysHeap pools, or a small fixed pool that runs dry. The tests
 * add arcs with addPysArc or addSysJpArc and then read back bundles, arc fields and distances.
 * computeDistToEnd is called before the to-end distances are read.
 */
#include "pinyin/t_pysList.h"

#include <gtest/gtest.h>

#include <vector>

#include "pinyin/t_pysHeap.h"

namespace {

// A pool of fixed capacity, to show what an exhausted pool does.
template <typename T>
class t_boundedPool final : public i_objectBuffer<T> {
 public:
  // Holds exactly capacity default-constructed items and hands them out in order. ConsumeNew
  // returns nullptr once all are used. Clear only rewinds the counter, so items handed out earlier
  // keep their contents.
  explicit t_boundedPool(unsigned capacity) : m_items(capacity) {}
  void Clear() override { m_used = 0; }
  T* ConsumeNew() override { return m_used < m_items.size() ? &m_items[m_used++] : nullptr; }
  unsigned Used() const override { return m_used; }

 private:
  std::vector<T> m_items;
  unsigned m_used = 0;
};

struct t_pools {
  // The heap is declared first so it exists before the two pools that take it. Both pools then
  // draw on the same 1 << 14 (16384) heap.
  t_heap heap{1 << 14};
  t_pysHeap<t_pysBundle> bundles{heap};
  t_pysHeap<t_pysArc> arcs{heap};
};

const unsigned char kPys[] = {0, 0};

// (start, arc count) of the bundles ending at end, in list order.
std::vector<std::pair<int, int>> Bundles(const t_pysList& list, int end) {
  std::vector<std::pair<int, int>> out;
  // Bundles at an end are linked through m_next, and each bundle's arcs through t_pysArc::m_next.
  // An end with no first bundle gives an empty result.
  for (const t_pysBundle* b = list.GetFirstBundle(end); b != nullptr; b = b->m_next) {
    int n = 0;
    for (const t_pysArc* a = b->m_arcs; a != nullptr; a = a->m_next) ++n;
    out.emplace_back(b->m_start, n);
  }
  return out;
}

TEST(t_pysList, ArcsGroupIntoBundlesByStartUnderTheirEnd) {
  t_pools p;
  t_pysList list(5, p.bundles, p.arcs);
  // Three of these arcs end at 5, which gives two bundles there: start 0 with two arcs and start 2
  // with one. The arc 0→2 sits alone under node 2.
  list.addPysArc(0, 5, 1, kPys, kPys, 1.0f, kDictSourceSys, 2);
  list.addPysArc(0, 5, 2, kPys, kPys, 1.0f, kDictSourceUsr, 2);
  list.addPysArc(2, 5, 3, kPys, kPys, 1.0f, kDictSourceSys, 1);
  list.addPysArc(0, 2, 4, kPys, kPys, 0.5f, kDictSourceSys, 1);
  EXPECT_EQ(Bundles(list, 5), (std::vector<std::pair<int, int>>{{0, 2}, {2, 1}}));
  EXPECT_EQ(list.GetFirstBundle(5)->m_count, 2);
  EXPECT_EQ(list.GetFirstBundle(5)->m_arcs->m_id, 2);  // newest first
  EXPECT_EQ(list.GetLastBundle(5)->m_start, 2);
  // Weight 0.5 is stored as log-weight key 98, the same value LogPrKey gives for 0.5 in
  // LogWeightKey.
  EXPECT_EQ(list.GetFirstBundle(2)->m_arcs->m_logWeight, 98);
  EXPECT_TRUE(list.hasQuanPin());
  EXPECT_FALSE(list.bSingle());
  EXPECT_TRUE(list.HasPys());
  // Out-of-range nodes are refused rather than written past the tables.
  EXPECT_EQ(list.newPysArc(3, 6), nullptr);
  // A start equal to the end is refused as well.
  EXPECT_EQ(list.newPysArc(3, 3), nullptr);
  // Clearing for 5 nodes empties the bundles and resets the flags read below.
  list.clear(5);
  EXPECT_FALSE(list.HasPys());
  EXPECT_EQ(list.GetFirstBundle(5), nullptr);
  EXPECT_FALSE(list.hasQuanPin());
}

TEST(t_pysList, DistancesKeepTheSmallestAndSkipUncountedSources) {
  t_pools p;
  // Node 6 exists, but arcs from the address source add nothing to the distance tables, so the
  // last reachable end stays 4.
  t_pysList list(6, p.bundles, p.arcs);
  list.addPysArc(0, 2, 0, kPys, kPys, 1.0f, kDictSourceSys, 1);
  list.addPysArc(2, 4, 0, kPys, kPys, 1.0f, kDictSourceSys, 1);
  list.addPysArc(0, 4, 0, kPys, kPys, 1.0f, kDictSourceExt, 2);
  list.addPysArc(0, 1, 0, kPys, kPys, 1.0f, kDictSourceSys, 1);
  list.addPysArc(1, 2, 0, kPys, kPys, 1.0f, kDictSourceUsr, 1);      // a longer way to 2
  list.addPysArc(4, 6, 0, kPys, kPys, 1.0f, kDictSourceAddress, 1);  // no distances
  const t_pysDist& d = list.GetDist();
  // Two ways reach 2: 0→2 in one arc, and 0→1→2 in two. The table keeps 1.
  EXPECT_EQ(d.m_fromBegin[2], 1);
  // The extension arc 0→4 counts, giving 1 arc and 2 syllables against 2 arcs through node 2.
  EXPECT_EQ(d.m_fromBegin[4], 1);
  EXPECT_EQ(d.m_pyLenFromBegin[4], 2);
  EXPECT_EQ(d.m_fromBegin[6], 0);
  EXPECT_EQ(d.m_lastEnd, 4);
  // To-end distances are measured back from m_lastEnd (4) and are read only after this call.
  list.computeDistToEnd();
  EXPECT_EQ(d.m_toEnd[4], 0);
  EXPECT_EQ(d.m_toEnd[0], 1);
  EXPECT_EQ(d.m_toEnd[2], 1);
  // Node 1 needs 1→2 and then 2→4.
  EXPECT_EQ(d.m_toEnd[1], 2);
  EXPECT_FALSE(d.noWayToEnd(4));
  // No arc starts or ends at node 3, and node 5 lies past m_lastEnd, so neither reaches the end.
  EXPECT_TRUE(d.noWayToEnd(3));
  EXPECT_TRUE(d.noWayToEnd(5));
}

TEST(t_pysList, MinimumSyllablesAndJianpinArcs) {
  t_pools p;
  t_pysList list(4, p.bundles, p.arcs);
  // With a minimum of 2 syllables, the one-syllable arc below is dropped outright, leaving no
  // bundle and no distance.
  list.SetPyLenMin(2);
  list.addPysArc(0, 2, 0, kPys, kPys, 1.0f, kDictSourceSys, 1);
  EXPECT_EQ(list.GetFirstBundle(2), nullptr);
  EXPECT_EQ(list.GetDist().m_fromBegin[2], 0);
  list.clear(4);
  EXPECT_EQ(list.GetPyLenMin(), 2);  // kept across clear
  s_jpData records[3] = {};
  list.addPysArc(0, 2, 0, kPys, kPys, 1.0f, kDictSourceSys, 2);
  // The jianpin arc keeps a pointer straight to the caller's records array, so those records must
  // outlive the list. Its weight of 0.01 becomes key 655, as in LogPrKey.
  list.addSysJpArc(2, 4, records, 3, 0.01f);  // the minimum does not apply
  const t_pysArc* jp = list.GetFirstBundle(4)->m_arcs;
  EXPECT_EQ(jp->m_source, kDictSourceSysJp);
  EXPECT_EQ(jp->JpData(), records);
  EXPECT_EQ(jp->m_syllables, 3);
  EXPECT_EQ(jp->m_logWeight, 655);
  EXPECT_EQ(list.GetDist().m_fromBegin[4], 2);
  EXPECT_EQ(list.GetDist().m_pyLenFromBegin[4], 4);
}

TEST(t_pysList, WholeInputSingleSyllable) {
  t_pools p;
  t_pysList list(2, p.bundles, p.arcs);
  // A single arc of weight 0.5 spanning the whole two-node input.
  list.addPysArc(0, 2, 0, kPys, kPys, 0.5f, kDictSourceSys, 1);
  EXPECT_TRUE(list.bSingle());
  EXPECT_FALSE(list.hasQuanPin());
}

TEST(t_pysList, KeepOnlyPhraseMaterial) {
  for (bool sysOnly : {false, true}) {
    SCOPED_TRACE(sysOnly ? "system only" : "no extension");
    t_pools p;
    t_pysList list(3, p.bundles, p.arcs);
    // Five arcs end at 3. Three start at 0 (sys, ext and usr, held newest first as 3, 2, 1), an
    // ext arc starts at 1 and an address arc starts at 2.
    list.addPysArc(0, 3, 1, kPys, kPys, 1.0f, kDictSourceSys, 2);
    list.addPysArc(0, 3, 2, kPys, kPys, 1.0f, kDictSourceExt, 2);
    list.addPysArc(0, 3, 3, kPys, kPys, 1.0f, kDictSourceUsr, 2);
    list.addPysArc(1, 3, 4, kPys, kPys, 1.0f, kDictSourceExt, 1);
    list.addPysArc(2, 3, 5, kPys, kPys, 1.0f, kDictSourceAddress, 1);
    list.KeepOnlyPhraseMaterial(3, sysOnly);
    std::vector<int> ids;
    for (const t_pysBundle* b = list.GetFirstBundle(3); b != nullptr; b = b->m_next)
      for (const t_pysArc* a = b->m_arcs; a != nullptr; a = a->m_next) ids.push_back(a->m_id);
    // Without sysOnly, only the extension arcs go, which empties and removes the start-1 bundle.
    // With sysOnly, only the system arc survives, in the start-0 bundle.
    EXPECT_EQ(ids, sysOnly ? std::vector<int>{1} : (std::vector<int>{3, 1, 5}));
    ASSERT_NE(list.GetLastBundle(3), nullptr);
    EXPECT_EQ(list.GetLastBundle(3)->m_start, sysOnly ? 0 : 2);
  }
}

TEST(t_pysList, ExhaustedPoolsDropArcsSilently) {
  // There is room for one bundle and two arcs, so only the first addPysArc fits. The other two are
  // dropped without error and leave no distance behind.
  t_boundedPool<t_pysBundle> bundles(1);
  t_boundedPool<t_pysArc> arcs(2);
  t_pysList list(3, bundles, arcs);
  list.addPysArc(0, 3, 1, kPys, kPys, 1.0f, kDictSourceSys, 1);
  list.addPysArc(1, 3, 2, kPys, kPys, 1.0f, kDictSourceSys, 1);  // no bundle left
  list.addPysArc(0, 2, 3, kPys, kPys, 1.0f, kDictSourceSys, 1);  // no arc left
  EXPECT_EQ(Bundles(list, 3), (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(list.GetFirstBundle(2), nullptr);
  EXPECT_EQ(list.GetDist().m_fromBegin[3], 1);
}

TEST(t_pysList, LogWeightKey) {
  // 0.8 still maps to 0, while 0.000001 and 0 share the top key 1966.
  const std::pair<float, int> cases[] = {{1.0f, 0},    {0.8f, 0},         {0.5f, 98},  {0.1f, 327},
                                         {0.01f, 655}, {0.000001f, 1966}, {0.0f, 1966}};
  for (const auto& [w, key] : cases) EXPECT_EQ(t_pysList::LogPrKey(w), key) << w;
}

}  // namespace
