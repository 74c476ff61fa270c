// The About window: the installed version and a check of the newest one.
// Each show resets the texts and asks the version endpoint (the named
// address "versionCheck" with the path "/macjxversion.php", 20-second time
// limit) off the main thread; the reply comes back to the main loop and
// shows either a link to the product page (the named address
// "productPage") or a result line. An empty endpoint sends nothing and
// says that no check is configured. The window floats at the input method's level
// and does not take the focus when shown. Main thread only, apart from the
// request.
#pragma once

#include "platform/JXWebRequest.h"

#include <QLabel>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class HyperLinkButton;

class AboutController : public QWidget {
  Q_OBJECT

 public:
  // Sends the request to `url` (blocking; runs off the main thread).
  using Fetcher = std::function<JXWebRequest::Reply(const QString& url, int timeoutMs)>;
  // Runs a task off the main thread.
  using TaskRunner = std::function<void(std::function<void()>)>;

  static constexpr int kTimeoutMs = 20000;
  static constexpr long kLevel = 2147483629;

  // The process's controller, made on first use and kept; null without a
  // GUI application.
  static AboutController* sharedController();
  // Stand-ins for the network and the worker thread (null restores them).
  static void setFetcher(Fetcher fetcher);
  static void setTaskRunner(TaskRunner runner);

  explicit AboutController(std::optional<QString> installedVersion = std::nullopt);

  // Shows the window and starts a fresh version check.
  void showWindow();
  // Whether the reply's "version" is newer than the installed version.
  bool checkIfHaveNewVersion(const QMap<QString, QString>& reply) const;
  // Whitespace- or line-separated key=value items; "a=b=c" stores b under a.
  static QMap<QString, QString> parseReply(const QByteArray& body);

  QLabel* versionTF() const { return m_versionTF; }
  QLabel* verCheckTF() const { return m_verCheckTF; }
  HyperLinkButton* theNewVersionTipBtn() const { return m_linkBtn; }
  long level() const { return kLevel; }
  // Requests started (an empty endpoint starts none).
  int requestCount() const { return m_requests; }

 private:
  void finishCheck(const JXWebRequest::Reply& reply);

  std::optional<QString> m_installed;
  QLabel* m_versionTF = nullptr;
  QLabel* m_verCheckTF = nullptr;
  HyperLinkButton* m_linkBtn = nullptr;
  int m_requests = 0;
};
