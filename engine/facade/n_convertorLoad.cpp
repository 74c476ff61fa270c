/*
 * Loads the dictionaries that conversion needs and records why a load failed. LoadDictionary names
 * the files in the system and user folders and reads the user's settings. LoadDict then attaches
 * the files one after another under the shared-memory lock, stopping at the first required file or
 * shared block that fails; optional tables ignore or only log their errors. Each failure is
 * recorded through t_kernelResult::LoadFailed, which py_last_load_error hands out.
 * LoadSysDict_inner and GetSysDictInfo apply the same newer-wins rule to the upgraded and shipped
 * system dictionaries.
 */
#include "facade/n_convertorLoad.h"
#include "facade/t_engineLock.h"

#include "auxdict/t_abbrMap.h"
#include "auxdict/t_cloudCache.h"
#include "auxdict/t_engDict.h"
#include "auxdict/t_engInputDict.h"
#include "auxdict/t_engtraDict_ng.h"
#include "auxdict/t_predictBigram.h"
#include "auxdict/t_quickInputDict.h"
#include "auxdict/t_urlDict.h"
#include "auxdict/t_urlGuideFilemap.h"
#include "base/ImmAutoBasePtr.h"
#include "base/crt.h"
#include "base/t_userHooks.h"
#include "dict/SysDicUnzip.h"
#include "dict/t_extDict_ng.h"
#include "dict/t_gramInfo.h"
#include "dict/t_kernelResult.h"
#include "dict/t_sysBhBsh.h"
#include "dict/t_sysCopusHz.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "dict/t_usrDictEntity.h"
#include "facade/n_convertorSupport.h"
#include "facade/py_api.h"
#include "pinyin/t_keyMap.h"
#include "pinyin/t_smartFuzzyParams.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"

#include <sys/stat.h>

#include <cstdio>

namespace {

// Records which file a reader refused and why, as far as the load can see:
// the readers keep their own reasons to themselves.
bool FileRefused(const t_path& path) {
  // The checks run from coarsest to finest, so the first that fits names the reason: a missing
  // path, a folder, a file that will not open, an empty file, and, only when all of these pass, a
  // refusal by the reader. The result is LoadFailed's, which callers return as their own.
  struct stat st {};
  if (crt_wstat(path.sz(), &st) != 0) return t_kernelResult::LoadFailed(path.sz(), u"missing");
  if (S_ISDIR(st.st_mode)) return t_kernelResult::LoadFailed(path.sz(), u"a folder where a file was expected");
  std::FILE* f = crt__wfopen(path.sz(), u"rb");
  if (f == nullptr) return t_kernelResult::LoadFailed(path.sz(), u"cannot be opened for reading");
  std::fclose(f);
  if (st.st_size == 0) return t_kernelResult::LoadFailed(path.sz(), u"empty");
  return t_kernelResult::LoadFailed(path.sz(), u"refused by its reader: damaged, cut short or of another format");
}

bool IsAcceptedFormat(int format) {
  return format == n_convertor::c_sysDictFormatOld || format == n_convertor::c_sysDictFormatNew;
}

// Version and format of an upgraded core file; an unreadable file is
// deleted (false), one of an unknown format is deleted and counts as 0, 0.
bool ReadCoreUpInfo(t_error& err, const t_path& path, int& version, int& format) {
  version = format = 0;
  if (!path.FileExists()) return true;
  if (!t_sysDict::GetFormatAndVersionByFile(err, path.sz(), version, format)) {
    path.DeleteFile_IgnoreError();
    version = format = 0;
    return false;
  }
  if (!IsAcceptedFormat(format)) {
    err << u"用户升级库格式非法";
    path.DeleteFile_IgnoreError();
    version = format = 0;
  }
  return true;
}

// The system dictionary and its bigram model come from the same file. The gram model is not tried
// after a failed dictionary attach, and on either failure both are detached, so neither stays
// attached from this file.
bool AttachCore(t_error& err, t_lockerMemSharable& lock, const char16_t* path, bool upgraded) {
  if (t_sysDict::Instance().Attach(err, lock, path, upgraded) &&
      t_gramInfo::Instance().Attach(err, lock, path, upgraded))
    return true;
  t_sysDict::Instance().Detach();
  t_gramInfo::Instance().Detach();
  return false;
}

// Version decides and format breaks a tie: version 5 with format 20111114 is newer than 5 with
// 20090716, while 4 with 20111114 is not newer than 5 with 20090716.
bool IsNewer(int versionA, int formatA, int versionB, int formatB) {
  return versionA > versionB || (versionA == versionB && formatA > formatB);
}

}  // namespace

