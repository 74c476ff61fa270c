#include "base/t_renewableMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/crt.h"
#include "base/crt_format.h"

namespace {

// The payload size of a block is 32-bit and carries the guard.
constexpr unsigned long kMaxImage = UINT32_MAX - t_memSharableBase::c_headerSize - t_renewableMemory::c_guardSize;

// Growth of an image that holds nothing yet: doubling makes no progress
// from 0, so it starts from the minimum asked for, or from this many bytes.
constexpr unsigned long kFirstGrowth = 64;

struct BlockFreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};

}  // namespace

t_renewableMemory::t_renewableMemory(i_renewable* renewer, const char16_t* name, t_versionReg::t_serial serial,
                                     const unsigned int& id, t_blockMode mode)
    : t_versionReg::t_interface(serial), m_renewer(renewer), m_mode(mode) {
  if (name == nullptr)
    crt_wcscpy_s(m_baseName, c_nameUnits, u"???");
  else if (id == 0xFFFFFFFFu)
    crt_wcscpy_s(m_baseName, c_nameUnits, name);
  else
    crt_swprintf(m_baseName, c_nameUnits, u"%s%x", name, id);
}

t_renewableMemory::~t_renewableMemory() { Destory(); }

void t_renewableMemory::Destory() {
  const bool mapped = m_block.IsValid();
  m_block.Destroy();
  // Leaving a block that a newer version superseded: the last process to
  // leave it removes it.
  if (mapped && m_mode == t_blockMode::shared) RemoveSupersededBlocks(m_blockName, 0);
}

void t_renewableMemory::RemoveSupersededBlocks(const char16_t* mappedName, int64_t below) {
  if (mappedName != m_blockName) crt_wcscpy_s(m_blockName, c_nameUnits, mappedName);
  // The name is "<base>.v<version><ending>": the versions share base and ending.
  char16_t prefix[c_nameUnits];
  if (crt_swprintf(prefix, c_nameUnits, u"%s.v", m_baseName) < 0) return;
  const size_t head = crt_wcslen(prefix);
  if (crt_wcsncmp(m_blockName, prefix, head) != 0) return;
  const char16_t* tail = m_blockName + head;
  while (*tail >= u'0' && *tail <= u'9') ++tail;
  if (tail == m_blockName + head) return;
  t_memSharableBase::RemoveUnmappedVersions(prefix, tail, below);
}

bool t_renewableMemory::IsValid() const { return m_renewer != nullptr && m_block.IsValid(); }

unsigned char* t_renewableMemory::Payload(const t_lockerMemSharable& lock) const {
  return static_cast<unsigned char*>(const_cast<void*>(m_block.GetBasePtr(lock)));
}

int t_renewableMemory::GetSize() const {
  if (!m_block.IsValid() || m_block.GetSize() < c_guardSize) return 0;
  return static_cast<int>(m_block.GetSize() - c_guardSize);
}

void t_renewableMemory::CreateMemoryName(char16_t* out, int units, const char16_t* name, int version) {
  if (out == nullptr || units <= 0) return;
  std::memset(out, 0, sizeof(char16_t) * static_cast<size_t>(units));
  t_versionReg::t_interface::MakeFilemapName(out, units, name, version);
}

bool t_renewableMemory::GetBasePtr(t_error& err, t_lockerMemSharable& lock, unsigned char*& image,
                                   unsigned long minSize) {
  image = nullptr;
  // An image that was dropped (Destory) is rebuilt like a stale one.
  if (!m_block.IsValid()) SetToVersoin(0);
  if (!IsVersionUpToDate()) {
    lock.Unlock();
    if (!CheckVersion(err, false)) {
      lock.Lock(err);
      return false;
    }
    if (!lock.Lock(err)) return err << u"加内存锁失败";
  }
  if (!IsValid()) return false;

  const auto size = static_cast<unsigned long>(GetSize());
  unsigned char* payload = Payload(lock);
  if ((minSize == 0 || size >= minSize) && !m_renewer->IsFull(payload, size) && !IsFull(lock)) {
    image = payload;
    return true;
  }
  unsigned long newSize = size == 0 ? (minSize > 0 ? minSize : kFirstGrowth) : 2 * size;
  while (newSize < minSize) newSize += size;
  if (!ReSize(err, lock, newSize, &image)) return err << u"扩容失败";
  return true;
}

