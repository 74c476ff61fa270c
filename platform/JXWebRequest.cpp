/*
 * Sends one HTTP request per call and waits for it. Each public call checks the endpoint, builds
 * the request, and hands a starter function to perform. Perform owns a fresh network manager and
 * runs a local event loop until the reply finishes or a single-shot timer fires. It then fills a
 * Reply from what came back.
 */
#include "JXWebRequest.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

// Only web addresses are accepted as endpoints.
bool usableEndpoint(const QUrl& url) {
  return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
         !url.host().isEmpty();
}

// Qt reports an answer with an error status (4xx, 5xx) as an error too, in
// its content, protocol and server ranges; only the network and proxy
// ranges say that the transfer itself broke.
bool isHttpAnswer(QNetworkReply::NetworkError e) {
  // For example, a 404 arrives as ContentNotFoundError, above the proxy range, and counts as an
  // answer; ConnectionRefusedError does not.
  return e == QNetworkReply::NoError || e > QNetworkReply::UnknownProxyError;
}

QNetworkRequest makeRequest(const QUrl& url, const JXWebRequest::Headers& headers) {
  QNetworkRequest request(url);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  return request;
}

JXWebRequest::Reply perform(const std::function<QNetworkReply*(QNetworkAccessManager&)>& start, int timeoutMs) {
  JXWebRequest::Reply r;
  QNetworkAccessManager manager;
  QNetworkReply* reply = start(manager);
  // Set as soon as the request is started, whatever becomes of it later.
  r.sent = true;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(timeoutMs);
  // The loop is skipped when the reply has already finished, since its finished signal would not
  // come again.
  if (!reply->isFinished()) loop.exec();
  if (reply->isFinished()) {
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply that ended without an HTTP status, such as a refused connection, counts as not
    // finished.
    r.finished = r.status != 0;
    r.body = reply->readAll();
    r.transportError = !r.finished || !isHttpAnswer(reply->error());
  } else {
    reply->abort();
    r.transportError = true;
  }
  // Deleted here, before the manager that made it goes out of scope.
  delete reply;
  return r;
}

}  // namespace

JXWebRequest::Reply JXWebRequest::get(const QString& endpoint, const QUrlQuery& query, int timeoutMs,
                                      const Headers& headers) {
  QUrl url(endpoint);
  if (endpoint.isEmpty() || !usableEndpoint(url)) return {};
  // An empty query leaves any query already in the endpoint in place.
  if (!query.isEmpty()) url.setQuery(query);
  return perform([&](QNetworkAccessManager& m) { return m.get(makeRequest(url, headers)); }, timeoutMs);
}

JXWebRequest::Reply JXWebRequest::post(const QString& endpoint, const QByteArray& body, const Headers& headers,
                                       int timeoutMs) {
  const QUrl url(endpoint);
  if (endpoint.isEmpty() || !usableEndpoint(url)) return {};
  return perform([&](QNetworkAccessManager& m) { return m.post(makeRequest(url, headers), body); }, timeoutMs);
}

JXWebRequest::Reply JXWebRequest::upload(const QString& endpoint, const QList<Part>& parts, int timeoutMs) {
  const QUrl url(endpoint);
  if (endpoint.isEmpty() || !usableEndpoint(url)) return {};
  QHttpMultiPart form(QHttpMultiPart::FormDataType);
  for (const Part& p : parts) {
    QHttpPart part;
    QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(p.name);
    if (!p.fileName.isEmpty()) {
      disposition += QStringLiteral("; filename=\"%1\"").arg(p.fileName);
      part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    }
    part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
    part.setBody(p.content);
    form.append(part);
  }
  // The form lives in this frame, and perform returns only after the reply has finished or been
  // aborted and then deleted.
  return perform([&](QNetworkAccessManager& m) { return m.post(QNetworkRequest(url), &form); }, timeoutMs);
}
