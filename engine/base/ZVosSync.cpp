// Interlocked operations, the named cross-process mutex and critical sections
// of the OS layer.
//
// A named mutex is a small file in the cross-process folder holding one
// process-shared, recursive, robust pthread mutex and a ready mark. The file
// is built and initialised under a temporary name and only then linked under
// its real name, so a process that opens the name always finds an
// initialised mutex, and of two processes creating one name at once only one
// file wins; the loser drops its own and opens the winner's.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include "base/ZVCrossProcessDir.h"
#include "base/ZVos.h"

namespace {

struct t_mutexRecord {
  pthread_mutex_t mutex;
  uint32_t ready;
};

constexpr uint32_t c_ready = 0x584D565Au;

t_mutexRecord* MapRecord(int fd) {
  void* p = ::mmap(nullptr, sizeof(t_mutexRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<t_mutexRecord*>(p);
}

// Maps an existing mutex file; null when it is not one of ours.
t_mutexRecord* AttachRecord(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(sizeof(t_mutexRecord))) return nullptr;
  t_mutexRecord* record = MapRecord(fd);
  if (record != nullptr && __atomic_load_n(&record->ready, __ATOMIC_ACQUIRE) != c_ready) {
    ::munmap(record, sizeof(t_mutexRecord));
    return nullptr;
  }
  return record;
}

bool InitRecord(t_mutexRecord* record) {
  pthread_mutexattr_t attr;
  if (::pthread_mutexattr_init(&attr) != 0) return false;
  bool ok = ::pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
            ::pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
            ::pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
            ::pthread_mutex_init(&record->mutex, &attr) == 0;
  ::pthread_mutexattr_destroy(&attr);
  if (ok) __atomic_store_n(&record->ready, c_ready, __ATOMIC_RELEASE);
  return ok;
}

// Builds an initialised mutex file under a temporary name and links it under
// leaf. Null with errno EEXIST when another process published leaf first.
t_mutexRecord* CreateRecord(const ZVCrossProcessDir& dir, const std::string& leaf) {
  std::string temp;
  const int fd = dir.CreateTemp(&temp);
  if (fd < 0) return nullptr;
  t_mutexRecord* record = nullptr;
  if (::ftruncate(fd, sizeof(t_mutexRecord)) == 0) record = MapRecord(fd);
  ::close(fd);
  if (record == nullptr || !InitRecord(record)) {
    if (record != nullptr) ::munmap(record, sizeof(t_mutexRecord));
    dir.Remove(temp);
    errno = EIO;
    return nullptr;
  }
  if (dir.Publish(temp, leaf, false)) return record;
  const int saved = errno;
  ::munmap(record, sizeof(t_mutexRecord));
  errno = saved;
  return nullptr;
}

t_mutexRecord* OpenOrCreate(const std::string& leaf) {
  ZVCrossProcessDir dir;
  if (!dir.IsValid()) return nullptr;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = dir.OpenExisting(leaf);
    if (fd >= 0) {
      t_mutexRecord* record = AttachRecord(fd);
      ::close(fd);
      return record;
    }
    if (errno != ENOENT) return nullptr;
    if (t_mutexRecord* record = CreateRecord(dir, leaf)) return record;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// One mapping per mutex file and process: a name opened again reuses it.
ZVHANDLE NamedMutex(const char16_t* name) {
  static std::mutex lock;
  static std::map<std::string, t_mutexRecord*> opened;
  std::string leaf;
  if (name == nullptr || !ZVCrossProcessDir::LeafName(ZVToUtf8(name), &leaf)) return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  auto it = opened.find(leaf);
  if (it != opened.end()) return it->second;
  t_mutexRecord* record = OpenOrCreate(leaf);
  if (record != nullptr) opened.emplace(leaf, record);
  return record;
}

}  // namespace

ZVLONG ZVInterlockedIncrement(volatile ZVLONG* p) {
  return p == nullptr ? 0 : __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}

ZVLONG ZVInterlockedDecrement(volatile ZVLONG* p) {
  return p == nullptr ? 0 : __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}

ZVLONG ZVInterlockedExchange(volatile ZVLONG* p, ZVLONG v) {
  return p == nullptr ? 0 : __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}

ZVLONG ZVInterlockedCompareExchange(volatile ZVLONG* p, ZVLONG v, ZVLONG comparand) {
  if (p == nullptr) return 0;
  __atomic_compare_exchange_n(p, &comparand, v, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

void* ZVInterlockedCompareExchangePointer(void* volatile* p, void* v, void* comparand) {
  if (p == nullptr) return nullptr;
  __atomic_compare_exchange_n(p, &comparand, v, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

ZVHANDLE ZVCreateMutex(void*, ZVBOOL, const char16_t* name) { return NamedMutex(name); }

ZVHANDLE ZVOpenMutex(ZVDWORD, ZVBOOL, const char16_t* name) { return NamedMutex(name); }

ZVDWORD ZVWaitForSingleObject(ZVHANDLE handle, ZVDWORD) {
  if (handle == nullptr) return ZV_WAIT_OBJECT_0;
  auto* record = static_cast<t_mutexRecord*>(handle);
  const int rc = ::pthread_mutex_lock(&record->mutex);
  if (rc == 0) return ZV_WAIT_OBJECT_0;
  // The previous holder died holding it: the lock is ours now, and whatever
  // it guarded may be half changed, which the caller's data checks detect.
  if (rc == EOWNERDEAD && ::pthread_mutex_consistent(&record->mutex) == 0) return ZV_WAIT_ABANDONED;
  return ZV_WAIT_FAILED;
}

ZVBOOL ZVReleaseMutex(ZVHANDLE handle) {
  if (handle != nullptr) ::pthread_mutex_unlock(&static_cast<t_mutexRecord*>(handle)->mutex);
  return true;
}

ZVBOOL ZVCloseHandle(ZVHANDLE) { return true; }

ZVBOOL ZVInitializeCriticalSectionAndSpinCount(ZVCRITICAL_SECTION* section, ZVDWORD) {
  if (section == nullptr) return false;
  pthread_mutexattr_t attr;
  if (::pthread_mutexattr_init(&attr) != 0) return false;
  const bool ok = ::pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                  ::pthread_mutex_init(&section->mutex, &attr) == 0;
  ::pthread_mutexattr_destroy(&attr);
  section->initialised = ok;
  return ok;
}

void ZVEnterCriticalSection(ZVCRITICAL_SECTION* section) {
  if (section != nullptr && section->initialised) ::pthread_mutex_lock(&section->mutex);
}

void ZVLeaveCriticalSection(ZVCRITICAL_SECTION* section) {
  if (section != nullptr && section->initialised) ::pthread_mutex_unlock(&section->mutex);
}

void ZVDeleteCriticalSection(ZVCRITICAL_SECTION* section) {
  if (section == nullptr || !section->initialised) return;
  ::pthread_mutex_destroy(&section->mutex);
  section->initialised = false;
}
