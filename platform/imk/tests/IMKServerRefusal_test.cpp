// Direct connections the server refuses at its bound on connections: the
// log says so once per burst of refusals, and the terminal client, refused,
// types through the bus instead. The server runs in this process; the
// connections that fill its door are raw sockets (IMKRawPeer) connected
// from a thread of their own while this thread's loop serves them.
#include "IMKEchoController.h"
#include "IMKRawPeer.h"
#include "platform/imk/IMKServer.h"
#include "platform/tests/JXQtTestApp.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace imkserverrefusal {

// The lines the server logs about refused connections, while it lives;
// other messages go on to the handler before it.
class RefusalLog {
 public:
  RefusalLog() {
    QMutexLocker lock(&s_mutex);
    s_lines.clear();
    s_previous = qInstallMessageHandler(&RefusalLog::collect);
  }
  ~RefusalLog() { qInstallMessageHandler(s_previous); }
  RefusalLog(const RefusalLog&) = delete;
  RefusalLog& operator=(const RefusalLog&) = delete;

  QStringList lines() const {
    QMutexLocker lock(&s_mutex);
    return s_lines;
  }
  // The number of refusals each line counts (-1 for a line without one).
  std::vector<int> counts() const {
    static const QRegularExpression count(QStringLiteral("; (\\d+) refused since the last such line$"));
    std::vector<int> out;
    for (const QString& line : lines()) {
      const QRegularExpressionMatch m = count.match(line);
      out.push_back(m.hasMatch() ? m.captured(1).toInt() : -1);
    }
    return out;
  }

 private:
  static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith(QStringLiteral("IMKServer: refused a direct connection"))) {
      if (s_previous != nullptr) s_previous(type, context, message);
      return;
    }
    QMutexLocker lock(&s_mutex);
    s_lines << message;
  }
  static inline QMutex s_mutex;
  static inline QStringList s_lines;
  static inline QtMessageHandler s_previous = nullptr;
};

// Runs `work` (blocking socket calls) in a thread of its own while this
// thread's loop serves the server.
void runAside(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread aside([&] {
    work();
    done = true;
  });
  while (!done) jxqt::spinUntil([&] { return done.load(); }, 1000);
  aside.join();
}

class IMKServerRefusalTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    m_name = QStringLiteral("JXInput_refusal_%1").arg(QCoreApplication::applicationPid());
    m_server = std::make_unique<IMKServer>(
        m_name, QStringLiteral("com.kelvane.inputmethod.JXInput"),
        [](IMKServer& s, IMKTextClient& c) { return std::make_unique<IMKEchoController>(s, c); });
    ASSERT_TRUE(m_server->start());
    const QString address = m_server->peerAddress();
    ASSERT_TRUE(address.startsWith(QStringLiteral("unix:path="))) << address.toStdString();
    m_socket = QFile::encodeName(QUrl::fromPercentEncoding(address.mid(10).toUtf8())).toStdString();
    // A session on a connection of the door, whose end shows when its
    // connection has left the door (see endBurst).
    std::optional<std::uint32_t> session;
    runAside([&] {
      if (m_holder.connect(m_socket, true, 30000)) session = m_holder.open();
    });
    ASSERT_TRUE(session.has_value());
    ASSERT_EQ(m_server->sessionCount(), 1u);
  }
  void TearDown() override {
    m_crowd.clear();
    m_holder.close();
    m_server.reset();
  }

  // Connects `count` more raw connections, one after another, each past
  // its authentication; the door answers them meanwhile.
  void connectMore(int count) {
    std::vector<std::unique_ptr<IMKRawPeer>> more(static_cast<std::size_t>(count));
    runAside([&] {
      for (auto& peer : more) {
        peer = std::make_unique<IMKRawPeer>();
        peer->connect(m_socket, true, 30000);
      }
    });
    for (auto& peer : more) m_crowd.push_back(std::move(peer));
  }

  // The raw connections the door closed (refused before or after their
  // authentication).
  int refusedOfTheCrowd() {
    return int(std::count_if(m_crowd.begin(), m_crowd.end(),
                             [](const auto& peer) { return !peer->isOpen() || peer->closedByServer(); }));
  }

  // The door has room for one connection again: the holder's closes, and
  // its session ends as the door lets the connection go.
  void endBurst() {
    const std::size_t sessions = m_server->sessionCount();
    m_holder.close();
    ASSERT_TRUE(jxqt::spinUntil([&] { return m_server->sessionCount() == sessions - 1; }, 30000));
  }

  QString m_name;
  std::string m_socket;
  std::unique_ptr<IMKServer> m_server;
  IMKRawPeer m_holder;
  std::vector<std::unique_ptr<IMKRawPeer>> m_crowd;
};

