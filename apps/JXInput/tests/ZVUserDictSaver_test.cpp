// The timed save of what the engine learned: a burst of learning gives one
// save, the save follows the last learning but never waits past the
// ceiling, a chosen word is not forced in while Backspace may take it back,
// and a save by another path drops the timer.
#include "ZVUserDictSaver.h"
#include "JXQtTestApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::milliseconds;

TEST(ZVUserDictSaverTest, BurstOfLearningGivesOneSave) {
  jxqt::app();
  int saves = 0;
  ZVUserDictSaver saver([&] { ++saves; }, milliseconds(20), milliseconds(5000), milliseconds(0));
  EXPECT_FALSE(saver.isScheduled());
  for (int i = 0; i < 5; ++i) saver.learned();
  EXPECT_TRUE(saver.isScheduled());
  EXPECT_EQ(saves, 0) << "saved at once, not on the main loop";
  ASSERT_TRUE(jxqt::spinUntil([&] { return saves > 0; }));
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(saver.isScheduled()) << "a second save is still coming";

  // Learning after the save schedules the next one.
  saver.learned();
  ASSERT_TRUE(jxqt::spinUntil([&] { return saves > 1; }));
  EXPECT_EQ(saves, 2);
  EXPECT_FALSE(saver.isScheduled());
}

TEST(ZVUserDictSaverTest, DueTimeFollowsTheLastLearningUpToTheCeiling) {
  jxqt::app();
  // Learning at these clock times (ms), delay 3000 and ceiling 10000.
  const struct {
    std::vector<qint64> learnedAt;
    qint64 due;
  } cases[] = {
      {{0}, 3000},
      {{0, 1000}, 4000},
      {{0, 2500, 5000}, 8000},
      {{0, 2500, 5000, 7500}, 10000},  // the ceiling, counted from the first
      {{0, 2500, 5000, 7500, 9900}, 10000},
  };
  for (const auto& c : cases) {
    qint64 now = 100000;
    ZVUserDictSaver saver([] {}, milliseconds(3000), milliseconds(10000), milliseconds(5000), [&] { return now; });
    for (qint64 t : c.learnedAt) {
      now = 100000 + t;
      saver.learned();
    }
    EXPECT_EQ(saver.dueAt() - 100000, c.due) << c.learnedAt.size() << " learnings";
    saver.saved();
    EXPECT_FALSE(saver.isScheduled());
  }
}

TEST(ZVUserDictSaverTest, ChosenWordIsSavedOnlyAfterItsTakeBackWindow) {
  jxqt::app();
  qint64 now = 0;
  int saves = 0;
  ZVUserDictSaver saver([&] { ++saves; }, milliseconds(10), milliseconds(1000), milliseconds(200), [&] { return now; });
  saver.learned(true);
  // The timer fires at the delay, finds the word still pending and waits
  // for the end of its window.
  ASSERT_TRUE(jxqt::spinUntil([&] { return saver.dueAt() == 200; }));
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(saver.isScheduled());
  now = 200;
  ASSERT_TRUE(jxqt::spinUntil([&] { return saves > 0; }));
  EXPECT_EQ(saves, 1);

  // Once the next conversion submitted it, the word is saved at the delay.
  now = 1000;
  saver.learned(true);
  saver.pendingWordSettled();
  ASSERT_TRUE(jxqt::spinUntil([&] { return saves > 1; }));
  EXPECT_EQ(saver.dueAt(), 1010);
  EXPECT_EQ(saves, 2);
}

TEST(ZVUserDictSaverTest, SaveByAnotherPathDropsTheTimer) {
  jxqt::app();
  int saves = 0;
  ZVUserDictSaver saver([&] { ++saves; }, milliseconds(10), milliseconds(1000), milliseconds(0));
  saver.learned();
  saver.saved();
  EXPECT_FALSE(saver.isScheduled());
  // A later learning is timed again.
  saver.learned();
  ASSERT_TRUE(jxqt::spinUntil([&] { return saves > 0; }));
  EXPECT_EQ(saves, 1);
}

}  // namespace
