#include "AppDelegate.h"

#include "JXAddresses.h"
#include "JXFolders.h"
#include "JXHyperLinkButton.h"
#include "JXPrivilegedRunner.h"
#include "JXProcess.h"
#include "JXRemoveTree.h"
#include "JXSession.h"
#include "JXWebRequest.h"
#include "ZVBundleInfo.h"
#include "ZVDistributedClient.h"
#include "ZVPrograms.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <jx_install_paths.h>

#include <cstdio>
#include <new>
#include <thread>

#include <unistd.h>

namespace {

const QString kDeleteUserInfoNotice = QStringLiteral("kJXNotifyDeleteUserInfo");
const QString kPreferencePrefix = QStringLiteral("com.kelvane.inputmethod");
// The named addresses: the uninstall statistics endpoint and the support
// site (scheme and host).
const QString kUninstallAddress = QStringLiteral("uninstallStats");
const QString kSupportAddress = QStringLiteral("supportSite");
constexpr int kPingbackTimeoutMs = 20000;

QString withPath(QString address, const QString& path) {
  while (address.endsWith(QLatin1Char('/'))) address.chop(1);
  return address + path;
}

int messageBox(const QString& message, const QString& info, const QStringList& buttons) {
  QMessageBox box;
  box.setText(message);
  box.setInformativeText(info);
  QList<QAbstractButton*> made;
  for (const QString& title : buttons)
    made << box.addButton(title, made.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
  if (!made.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton*>(made.first()));
  box.exec();
  return static_cast<int>(made.indexOf(box.clickedButton()));
}

}  // namespace

AppDelegate::Environment AppDelegate::defaultEnvironment() {
  return {QStringLiteral(JX_INSTALL_RESOURCES), QStringLiteral(JX_INSTALL_REMOVER), [] { return isJXImeProessExist(); },
          messageBox,
          [](int status) {
            // The pingback thread may still be waiting: end here, as the
            // uninstall ends, without unwinding the program around it.
            std::fflush(nullptr);
            ::_exit(status);
          }};
}

AppDelegate::AppDelegate(Environment env) : env_(std::move(env)), window_(std::make_unique<QWidget>()) {
  window_->setWindowTitle(QStringLiteral("JX输入法卸载程序"));
  auto* layout = new QVBoxLayout(window_.get());
  deleteButton_ = new QPushButton(QStringLiteral("卸载JX输入法"), window_.get());
  reserveCheckButton_ = new QCheckBox(QStringLiteral("保留用户数据"), window_.get());
  feedBackButton_ = new JXHyperLinkButton(QStringLiteral("意见反馈"), window_.get());
  layout->addWidget(deleteButton_);
  layout->addWidget(reserveCheckButton_);
  layout->addWidget(feedBackButton_, 0, Qt::AlignRight);
  // Nothing may unwind through Qt's event loop: a failed allocation ends the
  // action and leaves the window as it is.
  connect(deleteButton_, &QPushButton::clicked, this, [this] {
    try {
      deleteJXInputApplication();
    } catch (const std::bad_alloc&) {
    }
  });
  connect(feedBackButton_, &QPushButton::clicked, this, [this] {
    try {
      feedBackAction();
    } catch (const std::bad_alloc&) {
    }
  });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::deleteJXInputApplication() {
  // Read before the removal: the pingback reports the version removed.
  jxIMEVer_ = GetJXInputMethodVersion().value_or(QString());
  if (!QFileInfo::exists(env_.installedResources)) {
    env_.alert(QStringLiteral("提示"), QStringLiteral("您没有安装或已卸载JX输入法 for Mac！"), {QStringLiteral("是")});
    return;
  }
  const bool keep = reserveCheckButton_->checkState() != Qt::Unchecked;
  // The root helper takes no arguments and removes only the installation's
  // own paths, compiled into it; the user's data is never touched as root.
  if (JXPrivilegedRunner::run(env_.remover) != 0) return;
  if (!keep) {
    if (env_.isInputMethodRunning())
      SendDistributedNotification(kDeleteUserInfoNotice);
    else
      removeUserData();
  }
  sendUninstallPingback();
  const int answer =
      env_.alert(QStringLiteral("注销"), QStringLiteral("为彻底删除JX输入法 for Mac，程序需要您注销系统，是否注销？"),
                 {QStringLiteral("是"), QStringLiteral("否")});
  if (answer == 0) JXSession::logOut();
  env_.terminate(0);
}

void AppDelegate::removeUserData() {
  JXRemoveTree(JXFolders::userData().toStdString());
  // Listed, not globbed: each entry named with the prefix is removed as
  // what it is (a link as a link).
  const QString config = JXFolders::userConfig();
  const QStringList names =
      QDir(config).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names)
    if (name.startsWith(kPreferencePrefix))
      JXRemoveTree(QFile::encodeName(config + QLatin1Char('/') + name).toStdString());
}

QString AppDelegate::generateUninstallPingbackUrlStr() const {
  const QString address = JXAddresses::address(kUninstallAddress);
  if (address.isEmpty()) return {};
  return withPath(address, QStringLiteral("/macjxuninstall.gif")) +
         QStringLiteral("?sv=%1&md=%2&h=%3&v=%4").arg(GetSystemVersion(), GetHardwareModel(), GetUUID(), jxIMEVer_);
}

void AppDelegate::sendUninstallPingback() const {
  const QString address = generateUninstallPingbackUrlStr();
  if (address.isEmpty()) return;
  // Percent-escaped as UTF-8; the reply, or its absence, is ignored.
  const QString url = QString::fromLatin1(QUrl(address, QUrl::TolerantMode).toEncoded());
  try {
    std::thread([url] {
      try {
        JXWebRequest::get(url, {}, kPingbackTimeoutMs, {{"User-Agent", "JX_Uninstall"}});
      } catch (const std::bad_alloc&) {
      }
    }).detach();
  } catch (const std::system_error&) {
  }
}

void AppDelegate::feedBackAction() {
  const QString site = JXAddresses::address(kSupportAddress);
  if (site.isEmpty()) return;
  JXProcess::openUrl(QString::fromLatin1(QUrl(withPath(site, QStringLiteral("/discuss/639_1.shtml"))).toEncoded()));
}
