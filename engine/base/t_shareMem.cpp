#include "base/t_shareMem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/ZVCrossProcessDir.h"
#include "base/ZVos.h"

namespace {

uint32_t ReadLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteLe32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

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
         ReadLe32(header) == size - t_memSharableBase::c_headerSize;
}

// A fresh zero-filled block with its payload size, under a temporary name.
void* BuildBlock(const ZVCrossProcessDir& dir, uint32_t size, std::string* temp) {
  const int fd = dir.CreateTemp(temp);
  if (fd < 0) return nullptr;
  void* p = ::ftruncate(fd, size) == 0 ? MapFd(fd, size, PROT_READ | PROT_WRITE, MAP_SHARED) : nullptr;
  ::close(fd);
  if (p == nullptr) {
    dir.Remove(*temp);
    return nullptr;
  }
  WriteLe32(static_cast<unsigned char*>(p), size - t_memSharableBase::c_headerSize);
  return p;
}

}  // namespace

t_memSharableBase::~t_memSharableBase() { Destroy(); }

bool t_memSharableBase::Create(t_error& err, bool, const char16_t* name, bool, uint32_t size,
                               const char16_t* dataFile, uint32_t, uint32_t shareMode, uint32_t,
                               uint32_t, t_blockMode mode) {
  if (m_handle != 0) return err << u"重复创建Filemap";
  if (dataFile != nullptr) return MapDataFile(dataFile, shareMode);
  if (size == 0) return err << u"not create of faking share mem";
  if (size < c_headerSize) return false;
  return mode == t_blockMode::processPrivate ? MapPrivateBlock(size) : MapNamedBlock(name, size);
}

void t_memSharableBase::Destroy() {
  if (m_address != nullptr) ::munmap(m_address, m_length);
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
  return ReadLe32(static_cast<const unsigned char*>(m_address));
}

void t_memSharableBase::SwapState(t_memSharableBase& other) {
  if (&other == this) return;
  std::swap(m_handle, other.m_handle);
  std::swap(m_address, other.m_address);
  std::swap(m_createdByMe, other.m_createdByMe);
  std::swap(m_length, other.m_length);
}

void t_memSharableBase::Mapped(void* address, uint32_t length, bool createdByMe) {
  m_address = address;
  m_length = length;
  m_createdByMe = createdByMe ? 1 : 0;
  m_handle = -1;
}

bool t_memSharableBase::MapDataFile(const char16_t* path, uint32_t shareMode) {
  const std::string p = ZVToUtf8(path);
  const int fd = p.empty() ? -1 : ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool sizable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                       static_cast<uint64_t>(st.st_size) <= UINT32_MAX;
  const uint32_t length = sizable ? static_cast<uint32_t>(st.st_size) : 0;
  const int flags = shareMode == c_mapShared ? MAP_SHARED : MAP_PRIVATE;
  void* address = sizable ? MapFd(fd, length, PROT_READ, flags) : nullptr;
  ::close(fd);
  if (address == nullptr) return false;
  Mapped(address, length, true);
  return true;
}

bool t_memSharableBase::MapPrivateBlock(uint32_t size) {
  void* address = MapFd(-1, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS);
  if (address == nullptr) return false;
  WriteLe32(static_cast<unsigned char*>(address), size - c_headerSize);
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
      void* address = IsBlockOfSize(fd, size) ? MapFd(fd, size, PROT_READ | PROT_WRITE, MAP_SHARED)
                                              : nullptr;
      const bool matched = address != nullptr;
      ::close(fd);
      if (matched) {
        Mapped(address, size, false);
        return true;
      }
      replace = true;
    } else if (errno != ENOENT) {
      return false;
    }
    std::string temp;
    void* address = BuildBlock(dir, size, &temp);
    if (address == nullptr) return false;
    if (dir.Publish(temp, leaf, replace)) {
      Mapped(address, size, true);
      return true;
    }
    const int saved = errno;
    ::munmap(address, size);
    // Another process published the name first: use its block.
    if (replace || saved != EEXIST) return false;
  }
  return false;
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
  if (!s_mutex.Create(err, u"filemap_mutex")) return err << u"t_filemap::Init失败";
  s_bInit = true;
  return true;
}

bool t_lockerMemSharable::Lock(t_error& err) {
  return t_mutex::t_locker::Lock(err, t_memSharable_t<t_lockerMemSharable>::s_mutex);
}
