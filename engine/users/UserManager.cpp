/*
 * Implements the user manager. Init settles the system, root and accounts folders once, creates
 * the two user locks and installs the hooks through which the base layer asks for the current user
 * id and folder. The folder readers compose paths from the fixed buffers that FindDirs filled and
 * take no lock. Account operations enter through EnterLockedFrame (s_mutexProc, then s_mutex, then
 * the version check), work on m_accFile and on a user.dat reached through OpenDataFile, and save
 * each changed file under the held locker. The password helpers turn text into a 16-byte net hash
 * and a salted 16-byte local hash.
 */
#include "users/UserManager.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/n_crossProcessNames.h"
#include "base/n_crypto.h"
#include "base/t_cryptKeys.h"
#include "base/t_singleton.h"
#include "base/t_userHooks.h"
#include "base/t_versionReg.h"
#include "users/t_runtime.h"

const unsigned char* const UserManager::s_pwdAcc = t_cryptKeys::kAccountsKey;
t_mutex UserManager::s_mutex(5);
t_criticalSection UserManager::s_mutexProc(4);

namespace {

// Read with an atomic load, so a hook installed by SetSaveUserDictHook is seen whole; while it is
// null, a switch skips saving the dictionaries.
std::atomic<UserManager::t_saveUserDictHook> g_saveUserDict{nullptr};

// The kinds of per-user data every process reloads after a switch of the
// engine user, in the order they are announced.
constexpr t_versionReg::t_serial c_aSwitchSerials[] = {
    t_versionReg::vrUserDict, t_versionReg::vrPhrases,  t_versionReg::vrUrlDict, t_versionReg::vrExtDict,
    t_versionReg::vrEngDict,  t_versionReg::vrFixFirst, t_versionReg::vrDelWord};

// A folder argument counts only when it is non-null, non-empty and does not start with '*'. For
// example, u"" and u"*x" both fall back to the runtime's folder in FindDirs.
bool IsSupplied(const char16_t* dir) { return dir != nullptr && dir[0] != 0 && dir[0] != u'*'; }

// Installed in Init as the base layer's current-user hook; it reads the engine user id without
// taking a lock.
std::uint32_t CurrentUserIdHook() { return UserManagerSingleton()->GetCurrentUserId(); }

// The current user's folder for the lowest layers; empty when it has none.
std::u16string UserFolderHook() {
  const UserManager* manager = UserManagerSingleton();
  char16_t dir[UserManager::c_dirUnits];
  // GetUserDir leaves no folder when the user has none, so the hook answers empty rather than with
  // a cut path.
  if (!manager->GetUserDir(dir, UserManager::c_dirUnits, manager->GetCurrentUserId())) return {};
  std::u16string folder(dir);
  // GetUserDir succeeds only with a positive count, so folder is not empty here. An account folder
  // such as "<root>/users/0000002a" gets a '/' so callers can append a file name directly.
  if (folder.back() != u'/') folder.push_back(u'/');
  return folder;
}

// Gives the base layer the folder the current user's data belongs in when GetUserDir refused it
// for length; it is empty when the user has a usable folder.
std::u16string RefusedUserFolderHook() {
  const UserManager* manager = UserManagerSingleton();
  return manager->GetRefusedUserDir(manager->GetCurrentUserId());
}

}  // namespace

// Every hook above reaches the manager through this call, so all of them share the one t_singleton
// instance.
UserManager* UserManagerSingleton() { return &t_singleton<UserManager>::Get(); }

