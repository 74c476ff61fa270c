// Memory mappings of the engine: named blocks in the cross-process folder
// (t_shareMem_t: an 8-byte header, then the payload) and read-only mappings of
// data files (t_fileMapping_t). A mapping object is owned by one dictionary or
// register; the lock type L names the lock its caller holds around every
// operation that takes an L (for t_lockerMemSharable, the global
// shared-memory mutex "filemap_mutex", which excludes all engine processes of
// the Unix user). The lock is the caller's to hold; nothing here checks it.
//
// Named block file, little-endian:  [0,4) payload size  [4,8) init and
// version word (0: not initialised)  [8, 8 + size) payload.
//
// A shared block is one block per name: the first process to create a name
// makes the file (zero-filled); a later CreateMem of the same name and size
// maps that file as it is, so a process never zeroes a block another one is
// using. A CreateMem with another size puts a new file under the name;
// processes still mapping the old one keep it intact. A private block belongs
// to its process alone and suits images that every process rebuilds from its
// own file.
//
// A process holds a shared flock on the file of every named block it maps,
// taken before the file carries its name (a new block) or checked to still
// carry it once taken (an existing one), and dropped with the mapping. A file
// that a non-blocking exclusive flock can take is therefore mapped by nobody,
// and RemoveUnmappedVersions removes superseded versions of a block on that
// test.
#pragma once

#include <sys/mman.h>

#include <cstdint>

#include "base/t_error.h"
#include "base/t_mutex.h"

enum class t_blockMode { shared, processPrivate };

class t_memSharableBase {
 public:
  static constexpr uint32_t c_headerSize = 8;
  static constexpr uint32_t c_mapPrivate = MAP_PRIVATE;
  static constexpr uint32_t c_mapShared = MAP_SHARED;

  t_memSharableBase() = default;
  virtual ~t_memSharableBase();
  t_memSharableBase(const t_memSharableBase&) = delete;
  t_memSharableBase& operator=(const t_memSharableBase&) = delete;

  // With dataFile: maps the whole file readable, with shareMode (c_mapPrivate
  // or c_mapShared). Without: maps the named block of size bytes, header
  // included (see above); with mode processPrivate the block is private
  // memory and the name is not used. The flags and the other 32-bit values
  // have no effect here. Fails when something is mapped already.
  bool Create(t_error& err, bool, const char16_t* name, bool, uint32_t size, const char16_t* dataFile, uint32_t,
              uint32_t shareMode, uint32_t, uint32_t, t_blockMode mode = t_blockMode::shared);
  void Destroy();
  bool IsValid() const { return m_handle != 0; }
  // True when the last Create made a new zero-filled block or mapped a data
  // file; false when it mapped a shared block that another process had made.
  bool IsCreatedByMe() const { return m_createdByMe == 1; }
  // The mapped length in bytes, header included.
  uint32_t GetLength() const { return m_length; }

  // The named blocks "<prefix><n><suffix>" (engine names, n in decimal) are
  // the versions of one block. Removes the files of the versions below
  // `below` that no process maps (with below 0: below the highest version
  // whose file exists); returns how many it removed.
  static int RemoveUnmappedVersions(const char16_t* prefix, const char16_t* suffix, int64_t below);

  // The page advice behind t_fileMapping_t's AdviseSparseUse and
  // ReleaseResidentPages; only for read-only mappings of data files.
  static void AdviseSparseUse(const void* address, uint64_t length);
  static void ReleaseResidentPages(const void* address, uint64_t length);

 protected:
  void* Address() const { return m_address; }
  // The header words of a named block; null when nothing is mapped.
  volatile int32_t* InitWord() const;
  uint32_t PayloadSize() const;
  void SwapState(t_memSharableBase& other);

 private:
  bool MapDataFile(const char16_t* path, uint32_t shareMode);
  bool MapNamedBlock(const char16_t* name, uint32_t size);
  bool MapPrivateBlock(uint32_t size);
  void Mapped(void* address, uint32_t length, bool createdByMe, int lockFd = -1);

  int32_t m_handle = 0;  // 0 while nothing is mapped, -1 once mapped
  void* m_address = nullptr;
  int32_t m_createdByMe = 0;
  uint32_t m_length = 0;
  int m_lockFd = -1;  // the named block's file, holding its shared flock; -1 for others
};

class t_lockerMemSharable;

template <class L>
class t_memSharable_t : public t_memSharableBase {
 public:
  bool Create(t_error& err, const L&, bool b1, const char16_t* name, bool b2, uint32_t size, const char16_t* dataFile,
              uint32_t v1, uint32_t shareMode, uint32_t v3, uint32_t v4, t_blockMode mode = t_blockMode::shared) {
    return t_memSharableBase::Create(err, b1, name, b2, size, dataFile, v1, shareMode, v3, v4, mode);
  }

