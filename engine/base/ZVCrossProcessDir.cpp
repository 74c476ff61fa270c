#include "base/ZVCrossProcessDir.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "base/ZVEnvFolder.h"
#include "base/ZVos.h"
#include "base/crt.h"

namespace {

constexpr std::string_view c_tmpPrefix = "/tmp/";
constexpr const char* c_folderName = "com.zevra.inputmethod.jx";

// Where the fallback folders go; tests set a folder of their own.
std::string& TempRoot() {
  static std::string root = "/tmp";
  return root;
}

// A regular file or folder that the effective user owns.
bool IsOurs(int fd, bool folder) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (st.st_uid != ::geteuid()) return false;
  if (folder) return S_ISDIR(st.st_mode) && (st.st_mode & 0777) == 0700;
  return S_ISREG(st.st_mode);
}

// Whether `path` (without a trailing '/') is a real folder, not a link,
// that the effective user owns with no access for others.
bool IsOurFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 0777) == 0700;
}

// True the first time a process asks about `key`. The record is never
// freed: the folder is opened again by singletons that are destroyed at
// exit, after ordinary statics are gone.
bool FirstTimeFor(const std::string& key) {
  static std::mutex* lock = new std::mutex;
  static std::set<std::string>* logged = new std::set<std::string>;
  std::lock_guard<std::mutex> guard(*lock);
  return logged->insert(key).second;
}

// Logs once per process and folder why the folder is not used.
void LogRefused(const std::string& path, const char16_t* why) {
  if (!FirstTimeFor("refused:" + path)) return;
  crt_log(u"跨进程文件夹不可用：%s（%s）\n", ZVFromUtf8(path).c_str(), why);
}

// Logs once per process that `taken` is someone else's and `used` serves.
void LogTaken(const std::string& taken, const std::string& used) {
  if (!FirstTimeFor("taken:" + used)) return;
  crt_log(u"跨进程文件夹 %s 已被占用（不是当前用户的私有文件夹），改用 %s\n", ZVFromUtf8(taken).c_str(),
          ZVFromUtf8(used).c_str());
}

// The user's configuration folder of the programs ($XDG_CONFIG_HOME/JXInput,
// default ~/.config/JXInput), made private when missing; empty when it
// cannot be had.
std::string ConfigFolder() {
  const std::string base = ZVXdgFolder("XDG_CONFIG_HOME", ".config");
  if (base.empty()) return {};
  ::mkdir(base.c_str(), 0700);
  const std::string folder = base + "/JXInput";
  ::mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
  return folder;
}

// The file that names this user's fallback folder on this host: a home
// folder may be shared between machines, each with its own /tmp.
std::string PointerFile(const std::string& config) {
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof(host) - 1) != 0 || host[0] == '\0') std::snprintf(host, sizeof(host), "localhost");
  std::string name = host;
  for (char& c : name)
    if (c == '/') c = '_';
  return config + "/runtime-folder." + name;
}

// The fallback folders of this user: <root>/com.zevra.inputmethod.jx-<uid>-XXXXXX.
std::string FallbackPrefix() { return TempRoot() + "/" + c_folderName + "-" + std::to_string(::geteuid()) + "-"; }

// The folder the pointer file names, when it is one of this user's
// fallback folders and still usable; empty otherwise.
std::string ReadPointer(const std::string& pointer) {
  const int fd = ::open(pointer.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[PATH_MAX + 1];
  ssize_t n = -1;
  if (IsOurs(fd, false)) n = ::read(fd, buffer, sizeof(buffer));
  ::close(fd);
  if (n <= 0 || n > PATH_MAX) return {};
  std::string path(buffer, static_cast<size_t>(n));
  while (!path.empty() && (path.back() == '\n' || path.back() == '/')) path.pop_back();
  const std::string prefix = FallbackPrefix();
  if (!path.starts_with(prefix) || path.size() != prefix.size() + 6) return {};
  if (path.find('/', prefix.size()) != std::string::npos) return {};
  return IsOurFolder(path) ? path : std::string();
}

// Writes the pointer file through a side file renamed over it.
bool WritePointer(const std::string& pointer, const std::string& folder) {
  const std::string side = pointer + ".new";
  ::unlink(side.c_str());
  const int fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string text = folder + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(side.c_str(), pointer.c_str()) != 0) {
    ::unlink(side.c_str());
    return false;
  }
  return true;
}

