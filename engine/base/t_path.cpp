/*
 * Implements t_path, a UTF-16 path string with '/' separators built on t_str. It composes paths
 * from sub-paths and dot suffixes, splits out the short name, type and parent, and performs
 * file-system operations through ZV and POSIX calls. Queries take views of the string and search
 * for the last '/' and '.', so a '.' before the last '/' is never the type. Creators first build
 * missing parents through GetParent and a recursive CreateFolder. DeleteAndBackup moves the file
 * into a Backup folder beside it under a time-stamped name that never overwrites an earlier
 * backup.
 */
#include "base/t_path.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/t_file.h"

namespace {

using View = std::u16string_view;

// The view borrows m_str and is valid only until m_str changes.
View ViewOf(const t_str& s) { return View(s.sz(), s.GetLength()); }

// Position of the last '/' or npos.
size_t LastSlash(View v) { return v.rfind(u'/'); }

// Position of the dot type's '.', or npos when the last '.' is not after
// the last '/'.
size_t DotTypePos(View v) {
  // Example: "a/b.c/d" has its dot at 3 and its slash at 5, so it has no type; "x.tar.gz" gives
  // the '.' before "gz".
  size_t dot = v.rfind(u'.');
  if (dot == View::npos) return View::npos;
  size_t slash = LastSlash(v);
  if (slash != View::npos && dot < slash) return View::npos;
  return dot;
}

char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool StatPath(const char16_t* path, struct stat* st) { return crt_wstat(path, st) == 0; }

// The path in UTF-8 for the few calls made here directly; empty on failure.
std::string Utf8(const char16_t* s) {
  std::unique_ptr<char, decltype(&free)> p(crt_wcstr2cstr(s), &free);
  return p ? std::string(p.get()) : std::string();
}

// Opens `dir` as a folder that belongs to this user and is not a link.
int OpenOwnFolder(const std::string& dir) {
  // O_NOFOLLOW refuses a link as the last component. fstat runs on the opened descriptor, so the
  // checks apply to the folder actually opened.
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return -1;
  }
  return fd;
}

// Moves `from` to the name `to` inside the folder `dirFd` only when no entry
// of that name exists; the check and the move are one step. EEXIST when the
// name is taken.
int MoveNoReplace(const std::string& from, int dirFd, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only a rejected flag falls back; any other error, EEXIST included, is returned as is.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace flag: a hard link never replaces.
  if (linkat(AT_FDCWD, from.c_str(), dirFd, to.c_str(), 0) != 0) return errno;
  // If the source cannot be removed, the new link is taken back so the file does not stay under
  // two names.
  if (unlink(from.c_str()) != 0) {
    int e = errno;
    unlinkat(dirFd, to.c_str(), 0);
    return e;
  }
  return 0;
}

}  // namespace

bool t_path::Fits(const char16_t* name) {
  if (name == nullptr) return false;
  const size_t units = View(name).size();
  // The name must be non-empty and shorter than c_nameUnits units.
  return units > 0 && units < static_cast<size_t>(c_nameUnits);
}

t_path::t_path() = default;

t_path::t_path(const char16_t* p0, const char16_t* p1, const char16_t* p2, const char16_t* p3, const char16_t* p4,
               const char16_t* p5)
    : m_str(p0) {
  // Each part goes through Append. Example: (u"/a", u"b", u".txt") gives "/a/b.txt".
  for (const char16_t* part : {p1, p2, p3, p4, p5}) {
    if (part != nullptr) Append(t_path(part));
  }
}

t_path::t_path(const t_path& base, const char16_t* p1, const char16_t* p2, const char16_t* p3, const char16_t* p4,
               const char16_t* p5)
    : m_str(base.m_str) {
  for (const char16_t* part : {p1, p2, p3, p4, p5}) {
    if (part != nullptr) Append(t_path(part));
  }
}

bool t_path::Append(const t_path& part) {
  if (part.sz()[0] == u'.') return AppendSuffix(part);
  return AppendSubpath(part);
}

bool t_path::AppendSuffix(const t_path& s) {
  View self = ViewOf(m_str);
  View suffix = ViewOf(s.m_str);
  // A suffix already at the end is not added again, so "/a/b.txt" plus ".txt" stays as it is.
  if (suffix.size() < self.size() && self.ends_with(suffix)) return true;
  m_str.Cat(s.sz());
  return true;
}

