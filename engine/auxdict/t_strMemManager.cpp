/*
 * Keeps one string dictionary's data: the system file mapped read-only and checked once, and the
 * user's data copied from the user file into a process-private block. That block's payload is the
 * loaded file's path followed by a t_strMemData image with spare capacity. Loading reads and
 * builds the image before taking the shared-memory lock, then swaps it into a fresh block under
 * that lock. PrepareData brings the data up to date; when the data is full it saves, calls Notify
 * and reloads so the data gets new headroom. Callers pair PrepareData, GetMemUserData and
 * CloseData. SaveToPathOfLoad writes a packed file only when the changed flag is set.
 */
#include "auxdict/t_strMemManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "auxdict/t_strDictMerger.h"
#include "auxdict/t_strFileHeader.h"
#include "base/ZVos.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/lstring.h"
#include "base/n_crossProcessNames.h"
#include "base/t_file.h"
#include "base/t_userHooks.h"
#include "dict/t_usrDictEntity.h"
#include "users/UserManager.h"

// Zero-initialised, so they count as unset until the importer fills them. GetFileNameOfAccount
// uses them only when both are non-empty.
char16_t g_szEngUsrDictPathFromJX[t_path::c_nameUnits] = {};
char16_t g_szEngSysDictPathFromJX[t_path::c_nameUnits] = {};

namespace {

constexpr const char16_t* c_blockFolder = n_crossProcessNames::c_folder;

}  // namespace

t_strMemManager::t_strMemManager(i_strDictConsts& consts)
    : t_versionReg::t_interface(consts.GetSerial()), m_consts(consts) {}

// The views point into the block and the mapping, so they are released before the memory under
// them is destroyed.
t_strMemManager::~t_strMemManager() {
  m_sysView.reset();
  m_userView.reset();
  m_sysMap.Destroy();
  m_userBlock.Destroy();
}

bool t_strMemManager::Create(t_error& err) { return m_mutex.Create(err, m_consts.szProcMutexName()); }

// A change of the version counter reloads the current account; the third argument is not used.
bool t_strMemManager::CBUpdate(t_error& err, int32_t newVersion, bool) {
  return LoadStrOfCurrentAccount(err, newVersion);
}

// The base name is the shared folder plus the dictionary's abbreviation. MakeFilemapName adds the
// version, so a new version names a different block.
void t_strMemManager::MakeCurrentFilemapName(char16_t* out, int units, int version) const {
  char16_t base[t_versionReg::c_nameUnits] = {};
  crt_swprintf(base, t_versionReg::c_nameUnits, u"%s%s", c_blockFolder, m_consts.szAbbreviation());
  t_versionReg::t_interface::MakeFilemapName(out, units, base, version);
}

bool t_strMemManager::GetFileNameOfAccount(t_error& err, t_path& userFile, t_path& sysFile, unsigned int accountId) {
  // In importer mode, only the English dictionary takes both paths from the globals; other
  // dictionaries, or a mode with either folder unset, use the account folders below.
  if (g_bJXPath && m_consts.GetSerial() == t_versionReg::vrEngDict && g_szEngUsrDictPathFromJX[0] != 0 &&
      g_szEngSysDictPathFromJX[0] != 0) {
    userFile = t_userHooks::UserFileIn(g_szEngUsrDictPathFromJX, m_consts.szUserFileName());
    sysFile = t_path(g_szEngSysDictPathFromJX, m_consts.szSysFileName());
    return true;
  }
  UserManager* users = UserManagerSingleton();
  uint32_t id = accountId;
  // 0xFFFFFFFF stands for the current account; any other id is used as given.
  if (accountId == 0xFFFFFFFFu && !users->GetCurrentUserId(err, id))
    return err << u"获取str数据文件路径时得不到当前用户id";
  t_path sysDir;
  if (!users->GetSysDir(sysDir)) return err << u"获取str数据文件路径失败";
  userFile = users->GetUserFile(id, m_consts.szUserFileName());
  sysFile = t_path(sysDir, m_consts.szSysFileName());
  return true;
}

