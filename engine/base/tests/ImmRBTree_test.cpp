/*
 * Tests ImmRBTree and ImmRBMap, red-black trees keyed by UTF-16 strings that are compared unit by
 * unit as unsigned values. Probe exposes node links and colours and walks the tree to check parent
 * links, the children of red nodes, key order and equal black heights, and that the node total
 * matches the stored count. The tests cover fixed shapes after small insertions, order and
 * duplicate keys, a large random run, and refused memory.
 */
#include "base/ImmRBTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "base/t_heap.h"

namespace ImmRBTree_test {
namespace {

using Traits = itl::CElementTraits<const char16_t*>;

// Exposes the tree's shape and checks the red-black rules.
template <typename Alloc>
class Probe : public itl::ImmRBTree<const char16_t*, int, Traits, itl::CElementTraits<int>, Alloc> {
  using Base = itl::ImmRBTree<const char16_t*, int, Traits, itl::CElementTraits<int>, Alloc>;

 public:
  using Node = typename Base::CNode;
  using Base::Base;
  using Base::Left;
  using Base::Right;
  using Base::Root;
  std::uint32_t Count() const { return this->m_nCount; }
  static bool Black(const Node* n) { return n->m_eColor == Base::RB_BLACK; }
  std::u16string Key(const Node* n) const { return n->m_key; }