bool UserManager::Init(t_error& err, const char16_t* sysDir, const char16_t* userRoot) {
  // The locks are created before the first lock is taken. A second call returns true at m_inited
  // once it holds s_mutex, leaving the folders and hooks as they were.
  if (!s_mutexProc.Create(err, n_crossProcessNames::c_userManagerThreadMutex)) return err << u"UserManager初始化失败";
  if (!s_mutex.Create(err, n_crossProcessNames::c_userManagerMutex)) return err << u"UserManager初始化失败";
  t_locker lock;
  if (!lock.Lock(err)) return err << u"UserManager初始化失败";
  if (m_inited) return true;

  t_runtime* runtime = GetRuntime();
  // The runtime supplies the install and profile folders that FindDirs falls back to, so it must
  // be ready first.
  if (!runtime->IsInited() && !runtime->Init(err)) return false;
  FindDirs(sysDir, userRoot);
  // A per-user folder made before its folders were private is made so now.
  ZVTightenUserFolder(m_rootDir);
  // A failure to load the current data file is swallowed inside InitCurrentDataFile, so Init still
  // succeeds when no user data loads.
  InitCurrentDataFile(err, lock);
  // The engine user starts at 0 (the root folder), whatever the data file loaded.
  m_userId = 0;
  m_inited = true;
  // The hooks are installed only after the folders are settled and m_inited is set.
  t_userHooks::SetCurrentUserIdHook(&CurrentUserIdHook);
  t_userHooks::SetUserFolderHook(&UserFolderHook);
  t_userHooks::SetRefusedUserFolderHook(&RefusedUserFolderHook);
  return true;
}

void UserManager::FindDirs(const char16_t* sysDir, const char16_t* userRoot) {
  t_runtime* runtime = GetRuntime();
  const char16_t* sys = IsSupplied(sysDir) ? sysDir : runtime->GetInstallPath()->sz();
  const char16_t* root = IsSupplied(userRoot) ? userRoot : runtime->GetUserProfilePath()->sz();
  crt_wcscpy_s(m_sysDir, c_dirUnits, sys);
  // Composed folders that would not fit in their buffers are left empty
  // rather than cut to a folder that is not the user's. A root given with
  // its final '/' (as the programs give it) keeps one.
  const size_t length = crt_wcslen(root);
  // Example: root "/home/a/" keeps its slash and root "/home/a" gets one. Either way m_rootDir is
  // "/home/a/" and m_accDir is "/home/a/users".
  const char16_t* slash = length > 0 && root[length - 1] == u'/' ? u"" : u"/";
  // The full root is kept here even when it is too long for the buffers, so GetRefusedUserDir can
  // still name where the data belongs.
  m_givenRoot = std::u16string(root) + slash;
  if (crt_swprintf(m_rootDir, c_dirUnits, u"%s%s", root, slash) < 0) m_rootDir[0] = 0;
  if (crt_swprintf(m_accDir, c_dirUnits, u"%s%susers", root, slash) < 0) m_accDir[0] = 0;
}

bool UserManager::GetCurrentUserId(t_error&, std::uint32_t& id) const {
  // Reports id 0 and false until Init has set m_inited; err is not touched.
  id = m_inited ? m_userId : 0;
  return m_inited;
}

bool UserManager::GetUserDir(char16_t* out, int units, std::uint32_t id) const {
  if (out == nullptr || units <= 0) return false;
  out[0] = 0;
  // A buffer that FindDirs emptied means the user has no folder, so the answer is false before
  // anything is written.
  const char16_t* folder = id == 0 ? m_rootDir : m_accDir;
  if (folder[0] == 0) return false;
  // Example: id 0x2a with m_accDir "/r/users" writes "/r/users/0000002a". Id 0 copies m_rootDir,
  // which already ends in '/'.
  const int written = id == 0 ? crt_swprintf(out, static_cast<size_t>(units), u"%s", m_rootDir)
                              : crt_swprintf(out, static_cast<size_t>(units), u"%s/%08x", m_accDir, id);
  // Only a positive count is success; a negative count (the text does not fit in units) clears
  // out, so no partial path is left.
  if (written > 0) return true;
  out[0] = 0;
  return false;
}

// The wrappers use a c_dirUnits buffer and always assign it, so out is empty whenever the answer
// is false.
bool UserManager::GetUserDir(t_path& out, std::uint32_t id) const {
  char16_t dir[c_dirUnits];
  const bool found = GetUserDir(dir, c_dirUnits, id);
  out = t_path(dir);
  return found;
}

bool UserManager::GetUserDir(t_str& out, std::uint32_t id) const {
  char16_t dir[c_dirUnits];
  const bool found = GetUserDir(dir, c_dirUnits, id);
  out = dir;
  return found;
}