// The fallback folder when the usual one is taken: the one the pointer
// file names, else a fresh private one made with mkdtemp and recorded
// there. Processes that start together agree under a lock on the pointer.
// Empty when none can be had.
std::string FallbackFolder(const std::string& taken) {
  const std::string config = ConfigFolder();
  if (config.empty()) {
    LogRefused(taken, u"已被占用，且没有可用的配置文件夹记录替代文件夹");
    return {};
  }
  const std::string pointer = PointerFile(config);
  if (std::string found = ReadPointer(pointer); !found.empty()) return found;
  const std::string lockPath = pointer + ".lock";
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    if (lock >= 0) ::close(lock);
    LogRefused(taken, u"已被占用，且无法锁定替代文件夹的记录");
    return {};
  }
  std::string found = ReadPointer(pointer);
  if (found.empty()) {
    std::string made = FallbackPrefix() + "XXXXXX";
    const bool madeFolder = ::mkdtemp(made.data()) != nullptr;
    if (madeFolder && WritePointer(pointer, made)) {
      found = made;
    } else {
      if (madeFolder) ::rmdir(made.c_str());
      LogRefused(made, madeFolder ? u"无法记录替代文件夹" : u"无法建立替代文件夹");
    }
  }
  ::close(lock);
  return found;
}

}  // namespace

std::string ZVCrossProcessDir::Path() {
  if (const std::string runtime = ZVEnvFolder("XDG_RUNTIME_DIR"); !runtime.empty())
    return runtime + "/" + c_folderName + "/";
  // Without a runtime folder: this user's folder in /tmp (made by the
  // constructor when missing). Another user can make it first (a folder or
  // a link): one that is there and not ours gives way to a private folder
  // of a fresh name.
  const std::string usual = TempRoot() + "/" + c_folderName + "-" + std::to_string(::geteuid());
  struct stat st {};
  if ((::lstat(usual.c_str(), &st) != 0 && errno == ENOENT) || IsOurFolder(usual)) return usual + "/";
  const std::string fallback = FallbackFolder(usual);
  if (fallback.empty()) return usual + "/";
  LogTaken(usual, fallback);
  return fallback + "/";
}

void ZVCrossProcessDir::SetTempRootForTesting(const std::string& root) { TempRoot() = root.empty() ? "/tmp" : root; }

bool ZVCrossProcessDir::LeafName(std::string_view name, std::string* leaf) {
  if (name.starts_with(c_enginePrefix))
    name.remove_prefix(c_enginePrefix.size());
  else if (name.starts_with(c_tmpPrefix))
    name.remove_prefix(c_tmpPrefix.size());
  if (name.empty() || name == "." || name == ".." || name.size() > NAME_MAX) return false;
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  leaf->assign(name);
  return true;
}

namespace {

// Opens `path` (no trailing '/'), making it when missing; -1, logged by
// name, when it cannot be made or opened or is not a private folder of ours.
int OpenFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    LogRefused(path, u"无法建立");
    return -1;
  }
  // Without the trailing '/': with it the system would follow a link there
  // despite O_NOFOLLOW.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    LogRefused(path, u"无法打开，或是链接");
    return -1;
  }
  if (!IsOurs(fd, true)) {
    ::close(fd);
    LogRefused(path, u"不属于当前用户，或对其他用户开放");
    return -1;
  }
  return fd;
}

}  // namespace

ZVCrossProcessDir::ZVCrossProcessDir() {
  std::string path = Path();
  path.pop_back();
  m_fd = OpenFolder(path);
  if (m_fd >= 0) return;
  // Taken between the look and the making: the fallback's turn.
  std::string again = Path();
  again.pop_back();
  if (again != path) m_fd = OpenFolder(again);
}

ZVCrossProcessDir::~ZVCrossProcessDir() {
  if (m_fd >= 0) ::close(m_fd);
}

int ZVCrossProcessDir::OpenExisting(const std::string& leaf) const {
  if (m_fd < 0) return -1;
  const int fd = ::openat(m_fd, leaf.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (!IsOurs(fd, false)) {
    ::close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

int ZVCrossProcessDir::CreateTemp(std::string* tempLeaf) const {
  static std::atomic<unsigned> counter{0};
  if (m_fd < 0) return -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A name left behind by a process that died with a recycled pid only
    // costs another attempt.
    *tempLeaf = ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::openat(m_fd, tempLeaf->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool ZVCrossProcessDir::Publish(const std::string& tempLeaf, const std::string& leaf, bool replace) const {
  if (m_fd < 0) return false;
  if (replace) {
    if (::renameat(m_fd, tempLeaf.c_str(), m_fd, leaf.c_str()) == 0) return true;
    const int saved = errno;
    Remove(tempLeaf);
    errno = saved;
    return false;
  }
  const bool linked = ::linkat(m_fd, tempLeaf.c_str(), m_fd, leaf.c_str(), 0) == 0;
  const int saved = errno;
  Remove(tempLeaf);
  errno = saved;
  return linked;
}

void ZVCrossProcessDir::Remove(const std::string& leaf) const {
  if (m_fd >= 0) ::unlinkat(m_fd, leaf.c_str(), 0);
}