  // Black height of the subtree, or -1 when a rule is broken below node.
  int Check(const Node* node, const Node* parent, int* nodes) const {
    if (this->IsNil(node)) return 1;
    ++*nodes;
    if (this->Parent(node) != parent && !(parent == nullptr && this->IsNil(this->Parent(node)))) return -1;
    if (!Black(node) && (!Black(Left(node)) || !Black(Right(node)))) return -1;
    if (!this->IsNil(Left(node)) && Traits::CompareElementsOrdered(Left(node)->m_key, node->m_key) > 0) return -1;
    if (!this->IsNil(Right(node)) && Traits::CompareElementsOrdered(Right(node)->m_key, node->m_key) < 0) return -1;
    const int left = Check(Left(node), node, nodes);
    const int right = Check(Right(node), node, nodes);
    if (left < 0 || left != right) return -1;
    return left + (Black(node) ? 1 : 0);
  }
  bool Valid() const {
    int nodes = 0;
    // An empty tree may have a null or a nil root, and either way its count must be zero.
    if (Root() == nullptr || this->IsNil(Root())) return Count() == 0;
    return Black(Root()) && Check(Root(), nullptr, &nodes) > 0 && static_cast<std::uint32_t>(nodes) == Count();
  }
};

using Tree = Probe<itl::ImmPlexAllocDefault>;

TEST(ImmRBTree, AnUntouchedTreeFindsNothing) {
  Tree tree(10);
  EXPECT_TRUE(tree.find(u"a") == tree.end());
  EXPECT_EQ(tree.Root(), nullptr);
  tree.clear();
  EXPECT_TRUE(tree.Valid());
}

TEST(ImmRBTree, InsertionRebalancesToTheExpectedShape) {
  Tree three(10);
  for (const char16_t* k : {u"b", u"a", u"c"}) three.RBInsert(k, 0);
  ASSERT_EQ(three.Key(three.Root()), u"b");
  EXPECT_TRUE(Tree::Black(three.Root()));
  EXPECT_EQ(three.Key(three.Left(three.Root())), u"a");
  EXPECT_FALSE(Tree::Black(three.Left(three.Root())));
  EXPECT_EQ(three.Key(three.Right(three.Root())), u"c");
  EXPECT_FALSE(Tree::Black(three.Right(three.Root())));

  Tree seven(10);
  // Ascending insertion keeps rotating left, which leaves 2 at the root with the deeper subtree on
  // its right.
  for (const char16_t* k : {u"1", u"2", u"3", u"4", u"5", u"6", u"7"}) seven.RBInsert(k, 0);
  auto* root = seven.Root();
  auto* four = seven.Right(root);
  auto* six = seven.Right(four);
  struct Expect {
    const Tree::Node* node;
    const char16_t* key;
    bool black;
  };
  for (const Expect& e : {Expect{root, u"2", true}, Expect{seven.Left(root), u"1", true}, Expect{four, u"4", false},
                          Expect{seven.Left(four), u"3", true}, Expect{six, u"6", true},
                          Expect{seven.Left(six), u"5", false}, Expect{seven.Right(six), u"7", false}}) {
    EXPECT_EQ(seven.Key(e.node), e.key);
    EXPECT_EQ(Tree::Black(e.node), e.black) << std::string(e.key, e.key + 1);
  }
  EXPECT_TRUE(seven.Valid());
}

TEST(ImmRBTree, KeysOrderByUnsignedUnitsAndEqualKeysFindTheNewest) {
  Tree tree(2);
  tree.RBInsert(u"a", 1);
  tree.RBInsert(u"B", 2);
  tree.RBInsert(u"codepage", 3);
  tree.RBInsert(u"\uFFFF", 4);
  EXPECT_EQ(tree.Key(tree.Maximum(tree.Root())), u"\uFFFF");
  EXPECT_EQ(tree.Predecessor(tree.Find(u"a")), tree.Find(u"B"));
  // B is the smallest key, so it has no predecessor.
  EXPECT_EQ(tree.Predecessor(tree.Find(u"B")), nullptr);
  EXPECT_EQ(tree.Find(u"CodePage"), nullptr);
  // Six more nodes under key a, each counted: 4 + 6 = 10.
  for (int v = 10; v < 16; ++v) tree.RBInsert(u"a", v);
  EXPECT_EQ(tree.Find(u"a")->m_value, 15);  // equal keys go left: the newest comes first
  EXPECT_EQ(tree.Count(), 10u);
  EXPECT_TRUE(tree.Valid());
}

TEST(ImmRBTree, ManyInsertionsKeepTheRulesAndEveryKeyFindable) {
  t_heap heap(0x1FFF8);
  Probe<HeapAllocatorT<t_heap>> tree(10, HeapAllocatorT<t_heap>(&heap));
  std::mt19937 rng(11);
  std::vector<std::u16string> keys;
  for (int i = 0; i < 3000; ++i)
    keys.push_back(std::u16string(1 + rng() % 3, static_cast<char16_t>(u'a' + rng() % 26)));
  for (std::size_t i = 0; i < keys.size(); ++i) tree.RBInsert(keys[i].c_str(), static_cast<int>(i));
  EXPECT_TRUE(tree.Valid());
  for (const auto& k : keys) {
    auto* node = tree.Find(k.c_str());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_key, k);
  }
  // After clear the tree must count zero and still take insertions.
  tree.clear();
  EXPECT_TRUE(tree.Valid());
  tree.RBInsert(keys[0].c_str(), 0);
  EXPECT_TRUE(tree.Valid());
}

bool g_refuse = false;
void* RefusingMalloc(std::size_t n) { return g_refuse ? nullptr : std::malloc(n); }

TEST(ImmRBTree, RefusedMemoryLeavesTheTreeConsistent) {
  TAllocDefault trunks;
  trunks.allocate = &RefusingMalloc;
  // Trunk allocation fails whenever g_refuse is set, so every new chunk fails with it.
  t_heap heap(0, trunks);  // every chunk takes a trunk of its own
  using Map = itl::ImmRBMap<const char16_t*, int, Traits, itl::CElementTraits<int>, HeapAllocatorT<t_heap>>;
  Map map(1, HeapAllocatorT<t_heap>(&heap));
  g_refuse = true;
  // The first insertion must allocate the tree's nil node; when it cannot, nothing is inserted.
  EXPECT_TRUE(map.insert(u"a", 1) == map.end());  // no nil node
  g_refuse = false;
  EXPECT_TRUE(map.insert(u"a", 1) != map.end());
  g_refuse = true;
  EXPECT_TRUE(map.insert(u"b", 2) == map.end());  // no node block
  // Replacing the value of key a, which is already present, allocates nothing, so it succeeds
  // while memory is refused.
  EXPECT_TRUE(map.insert(u"a", 3) != map.end());  // replacing needs no memory
  g_refuse = false;
  EXPECT_TRUE(map.find(u"b") == map.end());
  EXPECT_EQ(map.find(u"a")->m_value, 3);
}

TEST(ImmRBMap, InsertReplacesTheValueOfAKeyPresent) {
  itl::ImmRBMap<const char16_t*, int, Traits> map(10, itl::ImmPlexAllocDefault());
  EXPECT_TRUE(map.find(u"QuanPin") == map.end());
  map.insert(u"QuanPin", 1);
  map.insert(u"ShuangPin", 2);
  // Inserting a key that is present returns an iterator to the existing node, which now holds the
  // new value.
  auto it = map.insert(u"QuanPin", 7);
  EXPECT_EQ(it->m_value, 7);
  EXPECT_TRUE(it == map.find(u"QuanPin"));
  EXPECT_EQ(map.find(u"ShuangPin")->m_value, 2);
  EXPECT_TRUE(map.find(u"quanpin") == map.end());
}

}  // namespace

}  // namespace ImmRBTree_test