std::u16string UserManager::GetRefusedUserDir(std::uint32_t id) const {
  char16_t dir[c_dirUnits];
  // The answer is empty both when no root was given and when GetUserDir succeeds, so a non-empty
  // answer means the folder was refused for its length.
  if (m_givenRoot.empty() || GetUserDir(dir, c_dirUnits, id)) return {};
  if (id == 0) return m_givenRoot;
  char16_t name[16];
  // "users/", 8 hex digits, '/' and the terminator make exactly 16 units. Example: given root
  // "/r/" and id 0x2a give "/r/users/0000002a/".
  crt_swprintf(name, std::size(name), u"users/%08x/", id);
  return m_givenRoot + name;
}

t_path UserManager::GetUserDir(std::uint32_t id) const {
  t_path out;
  GetUserDir(out, id);
  return out;
}

t_path UserManager::GetUserFile(std::uint32_t id, const char16_t* name, const char16_t* part2) const {
  // GetUserDir(id) is an empty path when the user has no folder, and UserFileIn then names no
  // file.
  return t_userHooks::UserFileIn(GetUserDir(id).sz(), name, part2);
}

bool UserManager::GetSysDir(t_path& out) const {
  // Always succeeds; m_sysDir holds whatever FindDirs copied, which is empty only before Init.
  out = t_path(m_sysDir);
  return true;
}

void UserManager::SetSaveUserDictHook(t_saveUserDictHook hook) { g_saveUserDict.store(hook); }

// Changes only the engine user id; the accounts file's current account is untouched. The
// dictionaries are saved with the flags (false, true), and a failed save is reset so the switch
// still proceeds and the serials are announced.
bool UserManager::SwitchCurrentUser_simple(t_error& err, std::uint32_t id) {
  if (id == m_userId) return true;
  m_userId = id;
  if (t_saveUserDictHook save = g_saveUserDict.load()) {
    if (!save(err, false, true)) err.Reset();
  }
  for (t_versionReg::t_serial serial : c_aSwitchSerials) t_versionReg::Notify(serial);
  return true;
}

void UserManager::InitCurrentDataFile(t_error& err, t_locker& lock) {
  // The current data file is linked to the accounts file and to this manager before Load, which
  // depends on the accounts file's current account.
  m_curDataFile.SetAccFile(&m_accFile);
  m_curDataFile.SetManager(this);
  m_curDataFile.SetInited(true);
  // With the accounts file unloaded the current account is 0: nothing is read.
  if (m_curDataFile.Load(err, lock)) {
    m_curDataFile.SetUpdated();
    return;
  }
  err << u"当前用户数据加载失败";
  err.Reset();
  // After a failed load, the accounts file's current account falls back to 0 (nobody signed in),
  // and errors are cleared so that Init continues.
  m_accFile.SetCurrentUser(0);
  // An accounts file that was never bound has no path to be written to.
  if (m_accFile.IsInited()) m_accFile.Save(err, lock);
  err.Reset();
}

// Both are empty when their folder is: a bare name would be a file of the
// working folder.
t_path UserManager::GetAccFilePath() const { return m_accDir[0] == 0 ? t_path() : t_path(m_accDir, u"acc.dat"); }

t_path UserManager::GetUserDataFileName(std::uint32_t id) const {
  const t_path folder = GetUserDir(id);
  // Example: id 0x2a gives user.dat in "<root>/users/0000002a". An id whose folder is refused
  // gives an empty path, so no file in the working folder is named.
  return folder.IsEmpty() ? t_path() : t_path(folder, u"user.dat");
}

bool UserManager::GetCurrentUserId_NoLock(t_error& err, std::uint32_t& id, t_mutex::t_locker& locker) {
  const int current = m_accFile.GetCurrentUser(locker);
  // GetCurrentUser gives -1 for an invalid current account. That case yields id 0 and false; any
  // other value is taken as the id.
  if (current == -1) {
    id = 0;
    return err << u"账户文件错误:非法的当前用户名";
  }
  id = static_cast<std::uint32_t>(current);
  return true;
}

