/*
 * Exercises t_pyNetwork, a graph whose nodes 0..N carry forward and backward probabilities and
 * whose arcs carry a syllable id, length, weight, and covered and removed marks. t_handNet adds
 * arcs one at a time and raises each end's forward value to start·weight·0.999. Arcs must
 * therefore come in start order. The tests then run CalcPrBack, path and cost measures, tail
 * checks and node analysis against hand-worked numbers. A copy by pointer is checked to share the
 * source's arcs.
 */
#include "pinyin/t_pyNetwork.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "base/t_shareMem.h"
#include "dict/t_sysCopusPy.h"
#include "pinyin/t_pyNetByCopy.h"
#include "pynet_fixture.h"

// Defined in the spellings tests; it attaches the process's pinyin table over a committed image,
// which the cost test needs.
void AttachProcessTable();

namespace t_pyNetwork_test {
using namespace pynettest;

namespace {

// A network over N keys whose arcs the test adds by hand.
struct t_handNet {
  t_heap heap{4096};
  t_lockerMemSharable lock;
  t_pyNetwork net;

  explicit t_handNet(int n) : net(heap, lock, u"", n) { net.SetPrFore(0, 1.0); }
  // Raises, never lowers: after xi 0->2 and an 2->4, node 4 holds 0.999². A later xian 0->4 at 0.4
  // would give only 0.3996 and leave it.
  t_pyNetwork::t_arcPy* Arc(int s, int e, int py, float w = 1.0f, bool covered = false) {
    t_pyNetwork::t_arcPy* arc = net.AddArc(s, e, e - s, py, w, covered);
    const double fore = net.GetPrFore(s) * w * 0.999;
    if (fore > net.GetPrFore(e)) net.SetPrFore(e, fore);
    return arc;
  }
};

TEST(t_pyNetwork, FreshNodesAndListsInReverseInsertionOrder) {
  t_handNet h(3);
  EXPECT_EQ(h.net.CountNode(), 3);
  // Before CalcPrBack the effective node count is -1, and a node with no arcs has start -1.
  EXPECT_EQ(h.net.CountEffectNode(), -1);
  EXPECT_EQ(h.net.GetStart(3), -1);
  EXPECT_EQ(h.net.GetPrBack(3), 0);
  h.Arc(0, 1, Id(u"a"));
  h.Arc(0, 2, Id(u"an"));
  // Each node's out list runs newest first.
  const std::vector<t_arcView> expected = {{0, 2, 2, Id(u"an"), false}, {0, 1, 1, Id(u"a"), false}};
  EXPECT_EQ(ArcsOut(h.net, 0), expected);
  auto in = h.net.GetHeadArcInPos(2);
  ASSERT_NE(h.net.GetArcIn(2, in), nullptr);
  EXPECT_EQ(h.net.GetArcIn(2, in)->GetPy(), Id(u"an"));
  EXPECT_EQ(h.net.GetArcIn(2, h.net.GetNextArcInPos(2, in)), nullptr);
  // Arcs outside the nodes are refused.
  EXPECT_EQ(h.net.AddArc(2, 4, 2, 0, 1.0f, false), nullptr);
  EXPECT_EQ(h.net.AddArc(2, 2, 0, 0, 1.0f, false), nullptr);
  EXPECT_EQ(h.net.AddArc(-1, 1, 2, 0, 1.0f, false), nullptr);
}

TEST(t_pyNetwork, RemovalLeavesThePositionOnTheFollowingArc) {
  t_handNet h(3);
  h.Arc(0, 1, 1);
  h.Arc(0, 2, 2);
  h.Arc(0, 3, 3);  // list: 3, 2, 1
  auto pos = h.net.GetNextArcOutPos(0, h.net.GetHeadArcOutPos(0));
  // After removal the same position names the following arc, so a walk that removes must not also
  // advance.
  h.net.RemoveArcOut(0, pos);
  ASSERT_NE(h.net.GetArcOut(0, pos), nullptr);
  EXPECT_EQ(h.net.GetArcOut(0, pos)->GetPy(), 1);
  ASSERT_EQ(ArcsOut(h.net, 0).size(), 2u);
  EXPECT_EQ(ArcsOut(h.net, 0)[1].py, 1);
}

TEST(t_pyNetwork, BackwardProbabilitiesStrictAndTolerantWhenOnlyNodeZeroIsReachable) {
  for (bool tolerant : {false, true}) {
    SCOPED_TRACE(tolerant ? "tolerant" : "strict");
    t_handNet h(3);
    h.net.AddArc(1, 3, 2, Id(u"an"), 1.0f, false);  // unreachable: forward stays 0
    h.net.CalcPrBack(tolerant);
    EXPECT_EQ(h.net.CountEffectNode(), 0);
    for (int k = 0; k <= 3; ++k) {
      // Strict leaves only node 0 at 1. Tolerant seeds node k with 0.98 per key still to go, so
      // even node 0 gets 0.98³ ≈ 0.941.
      const double expected = tolerant ? std::pow(0.98, 3 - k) : (k == 0 ? 1.0 : 0.0);
      EXPECT_NEAR(h.net.GetPrBack(k), expected, 1e-12) << "node " << k;
    }
  }
}

TEST(t_pyNetwork, BackwardKeepsTheBestDampedPathOrTheTolerantSeed) {
  // 0 -xi(1.0)-> 2 -an(1.0)-> 4, and 0 -xian(0.4)-> 4, 2 -a(0.1)-> 3 (dead end).
  t_handNet h(4);
  h.Arc(0, 2, Id(u"xi"));
  h.Arc(2, 4, Id(u"an"));
  h.Arc(0, 4, Id(u"xian"), 0.4f);
  h.Arc(2, 3, Id(u"a"), 0.1f);
  // Node 0 takes the larger of xi·an, 0.999·0.999 = 0.998001, and xian, 0.4·0.999 = 0.3996.
  // Dead-end node 3 stays 0.
  h.net.CalcPrBack(false);
  EXPECT_EQ(h.net.CountEffectNode(), 4);
  EXPECT_DOUBLE_EQ(h.net.GetPrBack(4), 1.0);
  EXPECT_DOUBLE_EQ(h.net.GetPrBack(3), 0.0);
  EXPECT_DOUBLE_EQ(h.net.GetPrBack(2), 0.999);
  EXPECT_DOUBLE_EQ(h.net.GetPrBack(0), 0.999 * 0.999);

  t_handNet t(4);
  t.Arc(0, 2, Id(u"xi"));
  t.Arc(2, 4, Id(u"an"));
  t.Arc(2, 3, Id(u"a"), 0.1f);
  // Node 2's seed 0.98² = 0.9604 is below its path through an. Node 1 has no arcs and keeps 0.98³.
  t.net.CalcPrBack(true);
  // Node 3 keeps its seed 0.98; node 2 takes the path 0.999 over its seed.
  EXPECT_DOUBLE_EQ(t.net.GetPrBack(3), 0.98);
  EXPECT_DOUBLE_EQ(t.net.GetPrBack(2), 0.999);
  EXPECT_DOUBLE_EQ(t.net.GetPrBack(1), std::pow(0.98, 3));
}

TEST(t_pyNetwork, TailAbbreviationTests) {
  struct t_case {
    const char* what;
    bool covered;
    int start;
    bool letter;
    bool removed;
    bool tail, pure;
  };
  const t_case cases[] = {
      {"full reading ends the input", false, 0, false, false, false, false},
      {"abbreviation from node 0", true, 0, false, false, true, true},
      {"abbreviation from a weak node", true, 1, false, false, true, false},
      {"only a letter ends the input", false, 0, true, false, true, false},
      {"the full reading is removed", false, 0, false, true, true, false},
  };
  for (const t_case& c : cases) {
    SCOPED_TRACE(c.what);
    t_handNet h(2);
    // Reached at only 0.5, node 1 is the weak start for that case.
    if (c.start == 1) h.Arc(0, 1, Id(u"a"), 0.5f);
    auto* arc = h.net.AddArc(c.start, 2, 2 - c.start, c.letter ? 413 : Id(u"na"), 1.0f, c.covered);
    if (c.removed) arc->SetRemove();
    EXPECT_EQ(h.net.IsTailJP(), c.tail);
    EXPECT_EQ(h.net.IsPureTailJp(), c.pure);
  }
  // At a position: only the backward probability and the distance to N count.
  t_handNet h(3);
  h.net.SetPrBack(0, 0.5);
  h.net.SetPrBack(1, 0.5);
  h.net.SetPrBack(2, 1.0);
  h.net.SetPrBack(3, 0.0);
  // Nodes 0 and 1 share 0.5 yet differ, so their distance to N decides. Node 2 at 1.0 and node 3
  // at 0 are not tails.
  EXPECT_FALSE(h.net.IsTailJP(0));
  EXPECT_TRUE(h.net.IsTailJP(1));
  EXPECT_FALSE(h.net.IsTailJP(2));
  EXPECT_FALSE(h.net.IsTailJP(3));
}

TEST(t_pyNetwork, ShortestPathIgnoresRemovedArcs) {
  t_handNet h(4);
  h.Arc(0, 2, Id(u"xi"));
  h.Arc(2, 4, Id(u"an"));
  auto* direct = h.Arc(0, 4, Id(u"xian"));
  // The length counts arcs: one direct arc beats two.
  EXPECT_EQ(h.net.CalcLenOfShortPathToEnd(), 1);
  direct->SetRemove();
  EXPECT_EQ(h.net.CalcLenOfShortPathToEnd(), 2);

  t_handNet dead(2);
  dead.net.AddArc(1, 2, 1, Id(u"a"), 1.0f, false);
  // Node 2 cannot be reached from 0, so INT_MAX comes back.
  EXPECT_EQ(dead.net.CalcLenOfShortPathToEnd(), INT_MAX);
}

TEST(t_pyNetwork, CheapestSyllableCostCountsRemovedArcsToo) {
  AttachProcessTable();  // flat model: every unigram and bigram costs 1
  t_handNet h(4);
  h.Arc(0, 2, Id(u"xi"));
  h.Arc(2, 4, Id(u"an"));
  EXPECT_EQ(h.net.CalcFreqToEnd(), 2u);
  h.Arc(0, 4, Id(u"xian"))->SetRemove();
  // The removed xian arc still counts, with cost 1 for the whole span.
  EXPECT_EQ(h.net.CalcFreqToEnd(), 1u);
  t_handNet none(2);
  none.Arc(0, 1, 413);
  // With only a letter arc and the end unreached, the cost is 80000.
  EXPECT_EQ(none.net.CalcFreqToEnd(), 80000u);
}

TEST(t_pyNetwork, LetterArcsOnlyForLowerCaseKeys) {
  t_handNet h(6);
  // Only 'a' and 'z' get letter arcs; upper case, digits, the apostrophe and '-' get none.
  h.net.InsertEngPyArc(u"aB3'z-", 6);
  const std::vector<t_arcView> expected = {{0, 1, 1, t_sysCopusPy::IdEng(u'a'), false},
                                           {4, 5, 1, t_sysCopusPy::IdEng(u'z'), false}};
  EXPECT_EQ(AllArcs(h.net), expected);
  // InsertEngPyArc leaves forward probabilities alone.
  EXPECT_EQ(h.net.GetPrFore(1), 0);
}

TEST(t_pyNetwork, NodeAnalysisMarksSolidArcsAndLongSpans) {
  t_handNet h(5);
  h.Arc(0, 2, Id(u"xi"));
  h.Arc(2, 5, Id(u"ang"));
  h.Arc(2, 3, Id(u"a"), 1.0f, true);  // covered: not solid
  // Each array needs N+1 entries, one per node.
  bool starts[6], ends[6];
  char spans[6];
  int maxEnd = -1;
  h.net.AnalysisNode(starts, ends, spans, maxEnd, 5);
  EXPECT_EQ(maxEnd, 5);
  EXPECT_TRUE(starts[0] && starts[2] && starts[5]);
  EXPECT_FALSE(starts[1] || starts[3] || starts[4]);
  EXPECT_TRUE(ends[0] && ends[2] && ends[5]);
  EXPECT_FALSE(ends[3]);
  // Nodes 2 to 4 lie inside the three-key arc 2->5 and get 3. The two-key arc 0->2 leaves nodes 0
  // and 1 at 0.
  EXPECT_EQ(std::vector<int>(spans, spans + 6), (std::vector<int>{0, 0, 3, 3, 3, 0}));
  maxEnd = 7;
  h.net.AnalysisNode(starts, ends, spans, maxEnd, 4);  // shorter than the network: untouched
  // maxEnd is still reset to 0 although the arrays are left alone.
  EXPECT_EQ(maxEnd, 0);
}

TEST(t_pyNetwork, CopySharesTheArcsOfTheSource) {
  t_handNet h(2);
  h.Arc(0, 2, Id(u"an"));
  h.net.CalcPrBack(false);
  t_pyNetByCopy copy(h.heap);
  ASSERT_TRUE(copy.CopyPointerFrom(h.net));
  EXPECT_EQ(copy.GetNetwork().CountNode(), 2);
  EXPECT_EQ(copy.GetNetwork().CountEffectNode(), 2);
  // Same address: the copy points into the source's arcs, so the source must outlive it.
  EXPECT_EQ(copy.GetNetwork().GetArcOut(0, copy.GetNetwork().GetHeadArcOutPos(0)),
            h.net.GetArcOut(0, h.net.GetHeadArcOutPos(0)));
  t_handNet empty(0);
  // Copying a network with no nodes fails.
  EXPECT_FALSE(copy.CopyPointerFrom(empty.net));
}

}  // namespace

}  // namespace t_pyNetwork_test
