// A small web server on the loopback for tests (the tests never reach the
// network): runs on a thread of its own, so it answers while the test's
// thread is blocked in a synchronous request or waits on a child process.
// Keeps each whole raw request (head and body) and answers every request
// with the status and body the test chose.
#pragma once

#include "JXAnswerWait.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWaitCondition>

namespace jxqt {

class LoopbackHttpServer {
 public:
  LoopbackHttpServer() {
    m_thread = QThread::create([this] { serve(); });
    m_thread->start();
    QMutexLocker lock(&m_mutex);
    while (m_port == 0 && !m_failed) m_changed.wait(&m_mutex);
  }
  ~LoopbackHttpServer() {
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // The answer to every later request.
  void answer(int status, const QByteArray& body = {}) {
    QMutexLocker lock(&m_mutex);
    m_status = status;
    m_body = body;
  }

  quint16 port() const { return m_port; }
  // "http://127.0.0.1:<port>" followed by `path`.
  QString url(const QString& path = {}) const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path; }

  QList<QByteArray> requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
  }

  // Waits until `count` requests have arrived (the tests' bound for an
  // answer guards against a hung test; nothing relies on its length).
  bool waitForRequests(qsizetype count, int ms = kAnswerWaitMs) {
    QDeadlineTimer deadline(ms);
    QMutexLocker lock(&m_mutex);
    while (m_requests.size() < count)
      if (!m_changed.wait(&m_mutex, deadline)) return m_requests.size() >= count;
    return true;
  }

  // A port with nothing listening on it: bound once, then closed.
  static quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
  }

 private:
  void serve() {
    QTcpServer server;
    const bool ok = server.listen(QHostAddress::LocalHost);
    {
      QMutexLocker lock(&m_mutex);
      m_failed = !ok;
      m_port = ok ? server.serverPort() : 0;
      m_changed.wakeAll();
    }
    if (!ok) return;
    QObject::connect(&server, &QTcpServer::newConnection, [this, &server] {
      while (QTcpSocket* s = server.nextPendingConnection()) {
        auto* buffer = new QByteArray;
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(s, &QTcpSocket::readyRead, [this, s, buffer] { onData(s, *buffer); });
      }
    });
    QEventLoop loop;  // ended by QThread::quit()
    loop.exec();
  }

  void onData(QTcpSocket* s, QByteArray& buffer) {
    buffer += s->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head = buffer.left(end).toLower();
    qsizetype length = 0;
    if (qsizetype at = head.indexOf("\ncontent-length:"); at >= 0) {
      const qsizetype from = at + 16;
      qsizetype to = head.indexOf('\n', from);
      if (to < 0) to = head.size();
      length = head.mid(from, to - from).trimmed().toLongLong();
    }
    if (buffer.size() < end + 4 + length) return;
    QByteArray answerBody;
    int status = 0;
    {
      QMutexLocker lock(&m_mutex);
      m_requests.append(buffer.left(end + 4 + length));
      status = m_status;
      answerBody = m_body;
      m_changed.wakeAll();
    }
    buffer.clear();
    s->write("HTTP/1.1 " + QByteArray::number(status) + " Answer\r\nContent-Length: " +
             QByteArray::number(answerBody.size()) + "\r\nConnection: close\r\n\r\n" + answerBody);
    s->disconnectFromHost();
  }

  QThread* m_thread = nullptr;
  mutable QMutex m_mutex;
  QWaitCondition m_changed;
  quint16 m_port = 0;
  bool m_failed = false;
  int m_status = 200;
  QByteArray m_body;
  QList<QByteArray> m_requests;
};

}  // namespace jxqt