  // For L = t_lockerMemSharable only: makes the cross-process folder and
  // opens the global shared-memory mutex, once per process.
  static bool Init(t_error& err);
  static t_mutex s_mutex;
  static bool s_bInit;
};

template <class L>
class t_shareMem_t : public t_memSharable_t<L> {
 public:
  // Maps the named block of payloadSize bytes (see the file comment). A new
  // block is zero apart from its payload size; an existing one is kept.
  bool CreateMem(t_error& err, const L& lock, const char16_t* name, uint32_t payloadSize, bool,
                 t_blockMode mode = t_blockMode::shared) {
    return this->Create(err, lock, false, name, false, payloadSize + t_memSharableBase::c_headerSize, nullptr, 0,
                        t_memSharableBase::c_mapShared, 0, 0, mode);
  }
  // Attaching without creating is not offered: always fails.
  bool OpenMem(t_error& err, const L& lock, const char16_t* name, bool) {
    return this->Create(err, lock, false, name, false, 0, nullptr, 0, t_memSharableBase::c_mapShared, 0, 0);
  }

  void* GetBasePtr(const L&) { return Payload(); }
  const void* GetBasePtr(const L&) const { return Payload(); }
  uint32_t GetSize() const { return this->PayloadSize(); }
  int32_t GetInit(const L&) const { return ReadInit(); }
  bool IsInited(const L& lock) const { return GetInit(lock) != 0; }
  void SetInited(const L&, int32_t v) { ZVInterlockedExchange(this->InitWord(), v); }
  bool IsLocalNew(int32_t v) const { return this->IsValid() && ReadInit() == v; }

  // A word of 0 first becomes 1; then it is incremented. 0 when unmapped.
  int32_t AddVer() {
    volatile int32_t* word = this->InitWord();
    if (word == nullptr) return 0;
    ZVInterlockedCompareExchange(word, 1, 0);
    return ZVInterlockedIncrement(word);
  }
  // Sets the word to v (1 for v = 0) unless it changed meanwhile.
  void SetVer(int32_t v) {
    volatile int32_t* word = this->InitWord();
    if (word == nullptr) return;
    ZVInterlockedCompareExchange(word, v == 0 ? 1 : v, ZVInterlockedCompareExchange(word, 0, 0));
  }
  void Swap(const L&, t_shareMem_t& other) { this->SwapState(other); }

 private:
  void* Payload() const {
    return this->IsValid() ? static_cast<char*>(this->Address()) + t_memSharableBase::c_headerSize : nullptr;
  }
  int32_t ReadInit() const {
    volatile int32_t* word = this->InitWord();
    return word == nullptr ? 0 : ZVInterlockedCompareExchange(word, 0, 0);
  }
};

template <class L>
class t_fileMapping_t : public t_memSharable_t<L> {
 public:
  // Maps the data file read-only and private; the shared name is not used.
  bool OpenFile(t_error& err, const L& lock, const char16_t* path, const char16_t* sharedName) {
    if (path != nullptr &&
        this->Create(err, lock, false, sharedName, false, 0, path, 0, t_memSharableBase::c_mapPrivate, 0, 0))
      return true;
    return err << u"打开基于文件的filemap失败";
  }
  const void* GetBasePtr() const { return this->Address(); }

  // For a file read in a few places per query: the mapping is kept to small
  // pages, so that one touch does not make a whole huge page of the file
  // resident (the kernel may otherwise map a large cached block of the file
  // whole on the first touch).
  void AdviseSparseUse() const { t_memSharableBase::AdviseSparseUse(this->Address(), this->GetLength()); }
  // Gives back the resident pages of the mapping, as after a check that
  // read the whole file once: the mapping stays, and a page is read from the
  // file again when next used.
  void ReleaseResidentPages() const { t_memSharableBase::ReleaseResidentPages(this->Address(), this->GetLength()); }
};

// Holds the global shared-memory mutex for a scope.
class t_lockerMemSharable : public t_mutex::t_locker {
 public:
  explicit t_lockerMemSharable(void* owner = nullptr) : t_mutex::t_locker(owner) {}
  bool Lock(t_error& err);
};

template <>
bool t_memSharable_t<t_lockerMemSharable>::Init(t_error& err);
template <>
t_mutex t_memSharable_t<t_lockerMemSharable>::s_mutex;
template <>
bool t_memSharable_t<t_lockerMemSharable>::s_bInit;
