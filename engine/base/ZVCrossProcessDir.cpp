#include "base/ZVCrossProcessDir.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

constexpr std::string_view c_tmpPrefix = "/tmp/";
constexpr const char* c_folderName = "com.zevra.inputmethod.jx";

// A regular file or folder that the effective user owns.
bool IsOurs(int fd, bool folder) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (st.st_uid != ::geteuid()) return false;
  if (folder) return S_ISDIR(st.st_mode) && (st.st_mode & 0777) == 0700;
  return S_ISREG(st.st_mode);
}

}  // namespace

std::string ZVCrossProcessDir::Path() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/" + c_folderName + "/";
  return std::string("/tmp/") + c_folderName + "-" + std::to_string(::geteuid()) + "/";
}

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

ZVCrossProcessDir::ZVCrossProcessDir() {
  // Without the trailing '/': with it the system would follow a link there
  // despite O_NOFOLLOW.
  std::string path = Path();
  path.pop_back();
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (!IsOurs(fd, true)) {
    ::close(fd);
    return;
  }
  m_fd = fd;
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