bool UserManager::PrepareAccFile(t_error& err, t_mutex::t_locker& locker, const t_path& path) {
  const t_path dir(m_accDir);
  if (dir.IsEmpty()) return err << u"账户目录创建失败:用户目录不可用";
  if (dir.FileExists()) return err << u"账户目录创建失败:无法创建上级目录";
  // Errors from creating the folder are dropped; if the folder is still missing, the save of the
  // empty file below fails and reports it.
  if (!dir.FolderExists()) {
    t_error ignored;
    dir.CreateFolder(ignored, false);
  }
  if (path.FileExists()) return true;
  UserAccFile empty;
  empty.Init(path, s_pwdAcc);
  // The qualified call runs the base UserFile::Save, not any override in UserAccFile. An existing
  // acc.dat is never rewritten here.
  if (!empty.UserFile::Save(err, locker)) return err << u"UserManager::PrepareAccFile";
  return true;
}

bool UserManager::InitAccFile(t_error& err, t_mutex::t_locker& locker, bool retry) {
  // Cleared first, so any failure below leaves the accounts file unbound and the locked operations
  // refuse it.
  m_accFile.SetInited(false);
  const t_path path = GetAccFilePath();
  if (!PrepareAccFile(err, locker, path)) return err(u"用户账户文件创建失败：%s", path.sz());
  m_accFile.Init(path, s_pwdAcc);
  if (m_accFile.Load(err, locker)) {
    m_accFile.SetInited(true);
    m_accFile.SetUpdated();
    return true;
  }
  err(u"用户账户文件加载失败：%s", path.sz());
  // retry limits recursion to one level: the second call passes false, so a file that still fails
  // to load ends in false.
  if (!retry) return false;
  err.Reset();
  // Only the damaged accounts file is moved aside (into "Backup" beside it);
  // the accounts' own folders, with their dictionaries and settings, stay.
  t_error ignored;
  // When moving the file to the backup fails, it is deleted outright, so the retry writes a fresh
  // empty file.
  if (!path.DeleteAndBackup(ignored)) path.DeleteFile(ignored, false);
  return InitAccFile(err, locker, false);
}

bool UserManager::EnterLockedFrame(t_error& err, t_lockerProc& proc, t_locker& lock) {
  // s_mutexProc is always taken before s_mutex, and the version check runs only while both are
  // held; the lockers release them when the caller's frame ends.
  if (!proc.Lock(err) || !lock.Lock(err)) return false;
  return CheckVersion(err, false);
}

bool UserManager::CheckVersion(t_error& err, bool flag) {
  // The current data file is checked only when the accounts file passes; flag goes to both
  // unchanged.
  return m_accFile.CheckVersion(err, flag) && m_curDataFile.CheckVersion(err, flag);
}

bool UserManager::GetUserLocalPasswd(t_error& err, std::uint32_t id, unsigned char* out) {
  VarUserAcc* account = nullptr;
  if (!m_accFile.IsInited() || !m_accFile.FindAcc(account, id, nullptr)) {
    return err(u"获取用户本地密码失败%u", id);
  }
  // The account's 16-byte local hash is also the key of its user.dat (see InitDataFile).
  std::memcpy(out, account->GetLocalPasswd(), 16);
  return true;
}

bool UserManager::InitDataFile(t_error& err, t_mutex::t_locker& locker, UserDataFile* data, std::uint32_t id) {
  UserDataFile* file = data != nullptr ? data : &m_curDataFile;
  // Cleared first, so a failure at any later step leaves the file unbound.
  file->SetInited(false);
  if (id == 0) return true;
  // Deleting the account's files after a failure is not done: nothing here
  // removes accounts.
  unsigned char key[16];
  if (!GetUserLocalPasswd(err, id, key)) return false;
  const t_path path = GetUserDataFileName(id);
  if (path.IsEmpty()) return err(u"用户账户文件加载失败: 用户目录不可用 %u", id);
  // user.dat is encrypted under the account's local hash, so a password change must save it again
  // under the new key.
  file->Init(path, key);
  if (!file->Load(err, locker)) return err(u"用户账户文件加载失败: %s", path.sz());
  file->SetInited(true);
  return true;
}

UserDataFile* UserManager::OpenDataFile(t_error& err, t_mutex::t_locker& locker, std::uint32_t id, UserDataFile& temp) {
  // The current account shares m_curDataFile, so edits reach the in-memory copy; any other account
  // loads into the caller's temp. Example: with current account 5, id 5 gives &m_curDataFile and
  // id 7 gives temp loaded from 7's user.dat.
  if (static_cast<std::uint32_t>(m_accFile.GetCurrentUser(locker)) == id) return &m_curDataFile;
  return InitDataFile(err, locker, &temp, id) ? &temp : nullptr;
}

