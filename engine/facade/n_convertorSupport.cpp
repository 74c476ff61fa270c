/*
 * Defines the facade's process-wide filters, arena and learn record, and implements the shared
 * helpers. The user manager is started before the shared settings image. User-dictionary,
 * punctuation and statistics calls are forwarded to their singletons. The text tests walk a
 * char16_t string one unit at a time and treat a null pointer like an empty text.
 */
#include "facade/n_convertorSupport.h"

#include "auxdict/t_inputStatistics.h"
#include "auxdict/t_puncture.h"
#include "base/t_path.h"
#include "dict/t_sysBhBsh.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "facade/t_unSubmittedUsrWord.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"

// Defined together so that they are built in this order and destroyed in
// the reverse one.
t_hanziSetFilter g_ziSetFilter;
t_hanziSetFilter globalZiSetFilter;
// Uses the same block size that IsSysWord gives its own local heap.
t_heap g_convertorHeap(c_convertorHeapBlock);
t_unSubmittedUsrWord g_lastWord;

namespace n_convertor {

bool InitVersionUsrManager(t_error& err, const char16_t* userRoot) {
  UserManager* users = UserManagerSingleton();
  // Init runs only when the manager is not yet inited, so repeated calls skip it. When Init fails,
  // the settings image is never started.
  if (!users->IsInited() && !users->Init(err, nullptr, userRoot)) return t_error::FAIL();
  return UserEnvSingleton()->Init(err);
}

bool IsOnlyLowerLetter(const char16_t* text) {
  for (; text != nullptr && *text != 0; ++text) {
    // Any unit outside a to z, such as an uppercase letter or a digit, ends the scan at once:
    // "abc" gives true, "aBc" gives false.
    if (*text < u'a' || *text > u'z') return false;
  }
  return true;
}

bool NeedFillEnglish(const t_env& env, int count, const char16_t* secondInput, bool& twoLetters) {
  // twoLetters is set on every call, even when the result is false.
  twoLetters = count == 2;
  // For example, count 3, an empty second input, EngFill on and ConvertStyle off give true. Count
  // 1 gives false, with twoLetters false.
  return count >= 2 && (secondInput == nullptr || secondInput[0] == 0) && env.GetValueBool(BOOL_EngFill) &&
         !env.GetValueBool(BOOL_ConvertStyle);
}

bool NeedSuperJpForQuanpin(const char16_t* text) {
  bool vowel = false;
  for (; text != nullptr && *text != 0; ++text) {
    const char16_t c = *text;
    // An i, u or v rejects the text even after a vowel was seen: "zhang" gives true, "shi" false,
    // and "ng" false because it has no vowel.
    if (c == u'i' || c == u'u' || c == u'v') return false;
    if (c == u'a' || c == u'e' || c == u'o') vowel = true;
  }
  return vowel;
}

bool UsrDict_Remove(t_error& err) { return t_usrDict::GetInstance()->CleanAll(err); }

bool UsrDict_Bakup(t_error& err, const char16_t* path, t_usrDictEntity::e_backupResult& result) {
  return t_usrDict::GetInstance()->Bakup(err, t_path(path), result);
}

bool UsrDict_Restore(t_error& err, const char16_t* path) {
  return t_usrDict::GetInstance()->Restore(err, t_path(path));
}

bool UsrDict_Import(t_error& err, const char16_t* path, t_usrDictEntity::t_mergeCallback merge, int32_t& count) {
  return t_usrDict::GetInstance()->Import(err, t_path(path), merge, count);
}

bool UsrDict_Export(t_error& err, const char16_t* path, bool withPys, bool withCount, bool withDetails) {
  return t_usrDict::GetInstance()->Export(err, t_path(path), withPys, withCount, withDetails);
}

int GetDictVersion(int& sysDict, int& bigram, int& bhBsh) {
  sysDict = t_sysDict::Instance().GetVersion();
  // The bigram version is copied from the system dictionary's version, not read separately.
  bigram = sysDict;
  bhBsh = t_sysBhBsh::Instance().GetVersion();
  return bhBsh;
}

bool Py_SaveBin(const char16_t*) { return false; }

}  // namespace n_convertor

namespace n_puncture {

bool Init(t_error& err) { return punctureSingleton()->Create(err); }

const char16_t* Convert(char16_t ch, bool fullWidth, bool pairQuotes) {
  t_error err;
  t_puncture* table = punctureSingleton();
  // err is local and dropped here, so a caller sees only the null result.
  if (!table->CheckVersion(err, false)) return nullptr;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return nullptr;
  return table->Convert(lock, ch, fullWidth, pairQuotes);
}

}  // namespace n_puncture

namespace n_inputStatistics {

bool Add(t_env& env, const char16_t* text) {
  // With statistics turned off, nothing is counted, and this is reported as success.
  if (!env.GetValueBool(BOOL_InputStatistics)) return true;
  t_error err;
  if (inputStatisticsSingleton()->AddWord(err, env, text)) return true;
  // The failure is reported here because err never leaves this function.
  err.Report(nullptr);
  return false;
}

bool Save(t_error& err) { return inputStatisticsSingleton()->Save(err); }

}  // namespace n_inputStatistics
