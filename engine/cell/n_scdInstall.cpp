#include "cell/n_scdInstall.h"

#include <span>
#include <vector>

#include "base/crt.h"
#include "base/t_file.h"
#include "base/t_iniParser.h"
#include "base/t_userHooks.h"
#include "cell/ScdHeadMgr.h"
#include "cell/n_scdFolder.h"
#include "cell/n_scdUpdate.h"
#include "cell/t_scdLock.h"

namespace n_scd {

namespace {

// The entries that carry over into a rewritten list: those with an id key,
// less those of dropId.
std::vector<t_listEntry> KeptEntries(t_iniParser& ini, const char16_t* dropId) {
  std::vector<t_listEntry> kept;
  for (const t_listEntry& e : ReadEntries(ini)) {
    if (!e.hasId || (dropId != nullptr && crt_wcscmp(e.id.sz(), dropId) == 0)) continue;
    kept.push_back(e);
  }
  return kept;
}

bool SameFolder(const t_path& file, const t_path& folder) {
  t_path parent;
  if (!file.GetParent(parent)) return false;
  t_path a(parent);
  t_path b(folder);
  a.TrimRight();
  b.TrimRight();
  return crt_wcscmp(a.sz(), b.sz()) == 0;
}

}  // namespace

bool ScdIsInstalled(t_error& err, const t_path& list, const char16_t* id, bool& installed) {
  installed = false;
  t_iniParser ini;
  if (!ParseList(err, ini, list) || !HasListSection(ini)) return t_error::FAIL();
  for (const t_listEntry& e : ReadEntries(ini)) {
    if (id != nullptr && crt_wcscmp(e.id.sz(), id) == 0) {
      installed = true;
      break;
    }
  }
  return t_error::SUCCEED();
}

bool InstallScd(t_error& err, const char16_t* source, const char16_t* folder) {
  const t_path from(source != nullptr ? source : u"");
  if (from.IsEmpty() || !from.FileExists()) return err << u"细胞词库文件不存在";
  t_fileBufRead file;
  if (!file.Open(err, from)) return err << u"无法打开细胞词库";
  ScdHeadMgr header;
  if (!header.Open(err, file)) return t_error::FAIL();
  // The id names the stored file; the body must be whole, or the dictionary
  // would only fail later, at every build.
  if (!IsSafeId(header.GetID())) return err << u"细胞词库的ID不合法";
  if (!header.BodyMatchesDigest()) return err << u"细胞词库文件已损坏";

  t_path base;
  if (!ResolveFolder(folder, base)) return err << u"获取用户目录失败";
  t_scdLock lock;
  if (!lock.Lock(err)) return t_error::FAIL();
  const t_path target = ScdFile(base, header.GetID());
  // A dictionary whose stored name the build could not keep whole would be
  // listed and never built: it is refused before anything is written.
  if (!t_path::Fits(target.sz()))
    return err(u"细胞词库路径过长（须少于%d个字符），无法安装：%s", t_path::c_nameUnits, target.sz());
  const t_path list = t_userHooks::UserFileIn(base.sz(), c_listName);
  if (list.IsEmpty()) return t_userHooks::NoUserFile(err, c_listName);
  if (!list.FileExists() && !SaveListV2(err, list, {}, false)) return t_error::FAIL();
  bool installed = false;
  if (!ScdIsInstalled(err, list, header.GetID(), installed)) return t_error::FAIL();

  if (!SameFolder(from, ScdFolder(base))) {
    if (!ScdFolder(base).FolderExists() && !ScdFolder(base).CreateFolder(err, false)) return t_error::FAIL();
    // The bytes that were checked are the ones stored, replacing the file
    // whole.
    const std::span<const unsigned char> bytes(file.GetBuffer(), file.GetFileSize());
    if (!t_fileWrite::WriteReplacing(err, target, {bytes})) return err << u"细胞词库文件复制失败";
  }

  t_iniParser ini;
  if (!ParseList(err, ini, list) || !HasListSection(ini)) return err << u"无法解析细胞词库列表";
  std::vector<t_listEntry> entries = KeptEntries(ini, nullptr);
  if (!installed) {
    t_listEntry e;
    e.id = header.GetID();
    e.name = header.GetName();
    e.type = header.GetType();
    entries.push_back(e);
  }
  if (!SaveListV2(err, list, entries, false)) return t_error::FAIL();
  SwitchCellDictOn();
  return t_error::SUCCEED();
}

bool DeleteScd(t_error& err, const char16_t* id, const char16_t* folder) {
  if (!IsSafeId(id)) return err << u"细胞词库的ID不合法";
  t_path base;
  if (!ResolveFolder(folder, base)) return err << u"获取用户目录失败";
  t_scdLock lock;
  if (!lock.Lock(err)) return t_error::FAIL();
  // Without a list the dictionary stays, installed as it was.
  const t_path list = t_userHooks::UserFileIn(base.sz(), c_listName);
  if (list.IsEmpty()) return t_userHooks::NoUserFile(err, c_listName);
  const t_path file = ScdFile(base, id);
  if (!file.FileExists()) return err << u"细胞词库文件不存在";
  if (!file.DeleteFile(err, true)) return t_error::FAIL();
  t_iniParser ini;
  if (!ParseList(err, ini, list) || !HasListSection(ini)) return err << u"无法解析细胞词库列表";
  if (!SaveListV2(err, list, KeptEntries(ini, id), false)) return t_error::FAIL();
  if (!UpdateScd(err, folder)) return t_error::FAIL();
  SwitchCellDictOn();
  return t_error::SUCCEED();
}

}  // namespace n_scd
