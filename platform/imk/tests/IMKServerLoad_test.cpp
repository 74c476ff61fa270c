// What one direct connection of the input-method server can hold of it:
// its calls in flight and its unread answers, its sessions, and the
// connections themselves within the process's descriptors. Hostile
// clients are raw sockets (IMKRawPeer) that write calls and never read;
// the real clients (the Fcitx 5 addon's, the terminal client's session,
// a fast typist) are served all along. Most run the demonstration server
// in a process of its own, so that its memory and descriptors are its own.
#include "IMKEchoController.h"
#include "IMKRawPeer.h"
#include "IMKServerCall.h"
#include "platform/imk/IMKClientSession.h"
#include "platform/imk/IMKKeyWait.h"
#include "platform/imk/IMKServer.h"
#include "platform/imk/fcitx5/IMKFcitxBus.h"
#include "platform/tests/JXQtTestApp.h"
#include "testsupport/jx_test_support.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace imkserverload {

// The demonstration server serving `name` in a process of its own, its
// descriptors limited to `descriptors` (the usual desktop's 1,024); nullptr
// unless it became ready.
std::unique_ptr<QProcess> startEchoServer(const QString& name, rlim_t descriptors = 1024) {
  auto server = std::make_unique<QProcess>();
  server->setChildProcessModifier([descriptors] {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min(descriptors, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
  });
  server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server->start(QStringLiteral(JX_IMK_ECHO_SERVER), {name});
  if (!server->waitForStarted()) return nullptr;
  QByteArray out;
  const QDeadlineTimer deadline(30000);
  while (!out.contains("ready\n") && server->waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
    out += server->readAllStandardOutput();
  return out.contains("ready\n") ? std::move(server) : nullptr;
}

void stopEchoServer(std::unique_ptr<QProcess>& server) {
  if (!server) return;
  server->terminate();
  server->waitForFinished();
  server.reset();
}

// The address of the direct connections of the server serving `name`;
// empty, the test failed with what became of the call, when the bus did
// not answer within 10 s.
QString peerAddressOf(const QString& name) {
  QVariant address;
  const QString r = callOn(QDBusConnection::sessionBus(), IMKServer::serviceName(name), QStringLiteral("PeerAddress"),
                           {}, &address, 10000);
  if (r != QLatin1String("ok")) ADD_FAILURE() << "PeerAddress: " << r.toStdString();
  return r == QLatin1String("ok") ? address.toString() : QString();
}

std::string socketOf(const QString& address) {
  const QString prefix = QStringLiteral("unix:path=");
  return address.startsWith(prefix) ? QFile::encodeName(address.mid(prefix.size())).toStdString() : std::string();
}

// The resident memory of a process, in kilobytes.
long residentKb(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

class Sink : public IMKClientSink {
 public:
  void setMarkedText(const QString& text, IMKRange, IMKRange) override {
    marked = text;
    shown.push_back(text);
  }
  void insertText(const QString& text, IMKRange) override { inserted += text; }
  void showCandidates(const QStringList&, int) override {}
  QString marked, inserted;
  std::vector<QString> shown;  // every marked text, in order
};

// A session of the client library on a direct connection of its own.
struct DirectClient {
  DirectClient(const QString& address, const QString& tag)
      : name(QStringLiteral("jx-load-%1-%2").arg(tag).arg(QCoreApplication::applicationPid())),
        session(sink, QDBusConnection::connectToPeer(address, name)) {}
  ~DirectClient() { QDBusConnection::disconnectFromPeer(name); }
  bool open() {
    std::optional<bool> opened;
    session.open([&](bool ok) { opened = ok; });
    if (!jxqt::spinUntil([&] { return opened.has_value(); }, 30000) || !*opened) return false;
    session.activate();
    return true;
  }
  QString name;
  Sink sink;
  IMKClientSession session;
};

// Types one key and waits for its answer; the time it took in ms, or
// nothing when it got no answer that the key was taken.
std::optional<qint64> timeKey(IMKClientSession& session, quint16 code, const QString& chars) {
  QElapsedTimer clock;
  clock.start();
  std::optional<bool> handled;
  session.handleEvent(IMKKeyEvent{IMKKeyEvent::kKeyDown, code, 0, chars, chars}, [&](bool h) { handled = h; });
  if (!jxqt::spinUntil([&] { return handled.has_value(); }, 60000) || !*handled) return std::nullopt;
  return clock.elapsed();
}

class IMKServerLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    m_name = QStringLiteral("JXInput_load_%1").arg(QCoreApplication::applicationPid());
    m_server = startEchoServer(m_name);
    ASSERT_TRUE(m_server);
    m_address = peerAddressOf(m_name);
    ASSERT_FALSE(socketOf(m_address).empty()) << m_address.toStdString();
  }
  void TearDown() override { stopEchoServer(m_server); }

  QString m_name, m_address;
  std::unique_ptr<QProcess> m_server;
};

// A connection that writes 20,000 calls and reads none of their answers
// is no longer read once its bound is reached: the server reads no more of
// it than its bounds on calls in flight and unread answers let it (some
// 1,000 calls, however long it runs), its memory stays within a few
// megabytes (and is given back when it closes), and the keys of a direct
// client and of a bus client are answered meanwhile, each within two
// seconds however loaded the machine (a few milliseconds on an idle one;
// before the bound, the server read every call and answered the others
// after them).
TEST_F(IMKServerLoadTest, AConnectionThatNeverReadsIsHeldToItsBound) {
  DirectClient direct(m_address, QStringLiteral("typist"));
  ASSERT_TRUE(direct.open());
  Sink busSink;
  IMKClientSession onBus(m_name, busSink);
  {
    std::optional<bool> opened;
    onBus.open([&](bool ok) { opened = ok; });
    ASSERT_TRUE(jxqt::spinUntil([&] { return opened.has_value(); }, 30000) && *opened);
    onBus.activate();
  }
  ASSERT_TRUE(timeKey(direct.session, 45, QStringLiteral("n")));
  ASSERT_TRUE(timeKey(onBus, 45, QStringLiteral("n")));
  const long before = residentKb(m_server->processId());

  constexpr int kCalls = 20000;
  IMKRawFlood flood(socketOf(m_address), kCalls, 20);
  ASSERT_TRUE(jxqt::spinUntil([&] { return flood.state() != IMKRawFlood::kOpening; }, 30000));
  ASSERT_EQ(flood.state(), IMKRawFlood::kWriting);
  long peak = before;
  qint64 slowest = 0;
  int keys = 0;
  QElapsedTimer clock;
  clock.start();
  // Keys while the flood is written, and for a while after it stalls.
  while (!flood.done() && clock.elapsed() < 6000) {
    for (IMKClientSession* s : {&direct.session, &onBus}) {
      for (const auto& [code, chars] : {std::pair{45, QStringLiteral("n")}, std::pair{53, QStringLiteral("\x1b")}}) {
        const std::optional<qint64> took = timeKey(*s, quint16(code), chars);
        ASSERT_TRUE(took) << "key " << keys;
        slowest = std::max(slowest, *took);
        ++keys;
      }
    }
    peak = std::max(peak, residentKb(m_server->processId()));
  }
  const int sent = flood.sent();
  const int bound = flood.readBound(IMKServer::kMaxCallsInFlight, IMKServer::kMaxUnreadAnswerBytes);
  std::printf(
      "[ measured ] %d of %d calls written (at most %d read: answers of %zu bytes); %d keys, the slowest in "
      "%lld ms; server %ld KB -> %ld KB\n",
      sent, kCalls, bound, flood.answerBytes(), keys, static_cast<long long>(slowest), before, peak);
  EXPECT_LT(sent, kCalls) << "the server read every call of a connection that reads nothing";
  EXPECT_LE(sent, bound) << "the server read past its bounds a connection that reads nothing";
  EXPECT_LT(slowest, 2000) << "ms";
  if (!kIMKUnderSanitizers) {
    EXPECT_LT(peak - before, 24 * 1024) << "KB";
  }

  flood.close();
  // The connection's calls and answers are given back.
  if (!kIMKUnderSanitizers) {
    EXPECT_TRUE(jxqt::spinUntil([&] { return residentKb(m_server->processId()) - before < 8 * 1024; }, 10000))
        << residentKb(m_server->processId()) << " KB, " << before << " KB before";
  }
  std::printf("[ measured ] server %ld KB after the connection closed\n", residentKb(m_server->processId()));
  DirectClient next(m_address, QStringLiteral("next"));
  ASSERT_TRUE(next.open());
  EXPECT_TRUE(timeKey(next.session, 0, QStringLiteral("a")));
  EXPECT_EQ(next.sink.marked, QStringLiteral("a"));
}

// The number of descriptors the process `pid` has open.
int descriptorsOf(pid_t pid) {
  return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                 .size());
}