// The property is allocated in the caller's heap and is freed with that heap, not here.
bool UserManager::GetUserProperty(t_error& err, t_heap& heap, std::uint32_t id, UserProperty*& out) {
  t_lockerProc proc;
  t_locker lock;
  if (!EnterLockedFrame(err, proc, lock)) return false;
  return GetUserProperty_NoLock(err, lock, heap, id, out);
}

bool UserManager::GetUserProperty_NoLock(t_error& err, t_mutex::t_locker& locker, t_heap& heap, std::uint32_t id,
                                         UserProperty*& out) {
  out = nullptr;
  if (id == 0) return true;
  if (!m_accFile.IsInited()) return err << u"获取账户信息失败：用户账户文件加载失败";
  VarUserAcc* account = nullptr;
  if (!m_accFile.FindAcc(account, id, &heap)) return err << u"获取账户信息失败：账户不存在";
  UserDataFile temp;
  const UserDataFile* data = OpenDataFile(err, locker, id, temp);
  // No property is allocated when the data file failed to open, and both failures return the same
  // error.
  auto* property = data != nullptr ? heap.New<UserProperty>() : nullptr;
  if (property == nullptr) return err << u"获取账户信息失败";
  property->userId = id;
  property->userName = account->GetUserName();
  property->nickName = account->GetUserNick();
  std::memcpy(property->localPasswd, account->GetLocalPasswd(), 16);
  data->GetUserProperty(property, heap);
  out = property;
  return true;
}

bool UserManager::SetUserProperty(t_error& err, const UserProperty& property, std::uint32_t mask, std::uint32_t id) {
  t_lockerProc proc;
  t_locker lock;
  if (!EnterLockedFrame(err, proc, lock)) return false;
  return SetUserProperty_NoLock(err, lock, property, mask, id);
}

bool UserManager::SetUserProperty_NoLock(t_error& err, t_mutex::t_locker& locker, const UserProperty& property,
                                         std::uint32_t mask, std::uint32_t id) {
  // Steps run in order (password, then name and nickname in acc.dat, then user.dat fields), and
  // each saves its own file, so a later failure leaves the earlier changes on disk.
  if ((mask & UserProperty::c_maskPasswd) != 0 && !SetUserNetPasswd(err, locker, property.netPasswd, id)) {
    return false;
  }
  if ((mask & (UserProperty::c_maskUserName | UserProperty::c_maskNickName)) != 0 &&
      !SetUserProperty_acc(err, locker, property, mask, id)) {
    return false;
  }
  if ((mask & UserProperty::c_maskDataFile) != 0) return SetUserProperty_user(err, locker, property, mask, id);
  return true;
}

bool UserManager::SetUserNetPasswd(t_error& err, t_mutex::t_locker& locker, const unsigned char* net,
                                   std::uint32_t id) {
  if (id == 0) return true;
  VarUserAcc* account = nullptr;
  if (!m_accFile.FindAcc(account, id, nullptr)) return err << u"账户不存在";
  unsigned char local[16];
  NetPasswdToLocal(net, local);
  UserDataFile temp;
  // The data file opens under the old key before the record changes, because InitDataFile takes
  // the key from the account record.
  UserDataFile* data = OpenDataFile(err, locker, id, temp);
  if (data == nullptr) return err << u"加载用户数据失败";
  // acc.dat is saved with the new local hash first; user.dat is then saved under that new key with
  // the net hash stored in it.
  account->SetLocalPasswd(local, nullptr);
  if (!m_accFile.Save(err, locker)) return err << u"保存账户文件失败";
  data->SetNetPasswd(net);
  data->SetPasswd(local);
  if (!data->Save(err, locker)) return err << u"保存账户文件失败";
  return true;
}

