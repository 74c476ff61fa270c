/*
 * Keeps one settings image per engine user in a named shared block, rebuilt from that user's
 * env.ini. Each process merges its t_env stores with that image. UserEnv methods take the
 * in-process lock, find or create the uid's container, and delegate to it. A container takes the
 * shared-memory lock, copies the image into a scratch t_env, merges the store's touched items into
 * it and writes it back. env.ini is written only through SaveEnvFile, under the cross-process
 * mutex.
 */
#include "users/UserEnv.h"

#include <cstdlib>
#include <cstring>

#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"
#include "users/t_userFile.h"

t_criticalSection UserEnv::s_mutexInner(3);
t_mutex UserEnv::s_mutex(4);

namespace {

constexpr const char16_t* c_szBlockName = n_crossProcessNames::c_userEnvBlock;

}  // namespace

// ---- loader -------------------------------------------------------------------

bool UserEnv::t_envContainer::t_loader::PrepareLoadPath(t_error&) {
  t_path path(t_env::c_fileName);
  t_error ignored;
  // On failure the loader keeps whatever path it held, and the error is dropped so the block can
  // still be built.
  if (t_userFile::Expand(ignored, t_userFile::e_userThenSys, path, m_uid, false, nullptr)) m_path = path;
  return true;
}

bool UserEnv::t_envContainer::t_loader::Load(t_error&, unsigned char*& data, unsigned long& size) {
  t_env scratch;
  t_error ignored;
  // A missing or unreadable file gives the image of an empty store.
  scratch.LoadFromFile(ignored, m_path, t_env::e_loadReset);
  // Dumping a store loaded from the file, or reset, gives the block its first image.
  const std::uint32_t n = scratch.GetSizeToDump();
  data = static_cast<unsigned char*>(std::malloc(n));
  if (data == nullptr) return false;
  scratch.DumpTo(data, n);
  size = n;
  return true;
}

bool UserEnv::t_envContainer::t_loader::ReLayoutMem(t_error&, const unsigned char* oldImage, unsigned long oldSize,
                                                    unsigned char* newImage, unsigned long newSize) {
  // Old contents survive only when the block grows, with the tail zeroed: 100 old bytes into 256
  // keep 100 and zero 156. A shrink, or no old image, zeroes the whole new block.
  if (oldImage != nullptr && oldSize < newSize) {
    std::memcpy(newImage, oldImage, oldSize);
    std::memset(newImage + oldSize, 0, newSize - oldSize);
  } else {
    std::memset(newImage, 0, newSize);
  }
  return true;
}

// ---- container ----------------------------------------------------------------

UserEnv::t_envContainer::t_envContainer(std::uint32_t uid)
    : m_loader(uid), m_memory(&m_loader, c_szBlockName, t_versionReg::vrUserEnv, uid, t_blockMode::shared) {}

bool UserEnv::t_envContainer::GetEnv(t_error& err, t_lockerMemSharable& lock, t_env& store) {
  unsigned char* base = nullptr;
  if (!m_memory.GetBasePtr(err, lock, base, 0) || base == nullptr) return err << u"读取环境信息失败";
  store.DumpFrom(base, static_cast<std::uint32_t>(m_memory.GetSize()));
  // The store records the image's version so MergeGet can later tell whether it is behind.
  store.SetVer(m_memory.GetVer(lock));
  // Marked untouched so a later merge does not pass these freshly read items back in.
  store.UntouchAll();
  return true;
}

bool UserEnv::t_envContainer::GetEnv(t_error& err, t_env& store) {
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"UserEnv::t_envContainer::GetEnv 失败";
  return GetEnv(err, lock, store);
}

bool UserEnv::t_envContainer::CopyFrom(t_error& err, t_lockerMemSharable& lock, const t_env& store) {
  const std::uint32_t n = store.GetSizeToDump();
  unsigned char* base = nullptr;
  if (!m_memory.GetBasePtr(err, lock, base, n) || base == nullptr) return err << u"拷贝环境信息失败";
  // Unlike the merge paths, this replaces the image with the store's contents as a whole.
  store.DumpTo(base, n);
  return true;
}

bool UserEnv::t_envContainer::CopyFrom(t_error& err, const t_env& store) {
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"UserEnv::t_envContainer::CopyFrom 失败";
  return CopyFrom(err, lock, store);
}

bool UserEnv::t_envContainer::MergeLocked(t_error& err, t_lockerMemSharable& lock, const t_env& store, t_env& scratch,
                                          bool notify) {
  // The lock is taken before the image is read, so nothing else changes it between read, merge and
  // write back; any failing step stops the chain.
  if (!lock.Lock(err) || !GetEnv(err, lock, scratch) || !scratch.MergeFrom(err, store, notify) ||
      !CopyFrom(err, lock, scratch))
    return err << u"UserEnv::t_envContainer::MergeFrom 失败";
  return true;
}

bool UserEnv::t_envContainer::MergeFrom(t_error& err, const t_env& store, bool notify) {
  t_lockerMemSharable lock;
  t_env scratch;
  if (!MergeLocked(err, lock, store, scratch, notify)) return false;
  // Raising the version marks the change, so stores that recorded the old version are no longer
  // level with the image.
  m_memory.AddVer();
  scratch.UntouchAll();
  return true;
}