// The server's bound on authenticated connections, reckoned as the server
// reckons it (IMKServer::maxDirectConnections) from the descriptor limit
// it runs with: this process's limit is set to the server's for the
// reckoning.
int directBoundOf(pid_t server) {
  rlimit theirs{}, own{};
  if (::prlimit(server, RLIMIT_NOFILE, nullptr, &theirs) != 0 || ::getrlimit(RLIMIT_NOFILE, &own) != 0) return -1;
  rlimit same = own;
  same.rlim_cur = std::min(theirs.rlim_cur, own.rlim_max);
  if (::setrlimit(RLIMIT_NOFILE, &same) != 0) return -1;
  const int bound = IMKServer::maxDirectConnections();
  return ::setrlimit(RLIMIT_NOFILE, &own) == 0 ? bound : -1;
}

// Authenticated connections are bounded well below the descriptor limit:
// of 600 (or as many as this process can hold) the server keeps an eighth
// of its descriptor limit (128 under the usual 1,024; 64 under a hard
// limit of 512) and closes the others at once, and goes on serving its
// clients, on the bus and on a direct connection made before; when they
// close, a new client connects and types. (Before the bound the server
// ended at about 500 of 1,024 descriptors, out of them.)
TEST_F(IMKServerLoadTest, AuthenticatedConnectionsAreBoundedBelowTheDescriptorLimit) {
  const int bound = directBoundOf(pid_t(m_server->processId()));
  ASSERT_GT(bound, 0);
  // This process holds the crowd's sockets too.
  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
  const rlimit had = own;
  own.rlim_cur = std::min<rlim_t>(std::max<rlim_t>(own.rlim_cur, 4096), own.rlim_max);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
  // A few dozen descriptors are left for the rest of the test.
  const int room = int(std::min<rlim_t>(own.rlim_cur, 100000)) - descriptorsOf(::getpid()) - 64;
  const int crowdSize = std::min(600, room);
  ASSERT_GE(crowdSize, 2 * bound) << "too few descriptors for the test: " << own.rlim_cur;

  DirectClient before(m_address, QStringLiteral("before"));
  ASSERT_TRUE(before.open());
  std::vector<std::unique_ptr<IMKRawPeer>> crowd;
  QElapsedTimer clock;
  clock.start();
  // A server that no longer accepts leaves each connection unanswered.
  for (int i = 0; i < crowdSize && clock.elapsed() < 30000; ++i) {
    crowd.push_back(std::make_unique<IMKRawPeer>());
    crowd.back()->connect(socketOf(m_address), true, 5000);
  }
  // One past the bound is closed at once, after its BEGIN at the latest.
  auto stillOpen = [&] {
    return int(std::count_if(crowd.begin(), crowd.end(), [](auto& p) { return p->isOpen() && !p->closedByServer(); }));
  };
  EXPECT_TRUE(jxqt::spinUntil([&] { return stillOpen() == bound - 1; }, 10000)) << stillOpen();
  EXPECT_EQ(m_server->state(), QProcess::Running);
  EXPECT_TRUE(timeKey(before.session, 45, QStringLiteral("n")));
  EXPECT_FALSE(socketOf(peerAddressOf(m_name)).empty()) << "the bus is answered";

  // Once the server has seen them close (a client refused meanwhile tries
  // again).
  crowd.clear();
  std::unique_ptr<DirectClient> after;
  int attempts = 0;
  EXPECT_TRUE(jxqt::spinUntil(
      [&] {
        after = std::make_unique<DirectClient>(m_address, QStringLiteral("after%1").arg(attempts++));
        return after->open();
      },
      20000));
  EXPECT_TRUE(timeKey(after->session, 0, QStringLiteral("a")));
  EXPECT_EQ(after->sink.marked, QStringLiteral("a"));
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &had), 0);
}

