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

void AboutController::setFetcher(Fetcher fn) { fetcher() = fn ? std::move(fn) : defaultFetcher(); }
void AboutController::setTaskRunner(TaskRunner fn) { runner() = fn ? std::move(fn) : defaultRunner(); }

AboutController* AboutController::sharedController() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  static AboutController* const controller = new AboutController(GetJXInputMethodVersion());  // never destroyed
  return controller;
}

AboutController::AboutController(std::optional<QString> installedVersion)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), installed_(std::move(installedVersion)) {
  setWindowTitle(QStringLiteral("关于"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(10);
  versionTF_ = new QLabel(this);
  verCheckTF_ = new QLabel(this);
  linkBtn_ = new HyperLinkButton(QStringLiteral("发现新版本，前往下载"), this);
  layout->addWidget(versionTF_);
  layout->addWidget(verCheckTF_);
  layout->addWidget(linkBtn_);
  linkBtn_->hide();
  setMinimumWidth(280);
}

void AboutController::showWindow() {
  show();
  JXOverlayWindow::raiseWindow(this);
  linkBtn_->hide();
  versionTF_->setText(QStringLiteral("版本号：%1").arg(installed_.value_or(QString())));
  verCheckTF_->setText(QStringLiteral("正在检查版本..."));
  verCheckTF_->show();

  const QString host = JXAddresses::address(QStringLiteral("versionCheck"));
  if (host.isEmpty()) {
    // The check is off: nothing is sent, and the line says so rather than
    // blaming the network.
    linkBtn_->hide();
    verCheckTF_->setText(kNoCheckConfigured);
    return;
  }
  const QString url = QString::fromUtf8(QUrl(host + QStringLiteral("/macjxversion.php")).toEncoded());
  ++requests_;
  QPointer<AboutController> self(this);
  Fetcher fetch = fetcher();
  // The request blocks its thread for up to 20 seconds: never the main one.
  runner()([self, fetch, url] {
    JXWebRequest::Reply reply;
    try {
      reply = fetch(url, kTimeoutMs);
    } catch (const std::bad_alloc&) {
      reply = {};
    }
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
  return CompareVersionText(installed_.value_or(QString()), *it) < 0;
}

void AboutController::finishCheck(const JXWebRequest::Reply& reply) {
  // An error status is a failure too: its body is not the version list.
  const bool ok = reply.sent && reply.finished && !reply.transportError && reply.status >= 200 && reply.status < 300;
  const QMap<QString, QString> items = ok ? parseReply(reply.body) : QMap<QString, QString>();
  if (checkIfHaveNewVersion(items)) {
    verCheckTF_->hide();
    linkBtn_->setTheURLString(JXAddresses::address(QStringLiteral("productPage")));
    linkBtn_->show();
  } else {
    linkBtn_->hide();
    verCheckTF_->setText(ok ? QStringLiteral("已是最新版本") : kNetworkProblem);
    verCheckTF_->show();
  }
}
