#include "cell/jxDictToZevra.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "auxdict/t_engDict.h"
#include "auxdict/t_strMemManager.h"
#include "base/ZVRegularFile.h"
#include "base/ZVos.h"
#include "base/crt.h"
#include "base/n_byteCoding.h"
#include "base/t_path.h"
#include "base/t_shareMem.h"
#include "base/t_userHooks.h"
#include "base/t_versionReg.h"
#include "cell/ScdMkrFrmJX.h"
#include "cell/n_jxDictBlock.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_usrDict.h"
#include "dict/t_usrDictEntity.h"
#include "facade/n_convertorSupport.h"
#include "facade/py_api.h"
#include "users/t_runtime.h"

namespace {

// A 16-bit copy of a UTF-8 argument, freed with its owner; empty for null.
struct t_wide {
  explicit t_wide(const char* utf8) : text(crt_cstr2wcstr(utf8)) {}
  ~t_wide() { std::free(text); }
  t_wide(const t_wide&) = delete;
  t_wide& operator=(const t_wide&) = delete;
  const char16_t* get() const { return text; }
  char16_t* text;
};

bool AttachPinyinTable(t_error& err, const t_lockerMemSharable& lock, const char16_t* path) {
  return path != nullptr && t_path(path).FileExists() && t_sysCopusPy::Instance().Attach(err, lock, path);
}

// The largest predecessor dictionary block read: its user dictionaries and
// cell dictionaries are a few megabytes at most.
constexpr uint64_t c_maxBlockBytes = 64 << 20;

// Reads a predecessor dictionary block whole and locates its sections;
// false when the file cannot be read or holds no valid block. The file, or
// when it cannot be read its side copy "<path>.zvbak", is taken only as a
// regular file (never waiting on a FIFO or a device) within the cap.
bool ReadBlock(const char16_t* path, std::vector<unsigned char>& data, n_jxDict::t_block& block) {
  if (path == nullptr) return false;
  const std::string narrow = ZVToUtf8(path);
  ZVFileBytes file = ZVReadRegularFile(narrow, c_maxBlockBytes);
  if (file.status != ZVReadStatus::Ok) file = ZVReadRegularFile(narrow + ".zvbak", c_maxBlockBytes);
  if (file.status != ZVReadStatus::Ok || file.bytes.empty()) return false;
  data.assign(file.bytes.begin(), file.bytes.end());
  return n_jxDict::IMDict_MakeData(data.data(), static_cast<uint32_t>(data.size()), block);
}

// The importer's fixed fields hold any name the engine keeps.
static_assert(std::size(g_szUsrDictPathFromJX) == t_path::c_nameUnits &&
              std::size(g_szEngUsrDictPathFromJX) == t_path::c_nameUnits &&
              std::size(g_szEngSysDictPathFromJX) == t_path::c_nameUnits);
void CopyToImportField(char16_t* field, const char16_t* path) { std::copy(path, path + crt_wcslen(path) + 1, field); }

// The id as UTF-8 into out (bytes with its NUL); false when it does not fit.
bool CopyOut(const char16_t* id, char* out, int bytes) {
  char* narrow = crt_wcstr2cstr(id);
  if (narrow == nullptr) return false;
  const size_t n = std::strlen(narrow);
  const bool fits = n < static_cast<size_t>(bytes);
  if (fits) std::memcpy(out, narrow, n + 1);
  std::free(narrow);
  return fits;
}

bool EnsureFolder(const t_path& folder) {
  t_error err;
  return folder.FolderExists() || folder.CreateFolder(err, false);
}

// The engine's pinyin lstring of ids: byte length, then the 16-bit ids.
std::vector<unsigned char> PysLstr(const std::vector<int16_t>& ids) {
  std::vector<unsigned char> out;
  out.reserve(2 + 2 * ids.size());
  n_byteCoding::Append16(out, static_cast<uint16_t>(2 * ids.size()));
  for (const int16_t id : ids) n_byteCoding::Append16(out, static_cast<uint16_t>(id));
  return out;
}

}  // namespace

bool Init(const char* appDataFolder) {
  const t_wide folder(appDataFolder);
  t_error err;
  t_runtime* runtime = GetRuntime();
  if (!runtime->IsInited() && !runtime->Init(err)) return false;
  if (folder.get() != nullptr) {
    t_error ignored;
    runtime->SetAppDataPath(ignored, folder.get());
  }
  if (!t_versionReg::Create(err)) return false;
  if (!n_convertor::InitVersionUsrManager(err, folder.get())) return false;
  return t_memSharable_t<t_lockerMemSharable>::Init(err);
}

bool InstallScd(const char* path, const char* appDataFolder) {
  const t_wide file(path);
  const t_wide folder(appDataFolder);
  return py_add_scd(file.get(), folder.get());
}

bool DeleteScd(const char* id, const char* appDataFolder) {
  const t_wide wideId(id);
  const t_wide folder(appDataFolder);
  return py_delete_scd(wideId.get(), folder.get());
}

bool BuildScd(const char* appDataFolder, const char* pinyinTable) {
  const t_wide folder(appDataFolder);
  const t_wide table(pinyinTable);
  t_error err;
  t_lockerMemSharable lock;
  if (!lock.Lock(err) || !AttachPinyinTable(err, lock, table.get())) return false;
  return py_build_scd(folder.get());
}