// When the process runs out of descriptors anyway (its limit is lowered
// here while it runs, a client connected), a connection it cannot take is
// refused at once, none left waiting, and it goes on serving its client
// and takes a new one once descriptors are free again. (Before, GLib ended
// the process when it could not make a descriptor for a new connection.)
TEST_F(IMKServerLoadTest, ConnectionsPastTheDescriptorsAreRefusedAndTheServerGoesOn) {
  if (kIMKUnderSanitizers) GTEST_SKIP() << "the sanitizers' checks need descriptors of their own";
  DirectClient first(m_address, QStringLiteral("first"));
  ASSERT_TRUE(first.open());
  const pid_t pid = pid_t(m_server->processId());
  const int used = descriptorsOf(pid);
  ASSERT_GT(used, 0);
  rlimit limit{};
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &limit), 0);
  const rlimit had = limit;
  limit.rlim_cur = rlim_t(used) + 3;
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);

  std::vector<std::unique_ptr<IMKRawPeer>> crowd;
  int taken = 0;
  qint64 slowest = 0;
  for (int i = 0; i < 20; ++i) {
    QElapsedTimer clock;
    clock.start();
    crowd.push_back(std::make_unique<IMKRawPeer>());
    taken += crowd.back()->connect(socketOf(m_address), true, 10000) ? 1 : 0;
    slowest = std::max(slowest, clock.elapsed());
  }
  EXPECT_LT(taken, 20) << "the descriptors never ran out";
  EXPECT_LT(slowest, 5000) << "ms: a connection was left waiting";
  EXPECT_EQ(m_server->state(), QProcess::Running);
  EXPECT_TRUE(timeKey(first.session, 45, QStringLiteral("n")));

  crowd.clear();
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &had, nullptr), 0);
  std::unique_ptr<DirectClient> after;
  int attempts = 0;
  EXPECT_TRUE(jxqt::spinUntil(
      [&] {
        after = std::make_unique<DirectClient>(m_address, QStringLiteral("freed%1").arg(attempts++));
        return after->open();
      },
      20000));
  EXPECT_TRUE(timeKey(after->session, 0, QStringLiteral("a")));
}

