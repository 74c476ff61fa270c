/*
 * Checks how FindAdjustEntryForMask turns adjusted marks into a page mask. Only the first marked
 * entry is reported, as bit i for index i below 16, and its mark is cleared while later marks
 * remain. A mark at index 16 or above yields no bit but is still cleared.
 */
#include "pinyin/n_adjustMask.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(n_adjustMask, ReportsTheFirstAdjustedEntryOfThePage) {
  struct {
    std::vector<int> adjusted;  // indexes carrying the mark
    int count;
    uint16_t mask;
    std::vector<int> stillMarked;
  } const cases[] = {
      {{}, 5, 0, {}},         {{0}, 5, 0x0001, {}}, {{3, 4}, 5, 0x0008, {4}},
      {{15}, 17, 0x8000, {}}, {{16}, 17, 0, {}},  // beyond the mask: no bit, mark cleared
  };
  for (const auto& c : cases) {
    std::vector<t_candEntry> entries(static_cast<size_t>(c.count));
    std::vector<t_candEntry*> ptrs;
    for (auto& e : entries) {
      e.m_realType = 4;
      ptrs.push_back(&e);
    }
    for (int i : c.adjusted) n_adjustMask::SetEntryAsAdjusted(ptrs[static_cast<size_t>(i)]);
    // Preset to all ones, so an expected 0 proves the call wrote the mask.
    uint16_t mask = 0xFFFF;
    n_adjustMask::FindAdjustEntryForMask(ptrs.data(), c.count, mask);
    EXPECT_EQ(mask, c.mask);
    for (int i = 0; i < c.count; ++i) {
      const bool marked = std::find(c.stillMarked.begin(), c.stillMarked.end(), i) != c.stillMarked.end();
      EXPECT_EQ(n_adjustMask::IsEntryAdjusted(ptrs[static_cast<size_t>(i)]), marked) << i;
      EXPECT_EQ(ptrs[static_cast<size_t>(i)]->m_realType & 0x7F, 4);
    }
  }
}

}  // namespace
