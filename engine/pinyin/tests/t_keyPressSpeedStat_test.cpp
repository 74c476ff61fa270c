/*
 * Tests the key-press interval statistic. It starts from a 250 ms default, or from a stored
 * average that the env holds in thousandths of a millisecond (180000 reads as 180). A finished run
 * blends into the stored average at 0.9 to 0.1. Same-millisecond presses and long pauses are not
 * counted. An average is written back only once more than ten intervals have been counted.
 */
#include "pinyin/t_keyPressSpeedStat.h"

#include <gtest/gtest.h>

#include "users/envKeys.h"
#include "users/t_env.h"

namespace {

// Presses n keys interval ms apart after a fresh start at tick 1000.
void PressEvery(t_keyPressSpeedStat& stat, int n, uint32_t interval) {
  // The run starts at tick 1000 and each press comes interval ms after the last, so n presses give
  // n intervals: n = 5 and interval 100 press at 1100 through 1500.
  uint32_t tick = 1000;
  stat.StartNewAt(tick);
  for (int i = 0; i < n; ++i) stat.PressAt(tick += interval);
}

TEST(KeyPressSpeedStatTest, StartsAtTheDefaultAndTakesTheStoredAverage) {
  EXPECT_EQ(KeyPressStatInstance().GetAvgElapseMS(), 250);
  t_env env;
  t_keyPressSpeedStat stat;
  stat.Init(env);
  EXPECT_EQ(stat.GetAvgElapseMS(), 250);
  env.SetValueDword(DWORD_PKETMS, 180000);
  stat.Init(env);
  EXPECT_EQ(stat.GetAvgElapseMS(), 180);
}

TEST(KeyPressSpeedStatTest, AverageBlendsWithTheStoredOne) {
  t_env env;
  t_keyPressSpeedStat stat;
  stat.Init(env);
  PressEvery(stat, 5, 100);
  stat.StartNew();
  // With nothing stored, the run's own average of 100 stands.
  EXPECT_EQ(stat.GetAvgElapseMS(), 100);

  env.SetValueDword(DWORD_PKETMS, 200000);
  stat.Init(env);
  PressEvery(stat, 5, 100);
  stat.StartNew();
  EXPECT_EQ(stat.GetAvgElapseMS(), 190);  // 0.9 x 200 + 0.1 x 100
}

TEST(KeyPressSpeedStatTest, PausesAndRepeatsWithinOneMillisecondAreNotCounted) {
  t_env env;
  t_keyPressSpeedStat stat;
  stat.Init(env);
  stat.StartNewAt(1000);
  stat.PressAt(1000);  // same millisecond
  // The 1000 ms gap is dropped as a pause, so only the 2000 to 2100 interval counts and the
  // average is 100.
  stat.PressAt(2000);  // a second later
  stat.PressAt(2100);
  stat.StartNew();
  EXPECT_EQ(stat.GetAvgElapseMS(), 100);
}

TEST(KeyPressSpeedStatTest, SavesOnlyFromElevenIntervals) {
  t_env env;
  t_keyPressSpeedStat stat;
  stat.Init(env);
  PressEvery(stat, 10, 120);
  stat.SaveToEnv(env);
  // Ten intervals are too few to save, so the env keeps zero.
  EXPECT_EQ(env.GetValueDword(DWORD_PKETMS), 0u);
  PressEvery(stat, 11, 120);  // the counts go on: 21 intervals
  stat.SaveToEnv(env);
  EXPECT_EQ(env.GetValueDword(DWORD_PKETMS), 120000u);
  stat.SaveToEnv(env);
  EXPECT_EQ(env.GetValueDword(DWORD_PKETMS), 120000u);  // 0.1 x 120000 + 0.9 x 120000
}

}  // namespace
