// Web requests of the programs: a GET and a multipart upload, each to an
// endpoint that comes from a setting. An empty endpoint means the feature
// is off: nothing is sent. The calls block the calling thread (which needs
// no running event loop) until the reply or the time limit.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrlQuery>

class JXWebRequest {
 public:
  struct Reply {
    bool sent = false;      // a request went out (false for an empty or bad endpoint)
    bool finished = false;  // a reply came back within the time limit
    int status = 0;         // the HTTP status, 0 without a reply
    QByteArray body;
  };

  struct Part {
    QString name;      // form field name
    QString fileName;  // empty for a plain field
    QByteArray content;
  };

  static Reply get(const QString& endpoint, const QUrlQuery& query, int timeoutMs = 30000);
  static Reply upload(const QString& endpoint, const QList<Part>& parts, int timeoutMs = 60000);
};