// Twenty connections past the bound log one line; once the door took a
// connection again, the next refusal logs the next line with the twenty
// of the burst before it (one logged, nineteen counted) and itself.
TEST_F(IMKServerRefusalTest, RefusalsAreLoggedOncePerBurstWithTheNumberSinceTheLastLine) {
  RefusalLog log;
  const int room = IMKServer::maxDirectConnections() - 1;  // the holder has one
  connectMore(room + 20);
  EXPECT_TRUE(jxqt::spinUntil([&] { return refusedOfTheCrowd() == 20; }, 30000)) << refusedOfTheCrowd();
  ASSERT_EQ(log.counts(), std::vector<int>{1}) << log.lines().join(u'\n').toStdString();
  EXPECT_TRUE(log.lines().front().contains(QStringLiteral("(%1 open, the most it takes)").arg(room + 1)))
      << log.lines().front().toStdString();

  endBurst();
  // One of the two is taken, the other refused.
  connectMore(2);
  EXPECT_TRUE(jxqt::spinUntil([&] { return refusedOfTheCrowd() == 21; }, 30000)) << refusedOfTheCrowd();
  EXPECT_TRUE(jxqt::spinUntil([&] { return log.counts().size() == 2; }, 30000));
  EXPECT_EQ(log.counts(), (std::vector<int>{1, 20})) << log.lines().join(u'\n').toStdString();
}

// Turns the loop as a busy server does: what is pending, then a pause of
// a tenth of a second; until `done` answers true or `ms` pass. The door
// then takes up a connection well after its client made it.
bool spinSlowlyUntil(const std::function<bool()>& done, int ms = 30000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// The screen the terminal client drew last.
QString lastScreen(const QByteArray& out) {
  const QString text = QString::fromUtf8(out);
  return text.mid(text.lastIndexOf(QStringLiteral("\x1b[2J")));
}

// A terminal client whose direct connection the door refuses, holding as
// many as it takes, types through the bus: it composes and commits, never
// says the input method is not running, and tries the door once, not
// once per key (the refusals of the burst it fell in count its tries). The
// server is busy: the door closes the client's connection after the client
// took it for made.
TEST_F(IMKServerRefusalTest, TheTerminalClientRefusedAtTheDoorTypesThroughTheBus) {
  RefusalLog log;
  connectMore(IMKServer::maxDirectConnections());  // the door's room, and one more
  ASSERT_TRUE(jxqt::spinUntil([&] { return refusedOfTheCrowd() == 1; }, 30000)) << refusedOfTheCrowd();
  ASSERT_EQ(log.counts(), std::vector<int>{1});

  QProcess client;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WINDOWID", "JX_IMK_TIMEOUT_MS"}) environment.remove(QString::fromLatin1(name));
  client.setProcessEnvironment(environment);
  client.start(QStringLiteral(JX_TERMINAL_CLIENT), {m_name});
  ASSERT_TRUE(client.waitForStarted());
  QByteArray out;
  auto shows = [&](const QString& line) {
    out += client.readAllStandardOutput();
    return lastScreen(out).contains(line + QStringLiteral("\r\n"));
  };
  ASSERT_TRUE(spinSlowlyUntil([&] { return shows(QStringLiteral("committed:  ")); }));
  // One key at a time, each composed or (as when the client took the
  // input method for gone) typed as it is.
  const QString letters = QStringLiteral("nihaonihao");
  for (qsizetype i = 1; i <= letters.size(); ++i) {
    client.write(letters.mid(i - 1, 1).toLatin1());
    EXPECT_TRUE(spinSlowlyUntil([&] {
      return shows(QStringLiteral("composing:  ") + letters.left(i)) ||
             shows(QStringLiteral("committed:  ") + letters.left(i));
    })) << lastScreen(out).toStdString();
  }
  EXPECT_TRUE(shows(QStringLiteral("composing:  nihaonihao"))) << lastScreen(out).toStdString();
  client.write("1");
  EXPECT_TRUE(spinSlowlyUntil([&] {
    return shows(QStringLiteral("committed:  NIHAONIHAO")) || shows(QStringLiteral("committed:  nihaonihao1"));
  })) << lastScreen(out).toStdString();
  EXPECT_TRUE(shows(QStringLiteral("committed:  NIHAONIHAO"))) << lastScreen(out).toStdString();
  EXPECT_FALSE(out.contains("input method not running"));

  // The client's tries at the door: the burst they fell in ends, and the
  // next refusal's line counts them with itself.
  endBurst();
  connectMore(2);
  EXPECT_TRUE(jxqt::spinUntil([&] { return log.counts().size() == 2; }, 30000));
  EXPECT_EQ(log.counts(), (std::vector<int>{1, 2})) << log.lines().join(u'\n').toStdString();

  client.closeWriteChannel();
  EXPECT_TRUE(jxqt::spinUntil([&] { return client.state() == QProcess::NotRunning; }, 30000));
  if (client.state() != QProcess::NotRunning) {
    client.kill();
    client.waitForFinished();
  }
}

}  // namespace imkserverrefusal