bool UserManager::SetUserProperty_acc(t_error& err, t_mutex::t_locker& locker, const UserProperty& property,
                                      std::uint32_t mask, std::uint32_t id) {
  // FindAcc and the name setters use this 0x1000-byte heap, released on return. SetAcc puts the
  // edited record back into the list before the file is saved.
  t_heap heap(0x1000);
  VarUserAcc* account = nullptr;
  if (!m_accFile.FindAcc(account, id, &heap)) return err << u"账户不存在";
  if ((mask & UserProperty::c_maskUserName) != 0) {
    // A name that another account holds would make two accounts of one name.
    const int holder = m_accFile.FindIdx(property.userName);
    if (holder >= 0 && m_accFile.GetAt(holder)->GetUserId() != id) return err << u"用户账户已存在";
    account->SetUserName(property.userName, &heap);
  }
  if ((mask & UserProperty::c_maskNickName) != 0) account->SetUserNick(property.nickName, &heap);
  if (m_accFile.SetAcc(*account) < 0 || !m_accFile.Save(err, locker)) return err << u"保存账户文件失败";
  return true;
}

bool UserManager::SetUserProperty_user(t_error& err, t_mutex::t_locker& locker, const UserProperty& p,
                                       std::uint32_t mask, std::uint32_t id) {
  // User 0 has no user.dat, so setting its fields succeeds without any effect.
  if (id == 0) return true;
  VarUserAcc* account = nullptr;
  if (!m_accFile.FindAcc(account, id, nullptr)) return err(u"账户不存在: %u", id);
  UserDataFile temp;
  UserDataFile* data = OpenDataFile(err, locker, id, temp);
  if (data == nullptr) {
    return err(u"加载用户数据失败:%s(%s)", account->GetUserNick(), account->GetUserName());
  }
  // Only fields whose mask bit is set are written. Example: c_maskLogonTime alone updates only the
  // logon time, as SwitchCurrentUser does.
  auto has = [mask](std::uint32_t bit) { return (mask & bit) != 0; };
  if (has(UserProperty::c_maskAutoLogon)) data->SetAutoLogon(p.autoLogon);
  if (has(UserProperty::c_maskNoSaveData)) data->SetSaveData(!p.noSaveData);
  if (has(UserProperty::c_maskUserDictMd5)) data->SetUserDictMD5(p.userDictMd5);
  if (has(UserProperty::c_maskLastSyncDictTime)) data->SetLastSyncDictTime(p.lastSyncDictTime);
  if (has(UserProperty::c_maskLastSyncDictEndTime)) data->SetLastSyncDictEndTime(p.lastSyncDictEndTime);
  if (has(UserProperty::c_maskLastUploadConfigTime)) data->SetLastUploadConfigTime(p.lastUploadConfigTime);
  if (has(UserProperty::c_maskSyncContext)) data->SetSyncContext(p.syncContext);
  if (has(UserProperty::c_maskLogonTime)) data->SetLogonTime(p.logonTime);
  if (has(UserProperty::c_maskLogonMode)) data->SetLogonMode(p.logonMode);
  if (has(UserProperty::c_maskExistTime)) data->SetExistTime(p.existTime);
  if (has(UserProperty::c_maskPassport)) data->SetPassport(p.passport, p.passportLength);
  if (has(UserProperty::c_maskSizeServerUserDict)) data->SetSizeServerUserDict(p.sizeServerUserDict);
  if (!data->Save(err, locker)) {
    return err(u"保存账户文件失败:%s(%s)", account->GetUserNick(), account->GetUserName());
  }
  return true;
}

bool UserManager::GetUserId(t_error& err, std::uint32_t& id, const char16_t* name) {
  // id is set before any check, so every failure path leaves 0xFFFFFFFF.
  id = 0xFFFFFFFFu;
  t_lockerProc proc;
  t_locker lock;
  if (!EnterLockedFrame(err, proc, lock)) return false;
  if (!m_accFile.IsInited()) return err << u"用户账户文件加载失败";
  // FindIdx's result goes straight to GetAt, and the null check below stands for a name that is
  // not found.
  const VarUserAcc* account = m_accFile.GetAt(m_accFile.FindIdx(name));
  if (account == nullptr) return err(u"用户账户不存在: %s", name);
  id = account->GetUserId();
  return true;
}

// Shared by the verify forms: it compares 16-byte local hashes, so the text forms hash their
// password first.
bool UserManager::VerifyLocked(t_error& err, const VarUserAcc* account, const unsigned char* localPasswd) {
  if (!m_accFile.IsInited()) return err << u"用户账户文件加载不成功";
  if (account == nullptr) return err << u"用户不存在: ";
  if (!CheckSameLocalPasswd(account->GetLocalPasswd(), localPasswd)) return err << u"用户名密码不匹配";
  return true;
}

