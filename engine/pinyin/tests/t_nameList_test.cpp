/*
 * Tests the name lattice. Arcs between key nodes carry packed name info, and GenNameMax picks the
 * best name entry from them. GenNameCand fills a name set of up to kMaxNames names and lists every
 * first part, re-ranked by position. As these tests use them, two-part names score 1000 plus three
 * times their ranks, three-part names 1500 plus that, and lower ranks win. The last test covers
 * the quick-select helper and path order.
 */
#include "pinyin/t_nameList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/t_heap.h"
#include "pinyin/n_nameSelect.h"
#include "pinyin/t_pysHeap.h"

namespace {

// Name information: part codes, then the ranks as surname (or two-character
// given name), single given, first given and second given character.
t_nameInfo Info(uint8_t codes, uint8_t surname, uint8_t single = 0, uint8_t first = 0, uint8_t second = 0) {
  t_nameInfo info;
  // Codes fill the low byte, then surname, single and first ranks fill one byte each, and the
  // second rank goes in m_tail. first is widened first, because an int shift by 24 overflows once
  // first reaches 128. Info(0x08, 0, 7) gives 0x00070008.
  info.m_info = codes | (surname << 8) | (single << 16) | (uint32_t{first} << 24);
  info.m_tail = second;
  return info;
}

class NameListTest : public ::testing::Test {
 protected:
  t_heap heap{131064};
  t_pysHeap<t_nameArc> pool{heap};
  // The list draws its arcs from a pool on this test's heap.
  t_nameList names{pool};
};

TEST_F(NameListTest, SurnameAndOneGivenCharacterMakeTheBestName) {
  // Two keys give nodes 0 to 2. Each arc's args are start node, end node, info and system index.
  names.InitNameList(2);
  names.AddNameArc(0, 1, Info(0x02, 9), 11, nullptr);
  names.AddNameArc(1, 2, Info(0x08, 0, 7), 12, nullptr);
  t_nameEntry entry;
  ASSERT_TRUE(names.GenNameMax(entry));
  EXPECT_EQ(entry.m_type, 2);
  // 1000 + 3 × (9 + 7) = 1048.
  EXPECT_EQ(entry.m_score, 1000 + 3 * (9 + 7));
  EXPECT_EQ(entry.m_parts[0]->m_sysIndex, 11);
  EXPECT_EQ(entry.m_parts[1]->m_sysIndex, 12);
  EXPECT_EQ(entry.m_parts[1]->m_role, t_nameArc::kSingleGiven);

  t_nameSet set;
  ASSERT_TRUE(names.GenNameCand(set));
  ASSERT_EQ(set.m_count, 1);
  ASSERT_EQ(set.m_firstCount, 1);
  EXPECT_EQ(set.m_firstParts[0]->m_rank, 1);  // re-ranked by position
  // The id is the surname's position rank times 1000 plus the given character's rank: 1 × 1000 + 7
  // = 1007.
  EXPECT_EQ(set.m_ids[0], 1 * 1000 + 7);
  EXPECT_EQ(set.m_scores[0], 1000 + 3 * (9 + 7));
}

TEST_F(NameListTest, NoNameFromALoneSurnameOrPastTheLastNode) {
  names.InitNameList(1);
  names.AddNameArc(0, 1, Info(0x02, 9), 11, nullptr);
  // The one surname arc reaches node 1, so the longest span is 1, yet no name forms.
  EXPECT_EQ(names.GetLongest(), 1);
  t_nameEntry entry;
  t_nameSet set;
  EXPECT_FALSE(names.GenNameMax(entry));
  EXPECT_FALSE(names.GenNameCand(set));

  // Inputs beyond 20 keys get no name arcs past node 20.
  names.InitNameList(30);
  names.AddNameArc(0, 21, Info(0x02, 9), 11, nullptr);
  // The arc ending at node 21 is dropped, so nothing is reached.
  EXPECT_EQ(names.GetLongest(), 0);
}

TEST_F(NameListTest, SingleGivenNameIsPreferredOverACheaperThreeCharacterName) {
  names.InitNameList(3);
  // A surname of rank 50 at 0 to 1, then a single given name at 1 to 3. The first and second given
  // characters at 1 to 2 and 2 to 3 both have rank 0.
  names.AddNameArc(0, 1, Info(0x02, 50), 1, nullptr);
  names.AddNameArc(1, 3, Info(0x08, 0, 200), 2, nullptr);
  names.AddNameArc(1, 2, Info(0x10, 0, 0, 0), 3, nullptr);
  names.AddNameArc(2, 3, Info(0x20, 0, 0, 0, 0), 4, nullptr);
  EXPECT_EQ(names.GetLongest(), 3);
  t_nameEntry entry;
  ASSERT_TRUE(names.GenNameMax(entry));
  EXPECT_EQ(entry.m_type, 2);
  // The two-part name, at 1750, wins over the three-part one at 1500 + 3 × 50 = 1650.
  EXPECT_EQ(entry.m_score, 1000 + 3 * (50 + 200));

  t_nameSet set;
  ASSERT_TRUE(names.GenNameCand(set));
  ASSERT_EQ(set.m_count, 2);
  std::vector<int> types(set.m_types, set.m_types + 2);
  // The set's order is not pinned down here, so only the types are compared.
  std::sort(types.begin(), types.end());
  EXPECT_EQ(types, (std::vector<int>{2, 3}));
  for (int i = 0; i < 2; ++i) {
    if (set.m_types[i] != 3) continue;
    EXPECT_EQ(set.m_scores[i], 1500 + 3 * 50);
    // The three-part name's last part is the second given character's arc.
    EXPECT_EQ(set.m_parts[i][2]->m_sysIndex, 4);
  }
}

TEST_F(NameListTest, AnArcOfNoNameShapeAtTheEndFailsTheSearch) {
  names.InitNameList(2);
  names.AddNameArc(0, 1, Info(0x02, 9), 11, nullptr);
  names.AddNameArc(1, 2, Info(0x08, 0, 7), 12, nullptr);
  names.AddNameArc(0, 2, Info(0x02, 3), 13, nullptr);  // a surname over the whole input
  t_nameEntry entry;
  // The valid path 0 to 1 to 2 exists, yet the surname arc ending at the last node makes
  // GenNameMax fail.
  EXPECT_FALSE(names.GenNameMax(entry));
}

TEST_F(NameListTest, LastNameModeReadsTheInputAsATwoCharacterGivenName) {
  names.InitNameList(2);
  // In last-name mode there is no surname part, and the two given characters alone make a type 2
  // name.
  names.setBLastName(true);
  names.AddNameArc(0, 1, Info(0x10, 0, 0, 4), 21, nullptr);
  names.AddNameArc(1, 2, Info(0x20, 0, 0, 0, 6), 22, nullptr);
  t_nameEntry entry;
  ASSERT_TRUE(names.GenNameMax(entry));
  EXPECT_EQ(entry.m_type, 2);
  // 1000 + 3 × (4 + 6) = 1030.
  EXPECT_EQ(entry.m_score, 1000 + 3 * (4 + 6));
  t_nameSet set;
  ASSERT_TRUE(names.GenNameCand(set));
  ASSERT_EQ(set.m_count, 1);
  // Here the second character's rank, 6, fills the low part of the id.
  EXPECT_EQ(set.m_ids[0], 1 * 1000 + 6);

  // A first character spanning the whole input spoils both.
  names.InitNameList(2);
  names.setBLastName(true);
  names.AddNameArc(0, 1, Info(0x10, 0, 0, 4), 21, nullptr);
  names.AddNameArc(1, 2, Info(0x20, 0, 0, 0, 6), 22, nullptr);
  // A first given character that spans the whole input.
  names.AddNameArc(0, 2, Info(0x10, 0, 0, 1), 23, nullptr);
  t_nameSet spoiled;
  EXPECT_FALSE(names.GenNameMax(entry));
  EXPECT_FALSE(names.GenNameCand(spoiled));
}

TEST_F(NameListTest, CandidatesKeepTheThirtyBestAndCapSurnameRanks) {
  names.InitNameList(2);
  constexpr int kSurnames = 35;
  // Surname i has rank 100 + i and system index i, so lower indexes are better.
  for (int i = 0; i < kSurnames; ++i) names.AddNameArc(0, 1, Info(0x02, 100 + i), i, nullptr);
  names.AddNameArc(1, 2, Info(0x08, 0, 10), 99, nullptr);
  t_nameSet set;
  ASSERT_TRUE(names.GenNameCand(set));
  // kMaxNames, which is 30 here.
  ASSERT_EQ(set.m_count, t_nameSet::kMaxNames);
  ASSERT_EQ(set.m_firstCount, kSurnames);
  // First parts are ranked by position from 1 and capped at 30, so surnames 30 to 34 all get rank
  // 30.
  for (int i = 0; i < kSurnames; ++i) EXPECT_EQ(set.m_firstParts[i]->m_rank, std::min(i + 1, 30)) << i;
  std::set<int> chosen;
  for (int i = 0; i < set.m_count; ++i) {
    chosen.insert(set.m_parts[i][0]->m_sysIndex);
    // Every id pairs the surname's capped position rank with the single given rank 10.
    EXPECT_EQ(set.m_ids[i], set.m_parts[i][0]->m_rank * 1000 + 10);
  }
  std::set<int> cheapest;
  for (int i = 0; i < 30; ++i) cheapest.insert(i);
  // The 30 surnames with the lowest ranks, 100 to 129, are chosen.
  EXPECT_EQ(chosen, cheapest);
}

TEST(NameSelectTest, FirstKElementsAreTheKSmallest) {
  const std::vector<int> scores = {9, 3, 7, 3, 1, 8, 2, 6, 5, 4, 0, 7};
  for (int k : {1, 2, 5, 6, 11}) {
    std::vector<n_nameSelect::t_namePath> paths;
    for (int s : scores) paths.push_back({0, 0, {nullptr, nullptr, nullptr}, s});
    // A partial selection: after it, the first k paths hold the k smallest scores in no set order,
    // so both sides are sorted before comparing.
    n_nameSelect::wyf_q_select(paths.data(), static_cast<int>(paths.size()), sizeof(paths[0]),
                               n_nameSelect::reverse_path_cmp, k);
    std::vector<int> got, want(scores);
    for (int i = 0; i < k; ++i) got.push_back(paths[i].score);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    want.resize(k);
    EXPECT_EQ(got, want) << k;
  }
  // k at or past the count leaves the array as it is.
  std::vector<n_nameSelect::t_namePath> paths;
  for (int s : scores) paths.push_back({0, 0, {nullptr, nullptr, nullptr}, s});
  n_nameSelect::wyf_q_select(paths.data(), static_cast<int>(paths.size()), sizeof(paths[0]),
                             n_nameSelect::reverse_path_cmp, static_cast<int>(paths.size()));
  // With k equal to the count, the original order is kept exactly.
  for (size_t i = 0; i < scores.size(); ++i) EXPECT_EQ(paths[i].score, scores[i]);

  // The path order puts later ends first, then lower scores.
  const n_nameSelect::t_namePath a{2, 3, {}, 900}, b{2, 2, {}, 100}, c{2, 3, {}, 800};
  // a's second field is 3 and b's is 2, so a sorts first whatever the scores.
  EXPECT_LT(n_nameSelect::name_path_cmp(&a, &b), 0);
  // With equal fields, the lower score sorts first, so a at 900 comes after c at 800.
  EXPECT_GT(n_nameSelect::name_path_cmp(&a, &c), 0);
}

}  // namespace
