/*
 * Runs one update of a user folder's extension dictionary. The engine lock is held briefly to
 * resolve the folder. Then, under the cell-dictionary lock, the list is found (or set up from the
 * system folder), converted from version 1 when needed, and turned into dictionary paths for
 * Build. Build weighs each readable dictionary and writes a build record. UpdateScd wraps every
 * run in an allocation guard, and Main_UpdateScd first starts the engine facilities. The
 * registered builder does the merge and sends the extension dictionary's own update requests back
 * into UpdateScd.
 */
#include "cell/n_scdUpdate.h"

#include "base/crt.h"
#include "base/n_allocGuard.h"
#include "base/t_heap.h"
#include "base/t_iniParser.h"
#include "base/t_shareMem.h"
#include "base/t_userHooks.h"
#include "base/t_versionReg.h"
#include "cell/ScdHeadMgr.h"
#include "cell/ScdListFile.h"
#include "cell/i_scdUpdateDelegate.h"
#include "cell/n_scdFolder.h"
#include "cell/n_scdLocate.h"
#include "cell/n_scdMigrate.h"
#include "cell/t_scdBuilder_ng.h"
#include "cell/t_scdLock.h"
#include "dict/t_extDict_ng.h"
#include "dict/t_kernelResult.h"
#include "facade/n_convertorAbbr.h"
#include "facade/t_engineLock.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/t_runtime.h"

