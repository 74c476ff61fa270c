#include "facade/n_combineUserDict.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/ZVRegularFile.h"
#include "base/n_allocGuard.h"
#include "base/t_path.h"
#include "base/t_userHooks.h"
#include "dict/t_UDFFormatter.h"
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

// What the merge's result does to the dictionary, under the engine lock:
// the merged file replaces the dictionary (keeping what was learned since
// the backup, when keepUnsaved), then prune, save and the upload copy.
t_notices Finish(int merged, const t_path& combin, bool keepUnsaved, const t_path* prepared = nullptr) {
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
  t_usrDict* dict = t_usrDict::GetInstance();
  t_error err;
  const bool restored = prepared != nullptr ? dict->RestorePrepared(err, *prepared, keepUnsaved)
                                            : dict->Restore(err, combin, keepUnsaved);
  const bool done = restored && dict->RemoveFat(c_pruneTrigger, c_pruneTarget, c_pruneKeep, false) &&
                    dict->Save(err, false) && Backup(combin) == e_backup::e_backedUp;
  return {done ? e_notice::upload : e_notice::noNeedUploadError};
}

// The data file's size and last change, to learn whether anything wrote it
// while the merge ran without the engine lock.
struct t_stamp {
  bool exists = false;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time{};
  bool operator==(const t_stamp&) const = default;
};

t_stamp Stamp() {
  t_error err;
  const char16_t* name = nullptr;
  if (!t_usrDict::GetInstance()->GetMainEntity().GetCurrentFileName(err, name, false) || name == nullptr ||
      name[0] == 0)
    return {};
  std::error_code ec;
  const std::filesystem::path path{std::u16string(name)};
  t_stamp stamp;
  stamp.size = std::filesystem::file_size(path, ec);
  if (ec) return {};
  stamp.time = std::filesystem::last_write_time(path, ec);
  if (ec) return {};
  stamp.exists = true;
  return stamp;
}

// Where the merge writes: the backup of the live dictionary and the merged
// result, in the current user's folder.
struct t_paths {
  std::u16string folder;
  t_path bak, combin;
  // The merged file in the dictionary's own format, beside the data file.
  t_path prepared;
  bool Valid() const { return !folder.empty() && !bak.IsEmpty() && !combin.IsEmpty(); }
};

t_paths Paths() {
  t_paths p;
  p.folder = t_userHooks::GetUserFolder();
  p.bak = t_userHooks::UserFileIn(p.folder.c_str(), u"ruzu_usr_v1.bin.bak");
  p.combin = t_userHooks::UserFileIn(p.folder.c_str(), u"ruzu_usr_v1.bin.combin");
  if (!p.Valid()) return p;
  t_error err;
  const char16_t* name = nullptr;
  if (t_usrDict::GetInstance()->GetMainEntity().GetCurrentFileName(err, name, false) && name != nullptr && name[0] != 0)
    p.prepared = t_path((std::u16string(name) + u".merged").c_str());
  return p;
}

// A downloaded copy larger than this is refused unread: far more than a
// user dictionary pruned to its limits takes.
constexpr std::uint64_t c_maxDownloadBytes = std::uint64_t{64} << 20;

// The downloaded copy comes from outside the engine: it is read once, before
// the engine lock is taken, as a regular file opened without blocking and
// under a size cap (a FIFO or a device named there fails at once), into a
// private file of ours that the merge and the restore read instead.
class t_downloadCopy {
 public:
  // missing: no such file; unusable: not a regular file, too large or
  // unreadable; failed: our own copy could not be written.
  enum class e_state { ok, missing, unusable, failed };

  explicit t_downloadCopy(const t_path& downloaded) {
    const ZVFileBytes read =
        ZVReadRegularFile(std::filesystem::path(std::u16string(downloaded.sz())).string(), c_maxDownloadBytes);
    if (read.status != ZVReadStatus::Ok) {
      m_state = read.status == ZVReadStatus::Missing ? e_state::missing : e_state::unusable;
      return;
    }
    std::error_code ec;
    std::string name = (std::filesystem::temp_directory_path(ec) / "jx_download_XXXXXX").string();
    if (ec) return;
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return;
    m_name = name;
    bool written = true;
    for (std::size_t done = 0; written && done < read.bytes.size();) {
      const ssize_t n = ::write(fd, read.bytes.data() + done, read.bytes.size() - done);
      if (n > 0)
        done += static_cast<std::size_t>(n);
      else if (n < 0 && errno != EINTR)
        written = false;
    }
    if (::close(fd) != 0 || !written) return;
    m_path = t_path(std::filesystem::path(name).u16string().c_str());
    m_state = e_state::ok;
  }
  ~t_downloadCopy() {
    std::error_code ec;
    if (!m_name.empty()) std::filesystem::remove(m_name, ec);
  }
  t_downloadCopy(const t_downloadCopy&) = delete;
  t_downloadCopy& operator=(const t_downloadCopy&) = delete;

