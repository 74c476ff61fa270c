/*
 * Keeps loaded data in a process-private shared-memory block behind a named cross-process mutex,
 * and replaces the block when a new version arrives. CBUpdate runs ThisThread, which under the
 * mutex points m_pendingBlock and m_pendingLock at locals, names the new block after the version
 * and calls CBAsyncLoad. AllocateBuffer works only during that call, creating the fresh block and
 * returning its memory to fill; on success the fresh block is marked with the version and swapped
 * into m_block.
 */
#include "base/t_filemapAsync.h"

#include "base/crt.h"
#include "base/crt_format.h"
#include "base/n_crossProcessNames.h"

t_filemapAsync::t_filemapAsync(const char16_t* name, t_versionReg::t_serial serial)
    : t_versionReg::t_interface(serial) {
  // The name is lowercased and its first letter raised, so "USERDICT" and "userDict" both become
  // "Userdict" and reach the same mutex and block names.
  if (name != nullptr) crt_wcscpy_s(m_name, c_nameUnits, name);
  crt__wcslwr_s(m_name, c_nameUnits);
  if (m_name[0] >= u'a' && m_name[0] <= u'z') m_name[0] = static_cast<char16_t>(m_name[0] - u'a' + u'A');
}

t_filemapAsync::~t_filemapAsync() { Destroy(); }

bool t_filemapAsync::Create(t_error& err, t_lockerMemSharable&) {
  char16_t mutexName[c_nameUnits];
  crt_swprintf(mutexName, c_nameUnits, u"%s%s", m_name, n_crossProcessNames::c_mutexSuffix);
  if (!m_mutex.Create(err, mutexName)) return err(u"异步Filemap(%s)创建失败(mutex)", m_name);
  return t_error::SUCCEED();
}

bool t_filemapAsync::CBUpdate(t_error& err, int32_t version, bool) {
  if (!ThisThread(err, version)) return err(u"共享内存[%s]同步加载失败", m_name);
  return t_error::SUCCEED();
}

void t_filemapAsync::DropPending(t_shareMem_t<t_lockerMemSharable>& fresh) {
  fresh.Destroy();
  m_blockName[0] = 0;
  m_allocatedSize = 0;
  m_pendingBlock = nullptr;
  m_pendingLock = nullptr;
}

bool t_filemapAsync::ThisThread(t_error& err, int32_t version) {
  t_mutex::t_locker dictLock(nullptr, 100);
  if (!dictLock.Lock(err, m_mutex)) return false;
  t_lockerMemSharable memLock(nullptr);
  if (!memLock.Lock(err)) return err << u"异步更新数据失败";

  t_shareMem_t<t_lockerMemSharable> fresh;
  // The pending pointers refer to locals of this frame; each path from here clears them before
  // returning.
  m_pendingBlock = &fresh;
  m_pendingLock = &memLock;
  t_versionReg::t_interface::MakeFilemapName(m_blockName, c_nameUnits, m_name, version);

  // Blocks are private, so no other process has built this version for us:
  // the image is always built here.
  err.Reset();
  // The memory lock is released for the load, and AllocateBuffer takes it again around creating
  // the block.
  memLock.Unlock();
  if (!CBAsyncLoad(err)) {
    DropPending(fresh);
    return false;
  }
  m_pendingBlock = nullptr;
  m_pendingLock = nullptr;
  // A load that allocated nothing keeps the current block and still succeeds.
  if (!fresh.IsValid()) return t_error::SUCCEED();
  if (!memLock.Lock(err)) {
    DropPending(fresh);
    return err << u"Filemap加载后加锁失败";
  }
  fresh.SetInited(memLock, version);
  m_allocatedSize = 0;
  // After the swap, fresh holds the previous block, which is then destroyed.
  m_block.Swap(memLock, fresh);
  fresh.Destroy();
  return t_error::SUCCEED();
}

unsigned char* t_filemapAsync::AllocateBuffer(t_error& err, int size) {
  // Outside CBAsyncLoad the pending pointers are null, so calls there, like negative sizes, return
  // null without a message.
  if (m_pendingBlock == nullptr || m_pendingLock == nullptr || size < 0) return nullptr;
  if (!m_pendingLock->Lock(err)) return nullptr;
  if (!m_pendingBlock->CreateMem(err, *m_pendingLock, m_blockName, static_cast<uint32_t>(size), false,
                                 t_blockMode::processPrivate)) {
    m_pendingLock->Unlock();
    err << u"\"filemap异步\"加载数据时创建filemap失败";
    return nullptr;
  }
  m_allocatedSize = static_cast<uint32_t>(size);
  auto* payload = static_cast<unsigned char*>(m_pendingBlock->GetBasePtr(*m_pendingLock));
  m_pendingLock->Unlock();
  return payload;
}

const unsigned char* t_filemapAsync::GetBasePtr(const t_lockerMemSharable& lock) const {
  return static_cast<const unsigned char*>(m_block.GetBasePtr(lock));
}

unsigned char* t_filemapAsync::GetBasePtr(const t_lockerMemSharable& lock) {
  return static_cast<unsigned char*>(m_block.GetBasePtr(lock));
}

bool t_filemapAsync::IsInited(t_lockerMemSharable& lock) const { return m_block.IsValid() && m_block.IsInited(lock); }

void t_filemapAsync::Destroy() {
  if (m_mutex.IsValid()) {
    t_error err;
    t_mutex::t_locker dictLock(nullptr, 100);
    // The block is destroyed only when the mutex is taken; the mutex itself is destroyed either
    // way.
    if (dictLock.Lock(err, m_mutex)) m_block.Destroy();
  }
  m_mutex.Destroy();
}