bool InitUsrDict(t_usrDictEntity& entity, const char16_t* pinyinTable) {
  t_error err;
  t_lockerMemSharable lock;
  if (!lock.Lock(err) || !AttachPinyinTable(err, lock, pinyinTable)) return false;
  return entity.Create(err, lock);
}

bool ConvertJXScdToZevra(const char* source, const char* pinyinTable, const char* targetFolder, const char* name,
                         const char* type, char* idOut, int idBytes) {
  const t_wide from(source);
  const t_wide table(pinyinTable);
  const t_wide folder(targetFolder);
  const t_wide wideName(name);
  const t_wide wideType(type);
  if (from.get() == nullptr || folder.get() == nullptr || idOut == nullptr || idBytes <= 0) return false;
  t_error err;
  const t_path target(folder.get());
  if (!target.FolderExists() && !target.CreateFolder(err, false)) return false;
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err) || !AttachPinyinTable(err, lock, table.get())) return false;
  }
  ScdMkrFrmJX maker;
  t_str id;
  maker.CreateZcel(err, wideName.get(), wideType.get(), id);
  if (!CopyOut(id.sz(), idOut, idBytes)) return false;
  // A file the build could not name whole would be installed and never
  // built: nothing is written (the id is given, so the caller can name it).
  if (!t_path::Fits(t_path(target, id.sz(), u".zcel").sz())) return false;
  std::vector<unsigned char> data;
  n_jxDict::t_block block;
  if (!ReadBlock(from.get(), data, block)) return false;
  for (uint32_t i = 0; i < n_jxDict::IMDict_GetItemTotal(block); ++i) {
    n_jxDict::t_cnWord word;
    if (!n_jxDict::IMDict_GetItemData(block, false, i, word)) continue;
    maker.Add(n_jxDict::makePys(word.reading), word.text);
  }
  std::vector<unsigned char> image;
  return maker.WriteScdData(err, image) && maker.SaveZcel(err, target, image);
}

bool FitsEngineName(const char* path) {
  const t_wide wide(path);
  return t_path::Fits(wide.get());
}

bool ConvertJXUsrToV1(const char* source, const char* pinyinTable, const char* target) {
  const t_wide from(source);
  const t_wide table(pinyinTable);
  const t_wide to(target);
  // The source is read and checked first: a bad one changes nothing, not
  // even the process's file naming.
  std::vector<unsigned char> data;
  n_jxDict::t_block block;
  if (!ReadBlock(from.get(), data, block) || !t_path::Fits(to.get())) return false;
  g_bJXPath = true;
  CopyToImportField(g_szUsrDictPathFromJX, to.get());
  t_path parent;
  if (t_path(to.get()).GetParent(parent) && !EnsureFolder(parent)) return false;

  t_usrDictEntity entity(t_usrDict::c_mainBlockName, nullptr, t_versionReg::vrUserDict);
  t_error err;
  if (!InitUsrDict(entity, table.get()) || !entity.CheckVersion(err, false)) return false;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return false;
  for (uint32_t i = 0; i < n_jxDict::IMDict_GetItemTotal(block); ++i) {
    n_jxDict::t_cnWord word;
    if (!n_jxDict::IMDict_GetItemData(block, false, i, word)) continue;
    // A reading the engine's table cannot spell is refused by the add.
    const std::vector<unsigned char> pys = PysLstr(n_jxDict::makePys(word.reading));
    t_error refused;
    if (!entity.Add(refused, lock, pys.data(), word.text.c_str(), 0) || i % 200 != 0) continue;
    // Progress reaches the file and every running engine.
    lock.Unlock();
    if (!entity.Save(err)) return false;
    t_versionReg::Notify(t_versionReg::vrUserDict);
    if (!entity.CheckVersion(err, false) || !lock.Lock(err)) return false;
  }
  lock.Unlock();
  return entity.Save(err);
}

bool ConvertJXEngToZevra(const char* source, const char* userFolder, const char* sysFolder) {
  const t_wide from(source);
  const t_wide user(userFolder);
  const t_wide sys(sysFolder);
  std::vector<unsigned char> data;
  n_jxDict::t_block block;
  if (!ReadBlock(from.get(), data, block) || !t_path::Fits(user.get()) || !t_path::Fits(sys.get())) return false;
  // The English words are kept only under the whole name of their file.
  if (t_userHooks::UserFileIn(user.get(), t_engDict::c_userFileName).IsEmpty()) return false;
  g_bJXPath = true;
  CopyToImportField(g_szEngUsrDictPathFromJX, user.get());
  CopyToImportField(g_szEngSysDictPathFromJX, sys.get());
  if (!EnsureFolder(t_path(user.get()))) return false;

  n_jxDict::t_ltEncode encoding;
  n_jxDict::LTEncode_Initialize(encoding);
  t_strDict* dict = t_engDict::Instance();
  for (uint32_t i = 0; i < n_jxDict::IMDict_GetItemTotal(block); ++i) {
    std::u16string letters;
    if (!n_jxDict::LTDictMgr_GetItemData(block, encoding, false, i, letters) || letters.size() > 16) continue;
    t_error ignored;
    dict->Add(ignored, letters.c_str(), false, false, static_cast<long>(i));
  }
  t_error err;
  return dict->AttachAndSave(err);
}
