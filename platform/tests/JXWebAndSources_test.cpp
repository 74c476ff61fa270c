/*
 * Tests JXWebRequest against a loopback server and JXInputSources against the notification center.
 * The server stores each raw request, so the web tests can check the request line, the query
 * encoding and the multipart body. The input-source test runs in a fresh process, observes change
 * notices and enables, selects and disables sources in order.
 */
#include "JXQtTestApp.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXInputSources.h"
#include "platform/JXWebRequest.h"

#include "testsupport/jx_test_support.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// A one-shot web server on the loopback: keeps each whole request and
// answers 200 with "a=1\nb=2".
class LoopbackServer {
 public:
  LoopbackServer() {
    m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
      QTcpSocket* s = m_server.nextPendingConnection();
      QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
        m_buffer += s->readAll();
        // A request is stored only once the header end is found and end + 4 + Content-Length bytes
        // are buffered; until then each read just appends.
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = m_buffer.left(end).toLower();
        qsizetype length = 0;
        if (qsizetype at = head.indexOf("content-length:"); at >= 0)
          length = head.mid(at + 15, head.indexOf('\n', at) - at - 15).trimmed().toLongLong();
        if (m_buffer.size() < end + 4 + length) return;
        requests.append(m_buffer);
        m_buffer.clear();
        // Content-Length 7 matches the seven bytes of the body, and Connection: close ends the
        // exchange.
        s->write("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\na=1\nb=2");
        s->disconnectFromHost();
      });
    });
  }
  QString url(const char* path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
  }
  QList<QByteArray> requests;

 private:
  QTcpServer m_server;
  QByteArray m_buffer;
};

TEST(JXWebRequest, GetAndUploadReachTheEndpoint) {
  jxqt::app();
  LoopbackServer server;
  auto got = JXWebRequest::get(server.url("/ping"), QUrlQuery{{QStringLiteral("v"), QStringLiteral("5.3 中")}});
  EXPECT_TRUE(got.sent);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, QByteArray("a=1\nb=2"));
  ASSERT_EQ(server.requests.size(), 1);
  // The space becomes %20 and the non-ASCII character its percent-encoded UTF-8 bytes.
  EXPECT_TRUE(server.requests[0].startsWith("GET /ping?v=5.3%20%E4%B8%AD HTTP/1.1")) << server.requests[0].constData();

  // Each part is name, file name and bytes. An empty file name gives a plain field, and the 0x01
  // byte must reach the body unchanged.
  auto up = JXWebRequest::upload(
      server.url("/up"),
      {{QStringLiteral("kind"), {}, "crash"}, {QStringLiteral("file"), QStringLiteral("report.log"), "LOG\x01"}});
  EXPECT_EQ(up.status, 200);
  ASSERT_EQ(server.requests.size(), 2);
  const QByteArray& post = server.requests[1];
  EXPECT_TRUE(post.startsWith("POST /up"));
  EXPECT_TRUE(post.contains("multipart/form-data"));
  EXPECT_TRUE(post.contains("name=\"file\"; filename=\"report.log\""));
  EXPECT_TRUE(post.contains("LOG\x01"));
}

TEST(JXWebRequest, EmptyOrForeignEndpointSendsNothing) {
  jxqt::app();
  // An empty string, a file: scheme and unparsable text are each refused before sending, by both
  // get and upload.
  for (const char* endpoint : {"", "file:///etc/passwd", "not a url"}) {
    EXPECT_FALSE(JXWebRequest::get(QString::fromLatin1(endpoint), {}).sent) << endpoint;
    EXPECT_FALSE(JXWebRequest::upload(QString::fromLatin1(endpoint), {}).sent) << endpoint;
  }
}

TEST(JXInputSources, EnableSelectAndAnnounce) {
  jxqt::app();
  // Starts from no sources, whatever an earlier test enabled.
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  QStringList announced;
  auto& center = JXDistributedNotificationCenter::defaultCenter();
  const int token = center.addObserver(JXInputSources::kInputSourceChanged, [&](const JXNotification& n) {
    announced << n.userInfo.value(QStringLiteral("current")).toString();
  });
  // The observer writes into this test's list: it goes with the test.
  const QScopeGuard removeObserver([&] { center.removeObserver(token); });

  const QString jx = QStringLiteral("com.kelvane.inputmethod.JXInput");
  EXPECT_FALSE(JXInputSources::select(jx));  // not enabled yet
  ASSERT_TRUE(JXInputSources::enable(jx));
  ASSERT_TRUE(JXInputSources::enable(QStringLiteral("keyboard-us")));
  EXPECT_TRUE(JXInputSources::enable(jx));  // twice is once
  // enabledSources keeps the order of enabling and holds jx only once.
  EXPECT_EQ(JXInputSources::enabledSources(), (QStringList{jx, QStringLiteral("keyboard-us")}));
  ASSERT_TRUE(JXInputSources::select(jx));
  EXPECT_EQ(JXInputSources::currentSource(), jx);
  ASSERT_TRUE(JXInputSources::disable(jx));
  // Disabling the current source leaves no current source.
  EXPECT_TRUE(JXInputSources::currentSource().isEmpty());
  // Another session's notices share the bus: only count this user's values.
  EXPECT_TRUE(jxqt::spinUntil([&] { return announced.size() >= 2; }));
  // Waits for at least two notices, then checks that one named jx as current.
  EXPECT_TRUE(announced.contains(jx));
}

}  // namespace
