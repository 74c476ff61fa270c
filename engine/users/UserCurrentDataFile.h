// The current account's user.dat as the user manager holds it: before every
// load and save it rebinds itself to the accounts file's current account
// (nothing is read or written while that is 0), and a save announces itself
// through the version register (user data serial). Lives inside the user
// manager for the life of the process; used only under the user locks.
#pragma once

#include "base/t_versionReg.h"
#include "users/UserDataFile.h"

class UserAccFile;
class UserManager;

class UserCurrentDataFile : public UserDataFile, public t_versionReg::t_interface {
 public:
  UserCurrentDataFile() : t_versionReg::t_interface(t_versionReg::vrUserDataFile) {}
  ~UserCurrentDataFile() override = default;

  void SetAccFile(UserAccFile* accFile) { m_accFile = accFile; }
  void SetManager(UserManager* manager) { m_manager = manager; }
  // Binds the file to the current account; its id (as int: ids above
  // 0x7FFFFFFF read negative, and -1 is never an id), 0 for none, -1 when
  // the current account cannot be established.
  int CheckAcc(t_mutex::t_locker& locker);

  bool Load(t_error& err, t_mutex::t_locker& locker) override;
  bool Save(t_error& err, t_mutex::t_locker& locker) override;
  bool CBUpdate(t_error& err, int32_t newVersion, bool flag) override;

 private:
  UserAccFile* m_accFile = nullptr;
  UserManager* m_manager = nullptr;
};