namespace n_scd {

namespace {

constexpr unsigned int c_heapBlock = 131064;

// Null counts as not version 2, so a list without a version is converted at the check in
// BuildUnderScdLock.
bool IsVersion2(const char16_t* version) { return version != nullptr && crt_wcscmp(version, u"2") == 0; }

// Null, empty or "1" count as version 1; CreateDefault leaves any other value, even an unknown
// one, unconverted.
bool IsVersion1(const char16_t* version) {
  return version == nullptr || version[0] == 0 || crt_wcscmp(version, u"1") == 0;
}

void LogUnparsable(const t_path& path) { crt_log(u"无法解析文件：:%s", path.sz()); }

// The build of one update, under the cell-dictionary lock. It works on
// files only and never takes the engine lock: a conversion that holds the
// engine lock may wait for this lock, never the other way round.
bool BuildUnderScdLock(t_error& err, const t_path& base, const char16_t* folder) {
  t_scdLock lock;
  if (!lock.Lock(err)) return t_error::FAIL();
  const t_path list = t_userHooks::UserFileIn(base.sz(), c_listName);
  const t_path second = t_userHooks::UserFileIn(base.sz(), c_secondListName);
  if (list.IsEmpty()) return t_userHooks::NoUserFile(err, c_listName);
  // A missing list is set up by CreateDefault; if that fails, only the list's path is logged.
  if (!list.FileExists() && !CreateDefault(err)) {
    crt_log(u"%s", list.sz());
    return t_error::FAIL();
  }
  t_iniParser ini;
  if (!ParseList(err, ini, list)) return err << u"无法解析细胞词库列表";
  // Any version other than "2" converts the current user's folder before the paths are read.
  if (!IsVersion2(ListVersion(ini)) && !DoConvV1toV2UserPath(err)) return t_error::FAIL();
  std::vector<t_str> paths;
  if (!GetFilePathInScdlist(err, list, second, paths, nullptr, folder)) return t_error::FAIL();
  // Build gets the caller's folder as given, or the resolved base when the caller passed null.
  return Build(err, paths, folder != nullptr ? folder : base.sz());
}

// One update of a folder, without the guard against allocation failure.
// The engine lock is held only for the steps on the engine's own state (the
// user's folder, the change time), not for the build.
bool UpdateScdOnce(t_error& err, const char16_t* folder) {
  t_path base;
  {
    // Released at the end of this block, before BuildUnderScdLock takes the cell-dictionary lock.
    t_engineLock::t_hold engine;
    if (!ResolveFolder(folder, base)) return err << u"获取用户目录失败";
  }
  if (!BuildUnderScdLock(err, base, folder)) return t_error::FAIL();
  // Taken again only after a successful build, so a failed update leaves the change time as it
  // was.
  t_engineLock::t_hold engine;
  SetChangeDictTime(UserManagerSingleton()->GetCurrentUserId());
  return t_error::SUCCEED();
}

// Copies a shipped list over the user's; a missing source is no error.
bool CopyIfExists(t_error& err, const t_path& from, const t_path& to) {
  // True when from is missing; otherwise the result of the copy decides.
  return !from.FileExists() || from.CopyFileTo(err, to, false);
}

// BuildImage merges the readers with their priorities into one image in heap; RunUpdate runs a
// full update of the current user's folder.
class t_cellExtDictBuilder final : public i_extDictBuilder {
 public:
  bool BuildImage(t_error& err, t_heap& heap, t_fileBufferRead* readers, int* priorities, int count,
                  unsigned char*& image, int& size) override {
    t_scdBuilder_ng builder(count);
    if (!builder.Attach(err, readers, priorities)) return err << u"构造扩展词库时，细胞词库加载失败";
    if (!builder.Build(err, heap, image, size)) return err << u"在内存中构造扩展词库时发生错误.";
    return t_error::SUCCEED();
  }
  bool RunUpdate(t_error& err) override { return UpdateScd(err, nullptr); }
};

}  // namespace

void InstallExtDictBuilder() {
  // A function-local static, so every call registers the same object, which lives until program
  // exit.
  static t_cellExtDictBuilder builder;
  t_extDict_ng::SetBuilder(&builder);
}

// Each facility is started only when not yet ready, and the first failure ends the chain; the
// result is then that of the user environment's Init.
bool InitForScdReg(t_error& err, uint32_t& userId) {
  if (!GetRuntime()->IsInited() && !GetRuntime()->Init(err)) return t_error::FAIL();
  if (!t_memSharable_t<t_lockerMemSharable>::Init(err)) return t_error::FAIL();
  if (!t_versionReg::Create(err)) return t_error::FAIL();
  UserManager* users = UserManagerSingleton();
  if (!users->IsInited() && !users->Init(err, nullptr, nullptr)) return t_error::FAIL();
  // A failed id lookup is not an error.
  if (!users->GetCurrentUserId(err, userId)) userId = 0xFFFFFFFFu;
  return UserEnvSingleton()->Init(err);
}

int Main_UpdateScd(i_scdUpdateDelegate* delegate) {
  t_error err;
  {
    // The start of the update works on the engine's state.
    t_engineLock::t_hold engine;
    t_kernelResult::GetInstance()->Prepare();
    const UserManager* users = UserManagerSingleton();
    // Without a ready user manager the update is skipped, and the kernel result is left unmarked.
    if (users == nullptr || !users->IsInited()) return 0;
    uint32_t userId = users->GetCurrentUserId();
    if (!InitForScdReg(err, userId)) {
      t_kernelResult::GetInstance()->SetResult(t_kernelResult::e_cellUpdateFailed);
      return 0;
    }
  }
  // The engine lock is released by now; UpdateScd takes the locks it needs itself. The delegate
  // hears only of success.
  if (UpdateScd(err, nullptr) && delegate != nullptr) delegate->sendShowZcelExampleNotification();
  return 0;
}

bool UpdateExt(t_error& err, const char16_t* folder) { return UpdateScd(err, folder); }

bool UpdateScd(t_error& err, const char16_t* folder) {
  return n_alloc::GuardAllocation(u"细胞词库更新", [&] { return UpdateScdOnce(err, folder); });
}

// An existing user list is only converted when it is version 1, and nothing is built. Otherwise
// the system list is converted in place if needed, copied with the optional second list, and
// built.
bool CreateDefault(t_error& err) {
  t_path sys;
  const t_path userList = t_userHooks::GetUserFile(c_listName);
  if (userList.IsEmpty()) return t_userHooks::NoUserFile(err, c_listName);
  t_scdLock lock;
  if (!lock.Lock(err)) return t_error::FAIL();
  if (userList.FileExists()) {
    t_iniParser ini;
    if (!ParseList(err, ini, userList)) {
      LogUnparsable(userList);
      return t_error::FAIL();
    }
    if (!IsVersion1(ListVersion(ini))) return t_error::SUCCEED();
    if (!DoConvV1toV2UserPath(err)) {
      crt_log(u"无法转换用户细胞词库");
      return t_error::FAIL();
    }
    return t_error::SUCCEED();
  }
  if (!SystemFolder(sys)) return err << u"获取系统目录失败";
  const t_path sysList(sys, c_listName);
  t_iniParser ini;
  if (!ParseList(err, ini, sysList)) {
    LogUnparsable(sysList);
    return t_error::FAIL();
  }
  // The system folder is converted before the copy, so the user receives the converted list.
  if (IsVersion1(ListVersion(ini)) && !DoConvV1toV2InstPath(err, sys)) return t_error::FAIL();
  if (!CopyIfExists(err, sysList, userList)) {
    crt_log(u"创建默认细胞词库失败");
    return t_error::FAIL();
  }
  // The second list is optional: one whose name does not fit is not made.
  const t_path userSecond = t_userHooks::GetUserFile(c_secondListName);
  if (!userSecond.IsEmpty() && !CopyIfExists(err, t_path(sys, c_secondListName), userSecond)) return t_error::FAIL();
  std::vector<t_str> paths;
  if (!GetFilePathInScdlist(err, userList, userSecond, paths, nullptr, nullptr)) return t_error::FAIL();
  return Build(err, paths, nullptr);
}

// Paths keep their order. Unreadable or rejected dictionaries are logged and skipped. The scd
// folder is created and the record is saved regardless of their outcome, and errors from those
// steps are ignored; only the folder, the lock and ExtDict_Build decide the result.
bool Build(t_error& err, const std::vector<t_str>& paths, const char16_t* folder) {
  InstallExtDictBuilder();
  t_path base;
  if (!ResolveFolder(folder, base)) return err << u"获取用户目录失败";
  t_scdLock lock;
  if (!lock.Lock(err)) return t_error::FAIL();
  {
    t_error ignored;
    if (!ScdFolder(base).FolderExists()) ScdFolder(base).CreateFolder(ignored, false);
  }
  t_heap heap(c_heapBlock);
  // A record whose name does not fit is not kept.
  ScdListFile record(t_userHooks::UserFileIn(base.sz(), c_buildRecordName).sz());
  const int n = static_cast<int>(paths.size());
  for (int i = 0; i < n; ++i) {
    ScdHeadMgr header;
    t_error ignored;
    const t_path path(paths[static_cast<size_t>(i)].sz());
    if (!header.Open(ignored, path)) {
      crt_log(u"细胞词库无法读取，不参与构造：%s", path.GetShortName());
      continue;
    }
    // Local dictionaries ("L" ids) come first, then the others; earlier
    // ones in the list weigh more.
    const char16_t* id = header.GetID();
    // For n = 3, a local id at i = 0 gets 3 and one at i = 2 gets 1, while another id at i = 1
    // gets -2. An empty id counts as local.
    const int order = id[0] != 0 && id[0] != u'L' ? -(n - i) : n - i;
    if (!n_convertor::ExtDict_AddSCD(ignored, heap, paths[static_cast<size_t>(i)].sz(), order)) {
      crt_log(u"细胞词库路径过长，不参与构造：%s", path.sz());
      continue;
    }
    record.Add(paths[static_cast<size_t>(i)].sz(), id, 0, header.GetVersion(), header.Enumernate(),
               header.GetWordCount());
  }
  {
    t_error ignored;
    // A failed save does not stop the build.
    record.Save(ignored);
  }
  return n_convertor::ExtDict_Build(err, heap, base.sz(), nullptr);
}

}  // namespace n_scd
