// Folders and versions, file operations, time and the stubs of the OS layer.
#include "base/ZVos.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>

#include "base/ZVEnvFolder.h"
#include "base/crt.h"
#include "jx_build_config.h"

namespace {

// Holds a function's last result for the calling thread: the returned
// pointer stays valid until the same function runs again on that thread.
template <int tag>
const char16_t* Keep(const std::string& utf8) {
  thread_local std::u16string kept;
  std::unique_ptr<char16_t, decltype(&std::free)> wide(crt_cstr2wcstr(utf8.c_str()), &std::free);
  if (!wide) return nullptr;
  kept = wide.get();
  return kept.c_str();
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// VERSION_ID of /etc/os-release without its quotes; empty when absent.
std::string DistributionVersion() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("VERSION_ID=")) continue;
    std::string value = line.substr(11);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  const int rc = type == FTW_DP ? ::rmdir(path) : ::unlink(path);
  return rc == 0 ? 0 : -1;
}

// Removes a file or a link (the link itself); a folder is left as it is,
// with everything in it (false, errno EISDIR).
bool RemoveFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  return ::unlink(path.c_str()) == 0;
}

// Removes a folder with all it contains, never following a link inside it;
// a file or a link there is removed as RemoveFile removes it.
bool RemoveTree(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  return ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

// Copies a regular file through a side file that is flushed and then renamed
// over the target, so the target is never seen half written. The copy is the
// user's alone (0600), whatever the source's mode.
bool CopyRegularFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const std::string side = to + ".zvcopy";
  ::unlink(side.c_str());
  const int out = ::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!ZVWriteAll(out, buffer, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ok = ok && ::fsync(out) == 0;
  ok = (::close(out) == 0) && ok;
  ::close(in);
  ok = ok && ::rename(side.c_str(), to.c_str()) == 0;
  if (!ok) ::unlink(side.c_str());
  return ok;
}

// A folder standing where a file is to go is never replaced: its content
// may be anything of the user's. A file or link there is replaced by the
// rename itself.
bool IsFolderTarget(const std::string& to) {
  struct stat st {};
  return ::lstat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sets the folder open as `fd` to 0700 when it is ours, then does the same
// for each folder below it, opened without following links. `depth` bounds
// the descent. Takes ownership of fd.
void TightenFolder(int fd, int depth) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return;
  }
  if ((st.st_mode & 07777) != 0700) ::fchmod(fd, 0700);
  if (depth <= 0) {
    ::close(fd);
    return;
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  while (const struct dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
    const int child = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child >= 0) TightenFolder(child, depth - 1);
  }
  ::closedir(dir);
}

}  // namespace

std::string ZVHomeFolder() {
  if (std::string home = ZVEnvFolder("HOME"); !home.empty()) return home;
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &pw, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

std::string ZVToUtf8(const char16_t* s) {
  std::unique_ptr<char, decltype(&std::free)> utf8(crt_wcstr2cstr(s), &std::free);
  return utf8 ? std::string(utf8.get()) : std::string();
}

std::u16string ZVFromUtf8(const std::string& utf8) {
  std::unique_ptr<char16_t, decltype(&std::free)> wide(crt_cstr2wcstr(utf8.c_str()), &std::free);
  return wide ? std::u16string(wide.get()) : std::u16string();
}

char16_t ZVPathSeperatorCharacter() { return u'/'; }

const char16_t* ZVPathSeperatorString() { return u"/"; }

const char16_t* ZVGetFullVersion() { return u"" JX_FULL_VERSION; }

const char16_t* ZVGetPlatformVersion() {
  struct utsname names {};
  const std::string release = ::uname(&names) == 0 ? names.release : "";
  return Keep<0>(DistributionVersion() + "(" + release + ")");
}

const char16_t* ZVGetSystemDictPath() {
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return nullptr;
  std::string path(exe, static_cast<size_t>(n));
  // <prefix>/bin/program -> <prefix>/share/jxinput
  for (int level = 0; level < 2; ++level) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return nullptr;
    path.resize(slash);
  }
  path += "/share/jxinput";
  if (!IsFolder(path)) return nullptr;
  return Keep<1>(path);
}

const char16_t* ZVGetAppDataPath() {
  const std::string root = ZVXdgFolder("XDG_DATA_HOME", ".local/share");
  return root.empty() ? nullptr : Keep<2>(root + "/JXInput");
}

ZVBOOL ZVCreateDirectory(const char16_t* path, void*) {
  const std::string p = ZVToUtf8(path);
  return !p.empty() && ::mkdir(p.c_str(), 0700) == 0;
}