bool t_strMemManager::LoadStrOfCurrentAccount(t_error& err, int version) {
  t_path userFile;
  t_path sysFile;
  if (!GetFileNameOfAccount(err, userFile, sysFile, 0xFFFFFFFFu)) return false;
  return LoadStrByPath(err, userFile, sysFile, version);
}

bool t_strMemManager::AttachSys(t_error& err, t_lockerMemSharable& lock, const t_path& sysFile) {
  // Once mapped, the system file is neither reopened nor rechecked on later reloads.
  if (m_sysMap.IsValid()) return true;
  if (!m_sysMap.OpenFile(err, lock, sysFile.sz(), m_consts.szSysFilemapName()))
    return err << u"加载系统str数据时打开filemap失败";
  // The whole file is checked once here, so queries can trust its offsets.
  // A query reads a few of its pages: the pages the check read are given
  // back, and later reads make only their own pages resident.
  m_sysMap.AdviseSparseUse();
  if (!t_strFileData::Check(static_cast<const unsigned char*>(m_sysMap.GetBasePtr()), m_sysMap.GetLength(),
                            m_consts.GetVersionWord())) {
    // Unmapping on a bad header keeps IsValid false, so PrepareData refuses to run instead of
    // reading bad offsets.
    m_sysMap.Destroy();
    return err << u"系统str文件头部错误";
  }
  m_sysMap.ReleaseResidentPages();
  return true;
}

bool t_strMemManager::ReadUserImage(t_error& err, const t_path& userFile, std::unique_ptr<unsigned char[]>& image,
                                    uint32_t& imageSize) {
  t_strFileHeader header;
  header.SetEmpty(m_consts.GetVersionWord());
  t_fileBufRead file;
  const unsigned char* data = nullptr;
  uint32_t dataSize = 0;
  // Without a file the data starts empty.
  const bool named = !userFile.IsEmpty();
  // A missing file gives an empty image. A file that exists but cannot be opened is an error.
  if (named && file.Open(err, userFile)) {
    data = file.GetBuffer();
    dataSize = file.GetFileSize();
    t_strFileHeader read;
    bool usable = dataSize >= sizeof(read);
    if (usable) std::memcpy(&read, data, sizeof(read));
    // A header that cannot be trusted makes the file ignored (left in place
    // until the next save replaces it); the dictionary starts empty.
    usable = usable && read.version == m_consts.GetVersionWord() && read.SizeRelationRight() &&
             read.CalcSizeOfFile() <= t_strFileHeader::c_maxFileSize && read.headerSize >= sizeof(read) &&
             (read.itemSize > 0 || read.itemCount == 0);
    // Until here, header holds the empty header from SetEmpty, so any failed check above leaves
    // itemCount and strBytes at their empty values.
    if (usable) header = read;
  } else if (named && userFile.FileExists()) {
    return err << u"无法加载str文件：" << userFile.sz();
  }

  int itemCapacity = 0;
  uint32_t byteCapacity = 0;
  // The image takes the file's sizes plus growth room, so the data loads with spare item slots and
  // string bytes.
  t_strMemData::CalcMaxCountToHold(header.itemCount, header.strBytes, itemCapacity, byteCapacity);
  imageSize = static_cast<uint32_t>(sizeof(t_strMemData::t_header) +
                                    static_cast<uint64_t>(itemCapacity) * sizeof(t_strItem) + byteCapacity);
  // The trailing () zero-fills the image, so unused items and string room start at zero.
  image.reset(new (std::nothrow) unsigned char[imageSize]());
  if (!image) return err << u"str数据内存申请失败";
  t_strMemData view(image.get());
  t_strMemData::t_header& h = view.GetHeader();
  h.itemCount = header.itemCount;
  h.usedBytes = header.strBytes;
  h.itemCapacity = itemCapacity;
  h.byteCapacity = byteCapacity;
  h.changed = 0;
  if (header.itemCount == 0 && header.strBytes == 0) return true;

  // The header promised these sizes; a file shorter than them lost data.
  const uint64_t itemsAt = header.headerSize;
  // Items start at the file header's own headerSize and use the file's item size, which may differ
  // from sizeof(t_strItem).
  const uint64_t storeAt = itemsAt + static_cast<uint64_t>(header.itemCount) * header.itemSize;
  if (storeAt + header.strBytes > dataSize) return err << u"str data may be lost";
  const unsigned char* store = data + storeAt;
  // A smaller file item fills only the leading bytes of t_strItem and the rest stays zero. A
  // larger one has its extra tail dropped.
  const size_t keep = header.itemSize < sizeof(t_strItem) ? header.itemSize : sizeof(t_strItem);
  t_strItem* items = view.MyStrItems();
  for (int i = 0; i < header.itemCount; ++i) {
    t_strItem item{};
    std::memcpy(&item, data + itemsAt + static_cast<uint64_t>(i) * header.itemSize, keep);
    // Each offset must leave room for the 2-byte length inside strBytes, and the whole entry must
    // fit as well (checked below), so later GetLen calls on the image stay in bounds.
    if (item.strOffset < 0 || static_cast<uint64_t>(item.strOffset) + 2 > header.strBytes)
      return err << u"str data may be lost";
    const uint32_t len = n_lstring::GetLen(store + item.strOffset);
    if (item.strOffset + 2ULL + len > header.strBytes) return err << u"str data may be lost";
    std::memcpy(items + i, &item, sizeof(item));
  }
  // The string area is copied whole. Item offsets stay valid because the area keeps its layout and
  // starts at MyStrDataStore.
  std::memcpy(view.MyStrDataStore(), store, header.strBytes);
  return true;
}

