#include "platform/window/JXScheduler.h"

#include "platform/tests/JXQtTestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(JXManualSchedulerTest, FiresDueTimersInTimeOrderAtTheirOwnTimes) {
  JXManualScheduler s;
  std::vector<std::string> log;
  auto note = [&](const char* name) {
    return [&, name] { log.push_back(name + std::string("@") + std::to_string(s.now())); };
  };
  s.schedule(1.0, note("b"));
  s.schedule(0.5, note("a"));
  s.schedule(1.0, note("c"));  // same time as b: scheduled later, fires later
  s.schedule(2.5, note("late"));
  s.advance(1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"a@0.500000", "b@1.000000", "c@1.000000"}));
  EXPECT_DOUBLE_EQ(s.now(), 1.0);
  EXPECT_EQ(s.pendingCount(), 1u);
}

TEST(JXManualSchedulerTest, RepeatingTimersCancelAndNestedSteps) {
  JXManualScheduler s;
  int ticks = 0;
  JXScheduler::TimerId rep = 0;
  rep = s.schedule(
      0.25,
      [&] {
        if (++ticks == 3) s.cancel(rep);  // a timer may cancel itself
      },
      true);
  // A step that schedules another step inside the same span sees it fire.
  std::vector<double> nested;
  s.schedule(0.1, [&] { s.schedule(0.2, [&] { nested.push_back(s.now()); }); });
  const auto gone = s.schedule(0.3, [] { ADD_FAILURE() << "cancelled timer fired"; });
  s.cancel(gone);
  s.cancel(12345);  // unknown ids are ignored
  s.advance(2.0);
  EXPECT_EQ(ticks, 3);
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_NEAR(nested[0], 0.3, 1e-9);
  EXPECT_EQ(s.pendingCount(), 0u);

  int posted = 0;
  s.post([&] { ++posted; });
  EXPECT_EQ(posted, 0);  // never runs inside the call that posts it
  s.runPending();
  EXPECT_EQ(posted, 1);
}

TEST(JXSchedulerTest, ScopedManualSchedulerIsMainOnlyWhileItLives) {
  JXScheduler* qt = &JXScheduler::main();
  {
    JXScopedManualScheduler manual;
    EXPECT_EQ(&JXScheduler::main(), &*manual);
  }
  EXPECT_EQ(&JXScheduler::main(), qt);
}

TEST(JXQtSchedulerTest, RunsPostsAndTimersOnTheMainLoopAndHonoursCancel) {
  // The program's one application: a second one, made and destroyed here,
  // would take the screens and the event loop from the tests after it.
  jxqt::app();
  JXQtScheduler s;
  int posted = 0, repeated = 0, cancelled = 0;
  s.post([&] { ++posted; });
  JXScheduler::TimerId rep = 0;
  rep = s.schedule(
      0.001,
      [&] {
        if (++repeated == 3) s.cancel(rep);
      },
      true);
  s.cancel(s.schedule(0, [&] { ++cancelled; }));
  QElapsedTimer guard;
  guard.start();
  while ((posted < 1 || repeated < 3) && guard.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(repeated, 3);
  EXPECT_EQ(cancelled, 0);
  EXPECT_GE(s.now(), 0.0);
}

}  // namespace
