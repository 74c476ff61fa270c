// The entrance's start and its cell-dictionary functions: install, delete,
// rebuild and the background update of the extension dictionary. They sit
// above the facade, beside the cell layer's other entry points, since the
// start gives the extension dictionary its builder from this layer.
#include <new>
#include <system_error>
#include <thread>

#include "base/n_allocGuard.h"
#include "cell/ScdHeadMgr.h"
#include "cell/n_scdInstall.h"
#include "cell/n_scdUpdate.h"
#include "facade/n_convertorEntry.h"
#include "facade/py_api.h"
#include "facade/t_engineLock.h"

bool py_init(const char16_t* sysDir, const char16_t* userRoot, unsigned userId) {
  t_engineLock::t_hold entrance;
  n_scd::InstallExtDictBuilder();
  return StartEngine(sysDir, userRoot, userId);
}

bool py_add_scd(const char16_t* path, const char16_t* folder) {
  t_engineLock::t_hold entrance;
  t_error err;
  return n_scd::InstallScd(err, path, folder);
}

bool py_delete_scd(const char16_t* id, const char16_t*) {
  t_engineLock::t_hold entrance;
  t_error err;
  // Always the current user's folder, whatever the caller names.
  return n_scd::DeleteScd(err, id, nullptr);
}

bool py_build_scd(const char16_t* folder) {
  t_engineLock::t_hold entrance;
  t_error err;
  return n_alloc::GuardAllocation(u"细胞词库构造", [&] { return n_scd::UpdateExt(err, folder); });
}

int py_update_scd(int, i_scdUpdateDelegate* sender) {
  t_engineLock::t_hold entrance;
  // Nothing may leave the thread: an exception there would end the process.
  auto run = [sender] {
    n_alloc::GuardAllocation(u"细胞词库后台更新", [sender] {
      n_scd::Main_UpdateScd(sender);
      return true;
    });
  };
  try {
    std::thread(run).detach();
  } catch (const std::system_error&) {
    return -1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

int py_get_scd_version_by_file(const char16_t* path) {
  t_engineLock::t_hold entrance;
  if (path == nullptr) return -1;
  t_error err;
  ScdHeadMgr header;
  return header.Open(err, t_path(path)) ? header.GetVersion() : -1;
}
