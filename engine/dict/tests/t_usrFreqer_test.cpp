#include "dict/t_usrFreqer.h"

#include <gtest/gtest.h>

namespace {

TEST(t_usrFreqer, PullsTheCountTowardTheAgeTarget) {
  // now 10,000, average 100, maximum 1,700: span 1,600.
  struct {
    uint32_t time;
    bool word;
    uint8_t ratio;
    uint16_t freq;
    int32_t target;
    int32_t result;
  } cases[] = {
      {10000, true, 255, 10, 1700, 10 + 845},   // gap 0, half the way
      {10000, false, 255, 10, 1700, 10 + 422},  // a quarter without word mode
      {10000, true, 0, 10, 1700, 10},           // weight 0
      {10000 - 127, true, 255, 100, 1700 - 1600 * 127 / 128, 100 + (1700 - 1587 - 100) / 2},
      {10000 - 128, true, 255, 100, 100, 100},  // exactly the average
      {10000 - 8191, true, 255, 100, 0, 50},    // 100 / 8064 is 0
      {10000 - 8192, true, 255, 100, 0, 50},
      {10010, true, 255, 0, 1700 + 125, 912},  // ahead of now: above the maximum
  };
  for (const auto& c : cases) {
    t_usrFreqer f;
    f.Init(10000, 100, 1700, c.ratio);
    f.SetBWord(c.word);
    EXPECT_EQ(f.CalcGapFreq(c.time), c.target) << c.time;
    EXPECT_EQ(f.CalcUsrFreq(c.freq, c.time), c.result) << c.time;
  }
}

TEST(t_usrFreqer, RunningMaximumOnlyFallsOnClear) {
  t_usrFreqer f;
  f.SetBWord(true);
  f.Init(100, 10, 500, 255);
  f.Init(100, 10, 50, 255);
  EXPECT_EQ(f.CalcGapFreq(100), 500);
  f.Clear();
  f.Init(100, 10, 50, 255);
  EXPECT_EQ(f.CalcGapFreq(100), 50);
}

}  // namespace
