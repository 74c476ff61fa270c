#include "AppDelegate.h"

#include "JXHyperLinkButton.h"
#include "JXRemoveTree.h"
#include "common/ZVBundleInfo.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVPrograms.h"
#include "common/ZVSharedNames.h"
#include "platform/JXAddresses.h"
#include "platform/JXFolders.h"
#include "platform/JXPrivilegedRunner.h"
#include "platform/JXProcess.h"
#include "platform/JXSession.h"
#include "platform/JXWebRequest.h"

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

const QString kPreferencePrefix = QStringLiteral("com.kelvane.inputmethod");
// The named addresses: the uninstall statistics endpoint and the support
// site (scheme and host).
const QString kUninstallAddress = QStringLiteral("uninstallStats");
const QString kSupportAddress = QStringLiteral("supportSite");
constexpr int kPingbackTimeoutMs = 20000;
// The root helper's status when it ran but could not remove everything.
constexpr int kRemoverLeftSomething = 1;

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

AppDelegate::AppDelegate(Environment env) : m_env(std::move(env)), m_window(std::make_unique<QWidget>()) {
  m_window->setWindowTitle(QStringLiteral("JX输入法卸载程序"));
  auto* layout = new QVBoxLayout(m_window.get());
  m_deleteButton = new QPushButton(QStringLiteral("卸载JX输入法"), m_window.get());
  m_reserveCheckButton = new QCheckBox(QStringLiteral("保留用户数据"), m_window.get());
  m_feedBackButton = new JXHyperLinkButton(QStringLiteral("意见反馈"), m_window.get());
  layout->addWidget(m_deleteButton);
  layout->addWidget(m_reserveCheckButton);
  layout->addWidget(m_feedBackButton, 0, Qt::AlignRight);
  // Nothing may unwind through Qt's event loop: a failed allocation ends the
  // action and leaves the window as it is.
  connect(m_deleteButton, &QPushButton::clicked, this, [this] {
    try {
      deleteJXInputApplication();
    } catch (const std::bad_alloc&) {
    }
  });
  connect(m_feedBackButton, &QPushButton::clicked, this, [this] {
    try {
      feedBackAction();
    } catch (const std::bad_alloc&) {
    }
  });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::deleteJXInputApplication() {
  // Read before the removal: the pingback reports the version removed.
  m_jxIMEVer = GetJXInputMethodVersion().value_or(QString());
  if (!QFileInfo::exists(m_env.installedResources)) {
    m_env.alert(QStringLiteral("提示"), QStringLiteral("您没有安装或已卸载JX输入法 for Mac！"), {QStringLiteral("是")});
    return;
  }
  const bool keep = m_reserveCheckButton->checkState() != Qt::Unchecked;
  // The root helper takes no arguments and removes only the installation's
  // own paths, compiled into it; the user's data is never touched as root.
  // 0: all removed; 1: the helper ran and left something; any other
  // status (the password prompt dismissed or refused) removed nothing.
  const int status = JXPrivilegedRunner::run(m_env.remover);
  if (status != 0 && status != kRemoverLeftSomething) return;
  Removal removal;
  if (!keep) {
    if (m_env.isInputMethodRunning())
      SendDistributedNotification(zvnotice::kDeleteUserInfo);
    else
      removal = removeUserData();
  }
  sendUninstallPingback();
  // What was left, and which folders were links, is said before the
  // log-out question: an uninstall that left files is not reported as done.
  QStringList report;
  if (status == kRemoverLeftSomething) report << QStringLiteral("部分已安装的文件未能删除。");
  if (!removal.left.isEmpty())
    report << QStringLiteral("以下用户数据未能删除：\n%1").arg(removal.left.join(QLatin1Char('\n')));
  if (!removal.links.isEmpty())
    report << QStringLiteral("以下文件夹是链接，已删除链接本身，其指向的内容未改动：\n%1")
                  .arg(removal.links.join(QLatin1Char('\n')));
  if (!report.isEmpty()) {
    const bool partial = status == kRemoverLeftSomething || !removal.left.isEmpty();
    m_env.alert(partial ? QStringLiteral("卸载未完成") : QStringLiteral("提示"), report.join(QStringLiteral("\n\n")),
                {QStringLiteral("好")});
  }
  const int answer =
      m_env.alert(QStringLiteral("注销"), QStringLiteral("为彻底删除JX输入法 for Mac，程序需要您注销系统，是否注销？"),
                  {QStringLiteral("是"), QStringLiteral("否")});
  if (answer == 0) JXSession::logOut();
  m_env.terminate(0);
}

AppDelegate::Removal AppDelegate::removeUserData() {
  Removal r;
  const auto remove = [&r](const QString& path) {
    if (!JXRemoveTree(QFile::encodeName(path).toStdString())) r.left << path;
  };
  // A folder that is a link loses the link alone, in both places: its
  // target is the user's own and is never entered.
  const auto removeLink = [&](const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return false;
    r.links << QStringLiteral("%1 → %2").arg(path, info.symLinkTarget());
    remove(path);
    return true;
  };
  // Only named: a folder that is missing is not made here.
  const QString data = JXFolders::userDataPath();
  if (!removeLink(data)) remove(data);
  // Listed, not globbed: each entry named with the prefix is removed as
  // what it is (a link as a link).
  const QString config = JXFolders::userConfigPath();
  if (!removeLink(config)) {
    const QStringList names =
        QDir(config).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
      if (name.startsWith(kPreferencePrefix)) remove(config + QLatin1Char('/') + name);
  }
  return r;
}

QString AppDelegate::generateUninstallPingbackUrlStr() const {
  const QString address = JXAddresses::address(kUninstallAddress);
  if (address.isEmpty()) return {};
  return withPath(address, QStringLiteral("/macjxuninstall.gif")) +
         QStringLiteral("?sv=%1&md=%2&h=%3&v=%4").arg(GetSystemVersion(), GetHardwareModel(), GetUUID(), m_jxIMEVer);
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