void ZVTightenUserFolder(const char16_t* root) {
  std::string p = ZVToUtf8(root);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return;
  const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) TightenFolder(fd, 8);
}

ZVBOOL ZVMoveFileEx(const char16_t* from, const char16_t* to, ZVDWORD) {
  const std::string src = ZVToUtf8(from);
  const std::string dst = ZVToUtf8(to);
  if (src.empty() || dst.empty() || IsFolderTarget(dst)) return false;
  if (::rename(src.c_str(), dst.c_str()) == 0) return true;
  // Across file systems a move is a copy followed by removing the source.
  if (errno != EXDEV) return false;
  return CopyRegularFile(src, dst) && ::unlink(src.c_str()) == 0;
}

ZVBOOL ZVCopyFile(const char16_t* from, const char16_t* to, ZVBOOL) {
  const std::string src = ZVToUtf8(from);
  const std::string dst = ZVToUtf8(to);
  if (src.empty() || dst.empty() || IsFolderTarget(dst)) return false;
  return CopyRegularFile(src, dst);
}

ZVBOOL ZVDeleteFile(const char16_t* path) {
  const std::string p = ZVToUtf8(path);
  return !p.empty() && RemoveFile(p);
}

ZVBOOL ZVDeleteFolderTree(const char16_t* path) {
  const std::string p = ZVToUtf8(path);
  return !p.empty() && RemoveTree(p);
}

ZVBOOL ZVDeleteFolder(const char16_t*) { return false; }

ZVBOOL ZVCopyDir(const char16_t*, const char16_t*) { return false; }

ZVBOOL ZVSetFileAttributes(const char16_t*, ZVDWORD) { return true; }

ZVDWORD ZVGetTickCount() {
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  // Unsigned arithmetic wraps where the signed 32-bit count would.
  const uint32_t seconds = static_cast<uint32_t>(tv.tv_sec) - 1261440000u;
  return seconds * 1000u + static_cast<uint32_t>(tv.tv_usec / 1000);
}

ZVBOOL ZVQueryPerformanceCounter(int64_t* out) {
  if (out != nullptr) {
    struct timeval tv {};
    ::gettimeofday(&tv, nullptr);
    *out = static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
  }
  return true;
}

ZVBOOL ZVQueryPerformanceFrequency(int64_t* out) {
  if (out != nullptr) *out = 1000000;
  return true;
}

void ZVGetLocalTime(ZVSYSTEMTIME* record) {
  if (record == nullptr) return;
  const time_t now = std::time(nullptr);
  struct tm local {};
  if (::localtime_r(&now, &local) == nullptr) return;
  record->wYear = static_cast<uint16_t>(local.tm_year);
  record->wMonth = static_cast<uint16_t>(local.tm_mon);
  record->wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
  record->wDay = static_cast<uint16_t>(local.tm_mday);
  record->wHour = static_cast<uint16_t>(local.tm_hour);
  record->wMinute = static_cast<uint16_t>(local.tm_min);
  record->wSecond = static_cast<uint16_t>(local.tm_sec);
  record->wMilliseconds = 0;
}

void ZVSleep(ZVDWORD milliseconds) {
  struct timespec left {
    static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L
  };
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

ZVHANDLE ZVCreateFile(const char16_t*, ZVDWORD, ZVDWORD, void*, ZVDWORD, ZVDWORD, ZVHANDLE) { return nullptr; }
ZVBOOL ZVReadFile(ZVHANDLE, void*, ZVDWORD, ZVDWORD*, void*) { return 0; }
ZVBOOL ZVWriteFile(ZVHANDLE, const void*, ZVDWORD, ZVDWORD*, void*) { return true; }
ZVDWORD ZVSetFilePointer(ZVHANDLE, ZVLONG, ZVLONG*, ZVDWORD) { return 0; }
ZVBOOL ZVFlushFileBuffers(ZVHANDLE) { return 0; }
ZVDWORD ZVGetFileSize(ZVHANDLE, ZVDWORD*) { return 0; }
ZVHANDLE ZVCreateEvent(void*, ZVBOOL, ZVBOOL, const char16_t*) { return nullptr; }
ZVHANDLE ZVGetCurrentProcess() { return nullptr; }
ZVDWORD ZVGetLastError() { return 0; }
void ZVSetLastError(ZVDWORD) {}
void ZVOutputDebugString(const char16_t*) {}

void ZVDebugBreak() {
  // Stops only under a debugger; without one a trap would end the process.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("TracerPid:")) {
      if (std::atoi(line.c_str() + 10) != 0) ::raise(SIGTRAP);
      return;
    }
  }
}

bool ZVWriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
