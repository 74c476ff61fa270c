/*
 * Moves the cell dictionaries of version-1 folders to the version-2 layout, where each file is
 * scd/{id}.zcel and scdlist.ini names it by id. A file with an empty header id gets a fresh local
 * id written into its header by ConvV1toV2LocalScd. Any other file is moved to the name of its id.
 * Both folder passes record which old path became which id, then rebuild the list. Each entry is
 * taken by its id or, through that record, by its filename, with name and type from the headers.
 * The user pass leaves a list already at version 2 alone; the install-folder pass always rewrites
 * the list.
 */
#include "cell/n_scdMigrate.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/crt.h"
#include "base/t_file.h"
#include "base/t_iniParser.h"
#include "base/t_userHooks.h"
#include "cell/SCDFileHeader.h"
#include "cell/ScdHeadMgr.h"
#include "cell/n_scdFolder.h"
#include "cell/n_scdLocate.h"

namespace n_scd {

namespace {

using t_textMap = std::map<std::u16string, std::u16string>;

// The name and type of one header, kept per id for the rewritten list.
struct t_headerInfo {
  std::u16string name, type;
};

// Moves a dictionary to {folder}/scd/{id}.zcel unless it is there already.
bool MoveToId(t_error& err, const t_path& path, const t_path& folder, const char16_t* id) {
  const t_path target = ScdFile(folder, id);
  // A file already at its target path is left where it is.
  if (crt_wcscmp(path.sz(), target.sz()) == 0) return true;
  return path.MoveFileTo(err, target, false);
}

// Fills a list entry's name and type from the file of its id, if found.
t_listEntry CompletedEntry(const std::u16string& id) {
  t_listEntry e;
  e.id = id.c_str();
  t_path file;
  ScdHeadMgr header;
  t_error ignored;
  // FindScd searches the system folder and then the user folder. When neither holds the id, the
  // entry keeps its id with an empty name and type.
  if (FindScd(id.c_str(), file) && header.Open(ignored, file)) {
    e.name = header.GetName();
    e.type = header.GetType();
  }
  return e;
}

}  // namespace

bool ConvV1toV2LocalScd(t_error& err, const t_path& path, t_str& id, bool rename) {
  t_fileBufRead file;
  // Files shorter than the fixed header are refused, since the body starts right after the header.
  if (!file.Open(err, path) || file.GetFileSize() < SCDFileHeader::c_size) return err << u"读细胞词库文件头失败";
  t_path folder;
  if (!path.GetParent(folder)) return err << u"无法确定细胞词库目录";
  // The fresh id is drawn against the file's own folder, so it matches no file already there.
  const t_str fresh = MakeLocalId(&folder);
  std::vector<unsigned char> head(file.GetBuffer(), file.GetBuffer() + SCDFileHeader::c_size);
  // The id field has a fixed size and starts zero-filled, so the new id is padded with NULs and
  // none of the old id's bytes remain.
  char16_t field[SCDFileHeader::c_idUnits] = {};
  crt_wcscpy_s(field, SCDFileHeader::c_idUnits, fresh.sz());
  // Only the id field of the copied header changes; the other header bytes and the body are
  // written as they were read.
  std::memcpy(head.data() + offsetof(SCDFileHeader, id), field, sizeof field);
  const std::span<const unsigned char> body(file.GetBuffer() + SCDFileHeader::c_size,
                                            file.GetFileSize() - SCDFileHeader::c_size);
  // The new header goes to the target name; the old file goes only once the
  // new one is complete.
  const t_path target = rename ? t_path(folder, fresh.sz(), u".zcel") : path;
  if (!t_fileWrite::WriteReplacing(err, target, {std::span<const unsigned char>(head), body}))
    return err << u"细胞词库文件写入失败";
  // The old file is deleted only after the new one is written, and only when the names differ. A
  // failed delete is ignored and leaves both files in place.
  if (rename && crt_wcscmp(target.sz(), path.sz()) != 0) path.DeleteFile_IgnoreError();
  id = fresh;
  return t_error::SUCCEED();
}

bool DoConvV1toV2UserPath(t_error& err) {
  t_path user;
  if (!CurrentUserFolder(user)) return err << u"获取用户目录失败";
  std::vector<t_str> paths;
  std::vector<t_str> ids;
  FindAllFile(err, ScdFolder(user), paths, ids);
  t_textMap idOfPath;
  std::map<std::u16string, int> versionOfId;
  for (size_t i = 0; i < paths.size(); ++i) {
    const t_path path(paths[i].sz());
    ScdHeadMgr header;
    t_error ignored;
    if (!header.Open(ignored, path)) continue;
    // A file with an empty header id gets a fresh id and a new name. It is recorded under its old
    // path, so a version-1 entry that names it by filename can find it.
    if (ids[i].IsEmpty()) {
      t_str fresh;
      if (ConvV1toV2LocalScd(ignored, path, fresh, true)) idOfPath[paths[i].sz()] = fresh.sz();
      continue;
    }
    if (!IsSafeId(ids[i].sz())) continue;
    const std::u16string id = ids[i].sz();
    auto seen = versionOfId.find(id);
    // For a duplicate id, only a strictly newer header version is moved. With versions 3 and then
    // 2, the second file is skipped and keeps its old name.
    if (seen != versionOfId.end() && header.GetVersion() <= seen->second) continue;
    versionOfId[id] = header.GetVersion();
    if (MoveToId(ignored, path, user, id.c_str())) idOfPath[paths[i].sz()] = id;
  }

  const t_path list = t_userHooks::UserFileIn(user.sz(), c_listName);
  // Without a list there is nothing to rewrite, and the files already moved stay moved.
  if (list.IsEmpty() || !list.FileExists()) return t_error::SUCCEED();
  t_iniParser ini;
  if (!ParseList(err, ini, list)) return err << u"无法解析细胞词库列表";
  const char16_t* version = ListVersion(ini);
  // A list already at version 2 is kept as it is.
  if (version != nullptr && crt_wcscmp(version, u"2") == 0) return t_error::SUCCEED();
  std::vector<t_listEntry> entries;
  for (const t_listEntry& old : ReadEntries(ini)) {
    std::u16string id;
    // An entry's id key comes first. Its filename is used only when the id is empty, and it must
    // match the old path exactly as FindAllFile spelled it.
    if (!old.id.IsEmpty()) {
      id = old.id.sz();
    } else if (!old.filename.IsEmpty()) {
      auto it = idOfPath.find(old.filename.sz());
      if (it != idOfPath.end()) id = it->second;
    }
    if (!id.empty()) entries.push_back(CompletedEntry(id));
  }
  // Saved with an empty filename key on every entry.
  return SaveListV2(err, list, entries, true);
}

bool DoConvV1toV2InstPath(t_error& err, const t_path& folder) {
  std::vector<t_str> paths;
  std::vector<t_str> ids;
  FindAllFile(err, ScdFolder(folder), paths, ids);
  t_textMap idOfPath;
  std::map<std::u16string, t_headerInfo> infoOfId;
  for (size_t i = 0; i < paths.size(); ++i) {
    const t_path path(paths[i].sz());
    ScdHeadMgr header;
    t_error ignored;
    if (!header.Open(ignored, path)) continue;
    t_str id = ids[i];
    if (id.IsEmpty()) {
      if (!ConvV1toV2LocalScd(ignored, path, id, true)) continue;
    } else if (!IsSafeId(id.sz()) || !MoveToId(ignored, path, folder, id.sz())) {
      continue;
    }
    idOfPath[paths[i].sz()] = id.sz();
    infoOfId[id.sz()] = {header.GetName(), header.GetType()};
  }

  // The list is {folder}/scdlist.ini taken directly, and it must parse: a missing list fails here.
  const t_path list(folder, c_listName);
  t_iniParser ini;
  if (!ParseList(err, ini, list)) return err << u"无法解析细胞词库列表";
  std::vector<t_listEntry> entries;
  for (const t_listEntry& old : ReadEntries(ini)) {
    std::u16string id;
    // An entry with a filename key, even an empty one, is resolved only through the moved files.
    // An entry without the key keeps its id as written.
    if (old.hasFilename) {
      auto it = idOfPath.find(old.filename.sz());
      if (it != idOfPath.end()) id = it->second;
    } else {
      id = old.id.sz();
    }
    if (id.empty()) continue;
    t_listEntry e;
    e.id = id.c_str();
    auto info = infoOfId.find(id);
    if (info != infoOfId.end()) {
      e.name = info->second.name.c_str();
      e.type = info->second.type.c_str();
    }
    entries.push_back(e);
  }
  // Written without filename keys.
  return SaveListV2(err, list, entries, false);
}

}  // namespace n_scd
