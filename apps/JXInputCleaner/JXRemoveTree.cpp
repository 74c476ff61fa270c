/*
 * Removes files and folder trees through descriptors opened relative to each parent, and decides
 * what the root helper may remove. Each entry is checked with fstatat without following links, so
 * a link is unlinked and never entered. JXRemoveTree opens the parent folder and hands the last
 * path component to removeAt, which works depth first and removes the children before the folder.
 * JXRemoveInstallPaths passes each path through JXIsRemovableInstallPath, built on plainAbsolute
 * and inside, before removing it. JXFrameworkLinkPaths lists candidate link locations, and
 * JXRemoveFrameworkLinks unlinks only those whose stored target lies in one of the install paths.
 */
#include "JXRemoveTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Deeper trees than this are not ours; stop rather than run out of
// descriptors.
constexpr int kMaxDepth = 256;

// Removes the entry `name` of the folder open as `dirFd`.
bool removeAt(int dirFd, const char* name, int depth) {
  struct stat st {};
  // A missing entry counts as removed, and any other stat failure counts as a failure.
  // AT_SYMLINK_NOFOLLOW makes a link report itself as a link, so it goes to the unlink on the next
  // line.
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  // Files, links and every other non-folder are unlinked in place. If the entry vanished between
  // the stat and the unlink, that still counts as success.
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dirFd, name, 0) == 0 || errno == ENOENT;
  // Depth is 0 for the entry the caller named, so at most 256 nested folder levels are entered.
  // Anything deeper stays, and the result is false.
  if (depth >= kMaxDepth) return false;
  // O_NOFOLLOW: a folder swapped for a link after the check is not entered.
  const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // If the open fails, including when the folder became a link after the stat, nothing is touched
  // and the result is false.
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  // When fdopendir fails, fd is still ours to close. When it succeeds, closedir below closes fd.
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  // The call comes before `&& ok`, so every remaining child is still tried after one fails. The
  // failure is kept in ok.
  bool ok = true;
  while (const dirent* e = ::readdir(dir)) {
    const std::string child = e->d_name;
    if (child == "." || child == "..") continue;
    ok = removeAt(fd, child.c_str(), depth + 1) && ok;
  }
  ::closedir(dir);
  // The folder itself is removed last. This fails if anything inside stayed, and the result is
  // false if the folder or any child failed.
  return (::unlinkat(dirFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
}

bool plainAbsolute(const std::string& p) {
  // "/a/b" passes this check, while "/", "a/b" and "/a/" fail here.
  if (p.size() < 2 || p[0] != '/' || p.back() == '/') return false;
  size_t from = 1;
  // The check walks the components between slashes, and `<=` lets the last component, up to the
  // end of the string, be checked. "/a//b" gives an empty part, and "/a/./b" or "/a/../b" give a
  // dot part; all of these fail.
  while (from <= p.size()) {
    size_t to = p.find('/', from);
    if (to == std::string::npos) to = p.size();
    const std::string part = p.substr(from, to - from);
    if (part.empty() || part == "." || part == "..") return false;
    from = to + 1;
  }
  return true;
}

// `inner` lies strictly inside `outer`.
bool inside(const std::string& inner, const std::string& outer) {
  // The text must continue with "/" right after outer, so "/usr/local2" is not inside
  // "/usr/local". The length rule means "/usr/local/" with nothing after the slash is not inside
  // either.
  return inner.size() > outer.size() + 1 && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

}  // namespace

bool JXRemoveTree(const std::string& path) {
  if (path.empty()) return false;
  const size_t slash = path.find_last_of('/');
  // The path is split at its last slash. "/a" gives parent "/" and name "a", "x" gives parent ".",
  // and "/a/b/" gives an empty name, which the next line refuses.
  const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return false;
  const int dirFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A missing parent means nothing is there, so it counts as removed.
  if (dirFd < 0) return errno == ENOENT;
  const bool ok = removeAt(dirFd, name.c_str(), 0);
  ::close(dirFd);
  return ok;
}

bool JXIsRemovableInstallPath(const std::string& path, const std::string& prefix, const std::vector<std::string>& paths,
                              const std::vector<std::string>& sharedFolders) {
  // plainAbsolute refuses "/" because it is shorter than 2, so a prefix of "/" is accepted here by
  // name.
  if (!plainAbsolute(path) || !(prefix == "/" || plainAbsolute(prefix))) return false;
  // Because inside is strict, a path equal to the prefix is refused.
  if (prefix != "/" && !inside(path, prefix)) return false;
  for (const std::string& shared : sharedFolders)
    if (path == shared || inside(shared, path)) return false;
  for (const std::string& other : paths)
    if (inside(other, path)) return false;
  return true;
}

bool JXRemoveInstallPaths(const std::vector<std::string>& paths, const std::string& prefix,
                          const std::vector<std::string>& sharedFolders) {
  bool ok = true;
  for (const std::string& p : paths) {
    // A refused path makes the whole result false, but the paths after it are still processed.
    if (!JXIsRemovableInstallPath(p, prefix, paths, sharedFolders)) {
      ok = false;
      continue;
    }
    ok = JXRemoveTree(p) && ok;
  }
  return ok;
}

std::vector<std::string> JXFrameworkLinkPaths(const std::string& root) {
  // The two fixed locations come first. With root "" they are the running system's own paths.
  std::vector<std::string> links{root + "/usr/share/ibus/component/jxinput.xml",
                                 root + "/usr/lib/fcitx5/libjxinput.so"};
  const std::string lib = root + "/usr/lib";
  if (DIR* dir = ::opendir(lib.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      // /usr/lib/fcitx5 is already listed, so skipping it avoids a bogus /usr/lib/fcitx5/fcitx5
      // entry. Entries that are not folders are listed anyway, and the lstat in the removal skips
      // them. If /usr/lib cannot be read, only the two fixed entries are returned.
      if (name == "." || name == ".." || name == "fcitx5") continue;
      links.push_back(lib + "/" + name + "/fcitx5/libjxinput.so");
    }
    ::closedir(dir);
  }
  return links;
}

bool JXRemoveFrameworkLinks(const std::vector<std::string>& links, const std::vector<std::string>& paths) {
  bool ok = true;
  for (const std::string& link : links) {
    struct stat st {};
    // A location that is missing, or that holds something other than a symbolic link, is left
    // alone and does not change the result.
    if (::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
    char buffer[4096];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    // A target that fills the whole buffer may be truncated, so it is skipped rather than
    // compared.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) continue;
    const std::string target(buffer, static_cast<size_t>(n));
    bool ours = false;
    for (const std::string& p : paths)
      if (target == p || inside(target, p)) ours = true;
    // unlink removes the link, not its target. A link that is already gone counts as removed.
    if (ours && ::unlink(link.c_str()) != 0 && errno != ENOENT) ok = false;
  }
  return ok;
}