// The real clients are never cut by the bounds, even beside a connection
// that floods and never reads: the Fcitx 5 addon's connection with 1,000
// sessions, 50 terminal clients typing at once, and a client that sends
// 10,000 keys as fast as it can and reads the answers. That client waits
// for each key as long as a client may (a minute): every key is answered
// once, the first of them taken, and the keys the server took are those
// composed, none of them lost. The server takes a key it begins before the key's deadline (a
// second before the client gives up on it); one it reads later, as the
// last of the 10,000 may be on a loaded machine, is answered not taken
// and changes nothing, and the client types it itself.
TEST_F(IMKServerLoadTest, RealClientsAreServedBesideAFlood) {
  IMKRawFlood flood(socketOf(m_address), 20000, 60);
  ASSERT_TRUE(jxqt::spinUntil([&] { return flood.state() != IMKRawFlood::kOpening; }, 30000));
  ASSERT_EQ(flood.state(), IMKRawFlood::kWriting);

  {
    SCOPED_TRACE("the Fcitx 5 addon");
    // Patient: this program's client allows 5 s (IMKFcitxBus_test).
    ASSERT_EQ(IMKFcitxBus::timeoutMs(), 5000);
    IMKFcitxBus fcitx(m_name.toStdString());
    ASSERT_TRUE(fcitx.connect());
    std::vector<std::string> marked;
    fcitx.onAction = [&](const IMKFcitxBus::Action& a) {
      if (a.kind == IMKFcitxBus::Action::Kind::MarkedText) marked.push_back(a.text);
    };
    std::vector<std::uint32_t> sessions(1000);
    for (std::uint32_t& s : sessions) ASSERT_EQ(fcitx.open(s), IMKFcitxBus::Result::Ok);
    EXPECT_GE(fcitx.directFd(), 0) << "on the direct connection";
    IMKFcitxBus::Event key;
    key.keyCode = 45;
    key.characters = key.charactersIgnoringModifiers = "n";
    int handledKeys = 0;
    for (std::uint32_t s : sessions) {
      bool handled = false;
      ASSERT_EQ(fcitx.handleEvent(s, key, {}, handled), IMKFcitxBus::Result::Ok);
      handledKeys += handled ? 1 : 0;
    }
    EXPECT_EQ(handledKeys, 1000);
    EXPECT_EQ(std::count(marked.begin(), marked.end(), std::string("n")), 1000);
    for (std::uint32_t s : sessions) fcitx.close(s);
  }
  {
    SCOPED_TRACE("50 terminal clients");
    std::vector<std::unique_ptr<DirectClient>> terminals;
    for (int i = 0; i < 50; ++i) {
      terminals.push_back(std::make_unique<DirectClient>(m_address, QStringLiteral("terminal%1").arg(i)));
      ASSERT_TRUE(terminals.back()->open()) << i;
    }
    int answered = 0, handled = 0;
    for (int round = 0; round < 10; ++round)
      for (auto& t : terminals)
        t->session.handleEvent(IMKKeyEvent{IMKKeyEvent::kKeyDown, 0, 0, QStringLiteral("a"), QStringLiteral("a")},
                               [&](bool h) {
                                 ++answered;
                                 handled += h ? 1 : 0;
                               });
    EXPECT_TRUE(jxqt::spinUntil([&] { return answered == 500; }, 60000)) << answered;
    EXPECT_EQ(handled, 500);
    for (auto& t : terminals) EXPECT_EQ(t->sink.marked, QStringLiteral("aaaaaaaaaa"));
  }
  {
    SCOPED_TRACE("a fast client");
    DirectClient fast(m_address, QStringLiteral("fast"));
    ASSERT_TRUE(fast.open());
    fast.session.keyWaitMs = int(IMKKeyEvent::kMaxDeadlineAheadUs / 1000);
    constexpr int kKeys = 10000;
    // Letters and Escapes by turns: each letter taken is composed, each
    // Escape taken clears the composition.
    auto isLetter = [](int i) { return i % 2 == 0; };
    struct Key {
      qint64 sent = 0;  // CLOCK_MONOTONIC, microseconds
      qint64 answeredAt = 0;
      int answers = 0;
      bool handled = false;
    };
    std::vector<Key> keys(kKeys);
    int answered = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kKeys; ++i) {
      const QString chars = isLetter(i) ? QStringLiteral("n") : QStringLiteral("\x1b");
      keys[i].sent = IMKKeyEvent::monotonicNow();
      fast.session.handleEvent(IMKKeyEvent{IMKKeyEvent::kKeyDown, quint16(isLetter(i) ? 45 : 53), 0, chars, chars},
                               [&, i](bool h) {
                                 ++answered;
                                 ++keys[i].answers;
                                 keys[i].handled = h;
                                 keys[i].answeredAt = IMKKeyEvent::monotonicNow();
                               });
    }
    // The client answers every key by the end of its wait, itself if the
    // server has not.
    EXPECT_TRUE(jxqt::spinUntil([&] { return answered == kKeys; }, fast.session.keyWaitMs + 30000)) << answered;
    const qint64 took = clock.elapsed();
    // Each deadline lies at least this long after the key was sent.
    const qint64 aheadUs = qint64(IMKKeyWait::deadlineAfterMs(fast.session.keyWaitMs)) * 1000;
    // The keys again, as the server must have taken them.
    std::vector<QString> composed;
    QString composition;
    int taken = 0, lost = 0, twice = 0, strayEscapes = 0;
    for (int i = 0; i < kKeys; ++i) {
      const Key& k = keys[i];
      if (k.answers > 1) ++twice;
      if (!k.handled) {
        // Not taken: read past its deadline, or an Escape that met no
        // composition. A key that would have changed the composition
        // answered so before its deadline was lost.
        const bool wouldChange = isLetter(i) || !composition.isEmpty();
        if (wouldChange && k.answers > 0 && k.answeredAt < k.sent + aheadUs) ++lost;
        continue;
      }
      ++taken;
      if (isLetter(i)) {
        composition += QLatin1Char('n');
      } else {
        if (composition.isEmpty()) ++strayEscapes;
        composition.clear();
      }
      composed.push_back(composition);
    }
    std::printf("[ measured ] 10,000 keys sent at once answered in %lld ms, %d taken\n", static_cast<long long>(took),
                taken);
    EXPECT_EQ(twice, 0) << "keys answered more than once";
    // The first key, read first, has all of its wait to be begun.
    EXPECT_TRUE(keys[0].handled) << "the client was not served within its wait";
    EXPECT_EQ(lost, 0) << "keys answered not taken before their deadline";
    EXPECT_EQ(strayEscapes, 0) << "Escapes taken without a composition";
    // What the client was shown is what the keys taken make, in order:
    // nothing composed of a key answered not taken, nothing of a taken key
    // missing.
    EXPECT_EQ(fast.sink.shown.size(), composed.size());
    EXPECT_TRUE(fast.sink.shown == composed) << "the marked texts differ from the keys taken";
  }
  flood.close();
  DirectClient after(m_address, QStringLiteral("after"));
  ASSERT_TRUE(after.open());
  EXPECT_TRUE(timeKey(after.session, 0, QStringLiteral("a")));
}

