#include "users/UserManager.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/n_crypto.h"
#include "base/t_cryptKeys.h"
#include "base/t_userHooks.h"
#include "base/t_versionReg.h"
#include "users/t_runtime.h"

const unsigned char* const UserManager::s_pwdAcc = t_cryptKeys::kAccountsKey;
t_mutex UserManager::s_mutex(5);
t_criticalSection UserManager::s_mutexProc(4);

namespace {

std::atomic<UserManager::t_saveUserDictHook> g_saveUserDict{nullptr};

// The kinds of per-user data every process reloads after a switch of the
// engine user, in the order they are announced.
constexpr t_versionReg::t_serial c_aSwitchSerials[] = {
    t_versionReg::vrUserDict, t_versionReg::vrPhrases, t_versionReg::vrUrlDict, t_versionReg::vrExtDict,
    t_versionReg::vrEngDict,  t_versionReg::vrFixFirst, t_versionReg::vrDelWord};

bool IsSupplied(const char16_t* dir) { return dir != nullptr && dir[0] != 0 && dir[0] != u'*'; }

std::uint32_t CurrentUserIdHook() { return UserManagerSingleton()->GetCurrentUserId(); }

std::u16string UserFolderHook() {
  const UserManager* manager = UserManagerSingleton();
  char16_t dir[UserManager::c_dirUnits];
  manager->GetUserDir(dir, UserManager::c_dirUnits, manager->GetCurrentUserId());
  std::u16string folder(dir);
  if (!folder.empty() && folder.back() != u'/') folder.push_back(u'/');
  return folder;
}

}  // namespace

UserManager* UserManagerSingleton() {
  static UserManager s_manager;
  return &s_manager;
}

bool UserManager::Init(t_error& err, const char16_t* sysDir, const char16_t* userRoot) {
  if (!s_mutexProc.Create(err, u"zvime_user_lock_proc")) return err << u"UserManager初始化失败";
  if (!s_mutex.Create(err, u"zvime_user_lock")) return err << u"UserManager初始化失败";
  t_locker lock;
  if (!lock.Lock(err)) return err << u"UserManager初始化失败";
  if (m_inited) return true;

  t_runtime* runtime = GetRuntime();
  if (!runtime->IsInited() && !runtime->Init(err)) return false;
  FindDirs(sysDir, userRoot);
  // The current account's data file: with the accounts file unloaded the
  // current account is 0, so there is nothing to read.
  m_userId = 0;
  m_inited = true;
  t_userHooks::SetCurrentUserIdHook(&CurrentUserIdHook);
  t_userHooks::SetUserFolderHook(&UserFolderHook);
  return true;
}

void UserManager::FindDirs(const char16_t* sysDir, const char16_t* userRoot) {
  t_runtime* runtime = GetRuntime();
  const char16_t* sys = IsSupplied(sysDir) ? sysDir : runtime->GetInstallPath()->sz();
  const char16_t* root = IsSupplied(userRoot) ? userRoot : runtime->GetUserProfilePath()->sz();
  crt_wcscpy_s(m_sysDir, c_dirUnits, sys);
  // Composed folders that would not fit in their buffers are left empty
  // rather than cut to a folder that is not the user's.
  if (crt_swprintf(m_rootDir, c_dirUnits, u"%s/", root) < 0) m_rootDir[0] = 0;
  if (crt_swprintf(m_accDir, c_dirUnits, u"%s/users", root) < 0) m_accDir[0] = 0;
}

bool UserManager::GetCurrentUserId(t_error&, std::uint32_t& id) const {
  id = m_inited ? m_userId : 0;
  return m_inited;
}

bool UserManager::GetUserDir(char16_t* out, int units, std::uint32_t id) const {
  if (out == nullptr || units <= 0) return true;
  out[0] = 0;
  if (id == 0) {
    crt_wcscpy_s(out, static_cast<size_t>(units), m_rootDir);
  } else if (crt_swprintf(out, static_cast<size_t>(units), u"%s/%08x", m_accDir, id) < 0) {
    out[0] = 0;
  }
  return true;
}

bool UserManager::GetUserDir(t_path& out, std::uint32_t id) const {
  char16_t dir[c_dirUnits];
  GetUserDir(dir, c_dirUnits, id);
  out = t_path(dir);
  return true;
}

bool UserManager::GetUserDir(t_str& out, std::uint32_t id) const {
  char16_t dir[c_dirUnits];
  GetUserDir(dir, c_dirUnits, id);
  out = dir;
  return true;
}

t_path UserManager::GetUserDir(std::uint32_t id) const {
  t_path out;
  GetUserDir(out, id);
  return out;
}

bool UserManager::GetSysDir(t_path& out) const {
  out = t_path(m_sysDir);
  return true;
}

void UserManager::SetSaveUserDictHook(t_saveUserDictHook hook) { g_saveUserDict.store(hook); }

bool UserManager::SwitchCurrentUser_simple(t_error& err, std::uint32_t id) {
  if (id == m_userId) return true;
  m_userId = id;
  if (t_saveUserDictHook save = g_saveUserDict.load()) {
    if (!save(err, false, true)) err.Reset();
  }
  for (t_versionReg::t_serial serial : c_aSwitchSerials) t_versionReg::Notify(serial);
  return true;
}

bool UserManager::EnterLockedFrame(t_error& err, t_lockerProc& proc, t_locker& lock) {
  if (!proc.Lock(err) || !lock.Lock(err)) return false;
  return err << u"UserAccFile::UpdateVersion 未初始化";
}

bool UserManager::GetUserProperty(t_error& err, t_heap&, std::uint32_t, UserProperty*&) {
  t_lockerProc proc;
  t_locker lock;
  return EnterLockedFrame(err, proc, lock);
}

bool UserManager::SetUserProperty(t_error& err, const UserProperty&, std::uint32_t, std::uint32_t) {
  t_lockerProc proc;
  t_locker lock;
  return EnterLockedFrame(err, proc, lock);
}

void UserManager::StringToNetPasswd(const char16_t* text, unsigned char* out) {
  if (text == nullptr) text = u"";
  const int units = static_cast<int>(crt_wcslen(text));
  const int size = 2 * units + 1;
  std::unique_ptr<char[]> gbk(new (std::nothrow) char[static_cast<size_t>(size)]);
  if (gbk == nullptr) {
    std::memset(out, 0, 16);
    return;
  }
  gbk[0] = 0;
  const int n = units == 0 ? 0 : ZVWideCharToMultiByte(ZV_CP_GBK, 0, text, units, gbk.get(), size, nullptr, nullptr);
  n_crypto::Hash(out, gbk.get(), n > 0 ? static_cast<unsigned long>(n) : 0);
}

void UserManager::NetPasswdToLocal(const unsigned char* net, unsigned char* out) {
  unsigned char both[32];
  std::memcpy(both, net, 16);
  std::memcpy(both + 16, t_cryptKeys::kLocalPasswordSalt, 16);
  n_crypto::Hash(out, both, sizeof both);
}

void UserManager::StringToLocalPasswd(const char16_t* text, unsigned char* out) {
  unsigned char net[16];
  StringToNetPasswd(text, net);
  NetPasswdToLocal(net, out);
}

bool UserManager::CheckSamePasswd(const unsigned char* a, const unsigned char* b) {
  return std::memcmp(a, b, 16) == 0;
}
