/*
 * Tests ImmSimpleArray over a heap whose trunk allocator can be told to refuse, so that growth can
 * be made to fail. Probe reads the capacity; the tests check doubling from the first capacity, the
 * position rules of insert and erase, lookup by element equality, contents left as they were after
 * refused growth, and strings that own memory moving through growth and shifts.
 */
#include "base/ImmSimpleArray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/t_heap.h"

namespace ImmSimpleArray_test {
namespace {

bool g_refuse = false;
void* RefusingMalloc(std::size_t n) { return g_refuse ? nullptr : std::malloc(n); }

// A heap that takes a trunk for every chunk, so refusing trunks refuses chunks.
t_heap MakeHeap() {
  TAllocDefault alloc;
  alloc.allocate = &RefusingMalloc;
  return t_heap(0, alloc);
}

template <typename Array>
class Probe : public Array {
 public:
  using Array::Array;
  int Capacity() const { return this->m_capacity; }
};

using TextArray = Probe<
    itl::ImmSimpleArray<const char16_t*, itl::ImmSimpleArrayEqualHelper<const char16_t*>, HeapAllocatorT<t_heap>>>;
using StringArray =
    Probe<itl::ImmSimpleArray<std::string, itl::ImmSimpleArrayEqualHelper<std::string>, HeapAllocatorT<t_heap>>>;

std::vector<std::u16string> Texts(const TextArray& a) {
  std::vector<std::u16string> out;
  for (int i = 0; i < a.size(); ++i) out.emplace_back(a[i]);
  return out;
}

class ImmSimpleArrayTest : public ::testing::Test {
 protected:
  // g_refuse is shared by all tests, so each one starts with memory allowed.
  void SetUp() override { g_refuse = false; }
  t_heap heap = MakeHeap();
  HeapAllocatorT<t_heap> alloc{&heap};
};

TEST_F(ImmSimpleArrayTest, CapacityDoublesFromTheFirstCapacity) {
  TextArray plain(alloc);
  std::vector<int> capacities;
  for (int i = 0; i < 8; ++i) {
    plain.push_back(u"x");
    capacities.push_back(plain.Capacity());
  }
  // Capacity starts at 1 and doubles when full: 1, 2, 4, then 8 at the fifth element.
  EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8, 8, 8, 8}));

  TextArray reserved(alloc, 3);
  EXPECT_EQ(reserved.Capacity(), 3);
  for (int i = 0; i < 4; ++i) reserved.push_back(u"x");
  // From a first capacity of 3, the fourth element doubles it to 6.
  EXPECT_EQ(reserved.Capacity(), 6);
  reserved.clear();
  // clear releases the storage, yet the next growth starts again from 3.
  EXPECT_EQ(reserved.Capacity(), 0);
  reserved.push_back(u"x");
  EXPECT_EQ(reserved.Capacity(), 3);
}

TEST_F(ImmSimpleArrayTest, InsertEraseFindAndRemoveByPosition) {
  TextArray a(alloc);
  EXPECT_TRUE(a.insert(0, u"b"));  // into an empty array
  EXPECT_TRUE(a.insert(1, u"c"));  // at size: appends
  EXPECT_TRUE(a.insert(0, u"a"));
  // Positions run from 0 to size; 4 is past size 3, and -1 is below 0.
  EXPECT_FALSE(a.insert(4, u"z"));  // beyond size
  EXPECT_FALSE(a.insert(-1, u"z"));
  EXPECT_EQ(Texts(a), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_TRUE(a.insert(1, u"k"));
  EXPECT_EQ(Texts(a), (std::vector<std::u16string>{u"a", u"k", u"b", u"c"}));

  const char16_t stored[] = u"b";
  // The equal helper compares the texts, so a separate buffer holding b matches the element at
  // index 2.
  EXPECT_EQ(a.find(stored), 2);  // by text, not by pointer
  EXPECT_EQ(a.find(u"B"), -1);   // exact case
  EXPECT_TRUE(a.remove(u"b"));
  EXPECT_FALSE(a.remove(u"b"));
  EXPECT_EQ(Texts(a), (std::vector<std::u16string>{u"a", u"k", u"c"}));

  EXPECT_FALSE(a.erase(3));
  EXPECT_FALSE(a.erase(-1));
  EXPECT_TRUE(a.erase(2));
  EXPECT_TRUE(a.erase(0));
  EXPECT_EQ(Texts(a), (std::vector<std::u16string>{u"k"}));
}

TEST_F(ImmSimpleArrayTest, RefusedGrowthLeavesTheArrayUnchanged) {
  TextArray a(alloc);
  a.push_back(u"a");
  a.push_back(u"b");
  g_refuse = true;
  EXPECT_FALSE(a.push_back(u"c"));
  EXPECT_FALSE(a.insert(0, u"c"));
  EXPECT_FALSE(a.resize_mem(16));
  // Each refused call fails, leaving capacity at 2 and the elements as they were.
  EXPECT_EQ(a.Capacity(), 2);
  EXPECT_EQ(Texts(a), (std::vector<std::u16string>{u"a", u"b"}));
  g_refuse = false;
  EXPECT_TRUE(a.push_back(u"c"));
  EXPECT_EQ(Texts(a), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

// Elements that own memory (and point into themselves, as short strings do)
// survive growth, shifting and copying of an element of the array itself.
TEST_F(ImmSimpleArrayTest, OwningElementsMoveSafely) {
  StringArray a(alloc);
  const std::string longText(40, 'q');
  a.push_back("s0");
  // Each new element is built from a[0], giving s01 to s08 after s0.
  for (int i = 1; i < 9; ++i) a.push_back(a[0] + std::to_string(i));
  a.push_back(a[0]);  // grows while copying its own element
  a.insert(0, longText);
  // Inserting the 40-character text at 0 shifts every element right; erasing index 1 then removes
  // s0, which leaves the long text, s01 to s08, and the copy of s0 last.
  a.erase(1);
  ASSERT_EQ(a.size(), 10);
  EXPECT_EQ(a[0], longText);
  EXPECT_EQ(a[1], "s01");
  EXPECT_EQ(a[8], "s08");
  EXPECT_EQ(a[9], "s0");
  EXPECT_EQ(a.find("s05"), 5);
  a.clear();
  EXPECT_EQ(a.size(), 0);
}

}  // namespace

}  // namespace ImmSimpleArray_test
