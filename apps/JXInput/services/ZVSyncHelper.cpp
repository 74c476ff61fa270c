/*
 * Carries the account and dictionary sync steps to the conversion engine and reports their results
 * over distributed notices. Merging and cell-dictionary updates pass the helper itself to the
 * engine. The engine can then call back for the user dictionary path and for the notices below.
 * The path is the one state those calls share, and a mutex guards it.
 */
#include "ZVSyncHelper.h"

#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/windows/CandidatesWindow.h"
#include "apps/JXInput/windows/StatusToast.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVSharedNames.h"

namespace {

// Looks the engine up on every call, so each call reaches whichever engine is current at that
// moment.
ZVPyConversionEngine& syncEngine() { return *ConversionEngine::sharedConversionEngine().currentEngine(); }

}  // namespace

ZVSyncHelper& ZVSyncHelper::sharedInstance() {
  // Never destroyed: the engine's detached threads may still report to it
  // while the process ends.
  static ZVSyncHelper* const helper = new ZVSyncHelper;
  return *helper;
}

// The lock is released before the engine is called. combine_user_dict may call getUserDictPath,
// which takes the same non-recursive mutex.
void ZVSyncHelper::mergeDict(const QString& path) {
  {
    std::lock_guard<std::mutex> hold(m_pathLock);
    m_userDictPath = path;
  }
  ZVPyConversionEngine& c = syncEngine();
  c.combine_user_dict(this);
  c.checkUserDict();
}

// The user id is not used.
void ZVSyncHelper::updateScd(quint32) {
  // The engine updates the cell dictionaries of its current user.
  syncEngine().update_scd(this);
}

// User 0 gets no login notice. Every switch, user 0 included, rechecks the skin, reloads the
// symbol and abbreviation data and asks for a skin reload.
void ZVSyncHelper::switchUser(quint32 userId) {
  ZVPyConversionEngine& c = syncEngine();
  c.switch_current_user(userId);
  if (userId != 0) SendDistributedNotification(zvnotice::kUserLogin, {{zvnoticekey::kUserLoginSuccess, QString()}});
  CandidatesWindow::sharedCandidatesWindow().checkCurrentSkin();
  c.envChange();
  c.reloadSymbolDict();
  c.reloadSymbolSub();
  c.change_abbr();
  SendDistributedNotification(zvnotice::kReloadSkin);
}

void ZVSyncHelper::showAuthFail() {
  // The toast is made on first use. If making it fails, nothing is shown, and the next call tries
  // again.
  if (m_toastForSync == nullptr) m_toastForSync = StatusToast::initAsRightTopCorner();
  if (m_toastForSync != nullptr) m_toastForSync->show(QStringLiteral("登录失败"));
}

std::u16string ZVSyncHelper::getUserDictPath() {
  std::lock_guard<std::mutex> hold(m_pathLock);
  return m_userDictPath.toStdU16String();
}

void ZVSyncHelper::sendUploadFileNotification() {
  SendDistributedNotification(zvnotice::kSyncUpload, {{QStringLiteral("success"), QString()}});
}

void ZVSyncHelper::sendResetCombinMD5Notification() { SendDistributedNotification(zvnotice::kResetCombinMD5); }

// Success and the no-need error share one notice and differ only by key.
void ZVSyncHelper::sendNoNeedUploadNotification() {
  SendDistributedNotification(zvnotice::kSynchronize, {{zvnoticekey::kSynchronizeSuccess, QStringLiteral("1")}});
}

void ZVSyncHelper::sendNoNeedUploadErrorNotification() {
  SendDistributedNotification(zvnotice::kSynchronize,
                              {{zvnoticekey::kSynchronizeError, QStringLiteral("kZevraSyncNoNeedUploadError")}});
}

void ZVSyncHelper::sendLocalDictBackupErrorNotification() {
  SendDistributedNotification(zvnotice::kSynchronize,
                              {{zvnoticekey::kSynchronizeError, QStringLiteral("kZevraSyncLocalDictBackupError")}});
}

void ZVSyncHelper::sendShowZcelExampleNotification() { SendDistributedNotification(zvnotice::kShowExampleWords); }