bool LoadSysDict_inner(t_error& err, t_lockerMemSharable& lock, const char16_t* coreUpPath, const char16_t* corePath) {
  const t_path coreUp(coreUpPath);
  int upVersion = 0;
  int upFormat = 0;
  // The result is not checked: a deleted or absent upgraded file fails FileExists below, and the
  // shipped file is used instead.
  ReadCoreUpInfo(err, coreUp, upVersion, upFormat);

  int version = 0;
  int format = 0;
  // The shipped file's version must be readable even when an upgraded one would be used; otherwise
  // nothing is attached.
  if (!t_sysDict::GetFormatAndVersionByFile(err, corePath, version, format)) return t_error::FAIL();

  if (coreUp.FileExists()) {
    if (IsNewer(upVersion, upFormat, version, format) && AttachCore(err, lock, coreUp.sz(), true)) return true;
    coreUp.DeleteFile_IgnoreError();
  }
  if (!t_sysDict::Instance().Attach(err, lock, corePath, false)) return t_error::FAIL();
  return t_gramInfo::Instance().Attach(err, lock, corePath, false);
}

namespace n_convertor {

bool LoadDictionary(t_error& err, const char16_t* sysDir, const char16_t* userDir, uint32_t userId,
                    const char16_t* appName) {
  // The previous reason is cleared first, so py_last_load_error reports only this load.
  t_kernelResult::GetInstance()->ClearLoadError();
  if (sysDir == nullptr) return t_kernelResult::LoadFailed(nullptr, u"no system folder was given");
  t_loadDictParams params;
  params.szPy = t_path(sysDir, u"ruzu_py.bin");
  params.szHz = t_path(sysDir, u"ruzu_hz.bin");
  params.szAnnex = t_path(sysDir, u"ruzu_annex.bin");
  params.szCore = t_path(sysDir, u"ruzu_core.bin");
  params.szCoreUp = t_userHooks::UserFileIn(userDir, u"ruzu_coreup.bin");
  params.szSysModel = t_path(sysDir, u"sysmodel.bin");
  params.szExt = t_userHooks::UserFileIn(userDir, u"ruzu_ext.bin");
  params.szUsr = t_userHooks::UserFileIn(userDir, u"ruzu_usr_v1.bin");
  params.szQuick = t_path(sysDir, u"ruzu_quick.bin");
  params.szPred = t_path(sysDir, u"ruzu_pred.bin");

  const t_path fuzzyParams = t_userHooks::UserFileIn(userDir, t_smartFuzzyParams::c_fileName);
  if (!fuzzyParams.IsEmpty()) {
    // The smart-fuzzy thresholds; a bad file leaves the defaults in force.
    t_error sfpErr;
    if (!smartFuzzyParamsSingleton()->Load(sfpErr, fuzzyParams)) {
      sfpErr.Log();
      sfpErr.Reset();
    }
  }

  ImmAutoBasePtr<t_env> env = t_env::GetCachedEnv();
  // Settings are read for userId into the cached environment. Only the user-phrase and
  // cloud-request switches are passed on, and the key map is always created.
  if (env.get() == nullptr || !GetEnv(err, *env, userId))
    return t_kernelResult::LoadFailed(nullptr, u"the settings could not be read");
  params.bUserPhrase = env->GetValueBool(BOOL_UserPhrase);
  params.bEnableCloudRequest = env->GetValueBool(BOOL_EnableCloudRequest);
  return LoadDict(err, params, true, appName);
}

bool LoadDictionary(t_error& err, uint32_t userId) {
  UserManager* users = UserManagerSingleton();
  t_path userDir;  // empty when the user has no folder
  users->GetUserDir(userDir, userId);
  return LoadDictionary(err, users->GetSysDir(), userDir.sz(), userId, nullptr);
}

bool LoadDict(t_error& err, const t_loadDictParams& params, bool createKeyMap, const char16_t* appName) {
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return t_kernelResult::LoadFailed(nullptr, u"the cross-process lock could not be taken");
  {
    // Logger and annex errors go to throwaway error objects and never stop the load.
    t_error ignored;
    t_uxLogger::Instance()->Init(ignored, lock, 0);
  }
  // The pinyin and character corpora are required; a refusal is explained by probing the file.
  if (!t_sysCopusPy::Instance().Attach(err, lock, params.szPy.sz())) return FileRefused(params.szPy);
  if (!t_sysCopusHz::Instance().Attach(err, lock, params.szHz.sz())) return FileRefused(params.szHz);
  {
    t_error ignored;
    if (!params.szAnnex.IsEmpty()) t_sysBhBsh::Instance().Attach(ignored, lock, params.szAnnex.sz());
  }
  if (!params.szCore.IsEmpty()) {
    // A core file that does not exist is rebuilt from sysmodel.bin when that file is named. The
    // unpacking's own result is not looked at, so a failed rebuild shows up as a refused core
    // file.
    if (!params.szCore.FileExists() && !params.szSysModel.IsEmpty()) {
      SysDicUnzip(params.szSysModel.sz(), params.szCore.sz());
    }
    if (!LoadSysDict_inner(err, lock, params.szCoreUp.sz(), params.szCore.sz())) return FileRefused(params.szCore);
  }
  if (!params.szQuick.IsEmpty()) {
    // The quick-input table is optional: its failure is logged with the
    // lock released.
    t_error quickErr;
    if (!t_quickInputDict::Instance()->Attach(quickErr, lock, params.szQuick.sz())) {
      lock.Unlock();
      quickErr.Log();
      // Failing to take the lock back ends the load, because the steps below need it.
      if (!lock.Lock(err)) return t_kernelResult::LoadFailed(nullptr, u"the cross-process lock could not be taken");
    }
  }

  // Each of these shared blocks is required; the first that cannot be made stops the load with its
  // own reason.
  t_usrDict* usrDict = t_usrDict::GetInstance(appName);
  if (usrDict == nullptr || !usrDict->Create(err, lock))
    return t_kernelResult::LoadFailed(nullptr, u"the user dictionary's shared block could not be made");
  if (!t_engtraDict_ng::GetInstance()->Create(err, lock))
    return t_kernelResult::LoadFailed(nullptr, u"the English translation dictionary's shared block could not be made");
  // The extension (cell) dictionary finds its own file at its first check.
  if (!t_extDict_ng::GetInstance()->Create(err, lock))
    return t_kernelResult::LoadFailed(nullptr, u"the extension dictionary's shared block could not be made");
  if (!t_urlGuideFilemap::Instance()->Create(err, lock))
    return t_kernelResult::LoadFailed(nullptr, u"the web address table's shared block could not be made");

  if (createKeyMap && !t_keyMap::GetInstance().Create(err)) {
    lock.Unlock();
    return t_kernelResult::LoadFailed(nullptr, u"the key map's shared block could not be made");
  }
  {
    t_error ignored;
    cloudCacheSingleton()->Init(ignored, lock);
    // The cloud cache and the prediction dictionary are optional. The prediction file is attached
    // only when it exists, and LegendWord attaches it on demand while it is not attached.
    if (!params.szPred.IsEmpty() && params.szPred.FileExists()) {
      t_predictBigram::Instance().Attach(ignored, lock, params.szPred, false);
    }
  }
  lock.Unlock();

  // The punctuation and phrase tables are set up after the lock is released and are required. The
  // phrase table's version check runs only when user phrases are enabled.
  if (!n_puncture::Init(err)) return t_kernelResult::LoadFailed(nullptr, u"the punctuation table could not be set up");
  t_abbrMap* abbr = t_abbrMap::Instance();
  if (abbr == nullptr || !abbr->Create(err))
    return t_kernelResult::LoadFailed(nullptr, u"the phrase table could not be set up");
  if (params.bUserPhrase) {
    t_error ignored;
    abbr->CheckVersion(ignored, false);
  }
  // The string dictionaries open their process mutexes here; each loads its
  // data at its first version check. One that cannot is left unusable.
  {
    t_error ignored;
    t_engDict::Create(ignored);
    t_urlDict::Create(ignored);
    t_engInputDict::Create(ignored);
  }
  return t_error::SUCCEED();
}

bool LoadSysDict(t_error& err, const char16_t* sysDir, const char16_t* userDir) {
  // Takes its own lock and attaches only the system dictionary and its bigram model, with the same
  // upgraded-file choice and deletions as a full load.
  if (sysDir == nullptr) return err << u"系统目录为空";
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"加载系统词库时加锁失败";
  return LoadSysDict_inner(err, lock, t_userHooks::UserFileIn(userDir, u"ruzu_coreup.bin").sz(),
                           t_path(sysDir, u"ruzu_core.bin").sz());
}

bool LoadSysDict(t_error& err, uint32_t userId) {
  UserManager* users = UserManagerSingleton();
  t_path userDir;  // empty when the user has no folder
  users->GetUserDir(userDir, userId);
  return LoadSysDict(err, users->GetSysDir(), userDir.sz());
}

bool LoadPyHz(t_error& err, t_lockerMemSharable& lock, const char16_t* pyPath, const char16_t* hzPath) {
  // A null path skips that corpus, so either one can be reloaded alone.
  if (pyPath != nullptr && !t_sysCopusPy::Instance().Attach(err, lock, pyPath)) return t_error::FAIL();
  if (hzPath != nullptr && !t_sysCopusHz::Instance().Attach(err, lock, hzPath)) return t_error::FAIL();
  return t_error::SUCCEED();
}

bool LoadPyHzUsr(t_error& err, bool flag) {
  UserManager* users = UserManagerSingleton();
  uint32_t id = 0;
  // The current user must be known. The lock covers only the corpus attaches and is released
  // before the user dictionary's version check.
  if (!users->GetCurrentUserId(err, id)) return err << u"取用户目录失败";
  const t_path sysDir(users->GetSysDir());
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return t_error::FAIL();
    if (!LoadPyHz(err, lock, t_path(sysDir, u"ruzu_py.bin").sz(), t_path(sysDir, u"ruzu_hz.bin").sz()))
      return t_error::FAIL();
  }
  t_usrDict* usrDict = t_usrDict::GetInstance();
  return usrDict != nullptr && usrDict->CheckVersion(err, flag);
}

