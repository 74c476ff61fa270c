/*
 * Tests t_topPSorter, which keeps the cheapest candidates offered to it in a caller-owned array of
 * pointers with fixed room. Also tests the heap helper n_pHeapDS::siftDown.
 */
#include "pinyin/t_topPSorter.h"

#include <gtest/gtest.h>

#include "pinyin/n_pHeapDS.h"
#include "pinyin/t_wordInPys.h"

namespace {

t_wordInPys Word(int16_t cost, int index) {
  t_wordInPys w{};
  w.m_cost = cost;
  w.m_index = index;
  return w;
}

TEST(TopPSorterTest, ACheaperCandidateEvictsAndADearerOneIsRejected) {
  // One slot in use, one guard slot after it that must never be written.
  t_wordInPys* items[2] = {nullptr, nullptr};
  // With room for one, competeIn returns nullptr while there is space. It returns the evicted item
  // when the newcomer is cheaper, and the newcomer itself when it is turned away.
  t_topPSorter<t_wordInPys> sorter(items, 1);
  t_wordInPys a = Word(5, 0), b = Word(3, 1), c = Word(9, 2), d = Word(3, 3);
  EXPECT_EQ(sorter.competeIn(&a), nullptr);
  EXPECT_EQ(sorter.competeIn(&b), &a);
  EXPECT_EQ(sorter.competeIn(&c), &c);
  EXPECT_EQ(sorter.competeIn(&d), &d);  // an equal cost goes after the held one
  EXPECT_EQ(items[0], &b);
  EXPECT_EQ(items[1], nullptr);
}

TEST(TopPSorterTest, EqualCostsKeepTheOrderOfOffering) {
  t_wordInPys* items[3];
  t_topPSorter<t_wordInPys> sorter(items, 3);
  t_wordInPys a = Word(2, 0), b = Word(2, 1), c = Word(1, 2);
  sorter.competeIn(&a);
  sorter.competeIn(&b);
  sorter.competeIn(&c);
  ASSERT_EQ(sorter.Count(), 3);
  // c, the cheapest, leads, and a stays ahead of b because it was offered first.
  EXPECT_EQ(items[0], &c);
  EXPECT_EQ(items[1], &a);
  EXPECT_EQ(items[2], &b);
}

TEST(TopPSorterTest, SiftDownTakesTheCheaperChildAndNeverMovesOnTies) {
  t_wordInPys top = Word(5, 0), left = Word(2, 1), right = Word(1, 2);
  t_wordInPys* items[] = {&top, &left, &right};
  // Cost 5 at the root swaps with the right child of cost 1, not with the left child of cost 2.
  n_pHeapDS::siftDown(items, 0, 3);
  EXPECT_EQ(items[0], &right);
  EXPECT_EQ(items[2], &top);

  t_wordInPys x = Word(1, 0), y = Word(1, 1), z = Word(1, 2);
  t_wordInPys* ties[] = {&x, &y, &z};
  n_pHeapDS::siftDown(ties, 0, 3);
  EXPECT_EQ(ties[0], &x);
  EXPECT_EQ(ties[1], &y);
}

}  // namespace