bool t_path::AppendSubpath(const t_path& s) {
  // "a" plus "b" and "a/" plus "b" both give "a/b"; an empty path plus "b" gives "b".
  if (!IsEmpty() && m_str.GetTail() != u'/') m_str.Cat(u"/");
  m_str.Cat(s.sz());
  return true;
}

t_path& t_path::operator+=(const t_path& part) {
  Append(part);
  return *this;
}

t_path t_path::operator+(const t_path& part) const {
  t_path out(*this);
  out.Append(part);
  return out;
}

void t_path::Reset() { m_str.Reset(); }

char16_t* t_path::AllocateBuffer(unsigned int n) { return m_str.AllocateBuffer(n); }

bool t_path::ReleaseBuffer() {
  m_str.ReleaseBuffer();
  View v = ViewOf(m_str);
  // One pair of surrounding double quotes is removed. An opening quote without a closing one fails
  // and leaves the text unchanged.
  if (v.empty() || v.front() != u'"') return true;
  if (v.size() < 2 || v.back() != u'"') return false;
  t_str inner;
  inner.NCopy(v.data() + 1, static_cast<unsigned int>(v.size() - 2));
  m_str = inner;
  return true;
}

bool t_path::FileExists() const {
  struct stat st;
  return StatPath(sz(), &st) && !S_ISDIR(st.st_mode);
}

bool t_path::FolderExists() const {
  struct stat st;
  View v = ViewOf(m_str);
  // A two-unit name ending in ':' is checked with a '/' appended.
  if (v.size() == 2 && v[1] == u':') {
    t_path withSlash(*this);
    withSlash.m_str.Cat(u"/");
    return StatPath(withSlash.sz(), &st) && S_ISDIR(st.st_mode);
  }
  if (v.size() == 2 && v[1] == u'/') return StatPath(sz(), &st);
  return StatPath(sz(), &st) && S_ISDIR(st.st_mode);
}

const char16_t* t_path::GetShortName() const {
  size_t slash = LastSlash(ViewOf(m_str));
  return slash == View::npos ? sz() : sz() + slash + 1;
}

const char16_t* t_path::GetDotType() const {
  size_t dot = DotTypePos(ViewOf(m_str));
  return dot == View::npos ? nullptr : sz() + dot;
}

bool t_path::GetShortNameWithoutType(t_str& out) const {
  View v = ViewOf(m_str);
  size_t slash = LastSlash(v);
  size_t start = slash == View::npos ? 0 : slash + 1;
  size_t dot = DotTypePos(v);
  size_t end = dot == View::npos ? v.size() : dot;
  out.NCopy(v.data() + start, static_cast<unsigned int>(end - start));
  return true;
}

// With no '/', or a '/' at index 0 or 1, the path itself is returned with false. A '/' after ':'
// is kept. Example: "/a/b" gives "/a", "x:/a" gives "x:/", and "/a" gives false.
bool t_path::GetParent(t_path& out) const {
  View v = ViewOf(m_str);
  size_t slash = LastSlash(v);
  if (slash == View::npos || slash <= 1) {
    out = *this;
    return false;
  }
  size_t keep = v[slash - 1] == u':' ? slash + 1 : slash;
  out.m_str.NCopy(v.data(), static_cast<unsigned int>(keep));
  return true;
}

t_str t_path::GetCompressName() const { return m_str; }

bool t_path::IsRoot() const { return GetLength() == 2 && sz()[1] == u'/'; }

bool t_path::IsShort() const { return GetLength() < 2 || sz()[1] != u':'; }

bool t_path::IsNetFolder() const { return false; }

bool t_path::Match(const t_path& other, e_modeMatch mode) const {
  switch (mode) {
    case e_matchWhole:
      return ViewOf(m_str) == ViewOf(other.m_str);
    case e_matchShortName:
      return View(GetShortName()) == View(other.GetShortName());
  }
  return false;
}

