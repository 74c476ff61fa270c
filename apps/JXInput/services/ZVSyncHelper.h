// The input method's side of user-dictionary sync and cell-dictionary
// updates. The listener hands it the cloud agent's requests (merge a
// downloaded user dictionary, switch the engine user, update the cell
// dictionaries, show a sign-in failure) on the main loop; the engine's
// merge and update threads report their outcome to it, and it turns each
// outcome into a distributed notice. One per process.
#pragma once

#include "cell/i_scdUpdateDelegate.h"
#include "facade/i_combineSender.h"

#include <QString>

#include <mutex>

class StatusToast;

class ZVSyncHelper : public i_combineSender, public i_scdUpdateDelegate {
 public:
  static ZVSyncHelper& sharedInstance();

  // Requests, main thread.
  // Keeps `path` (empty: no download, only a backup is made) and starts the
  // merge with this object reporting, then has the composition check its
  // user dictionary.
  void mergeDict(const QString& path);
  // Starts the cell-dictionary update of the signed-in engine user.
  void updateScd(quint32 userId);
  // Switches the engine user; a signed-in user (not 0) is announced to the
  // preferences program, and the skin manager is told to reload last.
  void switchUser(quint32 userId);
  // Shows "登录失败" in the top-right status toast, one toast for all calls
  // (none without a GUI application).
  void showAuthFail();
  StatusToast* authFailToast() const { return m_toastForSync; }

  // Reports, any thread: they only post notices.
  std::u16string getUserDictPath() override;
  void sendUploadFileNotification() override;
  void sendResetCombinMD5Notification() override;
  void sendNoNeedUploadNotification() override;
  void sendNoNeedUploadErrorNotification() override;
  void sendLocalDictBackupErrorNotification() override;
  void sendShowZcelExampleNotification() override;

  ZVSyncHelper(const ZVSyncHelper&) = delete;
  ZVSyncHelper& operator=(const ZVSyncHelper&) = delete;

 private:
  ZVSyncHelper() = default;
  ~ZVSyncHelper() override = default;

  std::mutex m_pathLock;
  QString m_userDictPath;
  StatusToast* m_toastForSync = nullptr;
};