bool UserManager::LocalVerifyUser(t_error& err, const char16_t* name, const unsigned char* localPasswd) {
  t_lockerProc proc;
  t_locker lock;
  if (!EnterLockedFrame(err, proc, lock)) return false;
  return VerifyLocked(err, m_accFile.GetAt(m_accFile.FindIdx(name)), localPasswd);
}

bool UserManager::LocalVerifyUser(t_error& err, std::uint32_t id, const unsigned char* localPasswd) {
  t_lockerProc proc;
  t_locker lock;
  if (!EnterLockedFrame(err, proc, lock)) return false;
  return VerifyLocked(err, m_accFile.GetAt(m_accFile.FindIdx(id)), localPasswd);
}

bool UserManager::LocalVerifyUser(t_error& err, const char16_t* name, const char16_t* password) {
  unsigned char local[16];
  // A null or empty password hashes the empty string, so it matches only an account created with
  // an empty password.
  StringToLocalPasswd(password, local);
  return LocalVerifyUser(err, name, static_cast<const unsigned char*>(local));
}

bool UserManager::LocalVerifyUser(t_error& err, std::uint32_t id, const char16_t* password) {
  unsigned char local[16];
  StringToLocalPasswd(password, local);
  return LocalVerifyUser(err, id, static_cast<const unsigned char*>(local));
}

bool UserManager::PrepareUserDirectory(t_error& err, std::uint32_t id) {
  const t_path dir = GetUserDir(id);
  if (dir.IsEmpty()) return err << u"用户目录不可用";
  // The accounts folder is created before the account's folder, which lives inside it; SetLowLabel
  // is applied to the account folder only.
  if (!t_path(m_accDir).CreateFolder(err, false) || !dir.CreateFolder(err, false)) return false;
  dir.SetLowLabel();
  return true;
}

// The copyDefaults argument is ignored. AddAcc gives -1 for a name already held, another negative
// value for a full list, and otherwise the new id.
bool UserManager::LocalCreateUser(t_error& err, UserProperty& property, bool) {
  t_lockerProc proc;
  t_locker lock;
  if (!EnterLockedFrame(err, proc, lock)) return false;
  if (!m_accFile.IsInited()) return err << u"用户账户文件加载不成功";
  VarUserAcc record;
  record.SetUserName(property.userName, nullptr);
  record.SetUserNick(property.nickName, nullptr);
  record.SetLocalPasswd(property.localPasswd, nullptr);
  const int added = m_accFile.AddAcc(record);
  if (added == -1) return err << u"无法创建账户,用户账户已存在";
  if (added < 0) return err << u"无法创建账户,用户账户达到上限";
  const auto id = static_cast<std::uint32_t>(added);

  UserDataFile data;
  // user.dat is keyed with the same local hash stored in the record, so InitDataFile can reopen it
  // later.
  data.Init(GetUserDataFileName(id), property.localPasswd);
  data.SetNetPasswd(property.netPasswd);
  data.SetPassport(property.passport, property.passportLength);
  data.SetAutoLogon(property.autoLogon);
  data.SetSaveData(!property.noSaveData);
  data.SetUserDictMD5(property.userDictMd5);
  data.SetLastSyncDictTime(property.lastSyncDictTime);
  data.SetLastUploadConfigTime(property.lastUploadConfigTime);
  data.SetSyncContext(property.syncContext);
  data.SetLogonTime(property.logonTime);
  data.SetLogonMode(property.logonMode);
  data.SetSizeServerUserDict(property.sizeServerUserDict);

  // Copying the default settings into the new account is not done. Any
  // failure drops the new record by reloading the accounts file from disk.
  bool ok = PrepareUserDirectory(err, id) || err << u"用户目录生成出错";
  ok = ok && (data.Save(err, lock) || err << u"用户文件保存出错");
  ok = ok && (m_accFile.Save(err, lock) || err << u"账户文件保存出错");
  if (!ok) {
    t_error ignored;
    m_accFile.Load(ignored, lock);
    return false;
  }
  property.userId = id;
  return true;
}

