// Web requests of the programs: a GET, a multipart upload and a POST of a
// body the caller made, each to an endpoint that comes from a setting. An empty endpoint means the feature
// is off: nothing is sent. The calls block the calling thread (which needs
// no running event loop) until the reply or the time limit.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <utility>

class JXWebRequest {
 public:
  struct Reply {
    bool sent = false;      // a request went out (false for an empty or bad endpoint)
    bool finished = false;  // a reply came back within the time limit
    int status = 0;         // the HTTP status, 0 without a reply
    QByteArray body;
    // The transfer failed: no HTTP answer came back whole (refused or
    // broken connection, time limit). An answer with an error status (4xx,
    // 5xx) is an answer, not a transport error.
    bool transportError = false;
  };

  // Extra request headers, name and value, in order.
  using Headers = QList<std::pair<QByteArray, QByteArray>>;

  struct Part {
    QString name;      // form field name
    QString fileName;  // empty for a plain field
    QByteArray content;
  };

  static Reply get(const QString& endpoint, const QUrlQuery& query, int timeoutMs = 30000, const Headers& headers = {});
  static Reply upload(const QString& endpoint, const QList<Part>& parts, int timeoutMs = 60000);

  // POSTs `body` as it is, with `headers` added to the request (a
  // "Content-Type" among them names the body's type).
  static Reply post(const QString& endpoint, const QByteArray& body, const Headers& headers, int timeoutMs = 60000);
};