bool t_path::CheckSubpath(const t_path& other, bool direct) const {
  View self = ViewOf(m_str);
  View sub = ViewOf(other.m_str);
  // Example: self "/A" matches "/a/b", matches "/a/b/c" only when direct is false, and never
  // matches "/ab"; case folding is ASCII only.
  if (sub.size() <= self.size() || sub[self.size()] != u'/') return false;
  for (size_t i = 0; i < self.size(); ++i) {
    if (UpperAscii(self[i]) != UpperAscii(sub[i])) return false;
  }
  return !direct || sub.find(u'/', self.size() + 1) == View::npos;
}

bool t_path::GetFileSize(t_error& err, unsigned long& size) const {
  struct stat st;
  if (!StatPath(sz(), &st)) return err.FileError(u"无法取得文件大小", *this);
  if (S_ISDIR(st.st_mode)) return err.FileError(u"无法取得大小（对象为目录）", *this);
  size = static_cast<unsigned long>(st.st_size);
  return t_error::SUCCEED();
}

bool t_path::DeleteFile(t_error& err, bool reportMissing, bool) const {
  if (ZVDeleteFile(sz())) return t_error::SUCCEED();
  // Whatever still stands there (a folder is never removed here) is a
  // failure; only a name where nothing stands counts as deleted.
  struct stat st;
  const std::string path = Utf8(sz());
  const bool stands = !path.empty() && lstat(path.c_str(), &st) == 0;
  if (stands && S_ISDIR(st.st_mode)) return err.FileError(u"删除文件失败（对象为目录）", *this);
  if (reportMissing || stands) {
    return err(static_cast<int>(ZVGetLastError())).FileError(u"删除文件失败", *this);
  }
  return t_error::SUCCEED();
}

void t_path::DeleteFile_IgnoreError(bool unused) const {
  t_error err;
  // A failure goes to err.Assert; the caller sees no result.
  if (!DeleteFile(err, false, unused)) err.Assert();
}

bool t_path::DeleteFolder(t_error&, bool force) const {
  // force skips the existence check.
  if (force || FolderExists()) ZVDeleteFolder(sz());
  return t_error::SUCCEED();
}

void t_path::DeleteFolder_IgnoreError() const {
  t_error err;
  DeleteFolder(err, false);
}

bool t_path::CreateFolder(t_error& err, bool failIfExists) const {
  if (IsNetFolder()) return t_error::SUCCEED();
  if (FolderExists()) {
    if (failIfExists) return err.FileError(u"创建目录失败，目录已经存在", *this);
    return t_error::SUCCEED();
  }
  t_path parent;
  // Recursion stops where GetParent returns false.
  if (GetParent(parent) && !parent.CreateFolder(err, false)) return t_error::FAIL();
  // A folder that exists after a failed create was made by someone else in
  // the meantime, or named with a trailing '/': both are what was asked.
  if (!ZVCreateDirectory(sz(), nullptr) && !FolderExists()) {
    return err.FileError(u"创建目录失败", *this);
  }
  SetAccess();
  SetLowLabel();
  return t_error::SUCCEED();
}

bool t_path::CreateEmptyFile(t_error& err, bool failIfExists) const {
  if (FolderExists()) return err.FileError(u"创建文件失败：指定的对象是目录", *this);
  if (FileExists()) {
    if (failIfExists) return err.FileError(u"创建文件失败：已经存在", *this);
    return t_error::SUCCEED();
  }
  t_file file;
  if (!file.Open(err, *this, t_file::e_modeWrite)) return err << u"创建文件失败";
  file.Close();
  return t_error::SUCCEED();
}

bool t_path::CopyFileTo(t_error& err, const t_path& target, bool failIfExists) const {
  t_path parent;
  if (target.GetParent(parent) && !parent.CreateFolder(err, false)) return t_error::FAIL();
  if (!ZVCopyFile(sz(), target.sz(), failIfExists ? 1 : 0)) {
    return err.FileError(u"拷贝文件失败", *this, target);
  }
  target.SetAccess();
  target.SetLowLabel();
  return t_error::SUCCEED();
}

