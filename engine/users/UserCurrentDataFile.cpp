/*
 * Ties the user data file to whichever account is current in the accounts file. Load and Save
 * first call CheckAcc, which rebinds path and key to that account. They then treat no current
 * account (0) as success with nothing read or written, and an unknown one as an error. A
 * successful Save calls Notify, and CBUpdate reloads under the user lock once the file is
 * initialised.
 */
#include "users/UserCurrentDataFile.h"

#include "users/UserAccFile.h"
#include "users/UserManager.h"

int UserCurrentDataFile::CheckAcc(t_mutex::t_locker& locker) {
  if (m_accFile == nullptr || m_manager == nullptr) return -1;
  const int current = m_accFile->GetCurrentUser(locker);
  if (current == -1) return -1;
  if (current == 0) return 0;
  const auto id = static_cast<std::uint32_t>(current);
  VarUserAcc* account = nullptr;
  if (!m_accFile->FindAcc(account, id, nullptr)) return -1;
  // Rebinding on every call lets one object serve whichever account became current since the last
  // load or save.
  Init(m_manager->GetUserDataFileName(id), account->GetLocalPasswd());
  return static_cast<int>(id);
}

bool UserCurrentDataFile::Load(t_error& err, t_mutex::t_locker& locker) {
  const int id = CheckAcc(locker);
  if (id == -1) return err << u"UserCurrentDataFile::Load 用户id非法";
  if (id == 0) return true;
  return UserDataFile::Load(err, locker);
}

bool UserCurrentDataFile::Save(t_error& err, t_mutex::t_locker& locker) {
  const int id = CheckAcc(locker);
  if (id == -1) return err << u"UserCurrentDataFile::Save 用户id非法";
  if (id == 0) return true;
  if (!UserDataFile::Save(err, locker)) return false;
  Notify();
  return true;
}

bool UserCurrentDataFile::CBUpdate(t_error& err, int32_t, bool) {
  UserManager::t_locker lock;
  if (!lock.Lock(err)) return false;
  if (IsInited()) return Load(err, lock);
  return err << u"UserCurrentDataFile::UpdateVersion 未初始化";
}