// Keeps the signature of the account service but removes nothing and leaves err untouched.
bool UserManager::LocalDeleteUser(t_error&, std::uint32_t, bool) { return true; }

// Takes only s_mutex and skips the version check. It saves the old account's data before the
// current account changes, reloads m_curDataFile for the new one, then stamps its logon time in
// seconds.
bool UserManager::SwitchCurrentUser(t_error& err, std::uint32_t id) {
  t_locker lock;
  if (!lock.Lock(err)) return false;
  // An accounts file that was never bound has no path to be written to.
  if (!m_accFile.IsInited()) return err << u"用户账户文件加载失败";
  if (!m_curDataFile.Save(err, lock)) return err << u"保存当前用户数据失败";
  m_accFile.SetCurrentUser(id);
  if (!m_accFile.Save(err, lock)) return err << u"保存账户文件失败";
  if (!m_curDataFile.Load(err, lock)) return err << u"加载当前用户数据失败";
  UserProperty logon;
  logon.logonTime = static_cast<std::int32_t>(std::time(nullptr));
  return SetUserProperty_NoLock(err, lock, logon, UserProperty::c_maskLogonTime, id);
}

bool UserManager::LoadCurrentUserData(t_error& err) {
  t_lockerProc proc;
  t_locker lock;
  if (!EnterLockedFrame(err, proc, lock)) return false;
  return m_curDataFile.Load(err, lock) || err << u"加载当前用户数据失败";
}

bool UserManager::SaveCurrentUserData(t_error& err) {
  t_lockerProc proc;
  t_locker lock;
  if (!EnterLockedFrame(err, proc, lock)) return false;
  return m_curDataFile.Save(err, lock) || err << u"保存当前用户数据失败";
}

// The error is local and discarded, so a null callback or a failed lock frame gives only false.
// Iteration stops at the first false from the callback.
bool UserManager::EnumUsers(t_enumUsers callback, void* context) {
  t_error err;
  t_lockerProc proc;
  t_locker lock;
  if (callback == nullptr || !EnterLockedFrame(err, proc, lock)) return false;
  for (int i = 0; i < m_accFile.GetCount(); ++i) {
    if (!callback(lock, *m_accFile.GetAt(i), context)) return false;
  }
  return true;
}

void UserManager::StringToNetPasswd(const char16_t* text, unsigned char* out) {
  if (text == nullptr) text = u"";
  const int units = static_cast<int>(crt_wcslen(text));
  // GBK takes at most two bytes per UTF-16 unit, so 2*units+1 bytes always hold the conversion.
  const int size = 2 * units + 1;
  std::unique_ptr<char[]> gbk(new (std::nothrow) char[static_cast<size_t>(size)]);
  if (gbk == nullptr) {
    std::memset(out, 0, 16);
    return;
  }
  gbk[0] = 0;
  const int n = units == 0 ? 0 : ZVWideCharToMultiByte(ZV_CP_GBK, 0, text, units, gbk.get(), size, nullptr, nullptr);
  // A failed or empty conversion hashes zero bytes, giving the same hash as the empty password.
  n_crypto::Hash(out, gbk.get(), n > 0 ? static_cast<unsigned long>(n) : 0);
}

void UserManager::NetPasswdToLocal(const unsigned char* net, unsigned char* out) {
  unsigned char both[32];
  std::memcpy(both, net, 16);
  // The net hash and the 16-byte salt are hashed together as 32 bytes, so the local hash differs
  // from the net hash it comes from.
  std::memcpy(both + 16, t_cryptKeys::kLocalPasswordSalt, 16);
  n_crypto::Hash(out, both, sizeof both);
}

void UserManager::StringToLocalPasswd(const char16_t* text, unsigned char* out) {
  unsigned char net[16];
  StringToNetPasswd(text, net);
  NetPasswdToLocal(net, out);
}

bool UserManager::CheckSameLocalPasswd(const unsigned char* a, const unsigned char* b) {
  return std::memcmp(a, b, 16) == 0;
}

bool UserManager::CheckSameNetPasswd(const unsigned char* a, const unsigned char* b) {
  // Net and local hashes are both 16 bytes, so the same byte comparison serves both.
  return CheckSameLocalPasswd(a, b);
}
