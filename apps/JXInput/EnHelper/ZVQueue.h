// A first-in, first-out queue over a QVariantList, for the animated
// cloud-and-circle view of the English helper, which queues the names of
// its pending animation steps ("In", "Out") and plays them in turn. An
// invalid QVariant stands for "nothing". Main thread only.
#pragma once

#include <QVariant>
#include <QVariantList>

// The process-local notice posted after an "In" step was queued.
inline constexpr const char* kNotificationCircileAnimatinIn = "kNotificationCircileAnimatinIn";

namespace ZVQueue {

// Appends `item`; when it is the string "In" (exactly), then posts
// kNotificationCircileAnimatinIn with no object and no user info, so an
// observer already finds the new entry at the rear.
void enQueue(QVariantList& queue, const QVariant& item);
// Removes and returns the first item; nothing (and no change) when empty.
QVariant deQueue(QVariantList& queue);
// The last item, left in place; nothing when empty.
QVariant queueRearItem(const QVariantList& queue);
void emptyQueue(QVariantList& queue);

}  // namespace ZVQueue
