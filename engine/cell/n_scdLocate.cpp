/*
 * Locates cell dictionaries by the id in their header. FindAllFile lists one scd folder and opens
 * each header. FindScd and GetFilePathInScdlist build on it, going over the system folder and then
 * a user folder, so a user file replaces a system one with the same id. GetFilePathInScdlist first
 * fills a map keyed by id with empty paths. Each folder listing then fills in paths only for ids
 * already in the map, and the paths that were found are returned in key order.
 */
#include "cell/n_scdLocate.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/t_iniParser.h"
#include "cell/ScdHeadMgr.h"
#include "cell/n_scdFolder.h"

namespace n_scd {

namespace {

bool EndsWithZcel(const std::string& name) {
  constexpr std::string_view ext = ".zcel";
  // The name must be strictly longer than ".zcel", so a file named just ".zcel" is skipped.
  return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

// Each file's path and header id, for the id table of a resolution.
using t_idTable = std::map<std::u16string, std::u16string>;

// Only ids already in the table get a path; files with unlisted ids are ignored. A later call
// overwrites an earlier one, which is why the user folder is assigned after the system folder.
void AssignPaths(t_error& err, const t_path& folder, t_idTable& table) {
  std::vector<t_str> paths;
  std::vector<t_str> ids;
  FindAllFile(err, ScdFolder(folder), paths, ids);
  for (size_t i = 0; i < ids.size(); ++i) {
    auto it = table.find(ids[i].sz());
    if (it != table.end()) it->second = paths[i].sz();
  }
}

void AddListIds(t_iniParser& ini, t_idTable& table) {
  for (const t_listEntry& e : ReadEntries(ini))
    if (!e.id.IsEmpty()) table.emplace(e.id.sz(), u"");
}

}  // namespace

void FindAllFile(t_error& err, const t_path& scdFolder, std::vector<t_str>& paths, std::vector<t_str>& ids) {
  const std::string folder = ZVToUtf8(scdFolder.sz());
  if (folder.empty()) return;
  std::vector<std::string> names;
  std::error_code ec;
  // Any listing error ends the walk, keeping the names gathered so far; a missing folder yields no
  // names.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code statEc;
    // A file whose type cannot be read counts as not regular and is skipped.
    if (EndsWithZcel(name) && it->is_regular_file(statEc)) names.push_back(name);
  }
  // Sorting makes the result independent of directory order. When two files share an id, the one
  // later in name order wins in AssignPaths and FindScd.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const t_path path(scdFolder, ZVFromUtf8(name).c_str());
    ScdHeadMgr header;
    t_error ignored;
    if (!header.Open(ignored, path)) {
      // Left out of every result; the line names the file, not the folder,
      // which holds the user's name.
      crt_log(u"细胞词库无法读取，已跳过：%s", path.GetShortName());
      continue;
    }
    paths.emplace_back(path.sz());
    ids.emplace_back(header.GetID());
  }
  (void)err;
}

bool FindScd(const char16_t* id, t_path& out) {
  if (id == nullptr) return false;
  bool found = false;
  t_path folders[2];
  // The system folder is searched first. Every match overwrites out, so the last match in name
  // order in the user folder wins.
  const bool have[2] = {SystemFolder(folders[0]), CurrentUserFolder(folders[1])};
  for (int f = 0; f < 2; ++f) {
    if (!have[f]) continue;
    std::vector<t_str> paths;
    std::vector<t_str> ids;
    t_error ignored;
    FindAllFile(ignored, ScdFolder(folders[f]), paths, ids);
    for (size_t i = 0; i < ids.size(); ++i) {
      if (crt_wcscmp(ids[i].sz(), id) != 0) continue;
      out = t_path(paths[i].sz());
      found = true;
    }
  }
  return found;
}

bool GetFilePathInScdlist(t_error& err, const t_path& list, const t_path& secondList, std::vector<t_str>& out,
                          const char16_t* oneId, const char16_t* folder) {
  t_iniParser ini;
  if (!ParseList(err, ini, list)) return err << u"无法解析细胞词库列表";
  t_idTable table;
  // The always-built ids are added whatever UseCellDict says. A second list that fails to parse
  // adds nothing and is not an error.
  for (const char16_t* id : c_alwaysBuilt) table.emplace(id, u"");
  if (UseCellDict()) {
    AddListIds(ini, table);
    t_iniParser second;
    t_error ignored;
    if (ParseList(ignored, second, secondList)) AddListIds(second, table);
  }
  t_path sys;
  if (SystemFolder(sys)) AssignPaths(err, sys, table);
  t_path own;
  if (ResolveFolder(folder, own)) AssignPaths(err, own, table);
  if (oneId != nullptr) {
    auto it = table.find(oneId);
    // With oneId, out gets that id's file only if the id is in the set and its file was found.
    // Otherwise out is left unchanged, and the call still succeeds.
    if (it != table.end() && !it->second.empty()) out.emplace_back(it->second.c_str());
    return t_error::SUCCEED();
  }
  for (const auto& [id, path] : table)
    if (!path.empty()) out.emplace_back(path.c_str());
  return t_error::SUCCEED();
}

}  // namespace n_scd
