/*
 * Records deleted words on the deleted-word list and removes them from the dictionary that holds
 * them. It also answers user-dictionary queries on deletion, word count and word list. Words
 * become lstring keys bounded by c_delWordBytes. Each change to the list or a dictionary runs
 * while a t_lockerMemSharable holds the shared-memory lock, and that locker's scope ends before
 * any later step that locks on its own. A Chinese deletion also lowers the server dictionary size
 * recorded for the signed-in user.
 */
#include "facade/n_convertorDelete.h"

#include <string>

#include "auxdict/strClassify.h"
#include "auxdict/t_delWordDict.h"
#include "auxdict/t_engDict.h"
#include "auxdict/t_engInputDict.h"
#include "auxdict/t_urlDict.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "dict/t_majorUsrDict.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_usrDict.h"
#include "facade/n_convertorSupport.h"
#include "users/UserManager.h"

namespace n_convertor {

namespace {

int Units(const char16_t* text) { return static_cast<int>(std::char_traits<char16_t>::length(text)); }

// The word as the deleted-word list's key; false when it does not fit.
bool MakeDelKey(const char16_t* word, unsigned char (&key)[c_delWordBytes]) {
  return word != nullptr && n_lstring::Make(key, sizeof(key), word, Units(word));
}

// Only units 33 to 126 pass, so a space or any non-ASCII unit rules the text out; an empty text is
// not printable.
bool IsPrintableAscii(const char16_t* text) {
  if (text == nullptr || *text == 0) return false;
  for (; *text != 0; ++text) {
    if (*text < 33 || *text > 126) return false;
  }
  return true;
}

// A Chinese word: it has a pinyin and is not made only of Latin letters.
bool IsChineseWord(const unsigned char* pys, const char16_t* word) {
  return pys != nullptr && n_lstring::GetLen(pys) > 0 && !IsPureEng(word);
}

// The common road of the two candidate deletions.
void DeleteCandidateWord(const unsigned char* pys, const char16_t* key, const char16_t* word, bool saveList,
                         bool alsoUrl) {
  if (word == nullptr) return;
  const bool chinese = IsChineseWord(pys, word);
  t_error err;
  // A failed version check only adds to err; the deletion goes on.
  if (chinese && !t_usrDict::GetInstance()->CheckVersion(err, false)) {
    err << u"删词失败：用户词库检查数据更替失败";
  }
  unsigned char lstrWord[c_delWordBytes];
  {
    t_lockerMemSharable lock;
    // A word too long for a key ends the deletion before anything is listed, but a key that does
    // not fit is passed as null instead.
    if (!lock.Lock(err) || !MakeDelKey(word, lstrWord)) return;
    unsigned char lstrKey[c_delWordBytes];
    const unsigned char* keyArg = key != nullptr && MakeDelKey(key, lstrKey) ? lstrKey : nullptr;
    if (!t_delWordDict::Instance()->Add(err, lock, keyArg, lstrWord)) return;
    if (saveList) {
      // Save takes its locks itself.
      lock.Unlock();
      if (!t_delWordDict::Instance()->Save(err)) return;
      if (chinese && !lock.Lock(err)) return;
    }
    if (chinese && !t_usrDict::GetInstance()->Delete(lock, pys, lstrWord)) return;
  }
  if (chinese) {
    // Reached only after the user-dictionary delete succeeded. Lengths 2 and 2 lower the recorded
    // size by 2*(2+2)+8 = 16.
    DecreaseRecordedServerUserDictSize(
        static_cast<unsigned>(2 * (n_lstring::GetLen(pys) + n_lstring::GetLen(lstrWord)) + 8));
  } else if (IsPureEng(word)) {
    t_engDict::Instance()->Delete(err, word, false);
  } else if (alsoUrl && IsPrintableAscii(word)) {
    t_urlDict::Instance()->Delete(err, word, false);
  }
}

}  // namespace

void DeleteUserWordWithnotDelDict(const unsigned char* pys, const char16_t* word) {
  DeleteCandidateWord(pys, nullptr, word, true, true);
}

void AddDelWordDeleteUserWord(const unsigned char* pys, const char16_t* key, const char16_t* word) {
  DeleteCandidateWord(pys, key, word, false, false);
}

void AddDelWord(const char16_t* key, const char16_t* word) {
  unsigned char lstrWord[c_delWordBytes];
  if (!MakeDelKey(word, lstrWord)) return;
  t_error err;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return;
  unsigned char lstrKey[c_delWordBytes];
  const unsigned char* keyArg = key != nullptr && MakeDelKey(key, lstrKey) ? lstrKey : nullptr;
  t_delWordDict::Instance()->Add(err, lock, keyArg, lstrWord);
}

bool DeleteUsrWord(const unsigned char* pys, const unsigned char* word) {
  t_error err;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"删除用户词时加内存锁失败";
  return t_usrDict::GetInstance()->Delete(lock, pys, word);
}

bool DeleteWord(const unsigned char* pys, const char16_t* word) {
  if (word == nullptr) return false;
  // The lstring is placed on g_convertorHeap, which is not cleared here.
  const unsigned char* lstr = g_convertorHeap.DupStrToLstr(word, Units(word));
  return lstr != nullptr && DeleteUsrWord(pys, lstr);
}

bool DeleteStringFill(t_error& err, const char16_t* text) {
  return IsPureEng(text) ? DeleteEngFill(err, text) : DeleteUrlFill(err, text);
}

bool DeleteEngFill(t_error& err, const char16_t* text) {
  if (text == nullptr) return t_error::FAIL();
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return t_error::FAIL();
    unsigned char word[c_delWordBytes];
    if (!MakeDelKey(text, word)) return err << u"从用户词库中删除英文词失败：构造长度开头字符串失败";
    unsigned char ids[c_delWordBytes];
    // The English word leaves the user dictionary only when pinyin ids can be made for it, and
    // that delete's result is ignored. The lock ends with the block before AddDelWord takes its
    // own.
    if (t_sysCopusPy::Instance().MakeEngLstrPys(word, ids)) t_usrDict::GetInstance()->Delete(lock, ids, word);
  }
  AddDelWord(text, text);
  return t_engDict::Instance()->Delete(err, text, false);
}