bool t_strMemManager::LoadStrByPath(t_error& err, const t_path& givenFile, const t_path& sysFile, int version) {
  // A name the block cannot keep whole is no file: the system words are
  // offered all the same, and the user's live for the session only.
  const t_path userFile = t_path::Fits(givenFile.sz()) ? givenFile : t_path();
  char16_t name[t_versionReg::c_nameUnits] = {};
  MakeCurrentFilemapName(name, t_versionReg::c_nameUnits, version);
  // The process mutex is held until the function returns. This covers the block swap, and
  // SaveToPathOfLoad waits on the same mutex.
  t_mutex::t_locker proc;
  if (!proc.Lock(err, m_mutex)) return err << u"加载str数据前加过程锁失败";
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return err << u"加载数据时加内存锁失败";
    // A system file that does not attach is reported, not fatal: without
    // it, every preparation fails later.
    AttachSys(err, lock, sysFile);
    if (m_sysMap.IsValid() && !m_sysView)
      m_sysView = std::make_unique<t_strFileData>(static_cast<const unsigned char*>(m_sysMap.GetBasePtr()));
  }

  std::unique_ptr<unsigned char[]> image;
  uint32_t imageSize = 0;
  // The file is read and checked before the shared-memory lock is taken, so that lock is held only
  // for the block swap.
  bool good = ReadUserImage(err, userFile, image, imageSize);
  if (good) {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return err << u"加载数据时加内存锁失败";
    // The old view is dropped before its block is destroyed, since it points into that block.
    m_userView.reset();
    m_userBlock.Destroy();
    // The block holds c_metadataSize bytes for the path, then the image.
    good = m_userBlock.CreateMem(err, lock, name, c_metadataSize + imageSize, false, t_blockMode::processPrivate);
    if (good) {
      auto* payload = static_cast<unsigned char*>(m_userBlock.GetBasePtr(lock));
      // The path written here is what SaveToPathOfLoad reads back to know which file to write.
      std::memcpy(payload, userFile.sz(), userFile.GetLength() * sizeof(char16_t));
      std::memcpy(payload + c_metadataSize, image.get(), imageSize);
      // SaveToPathOfLoad and HasLoadedUser require this mark before they treat the block as
      // loaded.
      m_userBlock.SetInited(lock, 1);
    }
  }
  if (!good) {
    // The named file is deleted and backed up, so the next load finds no file and starts empty
    // instead of failing again.
    if (!userFile.IsEmpty()) userFile.DeleteAndBackup(err);
    return err << u"加载str数据失败";
  }
  return true;
}

