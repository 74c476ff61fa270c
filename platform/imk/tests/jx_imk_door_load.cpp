// Loads an input-method server's direct connection from outside, as a
// program of the user's own could, and measures what the server's other
// clients see meanwhile:
//
//   jx_imk_door_load SOCKET flood COUNT SECONDS
//       opens a session and writes COUNT Menu calls on one connection,
//       never reading an answer, for at most SECONDS; then closes
//   jx_imk_door_load SOCKET idle COUNT SECONDS
//       opens COUNT authenticated connections and holds them SECONDS
//   jx_imk_door_load SOCKET keys COUNT
//       types COUNT keys on a session of its own, one at a time, and
//       prints the slowest and the median answer
//
// SOCKET is the path of the server's socket (its PeerAddress without
// "unix:path="). Each mode prints one line of figures.
#include "IMKRawPeer.h"
#include "platform/imk/IMKClientSession.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

class NullSink : public IMKClientSink {
 public:
  void setMarkedText(const QString&, IMKRange, IMKRange) override {}
  void insertText(const QString&, IMKRange) override {}
  void showCandidates(const QStringList&, int) override {}
};

int flood(const std::string& socket, long count, long seconds) {
  IMKRawPeer peer;
  if (!peer.connect(socket)) {
    std::printf("refused\n");
    return 1;
  }
  const std::optional<std::uint32_t> session = peer.open();
  if (!session) {
    std::printf("no session\n");
    return 1;
  }
  std::string calls;
  for (long i = 0; i < count; ++i) calls += peer.call("Menu", "u", IMKRawPeer::u32Body(*session));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::size_t sent = 0;
  while (sent < calls.size() && std::chrono::steady_clock::now() < end) {
    const std::optional<std::size_t> next = peer.sendSome(calls, sent, 100);
    if (!next) break;
    sent = *next;
  }
  const std::size_t callBytes = calls.size() / std::size_t(count);
  std::printf("sent %zu of %ld calls\n", sent / callBytes, count);
  std::fflush(stdout);
  std::this_thread::sleep_until(end);
  return 0;
}

int idle(const std::string& socket, long count, long seconds) {
  std::vector<std::unique_ptr<IMKRawPeer>> peers;
  long taken = 0;
  for (long i = 0; i < count; ++i) {
    auto peer = std::make_unique<IMKRawPeer>();
    if (peer->connect(socket)) ++taken;
    peers.push_back(std::move(peer));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long open = 0;
  for (auto& p : peers)
    if (p->isOpen() && !p->closedByServer()) ++open;
  std::printf("authenticated %ld of %ld, %ld still open\n", taken, count, open);
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return 0;
}

int keys(const std::string& socket, long count) {
  NullSink sink;
  IMKClientSession session(sink,
                           QDBusConnection::connectToPeer(QStringLiteral("unix:path=") + QString::fromStdString(socket),
                                                          QStringLiteral("jx-door-load")));
  std::optional<bool> opened;
  session.open([&](bool ok) { opened = ok; });
  while (!opened) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (!*opened) {
    std::printf("no session\n");
    return 1;
  }
  session.activate();
  std::vector<qint64> times;
  long handled = 0;
  for (long i = 0; i < count; ++i) {
    const bool letter = i % 2 == 0;
    const QString chars = letter ? QStringLiteral("n") : QStringLiteral("\x1b");
    QElapsedTimer clock;
    clock.start();
    std::optional<bool> answer;
    session.handleEvent(IMKKeyEvent{IMKKeyEvent::kKeyDown, quint16(letter ? 45 : 53), 0, chars, chars},
                        [&](bool h) { answer = h; });
    while (!answer) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    times.push_back(clock.nsecsElapsed() / 1000);
    handled += *answer ? 1 : 0;
  }
  std::sort(times.begin(), times.end());
  std::printf("keys %ld handled %ld median %.1f ms slowest %.1f ms\n", count, handled,
              double(times[times.size() / 2]) / 1000, double(times.back()) / 1000);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: jx_imk_door_load SOCKET flood|idle|keys COUNT [SECONDS]\n");
    return 2;
  }
  const std::string socket = argv[1], mode = argv[2];
  const long count = std::strtol(argv[3], nullptr, 10);
  const long seconds = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 10;
  if (count <= 0) return 2;
  if (mode == "flood") return flood(socket, count, seconds);
  if (mode == "idle") return idle(socket, count, seconds);
  if (mode == "keys") return keys(socket, count);
  return 2;
}
