/*
 * Builds the update window from the delegate's preDict. arrange() picks which labels and buttons
 * show from the update mode and sets the slogan text, while loadChangeLog fetches the change log
 * on a pool thread and hands the page back to the GUI thread. A later kLoadXib request rearranges
 * and raises the open window. Every button ends in close(); closeEvent then reports to the
 * delegate once, and the widget deletes itself.
 */
#include "ZVUpdateDetail.h"

#include "ZVAbout.h"
#include "ZVPreferenceNames.h"
#include "ZVPreferenceUI.h"
#include "ZevraPreferenceAppDelegate.h"
#include "common/ZVBundleInfo.h"
#include "common/ZVFolders.h"
#include "platform/JXAddresses.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXPropertyList.h"
#include "platform/JXWebRequest.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QThreadPool>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <cstdio>

ZVUpdateDetail::ZVUpdateDetail(ZevraPreferenceAppDelegate* delegate) : m_delegate(delegate) {
  // Once closed, the widget deletes itself, so the delegate's QPointer to it clears and the
  // destructor removes any observer that closeEvent left.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(zvui::localized(QStringLiteral("UpdateTitle")));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // The token is kept so that closeEvent or the destructor can remove the observer; 0 means none
  // is registered.
  m_token = JXDistributedNotificationCenter::defaultCenter().addObserver(
      zvpref::kLoadXib, [this](const JXNotification& n) { rearrangeUI(n); });

  auto* layout = new QVBoxLayout(this);
  sloganString = new QLabel;
  localVerString = new QLabel(QStringLiteral("您现在的") + ZVAbout::versionText());
  layout->addWidget(sloganString);
  layout->addWidget(localVerString);
  webView = new QTextBrowser;
  webView->setOpenLinks(false);
  layout->addWidget(webView, 1);
  auto* buttons = new QHBoxLayout;
  ignoreThisBtn = new QPushButton(zvui::localized(QStringLiteral("IgnoreThisVersion")));
  promptLaterBtn = new QPushButton(zvui::localized(QStringLiteral("PromptLater")));
  updateBtn = new QPushButton(zvui::localized(QStringLiteral("InstallUpdate")));
  okBtn = new QPushButton(zvui::localized(QStringLiteral("OK")));
  buttons->addWidget(ignoreThisBtn);
  buttons->addStretch();
  buttons->addWidget(promptLaterBtn);
  buttons->addWidget(updateBtn);
  buttons->addWidget(okBtn);
  layout->addLayout(buttons);
  resize(560, 420);

  connect(updateBtn, &QPushButton::clicked, this, &ZVUpdateDetail::installPackage);
  connect(ignoreThisBtn, &QPushButton::clicked, this, &ZVUpdateDetail::ignoreThisVersion);
  connect(promptLaterBtn, &QPushButton::clicked, this, &ZVUpdateDetail::promptLater);
  connect(okBtn, &QPushButton::clicked, this, &ZVUpdateDetail::okBtnClick);

  // The delegate filled preDict before it built this window, so this first pass shows the
  // first-time texts (repeated is false).
  arrange(false);
  loadChangeLog();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect g = geometry();
    g.moveCenter(screen->availableGeometry().center());
    move(g.topLeft());
  }
}

ZVUpdateDetail::~ZVUpdateDetail() {
  if (m_token) JXDistributedNotificationCenter::defaultCenter().removeObserver(m_token);
}

QString ZVUpdateDetail::choiceFilePath() { return GetUserImPath() + QStringLiteral("updateInfo.plist"); }

// Keeps the configured host's scheme and authority but replaces its path with /mac/proxy/. An
// unset host gives an empty string, which loadChangeLog treats as offline.
QString ZVUpdateDetail::changeLogAddress() {
  const QString host = JXAddresses::address(QStringLiteral("changeLogHost"));
  if (host.isEmpty()) return QString();
  QUrl url(host);
  url.setPath(QStringLiteral("/mac/proxy/"));
  return url.toString();
}