bool t_renewableMemory::CBUpdate(t_error& err, int32_t version, bool) {
  if (m_renewer == nullptr) return err << u"共享内存不合法！";
  if (!m_renewer->PrepareLoadPath(err)) return err << u"加载用户数据失败";
  t_mutex* procMutex = m_renewer->GetProcMutex();
  t_mutex::t_locker procLock(nullptr, 100);
  if (procMutex == nullptr || !procLock.Lock(err, *procMutex)) return false;
  // Declared after procLock: released first on every return.
  t_lockerMemSharable memLock(nullptr);
  if (!memLock.Lock(err)) return err << u"加内存锁失败";

  char16_t name[c_nameUnits];
  CreateMemoryName(name, c_nameUnits, m_baseName, version);

  // The file is read without the shared-memory lock.
  err.Reset();
  memLock.Unlock();
  unsigned char* raw = nullptr;
  unsigned long size = 0;
  const bool loaded = m_renewer->Load(err, raw, size);
  const std::unique_ptr<unsigned char, BlockFreeDeleter> data(raw);
  if (!loaded || (data == nullptr && size > 0)) return err << u"加载文件失败";
  if (!memLock.Lock(err)) return err << u"加对象锁失败";

  t_shareMem_t<t_lockerMemSharable> fresh;
  if (size > kMaxImage ||
      !fresh.CreateMem(err, memLock, name, static_cast<uint32_t>(size + c_guardSize), false, m_mode))
    return err << u"新建共享内存失败";
  // A shared block that another process already built for this version is
  // taken as it is: its image may hold changes not yet in the file.
  const bool adopt = m_mode == t_blockMode::shared && !fresh.IsCreatedByMe() && fresh.IsInited(memLock) &&
                     fresh.GetSize() >= c_guardSize;
  if (!adopt) {
    auto* payload = static_cast<unsigned char*>(fresh.GetBasePtr(memLock));
    std::memset(payload + size, 0, c_guardSize);
    if (size > 0) std::memcpy(payload, data.get(), size);
    fresh.SetInited(memLock, version);
  }
  m_block.Swap(memLock, fresh);
  if (!adopt) m_block.SetVer(m_block.GetInit(memLock) + 1);
  fresh.Destroy();
  if (m_mode == t_blockMode::shared) RemoveSupersededBlocks(name, version);
  return true;
}

bool t_renewableMemory::ReSize(t_error& err, t_lockerMemSharable& lock, unsigned long newSize, unsigned char** image) {
  if (!IsValid() || newSize > kMaxImage) return err << u"创建内存失败";
  const int32_t seen = GetLastSeen();
  const int32_t version = Notify();
  char16_t name[c_nameUnits];
  CreateMemoryName(name, c_nameUnits, m_baseName, version);

  err.Reset();
  t_shareMem_t<t_lockerMemSharable> fresh;
  if (!fresh.CreateMem(err, lock, name, static_cast<uint32_t>(newSize + c_guardSize), false, m_mode))
    return err << u"创建内存失败";
  auto* payload = static_cast<unsigned char*>(fresh.GetBasePtr(lock));
  if (!m_renewer->ReLayoutMem(err, Payload(lock), static_cast<unsigned long>(GetSize()), payload, newSize)) {
    fresh.Destroy();
    return err << u"为用户数据扩展空间时重整内存失败";
  }
  std::memset(payload + newSize, 0, c_guardSize);
  fresh.SetInited(lock, version);
  m_block.Swap(lock, fresh);
  fresh.Destroy();
  if (m_mode == t_blockMode::shared) RemoveSupersededBlocks(name, version);
  if (image != nullptr) *image = payload;
  // The grown image is this process's newest state: keep it instead of
  // rebuilding from the file. Only when nobody else moved the counter
  // meanwhile; their change wins and the next access rebuilds.
  if (version == seen + 1) SetToVersoin(version);
  return true;
}

bool t_renewableMemory::IsOutOfRange(t_lockerMemSharable& lock) {
  if (!m_block.IsValid()) return false;
  const unsigned char* guard = Payload(lock) + GetSize();
  for (unsigned long i = 0; i < c_guardSize; ++i)
    if (guard[i] != 0) return true;
  return false;
}

unsigned char* t_renewableMemory::GetCurrentBasePtr(t_lockerMemSharable& lock) const {
  return IsValid() && m_block.IsInited(lock) ? Payload(lock) : nullptr;
}

int32_t t_renewableMemory::Notify() {
  m_block.AddVer();
  return t_versionReg::t_interface::Notify();
}

int32_t t_renewableMemory::AddVer() { return m_block.AddVer(); }

int32_t t_renewableMemory::GetVer(t_lockerMemSharable& lock) { return m_block.GetInit(lock); }

bool t_renewableMemory::IsLocalNew(int32_t v) { return m_block.IsLocalNew(v); }
