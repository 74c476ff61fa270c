// The user manager: the one owner of the current engine user and of the
// folders where the engine finds its data: the system folder, the user root
// (engine user 0 keeps its files there) and the accounts folder "users" below
// it, with one folder per other engine user named by its id in 8 lower-case
// hexadecimal digits. One process-wide instance (UserManagerSingleton); the
// engine's one thread calls it. The folder and id readers take no lock; the
// account operations run under the two user locks (s_mutexProc, then s_mutex).
#pragma once

#include <cstdint>
#include <string>

#include "base/t_error.h"
#include "base/t_heap.h"
#include "base/t_mutex.h"
#include "base/t_path.h"
#include "base/t_str.h"
#include "users/UserAccFile.h"
#include "users/UserCurrentDataFile.h"
#include "users/UserProperty.h"

class UserManager {
 public:
  // A folder is a name too: it fits in the engine's bound on file names.
  static constexpr int c_dirUnits = t_path::c_nameUnits;

  // Holders of the user locks for a scope; Lock takes the lock, the
  // destructor releases a held one.
  class t_locker : public t_mutex::t_locker {
   public:
    explicit t_locker(void* owner = nullptr) : t_mutex::t_locker(owner, 100) {}
    bool Lock(t_error& err) { return t_mutex::t_locker::Lock(err, s_mutex); }
  };
  class t_lockerProc : public t_mutex::t_locker {
   public:
    explicit t_lockerProc(void* owner = nullptr) : t_mutex::t_locker(owner, 100) {}
    bool Lock(t_error& err) { return t_mutex::t_locker::Lock(err, s_mutexProc); }
  };

  // Saves the user dictionaries before a switch of the engine user; the
  // engine facade installs it. Arguments: error, the two save flags.
  using t_saveUserDictHook = bool (*)(t_error&, bool, bool);

  UserManager() = default;
  UserManager(const UserManager&) = delete;
  UserManager& operator=(const UserManager&) = delete;

  // Settles the folders (null, empty or "*..." arguments take the process
  // runtime's defaults), creates the user locks and makes the base layer ask
  // this manager for the current user and its folder. Once per process.
  bool Init(t_error& err, const char16_t* sysDir, const char16_t* userRoot);
  bool IsInited() const { return m_inited; }

  // The current engine user; 0 (nobody signed in) before Init.
  std::uint32_t GetCurrentUserId() const { return m_userId; }
  // Fails, with id 0, before Init.
  bool GetCurrentUserId(t_error& err, std::uint32_t& id) const;

  // The data folder of an engine user, ending in '/' for user 0: the root;
  // otherwise "<root>/users/<id as %08x>". A folder is never cut: when the
  // user has none (the root given did not fit in c_dirUnits, or the folder
  // does not fit in the buffer) the answer is false and out is empty, and
  // the caller does without the user's data: a name joined to an empty
  // folder would name a file in the working folder. The form that returns
  // a path returns an empty one then.
  bool GetUserDir(char16_t* out, int units, std::uint32_t id) const;
  bool GetUserDir(t_path& out, std::uint32_t id) const;
  bool GetUserDir(t_str& out, std::uint32_t id) const;
  t_path GetUserDir(std::uint32_t id) const;
  // The folder an engine user's data belongs in when it is refused for its
  // length (GetUserDir fails): the root as given, with its final '/', for
  // user 0, "<root>users/<id>/" otherwise; empty when the folder is taken.
  std::u16string GetRefusedUserDir(std::uint32_t id) const;
  // The file name names in the engine user's folder, as
  // t_userHooks::UserFileIn names it: empty where the user has no folder or
  // the whole name does not fit.
  t_path GetUserFile(std::uint32_t id, const char16_t* name, const char16_t* part2 = nullptr) const;
  bool GetSysDir(t_path& out) const;
  const char16_t* GetSysDir() const { return m_sysDir; }
  const char16_t* GetUserPreDir() const { return m_accDir; }

  // Makes id the current engine user: saves the user dictionaries and
  // announces the change so that every process reloads its per-user data.
  // Nothing happens when id is already current.
  bool SwitchCurrentUser_simple(t_error& err, std::uint32_t id);

  // The properties of an account (null for user 0) in the caller's heap.
  bool GetUserProperty(t_error& err, t_heap& heap, std::uint32_t id, UserProperty*& out);
  // Writes the fields of mask for the account.
  bool SetUserProperty(t_error& err, const UserProperty& property, std::uint32_t mask, std::uint32_t id);

  static t_mutex* GetUserLock() { return &s_mutex; }
  static void SetSaveUserDictHook(t_saveUserDictHook hook);

  // ---- the account service -------------------------------------------
  // Nothing in the engine loads the accounts file (InitAccFile has no
  // caller), so the locked operations below fail at their version check
  // until InitAccFile has run.

  // Loads "acc.dat" in the accounts folder, writing an empty one when it is
  // missing; with retry, a file that fails to load is moved aside and written
  // afresh. The caller holds s_mutex.
  bool InitAccFile(t_error& err, t_mutex::t_locker& locker, bool retry);
  t_path GetAccFilePath() const;
  t_path GetUserDataFileName(std::uint32_t id) const;
  // The accounts file's current account; false (id 0) when it is invalid.
  bool GetCurrentUserId_NoLock(t_error& err, std::uint32_t& id, t_mutex::t_locker& locker);

