// The queue of the English helper's animation steps.
#include "apps/JXInput/EnHelper/ZVQueue.h"
#include "platform/JXNotificationCenter.h"

#include <gtest/gtest.h>

namespace {

TEST(ZVQueueTest, FirstInFirstOutAndNothingWhenEmpty) {
  QVariantList queue;
  // Dequeuing from an empty list gives an invalid QVariant and leaves the list as it was.
  EXPECT_FALSE(ZVQueue::deQueue(queue).isValid());
  EXPECT_TRUE(queue.isEmpty());
  ZVQueue::enQueue(queue, QStringLiteral("Out"));
  ZVQueue::enQueue(queue, 7);
  // The rear is the item enqueued last, 7.
  EXPECT_EQ(ZVQueue::queueRearItem(queue), QVariant(7));
  EXPECT_EQ(queue.size(), 2);  // reading the rear keeps it
  EXPECT_EQ(ZVQueue::deQueue(queue), QVariant(QStringLiteral("Out")));
  EXPECT_EQ(ZVQueue::deQueue(queue), QVariant(7));
  EXPECT_FALSE(ZVQueue::deQueue(queue).isValid());
  ZVQueue::enQueue(queue, QStringLiteral("In"));
  ZVQueue::emptyQueue(queue);
  EXPECT_FALSE(ZVQueue::queueRearItem(queue).isValid());
}

TEST(ZVQueueTest, OnlyTheStringInPostsOnceAfterItIsQueued) {
  QVariantList queue;
  int posts = 0;
  QVariant rearSeen;
  auto& center = JXNotificationCenter::defaultCenter();
  // The observer counts posts and records the rear at the moment of each post, so the rear it sees
  // proves the item was already queued.
  const int token = center.addObserver(QLatin1String(kNotificationCircileAnimatinIn), [&](const JXNotification& n) {
    ++posts;
    rearSeen = ZVQueue::queueRearItem(queue);
    EXPECT_TRUE(n.object.isEmpty());
    EXPECT_TRUE(n.userInfo.isEmpty());
  });
  struct Case {
    QVariant item;
    int posts;
  };
  // Only an exact QString "In" posts; other case, a trailing space or a QByteArray holding the
  // same letters posts nothing.
  const Case cases[] = {
      {QStringLiteral("Out"), 0}, {QStringLiteral("in"), 0}, {QStringLiteral("In "), 0},
      {QByteArray("In"), 0},      {QStringLiteral("In"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.toString().toStdString());
    // Reset per case so each count covers one enQueue alone.
    posts = 0;
    ZVQueue::enQueue(queue, c.item);
    EXPECT_EQ(posts, c.posts);
  }
  EXPECT_EQ(rearSeen, QVariant(QStringLiteral("In")));
  center.removeObserver(token);
}

}  // namespace