void ZVUpdateDetail::arrange(bool repeated) {
  const QVariantMap& pre = m_delegate->preDict();
  const QString mode = pre.value(zvnoticekey::kUpdateMode).toString();
  const QString version = pre.value(zvnoticekey::kUpdateVersion).toString();
  // In Silent mode only OK and the slogan stay. The first pass names the installed input method's
  // version; a repeated request names the version held in preDict.
  if (mode == QLatin1String("Silent")) {
    okBtn->show();
    sloganString->show();
    for (QWidget* w : {static_cast<QWidget*>(ignoreThisBtn), static_cast<QWidget*>(promptLaterBtn),
                       static_cast<QWidget*>(updateBtn), static_cast<QWidget*>(localVerString)})
      w->hide();
    sloganString->setText(repeated
                              ? QStringLiteral("泽维输入法 已经升至") + version
                              : QStringLiteral("泽维输入法 已升级至 ") + GetInputMethodVersion().value_or(QString()));
  } else if (mode == QLatin1String("UpdateByPkg")) {
    for (QWidget* w :
         {static_cast<QWidget*>(ignoreThisBtn), static_cast<QWidget*>(promptLaterBtn), static_cast<QWidget*>(updateBtn),
          static_cast<QWidget*>(localVerString), static_cast<QWidget*>(sloganString)})
      w->show();
    okBtn->hide();
    sloganString->setText((repeated ? QStringLiteral("泽维输入法 新版本") : QStringLiteral("泽维输入法 最版本 ")) +
                          version);
  }
}

void ZVUpdateDetail::loadChangeLog() {
  const QString address = changeLogAddress();
  if (address.isEmpty()) {
    // No address counts as a failed load: nothing is sent.
    showOffline();
    return;
  }
  // The guarded pointer lets the queued callback skip its work if the window was deleted while the
  // request ran.
  QPointer<ZVUpdateDetail> self(this);
  QThreadPool::globalInstance()->start([self, address] {
    try {
      const JXWebRequest::Reply reply = JXWebRequest::get(address, QUrlQuery(QStringLiteral("f=embeddedchangelog")));
      // Only a finished reply with a 2xx status counts as loaded; anything else shows the offline
      // page.
      const bool ok = reply.finished && reply.status >= 200 && reply.status < 300;
      const QString page = QString::fromUtf8(reply.body);
      // The lambda runs in qApp's thread, so the widgets are touched only on the GUI thread.
      QMetaObject::invokeMethod(qApp, [self, ok, page] {
        if (!self) return;
        if (ok)
          self->webView->setHtml(page);
        else
          self->showOffline();
      });
    } catch (const std::bad_alloc&) {
    }
  });
}

void ZVUpdateDetail::showOffline() {
  QFile page(zvui::bundle().pathForResource(QStringLiteral("offline.html")));
  // Reads at most 1 MiB of the bundled offline page. If the page cannot be opened, the view is
  // left empty.
  webView->setHtml(page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.read(1 << 20)) : QString());
  std::printf("Not OK\n");
  std::fflush(stdout);
}

void ZVUpdateDetail::rearrangeUI(const JXNotification& note) {
  // Every kLoadXib reaches this observer, but only a request naming the update window rearranges
  // it, using the mode and version now in preDict.
  if (note.userInfo.value(zvpref::kXibName).toString() != zvpref::kUpdateWindow) return;
  arrange(true);
  raise();
}

void ZVUpdateDetail::installPackage() {
  // With an empty package path the window only closes. Otherwise the package's file URL is handed
  // to the desktop to open.
  const QString path = m_delegate->preDict().value(zvnoticekey::kUpdatePkgPath).toString();
  if (!path.isEmpty()) zvui::openUrl(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
  close();
}

void ZVUpdateDetail::recordChoice(const QString& choice) {
  const QString path = choiceFilePath();
  // An absent or unreadable file starts from an empty map. Other keys already in the file are
  // kept, and notifyType is overwritten.
  QVariantMap info = JXPropertyList::readDictionary(path).value_or(QVariantMap());
  info.insert(QStringLiteral("notifyType"), choice);
  JXPropertyList::writeFile(path, info);
}

void ZVUpdateDetail::ignoreThisVersion() {
  recordChoice(QStringLiteral("ignore"));
  close();
}

void ZVUpdateDetail::promptLater() {
  recordChoice(QStringLiteral("promptLater"));
  close();
}

void ZVUpdateDetail::okBtnClick() { close(); }

void ZVUpdateDetail::closeEvent(QCloseEvent* event) {
  // closeEvent can run more than once; the flag makes observer removal and closeXib happen a
  // single time, and closeXib may end the program.
  if (!m_closed) {
    m_closed = true;
    if (m_token) JXDistributedNotificationCenter::defaultCenter().removeObserver(m_token);
    m_token = 0;
    m_delegate->closeXib(zvpref::kUpdateWindow);
  }
  event->accept();
}
