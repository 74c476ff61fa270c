/*
 * Queue operations on a caller-owned QVariantList: items join at the rear and leave from the
 * front. Only appending the exact string "In" posts a notice, and only after the append.
 */
#include "ZVQueue.h"

#include "platform/JXNotificationCenter.h"

namespace ZVQueue {

void enQueue(QVariantList& queue, const QVariant& item) {
  queue.append(item);
  // A non-string item, or any other text, is queued silently.
  if (item.typeId() == QMetaType::QString && item.toString() == QLatin1String("In"))
    JXNotificationCenter::defaultCenter().post({QLatin1String(kNotificationCircileAnimatinIn), {}, {}});
}

QVariant deQueue(QVariantList& queue) {
  if (queue.isEmpty()) return {};
  return queue.takeFirst();
}

QVariant queueRearItem(const QVariantList& queue) { return queue.isEmpty() ? QVariant() : queue.last(); }

void emptyQueue(QVariantList& queue) { queue.clear(); }

}  // namespace ZVQueue