  // The id of the account with exactly this user name; 0xFFFFFFFF if none.
  bool GetUserId(t_error& err, std::uint32_t& id, const char16_t* name);
  // True when the password (text, or its 16-byte local hash) is the account's.
  bool LocalVerifyUser(t_error& err, const char16_t* name, const char16_t* password);
  bool LocalVerifyUser(t_error& err, const char16_t* name, const unsigned char* localPasswd);
  bool LocalVerifyUser(t_error& err, std::uint32_t id, const char16_t* password);
  bool LocalVerifyUser(t_error& err, std::uint32_t id, const unsigned char* localPasswd);
  // Adds an account with its folder and user.dat; property.userId receives
  // the new id.
  bool LocalCreateUser(t_error& err, UserProperty& property, bool copyDefaults);
  // Deletes nothing and reports success.
  bool LocalDeleteUser(t_error& err, std::uint32_t id, bool flag);
  // Makes id the accounts file's current account (the engine user id is not
  // changed) and records the logon time.
  bool SwitchCurrentUser(t_error& err, std::uint32_t id);
  bool LoadCurrentUserData(t_error& err);
  bool SaveCurrentUserData(t_error& err);
  // Calls back for each account in file order while the callback says true.
  using t_enumUsers = bool (*)(t_mutex::t_locker& locker, const VarUserAcc& account, void* context);
  bool EnumUsers(t_enumUsers callback, void* context);
  bool CheckVersion(t_error& err, bool flag);
  void SetUsageImpl(UsageStatisticsImplBase* usage) { m_accFile.SetUsageImpl(usage); }

  // Password hashes: MD5 of the text in GBK; MD5 of that and the salt.
  static void StringToNetPasswd(const char16_t* text, unsigned char* out);
  static void NetPasswdToLocal(const unsigned char* net, unsigned char* out);
  static void StringToLocalPasswd(const char16_t* text, unsigned char* out);
  static bool CheckSameLocalPasswd(const unsigned char* a, const unsigned char* b);
  static bool CheckSameNetPasswd(const unsigned char* a, const unsigned char* b);

  // The accounts file's key (kept with the engine's other built-in keys).
  static const unsigned char* const s_pwdAcc;
  static t_mutex s_mutex;
  static t_criticalSection s_mutexProc;

 private:
  void FindDirs(const char16_t* sysDir, const char16_t* userRoot);
  // Takes both user locks and checks the account files for changes made by
  // other processes. Nothing loads the accounts file in this system, so the
  // check fails and every account operation with it.
  bool EnterLockedFrame(t_error& err, t_lockerProc& proc, t_locker& lock);
  void InitCurrentDataFile(t_error& err, t_locker& lock);
  bool PrepareAccFile(t_error& err, t_mutex::t_locker& locker, const t_path& path);
  // data null: the current data file. Binds it to the account's user.dat
  // under the account's local hash and loads it; id 0 binds nothing.
  bool InitDataFile(t_error& err, t_mutex::t_locker& locker, UserDataFile* data, std::uint32_t id);
  bool GetUserLocalPasswd(t_error& err, std::uint32_t id, unsigned char* out);
  // The data file of an account: the current one for the current account,
  // else temp, loaded. Null on failure.
  UserDataFile* OpenDataFile(t_error& err, t_mutex::t_locker& locker, std::uint32_t id, UserDataFile& temp);
  bool GetUserProperty_NoLock(t_error& err, t_mutex::t_locker& locker, t_heap& heap, std::uint32_t id,
                              UserProperty*& out);
  bool SetUserProperty_NoLock(t_error& err, t_mutex::t_locker& locker, const UserProperty& property, std::uint32_t mask,
                              std::uint32_t id);
  bool SetUserNetPasswd(t_error& err, t_mutex::t_locker& locker, const unsigned char* net, std::uint32_t id);
  bool SetUserProperty_acc(t_error& err, t_mutex::t_locker& locker, const UserProperty& property, std::uint32_t mask,
                           std::uint32_t id);
  bool SetUserProperty_user(t_error& err, t_mutex::t_locker& locker, const UserProperty& property, std::uint32_t mask,
                            std::uint32_t id);
  bool VerifyLocked(t_error& err, const VarUserAcc* account, const unsigned char* localPasswd);
  bool PrepareUserDirectory(t_error& err, std::uint32_t id);

  UserAccFile m_accFile;
  UserCurrentDataFile m_curDataFile;

  char16_t m_rootDir[c_dirUnits] = {};
  // The root as given, with its final '/', whatever its length.
  std::u16string m_givenRoot;
  char16_t m_accDir[c_dirUnits] = {};
  char16_t m_sysDir[c_dirUnits] = {};
  bool m_inited = false;
  std::uint32_t m_userId = 0;
};

// The process's one user manager, made at the first call.
UserManager* UserManagerSingleton();