bool UserEnv::t_envContainer::MergeSave(t_error& err, const t_env& store, const t_path& path, bool notify) {
  t_env scratch;
  {
    t_lockerMemSharable lock;
    if (!MergeLocked(err, lock, store, scratch, notify)) return err << u"UserEnv::t_envContainer::MergeSave 失败";
  }
  if (!UserEnv::SaveEnvFile(err, scratch, path)) return err << u"UserEnv::t_envContainer::MergeSave 失败";
  m_memory.AddVer();
  scratch.UntouchAll();
  // Both copies are marked untouched only after the file write succeeded; on failure the store
  // keeps its changes for another attempt.
  store.UntouchAll();
  return true;
}

bool UserEnv::t_envContainer::MergeGet(t_error& err, t_env& store, bool notify) {
  // Read before merging, since afterwards it is no longer known whether this store brought
  // changes.
  const bool touched = store.IsTouched();
  if (m_memory.IsVersionUpToDate()) {
    // The common case before every conversion: nothing to pass either way.
    if (m_memory.IsLocalNew(store.GetVer()) && !touched) return true;
  } else if (!m_memory.CheckVersion(err, false)) {
    return false;
  }
  t_lockerMemSharable lock;
  t_env scratch;
  if (!MergeLocked(err, lock, store, scratch, notify)) return false;
  // Only a store that brought changes raises the version; a pure refresh leaves it as is.
  if (touched) m_memory.AddVer();
  store.SetVer(m_memory.GetVer(lock));
  // The store then takes the merged image as a whole, including items other processes changed.
  store.CopyFrom(scratch);
  scratch.UntouchAll();
  store.UntouchAll();
  return true;
}

// ---- UserEnv ------------------------------------------------------------------

UserEnv::UserEnv() : m_containers(itl::ImmPlexAllocDefault()) {}

UserEnv::~UserEnv() {
  // The map owns its containers, which are deleted only here.
  for (auto& pair : m_containers) delete pair.m_value;
  m_containers.clear();
}

UserEnv* UserEnvSingleton() { return &t_singleton<UserEnv>::Get(); }

UserEnv* GetUserEnv() { return UserEnvSingleton(); }

bool GetEnv(t_error& err, t_env& store, const std::uint32_t& uid) {
  return GetUserEnv()->MergeGet(err, uid, store, true);
}

bool UserEnv::Init(t_error& err) {
  if (m_inited) return true;
  if (!s_mutex.Create(err, n_crossProcessNames::c_userEnvMutex)) return err(u"UserEnv::Init mutex失败：%d", 0);
  if (!s_mutexInner.Create(err, n_crossProcessNames::c_userEnvThreadMutex)) return err(u"UserEnv::Init cs失败：%d", 0);
  m_inited = true;
  return true;
}

UserEnv::t_envContainer* UserEnv::GetContainer(t_error&, std::uint32_t uid) {
  if (auto* node = m_containers.Lookup(uid)) return node->m_value;
  // Created on the first request for a uid and kept until this UserEnv is destroyed.
  auto* container = new t_envContainer(uid);
  m_containers.insert(uid, container);
  return container;
}

bool UserEnv::GetEnv(t_error& err, t_env& store, std::uint32_t uid) {
  t_locker lock;
  if (!lock.Lock(err)) return err(u"UserEnv::GetEnv失败:uid=%d", uid);
  if (!GetContainer(err, uid)->GetEnv(err, store)) return err << u"UserEnv::GetEnv 失败:uid = " << uid;
  return true;
}

bool UserEnv::MergeGet(t_error& err, std::uint32_t uid, t_env& store, bool notify) {
  t_locker lock;
  if (!lock.Lock(err) || !GetContainer(err, uid)->MergeGet(err, store, notify))
    return err(u"UserEnv::MergeGet 失败: uid = %d", uid);
  return true;
}

bool UserEnv::MergeFrom(t_error& err, std::uint32_t uid, const t_env& store, bool notify) {
  t_locker lock;
  if (!lock.Lock(err) || !GetContainer(err, uid)->MergeFrom(err, store, notify))
    return err(u"UserEnv::MergeFrom 失败: uid = %d", uid);
  return true;
}

bool UserEnv::MergeSave(t_error& err, std::uint32_t uid, const t_env& store, bool notify) {
  t_locker lock;
  if (!lock.Lock(err) || !GetContainer(err, uid)->MergeSave(err, store, t_env::GetEnvFileName(uid), notify))
    return err(u"UserEnv::MergeSave 失败: uid = %d", uid);
  return true;
}

bool UserEnv::CopyFrom(t_error& err, std::uint32_t uid, const t_env& store, bool) {
  t_locker lock;
  if (!lock.Lock(err) || !GetContainer(err, uid)->CopyFrom(err, store))
    return err(u"UserEnv::CopyFrom 失败: uid = %d", uid);
  return true;
}

bool UserEnv::Save(t_error& err, std::uint32_t uid) {
  t_env scratch;
  // GetEnv takes and releases both locks before the file write begins.
  if (!GetEnv(err, scratch, uid)) return err << u"无法保存当前ENV";
  if (!SaveEnvFile(err, scratch, t_env::GetEnvFileName(uid))) return err << u"无法保存当前ENV：uid = " << uid;
  return true;
}

bool UserEnv::SaveEnvFile(t_error& err, const t_env& store, const t_path& path) {
  t_mutex::t_locker fileLock(nullptr, 100);
  // If the cross-process mutex cannot be taken, env.ini is left as it was.
  if (!fileLock.Lock(err, s_mutex)) return false;
  return store.Save(err, path);
}
