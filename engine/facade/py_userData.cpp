// The entrance's learning, user-dictionary, user and log functions: each
// converts its arguments, builds a local error carrier and calls one facade
// or dictionary operation.
#include <cstdlib>

#include "auxdict/jian2fan.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_usrDict.h"
#include "facade/n_convertorFixFirst.h"
#include "facade/n_convertorLearn.h"
#include "facade/n_convertorSupport.h"
#include "facade/n_convertorUserData.h"
#include "facade/n_settingsReload.h"
#include "facade/py_api.h"
#include "facade/t_engineLock.h"
#include "users/UserManager.h"
#include "users/t_env.h"

namespace {

// The selector every entrance learning passes: the user dictionary decides
// by the system dictionary whether the word is a person's name.
constexpr uint32_t c_dictNameAsk = 1;

// A zero-terminated copy of an lstring, freed at the end of the scope.
class t_lstrText {
 public:
  // The copy comes from py_lstring_to_wstring, which takes the engine lock again, and is null when
  // the lstring is null or memory runs out.
  explicit t_lstrText(const unsigned char* lstr) : m_text(py_lstring_to_wstring(lstr)) {}
  ~t_lstrText() { std::free(m_text); }
  // Copying is deleted so each buffer is freed exactly once, by the destructor.
  t_lstrText(const t_lstrText&) = delete;
  t_lstrText& operator=(const t_lstrText&) = delete;
  const char16_t* get() const { return m_text; }

 private:
  char16_t* m_text;
};

}  // namespace

