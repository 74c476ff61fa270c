// The timed save of what the engine learned: a burst of learning gives one
// save, the save follows the last learning but never waits past the
// ceiling, a chosen word is not forced in while Backspace may take it back,
// and a save by another path drops the timer.
#include "apps/JXInput/services/ZVUserDictSaver.h"
#include "platform/tests/JXQtTestApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::milliseconds;

TEST(ZVUserDictSaverTest, BurstOfLearningGivesOneSave) {
  jxqt::app();
  int saves = 0;
  ZVUserDictSaver saver([&](bool) { ++saves; }, milliseconds(20), milliseconds(5000), milliseconds(0));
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
    ZVUserDictSaver saver([](bool) {}, milliseconds(3000), milliseconds(10000), milliseconds(5000),
                          [&] { return now; });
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
  ZVUserDictSaver saver([&](bool) { ++saves; }, milliseconds(10), milliseconds(1000), milliseconds(200),
                        [&] { return now; });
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

// The user keeps choosing words, the next one before the take-back window
// of the last is over, so that a word is nearly always pending. The saves
// keep coming at the ceiling: each word is written by the time it has
// waited the ceiling, no save writes a word inside its window, and the last
// word is written once its window is over.
TEST(ZVUserDictSaverTest, SteadyChoosingStillSavesAtTheCeiling) {
  jxqt::app();
  constexpr qint64 kDelay = 25, kCeiling = 60, kTakeBack = 50;
  const qint64 gaps[] = {20, 35, 12, 45, 28, 5, 40};  // between choices, all below the window
  qint64 now = 0;
  std::vector<qint64> chosenAt;
  struct Save {
    qint64 at;
    size_t words;  // the first `words` chosen are written
    bool keptPendingWord;
  };
  std::vector<Save> saves;
  ZVUserDictSaver saver(
      [&](bool keepPendingWord) {
        saves.push_back({now, chosenAt.size() - (keepPendingWord ? 1 : 0), keepPendingWord});
      },
      milliseconds(kDelay), milliseconds(kCeiling), milliseconds(kTakeBack), [&] { return now; });
  // Moves the clock to `t`, each save timer due on the way firing at its time.
  auto advanceTo = [&](qint64 t) {
    while (saver.isScheduled() && saver.dueAt() <= t) {
      const qint64 due = saver.dueAt();
      const size_t before = saves.size();
      now = due;
      if (!jxqt::spinUntil([&] { return saves.size() != before || !saver.isScheduled() || saver.dueAt() != due; })) {
        ADD_FAILURE() << "the timer due at " << due << " did not fire";
        break;
      }
    }
    now = t;
  };
  qint64 t = 0;
  for (int i = 0; i < 40; ++i) {
    advanceTo(t);
    chosenAt.push_back(t);
    saver.learned(true);
    t += gaps[i % std::size(gaps)];
  }
  advanceTo(chosenAt.back() + kTakeBack + kCeiling);
  EXPECT_FALSE(saver.isScheduled());

  ASSERT_FALSE(saves.empty());
  // A full save writes the last word chosen: it must be out of its window.
  for (const Save& save : saves) {
    if (!save.keptPendingWord) {
      EXPECT_GE(save.at, chosenAt[save.words - 1] + kTakeBack) << "a save at " << save.at;
    }
  }
  for (size_t i = 0; i < chosenAt.size(); ++i) {
    qint64 writtenAt = -1;
    for (const Save& save : saves)
      if (save.words > i) {
        writtenAt = save.at;
        break;
      }
    ASSERT_GE(writtenAt, 0) << "word " << i << " never written";
    if (i + 1 < chosenAt.size()) {
      EXPECT_LE(writtenAt - chosenAt[i], kCeiling) << "word " << i;
    }
  }
  EXPECT_EQ(saves.back().words, chosenAt.size());
}

TEST(ZVUserDictSaverTest, SaveByAnotherPathDropsTheTimer) {
  jxqt::app();
  int saves = 0;
  ZVUserDictSaver saver([&](bool) { ++saves; }, milliseconds(10), milliseconds(1000), milliseconds(0));
  saver.learned();
  saver.saved();
  EXPECT_FALSE(saver.isScheduled());
  // A later learning is timed again.
  saver.learned();
  ASSERT_TRUE(jxqt::spinUntil([&] { return saves > 0; }));
  EXPECT_EQ(saves, 1);
}

}  // namespace
