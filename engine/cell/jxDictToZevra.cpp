#include "cell/jxDictToZevra.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#include <memory>

#include "base/crt.h"
#include "base/t_path.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "base/t_fileBuffer.h"
#include "cell/ScdMkrFrmJX.h"
#include "cell/n_jxDictBlock.h"
#include "dict/t_sysCopusPy.h"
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
  t_fileBufferRead reader;
  if (!reader.Open(err, t_path(from.get()), nullptr, t_fileBufferRead::e_wholeFile)) return false;
  std::vector<unsigned char> data(reader.GetFileSize());
  if (data.empty() || !reader.Read(err, data.data(), data.size())) return false;
  n_jxDict::t_block block;
  if (!n_jxDict::IMDict_MakeData(data.data(), static_cast<uint32_t>(data.size()), block)) return false;
  for (uint32_t i = 0; i < n_jxDict::IMDict_GetItemTotal(block); ++i) {
    n_jxDict::t_cnWord word;
    if (!n_jxDict::IMDict_GetItemData(block, false, i, word)) continue;
    maker.Add(n_jxDict::makePys(word.reading), word.text);
  }
  std::vector<unsigned char> image;
  if (!maker.WriteScdData(err, image) || !maker.SaveZcel(err, target, image)) return false;
  char* narrow = crt_wcstr2cstr(id.sz());
  if (narrow == nullptr) return false;
  const size_t n = std::strlen(narrow);
  const bool fits = n < static_cast<size_t>(idBytes);
  if (fits) std::memcpy(idOut, narrow, n + 1);
  std::free(narrow);
  return fits;
}