  e_state State() const { return m_state; }
  const t_path& Path() const { return m_path; }

 private:
  e_state m_state = e_state::failed;
  std::string m_name;
  t_path m_path;
};

std::atomic<void (*)()> g_afterFileMerge{nullptr};

// The merge with a downloaded copy. The engine lock is held for the backup
// of the live dictionary and for the swap of the result, not for the merge
// of the two files, which never touches the live engine. When the data file
// changed meanwhile (a save, a switch of user), the merged file misses
// those words: the merge is done again, whole, under the lock. The
// downloaded file itself is read only here, before the lock; one that is
// not there is answered as the merger answers a missing copy, one that
// cannot be read (not a regular file, too large) as an unusable copy.
t_notices WithDownload(const t_path& source) {
  const t_downloadCopy copy(source);
  if (copy.State() == t_downloadCopy::e_state::failed) return {e_notice::noNeedUploadError};
  const bool usable = copy.State() == t_downloadCopy::e_state::ok;
  const t_path& downloaded = copy.Path();
  t_paths paths;
  t_stamp before;
  {
    t_engineLock::t_hold engine;
    // Before start-up the dictionary is not there to back up.
    if (!g_bInitSuccess) return {e_notice::backupError};
    paths = Paths();
    if (!paths.Valid()) return {e_notice::backupError};
    switch (Backup(paths.bak)) {
      case e_backup::e_notBackedUp:
        return {e_notice::backupError};
      case e_backup::e_noDataFile: {
        // Nothing local to merge with: the downloaded copy becomes the
        // dictionary, and there is nothing new to send back.
        t_error err;
        return {usable && t_usrDict::GetInstance()->Restore(err, downloaded) ? e_notice::noNeedUpload
                                                                             : e_notice::noNeedUploadError};
      }
      case e_backup::e_backedUp:
        break;
    }
    // What the merger answers for a copy that is not there, or unusable.
    if (!usable) return Finish(copy.State() == t_downloadCopy::e_state::missing ? -2 : -4, paths.combin, false);
    before = Stamp();
  }
  t_error err;
  const int merged = t_UDFmerger().Merge(err, paths.bak, downloaded, paths.combin, false);
  // The merged file in the dictionary's format, made here so that the swap
  // only moves it into place.
  const bool prepared =
      merged == 0 && !paths.prepared.IsEmpty() && t_UDFFormatter::ConvertFile(err, paths.combin, paths.prepared);
  if (void (*hook)() = g_afterFileMerge.load()) hook();
  t_engineLock::t_hold engine;
  if (!g_bInitSuccess) return {e_notice::backupError};
  const t_paths now = Paths();
  if (now.folder != paths.folder || Stamp() != before) {
    if (prepared) paths.prepared.DeleteFile_IgnoreError();
    if (!now.Valid() || Backup(now.bak) != e_backup::e_backedUp) return {e_notice::backupError};
    t_error again;
    return Finish(t_UDFmerger().Merge(again, now.bak, downloaded, now.combin, false), now.combin, false);
  }
  // Nothing was saved since the backup: what was learned meanwhile is still
  // unsaved, and is kept on top of the merged dictionary.
  const t_notices notices = Finish(merged, paths.combin, true, prepared ? &paths.prepared : nullptr);
  if (prepared) paths.prepared.DeleteFile_IgnoreError();  // left only when the move failed
  return notices;
}

// The merge's work on the engine.
t_notices Merge(const std::u16string& downloaded) {
  if (!downloaded.empty()) return WithDownload(t_path(downloaded.c_str()));
  t_engineLock::t_hold engine;
  if (!g_bInitSuccess) return {e_notice::backupError};
  const t_paths paths = Paths();
  if (!paths.Valid()) return {e_notice::backupError};
  return WithoutDownload(paths.bak, paths.combin);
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
  // The merge runs on a thread of its own: running out of memory ends the
  // merge as a failed one, never the process.
  t_notices notices;
  if (!n_alloc::GuardAllocation(u"用户词库合并", [&] {
        notices = Merge(sender->getUserDictPath());
        return true;
      }))
    notices = {e_notice::noNeedUploadError};
  n_alloc::GuardAllocation(u"用户词库合并通知", [&] {
    for (e_notice notice : notices) Send(*sender, notice);
    return true;
  });
}

void SetAfterFileMergeForTest(void (*hook)()) { g_afterFileMerge.store(hook); }

}  // namespace n_convertor

extern "C" int py_combine_user_dict(i_combineSender* sender) {
  t_engineLock::t_hold entrance;
  if (sender == nullptr) return EINVAL;
  try {
    std::thread(n_convertor::CombineUserDict, sender).detach();
  } catch (const std::system_error& e) {
    return e.code().value() != 0 ? e.code().value() : EAGAIN;
  }
  return 0;
}
