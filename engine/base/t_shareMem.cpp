#include "base/t_shareMem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ZVCrossProcessDir.h"
#include "base/ZVos.h"
#include "base/n_byteCoding.h"
#include "base/n_crossProcessNames.h"

namespace {

void* MapFd(int fd, uint32_t size, int protection, int flags) {
  void* p = ::mmap(nullptr, size, protection, flags, fd, 0);
  return p == MAP_FAILED ? nullptr : p;
}

// An existing block file is used as it is only when its size and its header
// both match the block asked for.
bool IsBlockOfSize(int fd, uint32_t size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(size)) return false;
  unsigned char header[4];
  return ::pread(fd, header, sizeof(header), 0) == sizeof(header) &&
         n_byteCoding::Get32(header) == size - t_memSharableBase::c_headerSize;
}

// The shared flock that marks a block file as mapped by this process.
bool LockShared(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_SH) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The file still has its name: no remover took it first.
bool IsLinked(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// A fresh zero-filled block with its payload size, under a temporary name,
// flocked shared before it can be published; *lockFd keeps the file open.
void* BuildBlock(const ZVCrossProcessDir& dir, uint32_t size, std::string* temp, int* lockFd) {
  const int fd = dir.CreateTemp(temp);
  if (fd < 0) return nullptr;
  void* p =
      ::ftruncate(fd, size) == 0 && LockShared(fd) ? MapFd(fd, size, PROT_READ | PROT_WRITE, MAP_SHARED) : nullptr;
  if (p == nullptr) {
    ::close(fd);
    dir.Remove(*temp);
    return nullptr;
  }
  n_byteCoding::Set32(static_cast<unsigned char*>(p), size - t_memSharableBase::c_headerSize);
  *lockFd = fd;
  return p;
}

// The version n of a file named head + n + tail, n in decimal; -1 for any
// other name.
int64_t VersionOf(std::string_view name, std::string_view head, std::string_view tail) {
  if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return -1;
  const std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  if (digits.size() > 10) return -1;
  int64_t v = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

t_memSharableBase::~t_memSharableBase() { Destroy(); }

bool t_memSharableBase::Create(t_error& err, bool, const char16_t* name, bool, uint32_t size, const char16_t* dataFile,
                               uint32_t, uint32_t shareMode, uint32_t, uint32_t, t_blockMode mode) {
  if (m_handle != 0) return err << u"重复创建Filemap";
  if (dataFile != nullptr) return MapDataFile(dataFile, shareMode);
  if (size == 0) return err << u"not create of faking share mem";
  if (size < c_headerSize) return false;
  return mode == t_blockMode::processPrivate ? MapPrivateBlock(size) : MapNamedBlock(name, size);
}

void t_memSharableBase::Destroy() {
  if (m_address != nullptr) ::munmap(m_address, m_length);
  // Closing the file drops its shared flock: the block is no longer ours.
  if (m_lockFd >= 0) ::close(m_lockFd);
  m_lockFd = -1;
  m_length = 0;
  m_address = nullptr;
  m_handle = 0;
}

volatile int32_t* t_memSharableBase::InitWord() const {
  if (m_address == nullptr || m_length < c_headerSize) return nullptr;
  return reinterpret_cast<volatile int32_t*>(static_cast<char*>(m_address) + 4);
}

uint32_t t_memSharableBase::PayloadSize() const {
  if (m_address == nullptr || m_length < c_headerSize) return 0;
  return n_byteCoding::Get32(static_cast<const unsigned char*>(m_address));
}

void t_memSharableBase::SwapState(t_memSharableBase& other) {
  if (&other == this) return;
  std::swap(m_handle, other.m_handle);
  std::swap(m_address, other.m_address);
  std::swap(m_createdByMe, other.m_createdByMe);
  std::swap(m_length, other.m_length);
  std::swap(m_lockFd, other.m_lockFd);
}

void t_memSharableBase::Mapped(void* address, uint32_t length, bool createdByMe, int lockFd) {
  m_address = address;
  m_length = length;
  m_lockFd = lockFd;
  m_createdByMe = createdByMe ? 1 : 0;
  m_handle = -1;
}

bool t_memSharableBase::MapDataFile(const char16_t* path, uint32_t shareMode) {
  const std::string p = ZVToUtf8(path);
  const int fd = p.empty() ? -1 : ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool sizable =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && static_cast<uint64_t>(st.st_size) <= UINT32_MAX;
  const uint32_t length = sizable ? static_cast<uint32_t>(st.st_size) : 0;
  const int flags = shareMode == c_mapShared ? MAP_SHARED : MAP_PRIVATE;
  void* address = sizable ? MapFd(fd, length, PROT_READ, flags) : nullptr;
  ::close(fd);
  if (address == nullptr) return false;
  Mapped(address, length, true);
  return true;
}

void t_memSharableBase::AdviseSparseUse(const void* address, uint64_t length) {
  if (address != nullptr && length > 0) ::madvise(const_cast<void*>(address), length, MADV_NOHUGEPAGE);
}

// The mapping is private and never written, so dropping its pages loses
// nothing: a later read maps the file's page again.
void t_memSharableBase::ReleaseResidentPages(const void* address, uint64_t length) {
  if (address != nullptr && length > 0) ::madvise(const_cast<void*>(address), length, MADV_DONTNEED);
}

bool t_memSharableBase::MapPrivateBlock(uint32_t size) {
  void* address = MapFd(-1, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS);
  if (address == nullptr) return false;
  n_byteCoding::Set32(static_cast<unsigned char*>(address), size - c_headerSize);
  Mapped(address, size, true);
  return true;
}

bool t_memSharableBase::MapNamedBlock(const char16_t* name, uint32_t size) {
  std::string leaf;
  if (name == nullptr || !ZVCrossProcessDir::LeafName(ZVToUtf8(name), &leaf)) return false;
  ZVCrossProcessDir dir;
  if (!dir.IsValid()) return false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    bool replace = false;
    const int fd = dir.OpenExisting(leaf);
    if (fd >= 0) {
      if (!LockShared(fd)) {
        ::close(fd);
        return false;
      }
      // Removed or replaced before the flock was ours: look again.
      if (!IsLinked(fd)) {
        ::close(fd);
        continue;
      }
      void* address = IsBlockOfSize(fd, size) ? MapFd(fd, size, PROT_READ | PROT_WRITE, MAP_SHARED) : nullptr;
      if (address != nullptr) {
        Mapped(address, size, false, fd);
        return true;
      }
      ::close(fd);
      replace = true;
    } else if (errno != ENOENT) {
      return false;
    }
    std::string temp;
    int lockFd = -1;
    void* address = BuildBlock(dir, size, &temp, &lockFd);
    if (address == nullptr) return false;
    if (dir.Publish(temp, leaf, replace)) {
      Mapped(address, size, true, lockFd);
      return true;
    }
    const int saved = errno;
    ::munmap(address, size);
    ::close(lockFd);
    // Another process published the name first: use its block.
    if (replace || saved != EEXIST) return false;
  }
  return false;
}

int t_memSharableBase::RemoveUnmappedVersions(const char16_t* prefix, const char16_t* suffix, int64_t below) {
  std::string head;
  if (prefix == nullptr || suffix == nullptr || !ZVCrossProcessDir::LeafName(ZVToUtf8(prefix), &head)) return 0;
  const std::string tail = ZVToUtf8(suffix);
  ZVCrossProcessDir dir;
  if (!dir.IsValid()) return 0;
  std::vector<std::pair<int64_t, std::string>> versions;
  int64_t highest = -1;
  if (DIR* d = ::opendir(ZVCrossProcessDir::Path().c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const int64_t v = VersionOf(e->d_name, head, tail);
      if (v < 0) continue;
      highest = std::max(highest, v);
      versions.emplace_back(v, e->d_name);
    }
    ::closedir(d);
  }
  if (below <= 0) below = highest;
  int removed = 0;
  for (const auto& [version, leaf] : versions) {
    if (version >= below) continue;
    const int fd = dir.OpenExisting(leaf);
    if (fd < 0) continue;
    // A free exclusive flock: nobody maps the file. Holding it until the
    // name is gone makes a process that opens the file meanwhile wait, find
    // it unlinked and look again.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && IsLinked(fd)) {
      dir.Remove(leaf);
      ++removed;
    }
    ::close(fd);
  }
  return removed;
}

template <>
t_mutex t_memSharable_t<t_lockerMemSharable>::s_mutex(7);
template <>
bool t_memSharable_t<t_lockerMemSharable>::s_bInit = false;

template <>
bool t_memSharable_t<t_lockerMemSharable>::Init(t_error& err) {
  if (s_bInit) return true;
  // Makes and checks the cross-process folder; a folder that is refused makes
  // opening the mutex below fail.
  { ZVCrossProcessDir dir; }
  if (!s_mutex.Create(err, n_crossProcessNames::c_sharedBlocksMutex)) return err << u"t_filemap::Init失败";
  s_bInit = true;
  return true;
}

bool t_lockerMemSharable::Lock(t_error& err) {
  return t_mutex::t_locker::Lock(err, t_memSharable_t<t_lockerMemSharable>::s_mutex);
}
