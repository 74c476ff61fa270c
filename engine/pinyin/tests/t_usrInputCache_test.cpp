/*
 * Tests t_usrInputCache, a ring holding at most c_maxEntries (74) recent word ids, paired with a
 * sorted id-to-count map. A repeated id is counted for as long as any of its occurrences stays in
 * the ring. System and user ids share the ring; in the map, user ids are offset by c_usrIdBase.
 * Adding and cleaning take a t_lockerMemSharable.
 */
#include "pinyin/t_usrInputCache.h"

#include <gtest/gtest.h>

#include "base/t_shareMem.h"

namespace {

class UsrInputCacheTest : public ::testing::Test {
 protected:
  t_usrInputCache cache;
  t_lockerMemSharable lock;
};

TEST_F(UsrInputCacheTest, KeepsTheLast74IdsAndTheirCounts) {
  // 75 ids go into 74 slots, so id 1, the oldest, falls out.
  for (int32_t id = 1; id <= 75; ++id) ASSERT_TRUE(cache.AddSysCache(lock, id));
  EXPECT_EQ(cache.size(), t_usrInputCache::c_maxEntries);
  EXPECT_FALSE(cache.SysInCache(1));  // the oldest left the ring
  EXPECT_TRUE(cache.SysInCache(2));
  EXPECT_TRUE(cache.SysInCache(75));
  EXPECT_EQ(cache.map().size(), 74);
}

TEST_F(UsrInputCacheTest, RepeatedIdCountsDownAsItsOccurrencesLeave) {
  for (int i = 0; i < 3; ++i) cache.AddSysCache(lock, 500);
  EXPECT_EQ(cache.cacheCount(500), 3);
  // 3 + 71 = 74 entries fill the ring without evicting anything.
  for (int32_t id = 1; id <= 71; ++id) cache.AddSysCache(lock, id);  // 74 entries: full
  EXPECT_EQ(cache.cacheCount(500), 3);
  cache.AddSysCache(lock, 1000);  // pushes out the oldest 500
  EXPECT_EQ(cache.cacheCount(500), 2);
  cache.AddSysCache(lock, 1001);
  cache.AddSysCache(lock, 1002);
  // 1001 and 1002 push out the other two copies of 500, bringing its count to 0.
  EXPECT_EQ(cache.cacheCount(500), 0);
  EXPECT_FALSE(cache.SysInCache(500));
}

TEST_F(UsrInputCacheTest, UserIdsAreKeptApartFromSystemIds) {
  cache.AddUsrCache(lock, 7);
  EXPECT_TRUE(cache.UsrInCache(7));
  EXPECT_FALSE(cache.SysInCache(7));
  // User 7 is counted under 7 + c_usrIdBase, so it cannot collide with system 7.
  EXPECT_EQ(cache.cacheCount(7 + t_usrInputCache::c_usrIdBase), 1);
}

TEST_F(UsrInputCacheTest, CleanUsrIdsDropsUserIdsAndKeepsSystemOrder) {
  cache.AddSysCache(lock, 3);
  cache.AddUsrCache(lock, 0);  // user position 0 is a user word too
  cache.AddSysCache(lock, 1);
  cache.AddUsrCache(lock, 9);
  cache.AddSysCache(lock, 2);
  cache.CleanUsrIds(lock);
  EXPECT_EQ(cache.size(), 3);
  EXPECT_FALSE(cache.UsrInCache(0));
  EXPECT_FALSE(cache.UsrInCache(9));
  EXPECT_EQ(cache.map().size(), 3);
  // The kept ids leave in their old order: 3 first, then 1, then 2.
  for (int32_t id = 100; id < 100 + 71; ++id) cache.AddSysCache(lock, id);
  cache.AddSysCache(lock, 200);
  EXPECT_FALSE(cache.SysInCache(3));
  EXPECT_TRUE(cache.SysInCache(1));
  cache.AddSysCache(lock, 201);
  EXPECT_FALSE(cache.SysInCache(1));
  EXPECT_TRUE(cache.SysInCache(2));
}

TEST_F(UsrInputCacheTest, MapGrowsByFiftyAndStaysSorted) {
  t_usrInputCache::t_arrayMap map(75);
  // Ids 150 down to 2 in steps of 2 fill the map exactly to its initial capacity of 75. operator[]
  // inserts a missing id and returns its slot.
  for (int32_t id = 75; id >= 1; --id) ASSERT_NE(map[id * 2], nullptr);
  EXPECT_EQ(map.capacity(), 75);
  // The 76th id grows capacity by 50 and is placed in sorted order at position 1, between 2 and 4.
  ASSERT_NE(map[3], nullptr);
  EXPECT_EQ(map.capacity(), 125);
  EXPECT_EQ(map.size(), 76);
  for (int i = 1; i < map.size(); ++i) EXPECT_LT(map.at(i - 1).id, map.at(i).id);
  int pos = -1;
  EXPECT_TRUE(map.find(3, pos));
  EXPECT_EQ(pos, 1);
  map.erase(pos);
  EXPECT_FALSE(map.find(3, pos));
  EXPECT_EQ(pos, 1);  // where it would go
}

TEST_F(UsrInputCacheTest, ClearEmptiesEverything) {
  cache.AddSysCache(lock, 4);
  cache.AddUsrCache(lock, 4);
  // Clear takes no lock.
  cache.Clear();
  EXPECT_EQ(cache.size(), 0);
  EXPECT_FALSE(cache.SysInCache(4));
  EXPECT_FALSE(cache.UsrInCache(4));
}

}  // namespace