// A server in this process, for what the tests see of its sessions.
class IMKServerBoundsTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    m_name = QStringLiteral("JXInput_bounds_%1").arg(QCoreApplication::applicationPid());
    m_server = std::make_unique<IMKServer>(m_name, QStringLiteral("com.kelvane.inputmethod.JXInput"),
                                           [this](IMKServer& s, IMKTextClient& c) {
                                             m_clients.push_back(&c);
                                             return std::make_unique<IMKEchoController>(s, c);
                                           });
    ASSERT_TRUE(m_server->start());
  }

  // A call run to its answer, waited for up to 30 s: "ok", or the error's name.
  static QString call(const QDBusConnection& connection, const QString& service, const char* member,
                      const QVariantList& args, QVariant* value = nullptr) {
    return callOn(connection, service, QLatin1String(member), args, value, 30000);
  }

  QString m_name;
  std::unique_ptr<IMKServer> m_server;
  std::vector<IMKTextClient*> m_clients;
};

// A client opens at most kMaxSessionsPerClient sessions at a time, on a
// direct connection as on the bus: Open past it is refused at once, one
// more is opened when one is closed, another client opens its own, and
// all of them end with their connection.
TEST_F(IMKServerBoundsTest, TheSessionsOfOneClientAreBounded) {
  const QString tag = QString::number(QCoreApplication::applicationPid());
  const QString direct = QStringLiteral("jx-bounds-direct-") + tag, other = QStringLiteral("jx-bounds-other-") + tag,
                bus = QStringLiteral("jx-bounds-bus-") + tag;
  {
    const struct {
      const char* what;
      QDBusConnection connection;
      QString service;
    } transports[] = {
        {"direct", QDBusConnection::connectToPeer(m_server->peerAddress(), direct), QString()},
        {"bus", QDBusConnection::connectToBus(QDBusConnection::SessionBus, bus), IMKServer::serviceName(m_name)},
    };
    const QString refused = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
    for (const auto& t : transports) {
      SCOPED_TRACE(t.what);
      ASSERT_TRUE(t.connection.isConnected());
      QVariant first;
      ASSERT_EQ(call(t.connection, t.service, "Open", {}, &first), QStringLiteral("ok"));
      for (int i = 1; i < IMKServer::kMaxSessionsPerClient; ++i)
        ASSERT_EQ(call(t.connection, t.service, "Open", {}), QStringLiteral("ok")) << i;
      EXPECT_EQ(call(t.connection, t.service, "Open", {}), refused);
      EXPECT_EQ(call(t.connection, t.service, "Close", {first}), QStringLiteral("ok"));
      EXPECT_EQ(call(t.connection, t.service, "Open", {}), QStringLiteral("ok"));
      EXPECT_EQ(call(t.connection, t.service, "Open", {}), refused);
    }
    EXPECT_EQ(m_server->sessionCount(), 2u * IMKServer::kMaxSessionsPerClient);
    EXPECT_EQ(call(QDBusConnection::connectToPeer(m_server->peerAddress(), other), QString(), "Open", {}),
              QStringLiteral("ok"));
  }
  QDBusConnection::disconnectFromPeer(direct);
  QDBusConnection::disconnectFromBus(bus);
  QDBusConnection::disconnectFromPeer(other);
  EXPECT_TRUE(jxqt::spinUntil([&] { return m_server->sessionCount() == 0; }, 30000)) << m_server->sessionCount();
}

