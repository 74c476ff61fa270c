/*
 * Checks that JXNotificationCenter calls observers by exact name or, for an empty name, for every
 * post. Delivery is synchronous, in registration order, on the thread that posts. Removing a token
 * stops later delivery, even when an observer removes itself during its own call.
 */
#include "platform/JXNotificationCenter.h"

#include <QStringList>

#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(JXNotificationCenter, DeliversByNameSynchronouslyOnThePostingThread) {
  JXNotificationCenter center;
  QStringList seen;
  std::thread::id where;
  center.addObserver(QStringLiteral("a.b c"), [&](const JXNotification& n) {
    seen << n.name + QLatin1Char(':') + n.userInfo.value(QStringLiteral("k")).toString();
    where = std::this_thread::get_id();
  });
  // An empty name registers an observer for every notification; the token it returns is what
  // removeObserver takes.
  const int any =
      center.addObserver(QString(), [&](const JXNotification& n) { seen << QStringLiteral("any:") + n.name; });

  center.post({QStringLiteral("a.b c"), {}, {{QStringLiteral("k"), QStringLiteral("v")}}});
  // The named observer, added first, runs before the catch-all one.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("a.b c:v"), QStringLiteral("any:a.b c")}));

  std::thread other([&] { center.post({QStringLiteral("a.b c"), {}, {}}); });
  const std::thread::id otherId = other.get_id();
  other.join();
  // The observer ran on the worker thread, not the thread that registered it.
  EXPECT_EQ(where, otherId);

  seen.clear();
  center.removeObserver(any);
  center.post({QStringLiteral("other"), {}, {}});
  EXPECT_TRUE(seen.isEmpty());
}

TEST(JXNotificationCenter, ObserverMayRemoveItselfWhileCalled) {
  JXNotificationCenter center;
  int calls = 0;
  int token = 0;
  token = center.addObserver(QStringLiteral("n"), [&](const JXNotification&) {
    ++calls;
    // Removing itself during its own call must not disturb this dispatch, and it stops the second
    // post from reaching it.
    center.removeObserver(token);
  });
  center.post({QStringLiteral("n"), {}, {}});
  center.post({QStringLiteral("n"), {}, {}});
  EXPECT_EQ(calls, 1);
}

}  // namespace