bool GetSysDictInfo(t_error& err, const char16_t* sysDir, const char16_t* userDir, int& version, int& format) {
  if (sysDir == nullptr) return err << u"系统目录为空";
  const t_path coreUp = t_userHooks::UserFileIn(userDir, u"ruzu_coreup.bin");
  int upVersion = 0;
  int upFormat = 0;
  // Chooses as LoadSysDict_inner does, but deletes and attaches nothing. An unreadable upgraded
  // file fails the call, and one of an unknown format counts as 0, 0, so the shipped file's
  // numbers are given.
  if (coreUp.FileExists()) {
    if (!t_sysDict::GetFormatAndVersionByFile(err, coreUp.sz(), upVersion, upFormat)) return t_error::FAIL();
    if (!IsAcceptedFormat(upFormat)) upVersion = upFormat = 0;
  }
  if (!t_sysDict::GetFormatAndVersionByFile(err, t_path(sysDir, u"ruzu_core.bin").sz(), version, format))
    return t_error::FAIL();
  if (IsNewer(upVersion, upFormat, version, format)) {
    version = upVersion;
    format = upFormat;
  }
  return t_error::SUCCEED();
}

}  // namespace n_convertor

extern "C" const char16_t* py_last_load_error() {
  // Both entry points hold the engine lock while they touch engine state; the text is the reason
  // the latest load recorded through LoadFailed.
  t_engineLock::t_hold entrance;
  return t_kernelResult::GetInstance()->GetLoadError();
}

extern "C" void py_set_user_dict_recovery_listener(void (*listener)(const char16_t* report)) {
  t_engineLock::t_hold entrance;
  t_usrDictEntity::SetRecoveryListener(listener);
}