extern "C" {

bool py_learn_word(const unsigned char* word, const unsigned char* pys) {
  t_engineLock::t_hold entrance;
  const t_lstrText text(word);
  // Returns false without learning when the word cannot be copied.
  if (text.get() == nullptr) return false;
  t_error err;
  return n_convertor::LearnWord(err, g_env, text.get(), pys, c_dictNameAsk);
}

void py_learn_word_delay_prepare(const unsigned char* word, const unsigned char* pys) {
  t_engineLock::t_hold entrance;
  const t_lstrText text(word);
  // A word that cannot be copied is skipped without any signal to the caller.
  if (text.get() != nullptr) n_convertor::LearnWordDelay_Prepare(g_env, text.get(), pys, c_dictNameAsk);
}

bool py_learn_word_delay_submit() {
  t_engineLock::t_hold entrance;
  t_error err;
  return n_convertor::LearnWordDelay_Submit(err, g_env);
}

void py_learn_word_inputdelete() {
  t_engineLock::t_hold entrance;
  n_convertor::InputDelete(true);
}

void py_fixfirst_while_learn_word(const char16_t* input, const unsigned char* word, const unsigned char* pys,
                                  const unsigned char* segs) {
  t_engineLock::t_hold entrance;
  n_convertor::FixFirstLearnWord(input, word, pys, segs);
}

bool py_learn_word_from_iCloud(const char16_t* word, const char16_t* pys) {
  t_engineLock::t_hold entrance;
  return n_convertor::LearnWord_FromiCloud(word, pys);
}

bool py_addWord2UsrDict(const char16_t* word, int length) {
  t_engineLock::t_hold entrance;
  n_convertor::AddWord2UserDict(word, length);
  // Reports true whatever AddWord2UserDict did.
  return true;
}

bool py_is_usr_word(const char16_t* word, const unsigned char* pys, bool* exists) {
  t_engineLock::t_hold entrance;
  bool found = false;
  const bool ok = n_convertor::IsUsrWord(word, pys, found);
  // exists is optional and written only when given; the return value is IsUsrWord's own.
  if (exists != nullptr) *exists = found;
  return ok;
}

bool py_is_sysword(const unsigned char* pys, const char16_t* word) {
  t_engineLock::t_hold entrance;
  return n_convertor::IsSysWord(pys, word);
}

void py_save_usr_dict() {
  t_engineLock::t_hold entrance;
  // Nothing is saved before StartEngine has succeeded.
  if (!g_bInitSuccess) return;
  t_error err;
  // Errors from the save stay in err and are dropped.
  n_convertor::SavePYUserDict(err, false, true);
}

void py_save_usr_dict_keeping_pending() {
  t_engineLock::t_hold entrance;
  if (!g_bInitSuccess) return;
  t_error err;
  n_convertor::SavePYUserDictKeepingPending(err);
}

bool py_checkVersion() {
  t_engineLock::t_hold entrance;
  t_error err;
  return t_usrDict::GetInstance()->CheckVersion(err, false);
}

bool py_remove_fat(unsigned triggerSize, unsigned targetSize, unsigned keep, bool pruneSingleUse) {
  t_engineLock::t_hold entrance;
  t_error err;
  t_usrDict* dict = t_usrDict::GetInstance();
  // Fails when there is no dictionary or its version check fails; the check runs before any
  // pruning.
  if (dict == nullptr || !dict->CheckVersion(err, false)) return false;
  return dict->RemoveFat(triggerSize, targetSize, keep, pruneSingleUse);
}

bool py_get_word_num_user_dict(int* count) {
  t_engineLock::t_hold entrance;
  t_error err;
  t_usrDict* dict = t_usrDict::GetInstance();
  // count is left unwritten on every failure.
  if (dict == nullptr || count == nullptr || !dict->CheckVersion(err, false)) return false;
  t_lockerMemSharable lock;
  // The shared-memory lock is taken in addition to the engine lock, and the count is read while
  // holding it.
  if (!lock.Lock(err)) return false;
  int32_t n = 0;
  if (!dict->GetWordNumNotAuto(err, lock, n)) return false;
  *count = n;
  return true;
}

int py_change_abbr() {
  t_engineLock::t_hold entrance;
  // Returns what Notify returns for vrPhrases; py_change_ext does the same for vrExtDict.
  return t_versionReg::Notify(t_versionReg::vrPhrases);
}
int py_change_ext() {
  t_engineLock::t_hold entrance;
  return t_versionReg::Notify(t_versionReg::vrExtDict);
}

bool py_jian2fan(t_error& err, char16_t* out, int capacity, const char16_t* src, int length) {
  t_engineLock::t_hold entrance;
  // Succeeds when Jian2Fan returns zero or more; errors go to the caller's err.
  return n_convertor::Jian2Fan(err, out, capacity, src, length) >= 0;
}

int py_get_current_user() {
  t_engineLock::t_hold entrance;
  return static_cast<int>(UserManagerSingleton()->GetCurrentUserId());
}

void py_switch_current_user(unsigned userId) {
  // The new user's env.ini is read before the lock is taken; the switch and
  // the load into the cleared settings set happen under it together.
  const n_settingsReload::t_read settings = n_settingsReload::Read(userId);
  t_engineLock::t_hold entrance;
  UserManager* users = UserManagerSingleton();
  // With no initialised user manager the read taken above is discarded and the user stays
  // unchanged.
  if (!users->IsInited()) return;
  t_error err;
  users->SwitchCurrentUser_simple(err, userId);
  // The switch runs first, so Apply's check that the read is of the current user's file compares
  // against the new user's file and loads it.
  n_settingsReload::Apply(settings, t_env::e_loadReset);
}

bool py_save_DBG() {
  t_engineLock::t_hold entrance;
  t_error err;
  return t_uxLogger::Instance()->SaveAndClear(err);
}

void py_set_moduleName(const char16_t* name) {
  t_engineLock::t_hold entrance;
  t_uxLogger::Instance()->MakeModuleName(name);
}

bool py_addDBG_pk(int value) {
  t_engineLock::t_hold entrance;
  t_error err;
  t_uxLogger* logger = t_uxLogger::Instance();
  const bool written = logger->Printf(err, u"k:%d ", value);
  // SaveAndClear runs even when Printf failed; true only when both succeeded.
  return logger->SaveAndClear(err) && written;
}

}  // extern "C"
