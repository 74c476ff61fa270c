/*
 * Resolves a system file name against the system data folder, taken at each call from the
 * initialised user manager, else the resources folder.
 */
#include "auxdict/n_auxFolders.h"

#include "base/ZVos.h"
#include "users/UserManager.h"

namespace n_auxFolders {

t_path SystemFile(const char16_t* name) {
  const UserManager* users = UserManagerSingleton();
  const char16_t* folder = users != nullptr && users->IsInited() ? users->GetSysDir() : ZVGetSystemDictPath();
  return folder == nullptr || folder[0] == 0 ? t_path() : t_path(folder, name);
}

}  // namespace n_auxFolders