bool DeleteUrlFill(t_error& err, const char16_t* text) {
  AddDelWord(text, text);
  return text != nullptr && t_urlDict::Instance()->Delete(err, text, true);
}

bool DeleteEngInput(t_error& err, const char16_t* text) {
  AddDelWord(text, text);
  return text != nullptr && t_engInputDict::Instance()->Delete(err, text, false);
}

bool QueryDelWord(const unsigned char* word) {
  t_error err;
  t_lockerMemSharable lock;
  if (word == nullptr || !lock.Lock(err)) return false;
  bool available = false;
  bool deleted = false;
  t_delWordDict* dict = t_delWordDict::Instance();
  // True only when the check, the availability, the query and the deleted flag all hold; any
  // failure reads as not deleted.
  return dict->CheckVersion(err, lock, available) && available && dict->Query(err, word, deleted) && deleted;
}

bool UsrDict_GetWordNumber(t_error& err, int& count) {
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"获取用户词数量时加内存锁失败";
  int32_t n = 0;
  // count is written only on success.
  if (!t_usrDict::GetInstance()->GetWordNum(err, lock, n)) return t_error::FAIL();
  count = n;
  return t_error::SUCCEED();
}

bool GetNUsrWords(t_usrEntry* entries, int capacity, int& count) {
  t_error err;
  int32_t n = 0;
  const bool ok = entries != nullptr && t_usrDict::GetInstance()->GetNUsrWords(err, entries, capacity, n);
  count = ok ? n : 0;
  return ok;
}

void DecreaseRecordedServerUserDictSize(unsigned bytes) {
  UserManager* users = UserManagerSingleton();
  if (users == nullptr || !users->IsInited()) return;
  const uint32_t id = users->GetCurrentUserId();
  // Ids 0 and all ones count as nobody signed in.
  if (id == 0 || id == static_cast<uint32_t>(-1)) return;
  t_error err;
  t_heap heap(c_convertorHeapBlock);
  UserProperty* property = nullptr;
  if (!users->GetUserProperty(err, heap, id, property) || property == nullptr) return;
  if (property->sizeServerUserDict == 0) return;
  // The size saturates at 0: 100 recorded less 150 gives 0. The mask limits the write to this one
  // field.
  property->sizeServerUserDict = property->sizeServerUserDict > bytes ? property->sizeServerUserDict - bytes : 0;
  users->SetUserProperty(err, *property, UserProperty::c_maskSizeServerUserDict, id);
}

}  // namespace n_convertor
