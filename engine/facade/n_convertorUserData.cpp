/*
 * Saves and learns the facade's user-side data. SaveUserData chains the main user dictionary's
 * version check and save with the saves of the string dictionaries and the key map. It can first
 * submit the delayed learning held in g_lastWord. LearnLastDelay sends that pending word to the
 * user dictionary when it has pinyin, to the English dictionary when it is pure English, and
 * otherwise to the URL dictionary through LearnUrlFill_inner.
 */
#include "facade/n_convertorUserData.h"

#include <string>

#include "auxdict/strClassify.h"
#include "auxdict/t_delWordDict.h"
#include "auxdict/t_engDict.h"
#include "auxdict/t_engInputDict.h"
#include "auxdict/t_qiudDict.h"
#include "auxdict/t_urlDict.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "facade/n_convertorLearn.h"
#include "facade/n_convertorSupport.h"
#include "facade/n_convertorUsrDict.h"
#include "facade/t_unSubmittedUsrWord.h"
#include "pinyin/t_keyMap.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"

namespace n_convertor {

bool LoadAndSaveUserdict(t_error& err, bool forceReload, bool save) {
  t_usrDict* dict = t_usrDict::GetInstance();
  // Save runs only after CheckVersion has succeeded.
  return dict->CheckVersion(err, forceReload) && dict->Save(err, save);
}

namespace {

bool SaveUserData(t_error& err, bool forceReload, bool save, bool submitPending) {
  bool ok = true;
  // The "X && ok" form runs every step even after an earlier failure. The pending word is
  // submitted before the user dictionary is saved, so it reaches the file.
  if (submitPending && g_lastWord.IsPending()) ok = LearnLastDelay(err) && ok;
  ok = LoadAndSaveUserdict(err, forceReload, save) && ok;
  ok = t_qiudDict::Instance()->Save(err) && ok;
  ok = t_urlDict::Instance()->AttachAndSave(err) && ok;
  ok = t_engDict::Instance()->AttachAndSave(err) && ok;
  ok = t_engInputDict::Instance()->AttachAndSave(err) && ok;
  ok = t_keyMap::GetInstance().LoadThenSave(err) && ok;
  return ok;
}

}  // namespace

bool SavePYUserDict(t_error& err, bool forceReload, bool save) { return SaveUserData(err, forceReload, save, true); }

bool SavePYUserDictKeepingPending(t_error& err) { return SaveUserData(err, false, true, false); }

void DeleteDelWord(const char16_t*, const char16_t* text) {
  if (text == nullptr) return;
  t_error err;
  unsigned char word[132];
  // The 132-byte buffer is 2 bytes of length plus 65 UTF-16 units (2 + 2*65). Make fails on a
  // longer text, which then returns here.
  if (!n_lstring::Make(word, sizeof(word), text, static_cast<int>(std::char_traits<char16_t>::length(text)))) return;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return;
  t_delWordDict::Instance()->Delete(err, lock, nullptr, word);
}

bool IsSysWord(const unsigned char* pys, const char16_t* word) {
  if (word == nullptr) return false;
  if (IsEngOrUrl(word)) {
    t_error err;
    t_heap heap(c_convertorHeapBlock);
    // A pure English word goes to the English dictionary; any other English-or-URL string goes to
    // the URL dictionary. A local arena is used, so g_convertorHeap is left untouched.
    t_strDict* dict = IsPureEng(word) ? t_engDict::Instance() : t_urlDict::Instance();
    return dict->IsStrSysWord(err, heap, word);
  }
  // A word that is not English or a URL needs a non-empty pinyin; without one the answer is false.
  if (pys != nullptr && n_lstring::GetLen(pys) > 0) return t_sysDict::Instance().IsSysWord(pys, word);
  return false;
}

void ClearUserFreq() {
  // The pinyin converter keeps no learned frequencies of its own here.
  t_usrDict::GetInstance()->ClearUserFreq();
}

bool GetCurrentUserEnv(t_error& err, t_env& env, uint32_t& userId) {
  if (!UserManagerSingleton()->GetCurrentUserId(err, userId)) return t_error::FAIL();
  return GetEnv(err, env, userId);
}

}  // namespace n_convertor

bool LearnUrlFill_inner(t_error& err, const char16_t* text, time_t now) {
  if (text == nullptr) return t_error::FAIL();
  t_strDict* urls = t_urlDict::Instance();
  bool ok = true;
  // IsIncludePath returns a new[] buffer owned here, which is freed right after its Add.
  if (char16_t* path = IsIncludePath(text)) {
    ok = urls->Add(err, path, false, true, static_cast<long>(now)) && ok;
    delete[] path;
  }
  n_convertor::DeleteDelWord(text, text);
  if (const char16_t* mail = IsMailAddr(text)) ok = urls->Add(err, mail, false, true, static_cast<long>(now)) && ok;
  // Up to three adds are made: the path head, the mail address and the whole text. Each runs
  // whatever the earlier ones returned.
  ok = urls->Add(err, text, false, true, static_cast<long>(now)) && ok;
  return ok;
}

bool LearnLastDelay(t_error& err) {
  if (!g_lastWord.IsPending()) return t_error::SUCCEED();
  // The pending flag is cleared before learning, so a learning that fails is not retried by the
  // next save.
  g_lastWord.ClearPending();
  n_convertor::DeleteDelWord(g_lastWord.m_word, g_lastWord.m_word);
  // A word with pinyin is learned as a user word under its stored dictionary name tag.
  if (g_lastWord.PysLen() > 0) {
    return n_convertor::UsrDict_Add(err, g_lastWord.m_pys, g_lastWord.m_word,
                                    static_cast<uint16_t>(g_lastWord.m_dictName));
  }
  if (IsPureEng(g_lastWord.m_word)) {
    return t_engDict::Instance()->Add(err, g_lastWord.m_word, false, false, g_lastWord.GetStringTime());
  }
  return LearnUrlFill_inner(err, g_lastWord.m_word, time(nullptr));
}
