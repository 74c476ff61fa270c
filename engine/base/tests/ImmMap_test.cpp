/*
 * Tests ImmMap, a hash map that allocates its bin array only on the first insertion and moves its
 * bin count through 17, 53, 163 and 521 as entries grow and shrink. A counting allocator that can
 * be told to refuse wraps malloc so the tests can watch live blocks and request sizes, and Probe
 * reads the bin count and the bin array pointer. Iteration goes bin by bin, and within a bin the
 * newest entry comes first.
 */
#include "base/ImmMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/t_heap.h"

namespace ImmMap_test {
namespace {

// An allocator that counts live blocks, remembers request sizes and can be
// told to refuse.
struct AllocStats {
  int live = 0;
  std::vector<std::size_t> sizes;
  bool refuse = false;
};

// Only Malloc and Free touch the count; a refused Malloc returns null without counting, and
// freeing null leaves the count alone.
class CountingAlloc {
 public:
  explicit CountingAlloc(AllocStats* stats) : m_stats(stats) {}
  void* Malloc(std::size_t n) {
    if (m_stats->refuse) return nullptr;
    ++m_stats->live;
    m_stats->sizes.push_back(n);
    return std::malloc(n);
  }
  void* Realloc(void* p, std::size_t n) { return std::realloc(p, n); }
  void Free(void* p) {
    if (p != nullptr) --m_stats->live;
    std::free(p);
  }
  static constexpr std::uintptr_t GetStartBuf() { return 0; }