// Signals a client's calls did not cause (its sessions' actions from a
// timer or a notice) still count: a connection that leaves more than
// kMaxUnreadAnswerBytesBeforeClose of them unread is closed and its
// session ends; a client that reads them gets every one, however many
// come at once below that.
TEST_F(IMKServerBoundsTest, AConnectionLeavingItsSignalsUnreadIsClosedAndOneReadingThemIsNot) {
  const std::string socket = QFile::encodeName(m_server->peerAddress().mid(10)).toStdString();
  // Its handshake and Open in a thread: this thread serves them.
  IMKRawPeer deaf;
  std::optional<std::uint32_t> opened;
  std::thread opening([&] {
    if (deaf.connect(socket)) opened = deaf.open();
  });
  jxqt::spinUntil([&] { return m_clients.size() == 1; }, 30000);
  opening.join();
  ASSERT_TRUE(opened);
  IMKTextClient* deafClient = m_clients.back();

  DirectClient reader(m_server->peerAddress(), QStringLiteral("reader"));
  ASSERT_TRUE(reader.open());
  IMKTextClient* readerClient = m_clients.back();
  const QString line(1000, QLatin1Char('x'));
  // About 1.3 MB counted, at once.
  for (int i = 0; i < 1000; ++i) readerClient->insertText(line);
  EXPECT_TRUE(jxqt::spinUntil([&] { return reader.sink.inserted.size() == 1000 * line.size(); }, 30000))
      << reader.sink.inserted.size();

  // About 10 MB.
  for (int i = 0; i < 8000 && m_server->sessionCount() == 2; ++i) deafClient->insertText(line);
  EXPECT_TRUE(jxqt::spinUntil([&] { return m_server->sessionCount() == 1; }, 30000));
  EXPECT_TRUE(jxqt::spinUntil([&] { return deaf.closedByServer(); }, 30000));
  EXPECT_TRUE(timeKey(reader.session, 0, QStringLiteral("a")));
}

}  // namespace imkserverload
