// Distributed notifications from other processes: the centre takes the
// signal's name, object and user-info bytes, measures and parses the bytes
// and calls the observers the name matches. Whatever the bytes, a notice
// reaches each matching observer once, only with user info read whole from
// at most 1 MB, and never with user info when it carried no bytes.
//
// Input: name, NUL, object, NUL, user-info bytes (a missing part is empty).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QCoreApplication>

#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXPropertyList.h"
#include "platform/limits/JXBusLimits.h"

namespace {

int g_delivered = 0;
JXNotification g_last;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // No session bus: the centre serves its observers without one.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/jx-notice-fuzzer", 1);
  static auto* app = new QCoreApplication(*argc, *argv);
  (void)app;
  auto& center = JXDistributedNotificationCenter::defaultCenter();
  center.addObserver(QString(), [](const JXNotification& n) {
    ++g_delivered;
    g_last = n;
  });
  // A named observer, as the input method registers its handlers.
  center.addObserver(QStringLiteral("kZVNotifyCommitEmojiDistribute"), [](const JXNotification& n) {
    if (n.name != QLatin1String("kZVNotifyCommitEmojiDistribute")) std::abort();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype first = input.indexOf('\0');
  const qsizetype second = first < 0 ? -1 : input.indexOf('\0', first + 1);
  const QByteArray name = first < 0 ? input : input.left(first);
  const QByteArray object = first < 0    ? QByteArray()
                            : second < 0 ? input.mid(first + 1)
                                         : input.mid(first + 1, second - first - 1);
  const QByteArray payload = second < 0 ? QByteArray() : input.mid(second + 1);

  g_delivered = 0;
  JXDistributedNotificationCenter::defaultCenter().deliverForTesting(QString::fromUtf8(name), QString::fromUtf8(object),
                                                                     payload);
  if (g_delivered == 0) return 0;
  if (g_delivered != 1 || payload.size() > jxlimits::kMaxBusPayloadBytes) std::abort();
  if (payload.isEmpty() && !g_last.userInfo.isEmpty()) std::abort();
  // What an observer passes on is written back (as the reader's own target
  // does; a value of no property-list form writes nothing).
  if (!g_last.userInfo.isEmpty()) (void)JXPropertyList::toXml(g_last.userInfo);
  return 0;
}