 private:
  AllocStats* m_stats;
};

// Exposes the table's shape.
template <typename Map>
class Probe : public Map {
 public:
  using Map::Map;
  std::uint32_t Bins() const { return this->m_nBins; }
  bool HasBinArray() const { return this->m_ppBins != nullptr; }
};

using IntMap =
    Probe<itl::ImmMap<unsigned int, int, itl::CElementTraits<unsigned int>, itl::CElementTraits<int>, CountingAlloc>>;
using TextMap = itl::ImmMap<const char16_t*, const char16_t*, itl::CNoCaseElementTraits<const char16_t*>,
                            itl::CElementTraits<const char16_t*>, HeapAllocatorT<t_heap>>;

std::vector<unsigned int> Keys(const IntMap& map) {
  std::vector<unsigned int> keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it->m_key);
  return keys;
}

TEST(ImmMap, ANewMapTakesNoMemoryAndFindsNothing) {
  AllocStats stats;
  IntMap map{CountingAlloc(&stats)};
  EXPECT_EQ(map.Bins(), 17u);
  EXPECT_FALSE(map.HasBinArray());
  EXPECT_TRUE(map.begin() == map.end());
  EXPECT_TRUE(map.find(5) == map.end());
  EXPECT_FALSE(map.remove(5));
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(stats.live, 0);
}

TEST(ImmMap, NoCaseKeysKeepTheFirstKeyAndTheLastValue) {
  t_heap heap(0x1FFF8);
  TextMap map{HeapAllocatorT<t_heap>(&heap)};
  const char16_t* first = u"Key";
  // The case variants below all reach the entry made here, so the stored key pointer stays the
  // first one while the value ends as the last one given.
  map.insert(first, u"one");
  map.insert(u"KEY", u"two");
  map[u"key"] = u"three";
  map.insert(u"other", u"x");
  EXPECT_EQ(map.size(), 2u);
  auto it = map.find(u"kEy");
  ASSERT_TRUE(it != map.end());
  EXPECT_EQ(it->m_key, first);
  EXPECT_EQ(std::u16string(it->m_value), u"three");
  EXPECT_TRUE(map.find(u"Keys") == map.end());
}

TEST(ImmMap, StringHashFoldsOnlyAsciiCaps) {
  using Hash = itl::CNoCaseHashTraits<const char16_t*>;
  struct Case {
    const char16_t* text;
    std::uint32_t hash;
  };
  // The expected values fit shifting left four bits per unit and adding the unit: 97, then
  // 97*16+98 = 1650, then 1650*16+99 = 26499; an empty string hashes to 0.
  for (const Case& c : {Case{u"abc", 26499}, Case{u"ABC", 26499}, Case{u"a", 97}, Case{u"", 0}}) {
    EXPECT_EQ(Hash::Hash(c.text), c.hash) << std::u16string(c.text).size();
  }
  // Bin indexes in 17 bins: 26499 = 17*1558 + 13 and 97 = 17*5 + 12.
  EXPECT_EQ(Hash::Hash(u"abc") % 17, 13u);
  EXPECT_EQ(Hash::Hash(u"a") % 17, 12u);
  // Long keys fold their top bits back in: equal for case variants, and
  // the top four bits are always clear.
  const char16_t* longKey = u"DictionaryPathForTheUserSettings";
  EXPECT_EQ(Hash::Hash(longKey), Hash::Hash(u"dictionarypathfortheusersettings"));
  EXPECT_LT(Hash::Hash(longKey), 0x10000000u);
  EXPECT_NE(Hash::Hash(u"\u00C0"), Hash::Hash(u"\u00E0"));  // only A-Z fold
}

TEST(ImmMap, TableGrowsAndShrinksThroughThePrimes) {
  AllocStats stats;
  IntMap map{CountingAlloc(&stats)};
  struct Step {
    unsigned int entries;
    std::uint32_t bins;
  };
  unsigned int inserted = 0;
  // Each step inserts up to its count and checks the bins: 38 entries still fit 17 bins and the
  // 39th grows them to 53, the 120th grows them to 163 and the 367th to 521.
  for (const Step& s : {Step{38, 17}, Step{39, 53}, Step{119, 53}, Step{120, 163}, Step{366, 163}, Step{367, 521}}) {
    while (inserted < s.entries) map.insert(inserted, static_cast<int>(inserted)), ++inserted;
    EXPECT_EQ(map.Bins(), s.bins) << s.entries << " entries";
  }

  // 163 bins shrink below 40 entries, back to 53.
  IntMap shrinking{CountingAlloc(&stats)};
  for (inserted = 0; inserted < 120; ++inserted) shrinking.insert(inserted, 0);
  ASSERT_EQ(shrinking.Bins(), 163u);
  while (inserted > 40) shrinking.remove(--inserted);
  EXPECT_EQ(shrinking.Bins(), 163u);
  shrinking.remove(--inserted);
  EXPECT_EQ(shrinking.Bins(), 53u);
  // Small tables never shrink; the last removal gives back every node block.
  map.clear();
  while (inserted > 0) shrinking.remove(--inserted);
  EXPECT_EQ(shrinking.Bins(), 53u);
  // The other map was cleared, so the one live block is the bin array of shrinking.
  EXPECT_EQ(stats.live, 1);  // the bin array alone
  EXPECT_TRUE(shrinking.empty());
}

TEST(ImmMap, ClearKeepsTheBinCountForTheNextInsertion) {
  AllocStats stats;
  IntMap map{CountingAlloc(&stats)};
  for (unsigned int k = 0; k < 50; ++k) map.insert(k, 1);
  ASSERT_EQ(map.Bins(), 53u);
  map.clear();
  EXPECT_EQ(stats.live, 0);
  EXPECT_EQ(map.Bins(), 53u);
  EXPECT_TRUE(map.begin() == map.end());
  stats.sizes.clear();
  map.insert(7, 1);
  ASSERT_FALSE(stats.sizes.empty());
  // The first block after clear is a bin array of the remembered 53 pointers, not of 17.
  EXPECT_EQ(stats.sizes.front(), 53 * sizeof(void*));
}

TEST(ImmMap, IterationRunsByBinNewestFirstAndAResizeReversesChains) {
  AllocStats stats;
  IntMap map{CountingAlloc(&stats)};
  // 1 and 902 share a bin in 17 and in 53 bins (902 = 1 + 17 * 53).
  map.insert(1, 0);
  map.insert(902, 0);
  map.insert(0, 0);
  // With 17 bins, 0 sits in bin 0 and 1 and 902 in bin 1, with 902 first as the newer; rehashing
  // to 53 keeps both in bin 1 (902 = 17*53 + 1) but in reversed order.
  EXPECT_EQ(Keys(map), (std::vector<unsigned int>{0, 902, 1}));
  map.Rehash(53);
  EXPECT_EQ(Keys(map), (std::vector<unsigned int>{0, 1, 902}));
}

TEST(ImmMap, EraseThroughIteratorsAndRemove) {
  AllocStats stats;
  IntMap map{CountingAlloc(&stats)};
  // 1, 18 and 35 all fall into bin 1 of 17, chained as 35, 18, 1.
  for (unsigned int k : {1u, 18u, 35u}) map.insert(k, static_cast<int>(k));
  map.erase(map.find(18));  // the middle of one chain
  EXPECT_EQ(Keys(map), (std::vector<unsigned int>{35, 1}));
  map.erase(map.end());
  EXPECT_TRUE(map.remove(35));
  EXPECT_FALSE(map.remove(35));
  map.erase(map.begin());
  EXPECT_TRUE(map.begin() == map.end());
  EXPECT_TRUE(map.empty());
  // Only the bin array is left once the map is empty.
  EXPECT_EQ(stats.live, 1);
}

TEST(ImmMap, RefusedMemoryLeavesTheMapConsistent) {
  AllocStats stats;
  IntMap map{CountingAlloc(&stats)};
  stats.refuse = true;
  // Without a bin array the first insertion fails and returns end.
  EXPECT_TRUE(map.insert(1, 1) == map.end());  // no bin array
  EXPECT_TRUE(map.empty());
  stats.refuse = false;
  for (unsigned int k = 0; k < 10; ++k) map.insert(k, 1);  // fills one node block
  stats.refuse = true;
  EXPECT_TRUE(map.insert(10, 1) == map.end());  // no node block
  // The refused bin array leaves the 17 old bins and every entry in place.
  map.Rehash(53);                               // no new bin array: unchanged
  EXPECT_EQ(map.Bins(), 17u);
  stats.refuse = false;
  EXPECT_EQ(map.size(), 10u);
  EXPECT_EQ(Keys(map).size(), 10u);
  EXPECT_TRUE(map.insert(10, 5) != map.end());
  EXPECT_EQ(map.find(10)->m_value, 5);
}

TEST(ImmMap, RandomOperationsMatchAReferenceMap) {
  t_heap heap(0x1FFF8);
  itl::ImmMap<unsigned int, int, itl::CElementTraits<unsigned int>, itl::CElementTraits<int>, HeapAllocatorT<t_heap>>
      map{HeapAllocatorT<t_heap>(&heap)};
  std::map<unsigned int, int> model;
  std::mt19937 rng(7);
  for (int step = 0; step < 20000; ++step) {
    const unsigned int key = rng() % 700;
    if (rng() % 3 == 0) {
      // Each removal must report presence just as std::map::erase does.
      EXPECT_EQ(map.remove(key), model.erase(key) == 1);
    } else {
      map[key] = step;
      model[key] = step;
    }
  }
  std::map<unsigned int, int> seen;
  // Iteration must visit each key once, holding the last value assigned to it.
  for (auto it = map.begin(); it != map.end(); ++it) EXPECT_TRUE(seen.emplace(it->m_key, it->m_value).second);
  EXPECT_EQ(seen, model);
  EXPECT_EQ(map.size(), model.size());
}

}  // namespace

}  // namespace ImmMap_test
