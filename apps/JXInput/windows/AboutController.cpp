/*
 * Runs the About window and its version check. sharedController makes one window per process;
 * showWindow resets the labels and, unless the "versionCheck" address is empty, hands a blocking
 * fetch to the task runner. The worker queues its reply back to the main thread, where finishCheck
 * shows the download link or a result line. The fetcher and runner are process-wide, and
 * setFetcher and setTaskRunner replace them for every later check.
 */
#include "AboutController.h"

#include "ZVVersionReply.h"
#include "common/ZVBundleInfo.h"
#include "platform/JXAddresses.h"
#include "platform/window/JXOverlayWindow.h"
#include "ui/link/HyperLinkButton.h"

#include <QApplication>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>

#include <new>

namespace {

AboutController::Fetcher defaultFetcher() {
  return [](const QString& url, int timeoutMs) { return JXWebRequest::get(url, {}, timeoutMs); };
}

AboutController::TaskRunner defaultRunner() {
  return [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); };
}

// Function-local static, made on first use, so a replacement from setFetcher lasts for every later
// check.
AboutController::Fetcher& fetcher() {
  static AboutController::Fetcher fn = defaultFetcher();
  return fn;
}

AboutController::TaskRunner& runner() {
  static AboutController::TaskRunner fn = defaultRunner();
  return fn;
}

const QString kNetworkProblem = QStringLiteral("您的网络连接出现问题，请稍后再试");
const QString kNoCheckConfigured = QStringLiteral("未配置版本检查地址，不检查新版本");

}  // namespace

// A null function restores the default, so showWindow never copies an empty fetcher.
void AboutController::setFetcher(Fetcher fn) { fetcher() = fn ? std::move(fn) : defaultFetcher(); }
void AboutController::setTaskRunner(TaskRunner fn) { runner() = fn ? std::move(fn) : defaultRunner(); }

AboutController* AboutController::sharedController() {
  // Widgets need a QApplication, so a GUI-only or console application gets null.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  static AboutController* const controller = new AboutController(GetInputMethodVersion());  // never destroyed
  return controller;
}

AboutController::AboutController(std::optional<QString> installedVersion)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_installed(std::move(installedVersion)) {
  setWindowTitle(QStringLiteral("关于"));
  // Shown without activation, so typing stays in the client's window.
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(10);
  m_versionTF = new QLabel(this);
  m_verCheckTF = new QLabel(this);
  m_linkBtn = new HyperLinkButton(QStringLiteral("发现新版本，前往下载"), this);
  layout->addWidget(m_versionTF);
  layout->addWidget(m_verCheckTF);
  layout->addWidget(m_linkBtn);
  m_linkBtn->hide();
  setMinimumWidth(280);
}

void AboutController::showWindow() {
  show();
  JXOverlayWindow::raiseWindow(this);
  m_linkBtn->hide();
  // Without an installed version the number is left blank.
  m_versionTF->setText(QStringLiteral("版本号：%1").arg(m_installed.value_or(QString())));
  m_verCheckTF->setText(QStringLiteral("正在检查版本..."));
  m_verCheckTF->show();

  const QString host = JXAddresses::address(QStringLiteral("versionCheck"));
  if (host.isEmpty()) {
    // The check is off: nothing is sent, and the line says so rather than
    // blaming the network.
    m_linkBtn->hide();
    m_verCheckTF->setText(kNoCheckConfigured);
    return;
  }
  const QString url = QString::fromUtf8(QUrl(host + QStringLiteral("/macjxversion.php")).toEncoded());
  // Counted only once a request is really going out; the empty-endpoint return above skips it.
  ++m_requests;
  // The worker never touches the window; QPointer lets the queued callback see whether the window
  // has since been deleted.
  QPointer<AboutController> self(this);
  // Copied now, so a setFetcher during the request does not change this task's fetcher.
  Fetcher fetch = fetcher();
  // The request blocks its thread for up to 20 seconds: never the main one.
  runner()([self, fetch, url] {
    JXWebRequest::Reply reply;
    try {
      reply = fetch(url, kTimeoutMs);
    } catch (const std::bad_alloc&) {
      // An allocation failure becomes an empty Reply, which still goes to finishCheck and is
      // judged like any other.
      reply = {};
    }
    // Queued on qApp, so finishCheck runs on the main thread.
    QMetaObject::invokeMethod(
        qApp,
        [self, reply] {
          if (self) self->finishCheck(reply);
        },
        Qt::QueuedConnection);
  });
}

QMap<QString, QString> AboutController::parseReply(const QByteArray& body) { return ZVParseVersionReply(body); }

bool AboutController::checkIfHaveNewVersion(const QMap<QString, QString>& reply) const {
  const auto it = reply.find(QStringLiteral("version"));
  if (it == reply.end()) return false;
  // A missing "version" key gives false; otherwise true only when CompareVersionText ranks the
  // installed text (empty when unknown) below the reply's.
  return CompareVersionText(m_installed.value_or(QString()), *it) < 0;
}

void AboutController::finishCheck(const JXWebRequest::Reply& reply) {
  // An error status is a failure too: its body is not the version list.
  const bool ok = reply.sent && reply.finished && !reply.transportError && reply.status >= 200 && reply.status < 300;
  // A failure yields an empty map, so checkIfHaveNewVersion is false and the else branch runs.
  const QMap<QString, QString> items = ok ? parseReply(reply.body) : QMap<QString, QString>();
  if (checkIfHaveNewVersion(items)) {
    m_verCheckTF->hide();
    m_linkBtn->setTheURLString(JXAddresses::address(QStringLiteral("productPage")));
    m_linkBtn->show();
  } else {
    m_linkBtn->hide();
    m_verCheckTF->setText(ok ? QStringLiteral("已是最新版本") : kNetworkProblem);
    m_verCheckTF->show();
  }
}
