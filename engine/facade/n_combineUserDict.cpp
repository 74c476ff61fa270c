#include "facade/n_combineUserDict.h"

#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/t_path.h"
#include "base/t_userHooks.h"
#include "dict/t_UDFmerger.h"
#include "dict/t_usrDict.h"
#include "facade/i_combineSender.h"
#include "facade/py_api.h"
#include "facade/t_engineLock.h"

namespace {

using e_backup = t_usrDictEntity::e_backupResult;

enum class e_notice { upload, resetMd5, noNeedUpload, noNeedUploadError, backupError };
using t_notices = std::vector<e_notice>;

// Limits of the prune after a merge: word-text bytes that start it, bytes
// it brings the dictionary down to, and words it always keeps.
constexpr uint32_t c_pruneTrigger = 3145728;
constexpr uint32_t c_pruneTarget = 2621440;
constexpr uint32_t c_pruneKeep = 60000;

// Held for a whole merge, so a second one waits for the first.
std::mutex& MergeMutex() {
  static std::mutex s_mutex;
  return s_mutex;
}

// Backs the local dictionary up to path (after saving what is learned);
// a failed backup counts as not backed up.
e_backup Backup(const t_path& path) {
  t_error err;
  e_backup result = e_backup::e_notBackedUp;
  if (!t_usrDict::GetInstance()->Bakup(err, path, result)) return e_backup::e_notBackedUp;
  return result;
}

t_notices WithoutDownload(const t_path& bak, const t_path& combin) {
  if (Backup(bak) == e_backup::e_notBackedUp) return {e_notice::backupError};
  switch (Backup(combin)) {
    case e_backup::e_notBackedUp:
      return {e_notice::backupError};
    case e_backup::e_noDataFile:
      return {e_notice::noNeedUpload};
    case e_backup::e_backedUp:
      break;
  }
  return {e_notice::upload};
}

t_notices WithDownload(const t_path& downloaded, const t_path& bak, const t_path& combin) {
  t_usrDict* dict = t_usrDict::GetInstance();
  t_error err;
  switch (Backup(bak)) {
    case e_backup::e_notBackedUp:
      return {e_notice::backupError};
    case e_backup::e_noDataFile:
      // Nothing local to merge with: the downloaded copy becomes the
      // dictionary, and there is nothing new to send back.
      return {dict->Restore(err, downloaded) ? e_notice::noNeedUpload : e_notice::noNeedUploadError};
    case e_backup::e_backedUp:
      break;
  }
  const int merged = t_UDFmerger().Merge(err, bak, downloaded, combin, false);
  if (merged == -4) {
    // The downloaded copy is unusable: upload the local dictionary instead.
    switch (Backup(combin)) {
      case e_backup::e_notBackedUp:
        return {e_notice::resetMd5, e_notice::backupError};
      case e_backup::e_noDataFile:
        return {e_notice::resetMd5, e_notice::noNeedUpload};
      case e_backup::e_backedUp:
        break;
    }
    return {e_notice::resetMd5, e_notice::upload};
  }
  if (merged != 0) return {e_notice::noNeedUploadError};
  const bool done = dict->Restore(err, combin) && dict->RemoveFat(c_pruneTrigger, c_pruneTarget, c_pruneKeep, false) &&
                    dict->Save(err, false) && Backup(combin) == e_backup::e_backedUp;
  return {done ? e_notice::upload : e_notice::noNeedUploadError};
}

// The merge's work on the engine, under the engine lock.
t_notices MergeUnderEngineLock(const std::u16string& downloaded) {
  std::lock_guard<std::mutex> engine(t_engineLock::Get());
  // Before start-up the dictionary is not there to back up.
  if (!g_bInitSuccess) return {e_notice::backupError};
  const std::u16string folder = t_userHooks::GetUserFolder();
  const t_path bak(folder.c_str(), u"ruzu_usr_v1.bin.bak");
  const t_path combin(folder.c_str(), u"ruzu_usr_v1.bin.combin");
  if (folder.empty() || bak.IsEmpty() || combin.IsEmpty()) return {e_notice::backupError};
  if (downloaded.empty()) return WithoutDownload(bak, combin);
  return WithDownload(t_path(downloaded.c_str()), bak, combin);
}

void Send(i_combineSender& sender, e_notice notice) {
  switch (notice) {
    case e_notice::upload:
      sender.sendUploadFileNotification();
      break;
    case e_notice::resetMd5:
      sender.sendResetCombinMD5Notification();
      break;
    case e_notice::noNeedUpload:
      sender.sendNoNeedUploadNotification();
      break;
    case e_notice::noNeedUploadError:
      sender.sendNoNeedUploadErrorNotification();
      break;
    case e_notice::backupError:
      sender.sendLocalDictBackupErrorNotification();
      break;
  }
}

}  // namespace

namespace n_convertor {

void CombineUserDict(i_combineSender* sender) {
  if (sender == nullptr) return;
  std::lock_guard<std::mutex> one(MergeMutex());
  const std::u16string downloaded = sender->getUserDictPath();
  for (e_notice notice : MergeUnderEngineLock(downloaded)) Send(*sender, notice);
}

}  // namespace n_convertor

extern "C" int py_combine_user_dict(i_combineSender* sender) {
  if (sender == nullptr) return EINVAL;
  try {
    std::thread(n_convertor::CombineUserDict, sender).detach();
  } catch (const std::system_error& e) {
    return e.code().value() != 0 ? e.code().value() : EAGAIN;
  }
  return 0;
}