bool t_strMemManager::PrepareData(t_error& err, bool checkFull) {
  // The block must match the current version before anyone edits it.
  if (!CheckVersion(err, false)) return err << u"准备字符串数据时检查数据更新失败";
  if (!m_userBlock.IsValid()) return err << u"在字符串数据被加载之前试图使用数据";
  if (!m_sysMap.IsValid()) return err << u"使用字符串数据前系统库尚未成功加载";
  // Set before the full check, because GetMemUserData returns null until m_prepared is true.
  m_prepared = true;
  if (!checkFull) return true;

  bool full = false;
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) {
      m_prepared = false;
      return err << u"在检查str数据是否写满前加锁失败";
    }
    t_strMemData* data = GetMemUserData(lock);
    full = data != nullptr && data->IsFull();
  }
  if (!full) return true;
  // Growth goes through the file: save, announce, and reload with fresh
  // headroom here and in every other process. When the save fails the data
  // stays as it is (full), so no edit is lost; learning then finds no room.
  m_prepared = false;
  // Saving, notifying and reloading replace the block that the view points into. The view is
  // dropped here and rebuilt on the next GetMemUserData.
  m_userView.reset();
  if (SaveToPathOfLoad(err)) {
    {
      t_lockerMemSharable lock;
      if (!lock.Lock(err)) return err << u"准备str时，updateVersion前加锁失败";
      Notify();
    }
    // A failed reload is only added to err. The result comes from whether a valid block is left.
    if (!CheckVersion(err, false)) err << u"准备str数据失败";
  }
  m_prepared = m_userBlock.IsValid();
  return m_prepared;
}

t_strMemData* t_strMemManager::GetMemUserData(t_lockerMemSharable& lock) {
  // Returns null unless PrepareData succeeded since the last CloseData and a block is present.
  if (!m_prepared || !m_userBlock.IsValid()) return nullptr;
  // The view is made lazily over the block as it stands when first asked for, so after a reload it
  // points at the new block.
  if (!m_userView)
    m_userView =
        std::make_unique<t_strMemData>(static_cast<unsigned char*>(m_userBlock.GetBasePtr(lock)) + c_metadataSize);
  return m_userView.get();
}

t_strFileData* t_strMemManager::GetSysFileData() { return m_sysMap.IsValid() ? m_sysView.get() : nullptr; }

void t_strMemManager::CloseData(t_lockerMemSharable&) {
  // The lock argument is not used. Dropping the view makes the next GetMemUserData point at
  // whichever block is then current.
  m_userView.reset();
  m_prepared = false;
}

bool t_strMemManager::HasLoadedUser() {
  t_error err;
  t_lockerMemSharable lock;
  // The lock result is not checked, so IsInited may be read without the lock held.
  lock.Lock(err);
  return m_userBlock.IsValid() && m_userBlock.IsInited(lock);
}