bool t_path::MoveFileTo(t_error& err, const t_path& target, bool failIfExists) const {
  t_path parent;
  if (target.GetParent(parent) && !parent.CreateFolder(err, false)) return t_error::FAIL();
  // Win32 move flags: replace-existing 1, copy-allowed 2, write-through 8.
  if (!ZVMoveFileEx(sz(), target.sz(), failIfExists ? 10 : 11)) {
    return err.FileError(u"移动文件失败", *this, target);
  }
  target.SetAccess();
  target.SetLowLabel();
  return t_error::SUCCEED();
}

// Example: "/d/report.txt" becomes "/d/Backup/report" + stamp + ".txt", then the "_2", "_3" forms
// up to 99. The loop stops at the first result other than EEXIST.
bool t_path::DeleteAndBackup(t_error& err) const {
  t_path parent;
  if (!GetParent(parent)) return err.FileError(u"备份文件失败：无法解析所在目录", *this);
  t_str name;
  GetShortNameWithoutType(name);
  const char16_t* type = GetDotType();

  t_str stamp;
  stamp.FormatTime(time(nullptr), u"_%Y%M%D_%h%m%s");
  name += stamp;

  t_path folder(parent, u"Backup");
  if (!folder.CreateFolder(err, false)) return err.FileError(u"备份文件失败", *this);
  // The move targets this descriptor, so the folder is not looked up by name again.
  int dirFd = OpenOwnFolder(Utf8(folder.sz()));
  if (dirFd < 0) return err.FileError(u"备份文件失败", folder);

  std::string from = Utf8(sz());
  int result = EEXIST;
  // An earlier backup of the same second keeps its name; this one counts on.
  for (unsigned int copy = 1; copy <= 99 && result == EEXIST; ++copy) {
    t_str leaf(name.sz());
    if (copy > 1) {
      leaf.Cat(u"_");
      leaf << copy;
    }
    if (type != nullptr) leaf += type;
    result = MoveNoReplace(from, dirFd, Utf8(leaf.sz()));
  }
  close(dirFd);
  if (result != 0) return err.FileError(u"备份文件失败", *this);
  return t_error::SUCCEED();
}

bool t_path::PurgeTempFlag(t_error&) {
  TrimRight();
  View v = ViewOf(m_str);
  size_t dot = DotTypePos(v);
  size_t end = dot == View::npos ? v.size() : dot;
  size_t slash = LastSlash(v);
  size_t nameStart = slash == View::npos ? 0 : slash + 1;
  // Example: "/d/a (2).txt" loses "(2)" and the space before it, giving "/d/a.txt". The marker
  // must lie inside the short name.
  if (end >= nameStart + 3) {
    char16_t open = v[end - 3];
    char16_t digit = v[end - 2];
    char16_t close = v[end - 1];
    bool mark = digit >= u'0' && digit <= u'9' && ((open == u'[' && close == u']') || (open == u'(' && close == u')'));
    if (mark) {
      m_str.DeleteFrom(static_cast<unsigned int>(end - 3), static_cast<unsigned int>(end));
      TrimRight();
    }
  }
  return t_error::SUCCEED();
}

void t_path::TrimRight() {
  View v = ViewOf(m_str);
  size_t dot = DotTypePos(v);
  View stem = v.substr(0, dot == View::npos ? v.size() : dot);
  View type = dot == View::npos ? View() : v.substr(dot);
  size_t first = stem.find_first_not_of(u' ');
  // A stem made only of spaces becomes empty; the type is kept as it is.
  stem = first == View::npos ? View() : stem.substr(first, stem.find_last_not_of(u' ') - first + 1);
  t_str out;
  out.NCopy(stem.data(), static_cast<unsigned int>(stem.size()));
  out.NCat(type.data(), static_cast<unsigned int>(type.size()));
  m_str = out;
}

bool t_path::SetAccess() const { return true; }

bool t_path::SetLowLabel() const {
  const char16_t* type = GetDotType();
  // Reports false only for a ".exe" type, compared case-insensitively; nothing changes on disk.
  return type == nullptr || crt_wcsicmp(type, u".exe") != 0;
}

t_pathTemp::~t_pathTemp() {
  // Errors are ignored; a file is tried before a folder.
  if (FileExists()) {
    DeleteFile_IgnoreError(false);
  } else if (FolderExists()) {
    DeleteFolder_IgnoreError();
  }
}
