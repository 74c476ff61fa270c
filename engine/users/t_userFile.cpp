/*
 * Resolves data-file names against the system folder and a user's folder. FoldersOf turns an order
 * value into up to two folders, and Candidate builds the file's path in one folder. Expand and
 * FindFile then test those candidates in order. Folder paths come from the user manager singleton,
 * and user file paths from its GetUserFile. CopyFileToUserDir and CreateFolder write into a user's
 * folder.
 */
#include "users/t_userFile.h"

#include "base/t_userHooks.h"
#include "users/UserManager.h"

namespace {

struct t_order {
  t_userFile::e_dir first;
  t_userFile::e_dir second;
};

// Only the four order values name folders. e_none or any other value gives no folder, so searches
// with it fail at once.
t_order FoldersOf(t_userFile::e_dir order) {
  switch (order) {
    case t_userFile::e_sys:
      return {t_userFile::e_sys, t_userFile::e_none};
    case t_userFile::e_sysThenUser:
      return {t_userFile::e_sys, t_userFile::e_user};
    case t_userFile::e_user:
      return {t_userFile::e_user, t_userFile::e_none};
    case t_userFile::e_userThenSys:
      return {t_userFile::e_user, t_userFile::e_sys};
    default:
      return {t_userFile::e_none, t_userFile::e_none};
  }
}

// Empty when the user has no folder.
t_path FolderOf(t_userFile::e_dir dir, std::uint32_t uid) {
  t_path folder;
  // The system folder does not depend on uid.
  if (dir == t_userFile::e_sys)
    UserManagerSingleton()->GetSysDir(folder);
  else
    UserManagerSingleton()->GetUserDir(folder, uid);
  return folder;
}

// The file in that folder; empty, and never looked for, when there is no
// folder: the bare name would be a file of the working folder. A user's
// file is named as every user file is (empty when it does not fit either).
t_path Candidate(t_userFile::e_dir dir, std::uint32_t uid, const char16_t* subFolder, const char16_t* name) {
  const bool sub = subFolder != nullptr && subFolder[0] != 0;
  if (dir == t_userFile::e_user) {
    const UserManager* users = UserManagerSingleton();
    return sub ? users->GetUserFile(uid, subFolder, name) : users->GetUserFile(uid, name);
  }
  t_path candidate = FolderOf(dir, uid);
  if (candidate.IsEmpty()) return candidate;
  // With a folder of /sys, subFolder "dict" and name "a.bin", the result is the folder, then dict,
  // then a.bin.
  if (sub) candidate.AppendSubpath(t_path(subFolder));
  candidate.AppendSubpath(t_path(name));
  return candidate;
}

}  // namespace

bool t_userFile::Expand(t_error& err, e_dir order, t_path& path, std::uint32_t uid, bool mustExist,
                        const char16_t* subFolder) {
  const t_order folders = FoldersOf(order);
  // Tries the first folder, then the second; a second folder of e_none ends the loop. When
  // mustExist is false, the first non-empty candidate wins even if the file is absent.
  for (e_dir dir : {folders.first, folders.second}) {
    if (dir == e_none) break;
    t_path candidate = Candidate(dir, uid, subFolder, path.sz());
    if (!candidate.IsEmpty() && (!mustExist || candidate.FileExists())) {
      path = candidate;
      return true;
    }
  }
  // path is left as it was, and the message names the relative path that was searched.
  return err << u"找不到文件: " << path.sz();
}

t_userFile::e_dir t_userFile::FindFile(e_dir order, const char16_t* name, std::uint32_t uid) {
  const t_order folders = FoldersOf(order);
  // A null name or an order without folders finds nothing.
  if (folders.first == e_none || name == nullptr) return e_none;
  const bool inFirst = Candidate(folders.first, uid, nullptr, name).FileExists();
  if (folders.second == e_none) return inFirst ? folders.first : e_none;
  const bool inSecond = Candidate(folders.second, uid, nullptr, name).FileExists();
  // A file found in both folders returns the order value itself (2 or 4), which the enum doubles
  // as "in both". With e_userThenSys, a file in both gives e_userThenSys and a file only in the
  // system folder gives e_sys.
  if (inFirst && inSecond) return order;
  if (inFirst) return folders.first;
  return inSecond ? folders.second : e_none;
}

bool t_userFile::CopyFileToUserDir(t_error& err, const t_path& source, const char16_t* subFolder, std::uint32_t uid) {
  // The copy keeps the source's short name: a source named a.dic becomes a.dic in the user's
  // folder, inside subFolder when one is given.
  const t_path target = Candidate(e_user, uid, subFolder, source.GetShortName());
  if (target.IsEmpty()) return t_userHooks::NoUserFile(err, source.GetShortName());
  // The copy makes the target's folder.
  if (!source.CopyFileTo(err, target, false)) return err << u"拷贝文件失败";
  return true;
}

bool t_userFile::CreateFolder(t_error& err, const char16_t* subFolder, std::uint32_t uid) {
  // Works from the bare user folder rather than GetUserFile. An empty folder fails before anything
  // is created.
  t_path folder = FolderOf(e_user, uid);
  if (folder.IsEmpty()) return err << u"拷贝文件失败：无法获取用户目录";
  if (subFolder != nullptr && subFolder[0] != 0) folder.AppendSubpath(t_path(subFolder));
  if (!folder.CreateFolder(err, false)) return err << u"创建用户目录失败：" << (subFolder != nullptr ? subFolder : u"");
  return true;
}