bool t_strMemManager::SaveToPathOfLoad(t_error& err) {
  t_mutex::t_locker proc;
  if (!proc.Lock(err, m_mutex)) return err << u"str保存过程加过程锁失败";
  // CheckVersion may reload, and loading takes the same process mutex, so the mutex is released
  // around it and taken back before the version is tested again.
  while (!IsVersionUpToDate()) {
    proc.Unlock();
    if (!CheckVersion(err, false)) return err << u"试图str写回磁盘前更新数据失败";
    if (!proc.Lock(err, m_mutex)) return err << u"str写回磁盘前不断加过程锁失败";
  }

  // A packed copy: header with capacities cut to what is used, items, text.
  char16_t path[t_path::c_nameUnits] = {};
  std::vector<unsigned char> items;
  std::vector<unsigned char> store;
  t_strMemData::t_header header{};
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return err << u"拷贝str的filemap数据时加锁失败";
    if (!m_userBlock.IsValid() || !m_userBlock.IsInited(lock))
      return err << u"拷贝str的filemap数据时发现str尚未成功加载";
    auto* payload = static_cast<unsigned char*>(m_userBlock.GetBasePtr(lock));
    // The buffer is zero-filled and its last unit is never copied, so target is always terminated.
    std::memcpy(path, payload, sizeof(char16_t) * (t_path::c_nameUnits - 1));
    t_strMemData view(payload + c_metadataSize);
    // Header, items and text are copied under the lock. The file is written after the lock is
    // released, from these copies.
    header = view.GetHeader();
    if (!header.IsEmpty()) {
      const auto* first = reinterpret_cast<const unsigned char*>(view.GetStrItems());
      items.assign(first, first + static_cast<size_t>(header.itemCount) * sizeof(t_strItem));
      store.assign(view.GetStrDataStore(), view.GetStrDataStore() + header.usedBytes);
    }
  }
  const t_path target(path);
  if (header.IsEmpty()) {
    // An emptied dictionary removes its file, so the next load starts empty.
    if (!target.IsEmpty()) target.DeleteFile_IgnoreError();
  } else if (header.changed != 0) {
    // The words of a session without a user file are kept nowhere.
    if (target.IsEmpty()) return t_userHooks::NoUserFile(err, m_consts.szUserFileName());
    t_strFileHeader fileHeader;
    fileHeader.SetEmpty(m_consts.GetVersionWord());
    fileHeader.itemCount = header.itemCount;
    fileHeader.strBytes = header.usedBytes;
    // Example: a file with 3 items and 50 string bytes gets the size CalcSizeOfFile computes from
    // the header, the 3 items and the 50 bytes.
    fileHeader.fileSize = static_cast<uint32_t>(fileHeader.CalcSizeOfFile());
    if (!t_fileWrite::WriteReplacing(err, target,
                                     {{reinterpret_cast<const unsigned char*>(&fileHeader), sizeof(fileHeader)},
                                      {items.data(), items.size()},
                                      {store.data(), store.size()}}))
      return err << u"保存str数据时写文件失败";
  }
  proc.Unlock();
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"拷贝str的filemap数据时加锁失败";
  // The flag is cleared on the block as it stands now; it is also cleared when nothing needed
  // writing.
  if (m_userBlock.IsValid())
    reinterpret_cast<t_strMemData::t_header*>(static_cast<unsigned char*>(m_userBlock.GetBasePtr(lock)) +
                                              c_metadataSize)
        ->changed = 0;
  return true;
}

// The account argument is not used; the action applies to whichever account is loaded.
bool t_strMemManager::RemoveUserData(t_error& err, unsigned int) {
  if (!Create(err)) return err << u"在删除用户str数据时初始化strMemManager失败";
  if (!PrepareData(err, false)) return err << u"在删除用户str数据时准备数据失败";
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) {
      CloseData(lock);
      return err << u"在删除用户str数据前加内存锁失败";
    }
    t_strMemData* data = GetMemUserData(lock);
    if (data == nullptr) {
      CloseData(lock);
      return err << u"试图删除str数据时无法得到str内存数据";
    }
    // After ClearAll the header is empty, so the save below deletes the user file instead of
    // writing one.
    data->ClearAll();
    CloseData(lock);
  }
  if (!SaveToPathOfLoad(err)) return err << u"在删除用户str内存数据后保存文件失败";
  Notify();
  return true;
}

bool t_strMemManager::MergeStrFile(t_error& err, const t_path& target, const t_path& first, const t_path& second) {
  t_strDictMerger merger;
  if (!merger.Merge(target, first, second)) return err << u"str文件合并失败";
  return true;
}

bool t_strMemManager::CopyUserStrFile(t_error& err, const t_path& target, const t_path& source) {
  if (!ZVCopyFile(source.sz(), target.sz(), 0))
    return err(u"复制str文件(%s -> %s)失败:%d", source.sz(), target.sz(), 0);
  return true;
}

bool t_strMemManager::CopySysStrToUserPath(t_error& err, const t_path& target) {
  t_path sysDir;
  if (!UserManagerSingleton()->GetSysDir(sysDir)) return err << u"无法把系统自带网址数据拷贝到用户目录下";
  if (!t_path(sysDir, m_consts.szSysFileName()).CopyFileTo(err, target, false))
    return err << u"无法把系统自带网址数据拷贝到用户目录下";
  return true;
}
