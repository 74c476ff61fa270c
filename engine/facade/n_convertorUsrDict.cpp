/*
 * Adds words and addresses to the main user dictionary and feeds the recent-input cache.
 * UsrDict_Add runs the single add, the cache entry, the removal from the deleted-word list and the
 * learned-together add, stopping at the first failure. Every add goes through AddAndSaveWhenFull.
 * It checks the version, locks shared memory and adds. When the dictionary reports itself full, it
 * clears the cache's user ids and saves. Address words given without pinyin are added or deleted
 * once for each combination of their characters' readings.
 */
#include "facade/n_convertorUsrDict.h"

#include <functional>

#include "base/crt.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_sysCopusHz.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "facade/n_convertorUserData.h"
#include "facade/t_submittedUsrWord.h"
#include "pinyin/t_usrInputCache.h"

namespace n_convertor {

namespace {

constexpr int kWordLstrBytes = 512;
constexpr int kMaxAddressUnits = 64;

t_usrDict* MainDict() {
  t_usrDict* dict = t_usrDict::GetInstance();
  // Null both when there is no instance and when its main entity is invalid, so callers treat
  // either case as not loaded.
  return dict != nullptr && dict->GetMainEntity().IsValid() ? dict : nullptr;
}

// The word as an lstring in out (outSize bytes); false when it does not fit.
bool UsrDictWordLstr(const char16_t* word, unsigned char* out, int outSize) {
  if (word == nullptr) return false;
  const size_t units = crt_wcslen(word);
  // The unit count is capped before the cast to int. Make still fails when 2 + 2*units exceeds
  // outSize: 512 bytes hold at most 255 units.
  return units < 32768 && n_lstring::Make(out, outSize, word, static_cast<int>(units));
}

// Adds through `add` under the lock, then saves a dictionary that reports
// itself full; the cache forgets user ids first since saving renumbers them.
bool AddAndSaveWhenFull(t_error& err, t_usrDict& dict, const std::function<bool(t_lockerMemSharable&)>& add) {
  if (!dict.CheckVersion(err, false)) return false;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return false;
  // The add runs inside the lock. Its result is returned directly unless the dictionary now
  // reports itself full.
  const bool added = add(lock);
  if (!dict.BeFull(lock)) return added;
  t_usrInputCache::Instance().CleanUsrIds(lock);
  // The lock is released before Save. The version registry is notified only after a successful
  // save.
  lock.Unlock();
  if (!dict.Save(err, false)) return false;
  t_versionReg::Notify(t_versionReg::vrUserDict);
  return true;
}

// The learned-together word of the previous submitted pair and this word.
bool AddTogether(t_error& err, const unsigned char* pys, const char16_t* word) {
  const unsigned char* prevPys = nullptr;
  const unsigned char* prevWord = nullptr;
  // Without a previous submitted pair there is nothing to join, which counts as success.
  if (!t_submittedUsrWord::Instance().get(prevPys, prevWord, 0)) return true;
  const int p = n_lstring::GetTcharLen(prevWord);
  const int q = static_cast<int>(crt_wcslen(word));
  // For example, a 2-character previous word plus a 2-character word gives 4 units and is joined.
  // 4 plus 3 gives 7, which is over 6 and skipped with true.
  if (p + q > c_maxTogetherUnits) return true;
  if (n_lstring::GetLen(prevPys) + n_lstring::GetLen(pys) > t_submittedUsrWord::c_pysBytes) return true;
  unsigned char joinedPys[2 + t_submittedUsrWord::c_pysBytes];
  if (!n_lstring::Combine(joinedPys, sizeof(joinedPys), prevPys, pys)) return true;
  // Zero-filled with one extra unit, so the joined word stays terminated.
  char16_t joined[c_maxTogetherUnits + 1] = {};
  for (int i = 0; i < p; ++i) joined[i] = n_lstring::UnitAt(prevWord, i);
  for (int i = 0; i < q; ++i) joined[p + i] = word[i];
  // The tag is e_nameNone plus e_nameTogether, so 4 is stored.
  return UsrDict_Add_OneWord(err, joinedPys, joined, e_nameNone, true);
}

// Calls visit with each pinyin made of one reading per character.
bool ForEachAddressReading(const char16_t* word, const std::function<bool(const unsigned char*)>& visit) {
  const int units = static_cast<int>(crt_wcslen(word));
  // A word of more than 64 units returns false without any visit.
  if (units > kMaxAddressUnits) return false;
  unsigned char pys[2 + 2 * kMaxAddressUnits];
  // The length is set once. Each position i later writes its 16-bit id little-endian at bytes 2+2i
  // and 3+2i.
  n_lstring::SetLen(pys, 2 * units);
  bool ok = true;
  // Recursion depth equals the unit count. The number of visits is the product of the reading
  // counts: characters with 2 and 3 readings give 6 visits.
  std::function<void(int)> walk = [&](int i) {
    if (i == units) {
      // ok collects the result, so every combination is visited even after a failure.
      ok = visit(pys) && ok;
      return;
    }
    auto put = [&](int16_t id) {
      pys[2 + 2 * i] = static_cast<unsigned char>(id & 0xFF);
      pys[3 + 2 * i] = static_cast<unsigned char>((id >> 8) & 0xFF);
      walk(i + 1);
    };
    const int16_t letter = t_sysCopusPy::IdEng(word[i]);
    // A letter has exactly one id and skips the reading lookup.
    if (letter >= 0) {
      put(letter);
      return;
    }
    const int16_t* ids = nullptr;
    const int16_t n = t_sysCopusHz::Instance().GetPyByHz(word[i], ids);
    // A character with zero readings ends its branch, so no combination reaches visit.
    for (int16_t k = 0; k < n && ids != nullptr; ++k) put(ids[k]);
  };
  walk(0);
  return ok;
}

}  // namespace

uint16_t CheckUserNameTag(const char16_t* word, const unsigned char* pys, uint16_t nameTag) {
  // Any tag other than e_nameAsk is returned unchanged.
  if (nameTag != e_nameAsk) return nameTag;
  unsigned char lstr[kWordLstrBytes];
  // A word that does not fit 512 bytes is tagged e_nameNone without being tested.
  if (!UsrDictWordLstr(word, lstr, sizeof(lstr))) return e_nameNone;
  return t_sysDict::Instance().JudgeNamePysWord(pys, lstr) ? e_nameYes : e_nameNone;
}

bool UsrDict_Add_OneWord(t_error& err, const unsigned char* pys, const char16_t* word, uint16_t nameTag,
                         bool together) {
  t_usrDict* dict = MainDict();
  if (dict == nullptr) return err << u"用户词库尚未加载";
  uint16_t tag = CheckUserNameTag(word, pys, nameTag);
  // For example, e_nameYes (2) plus e_nameTogether (4) stores 6.
  if (together) tag = static_cast<uint16_t>(tag + e_nameTogether);
  return AddAndSaveWhenFull(err, *dict,
                            [&](t_lockerMemSharable& lock) { return dict->Add(err, lock, pys, word, tag); });
}

bool UsrDict_Add_FromiCloud(t_error& err, const unsigned char* pys, const char16_t* word) {
  t_usrDict* dict = MainDict();
  if (dict == nullptr) return err << u"用户词库尚未加载";
  return AddAndSaveWhenFull(err, *dict,
                            [&](t_lockerMemSharable& lock) { return dict->AddFromiCloud(err, lock, pys, word); });
}

int WordIdOfDict(t_lockerMemSharable& lock, const unsigned char* pys, const char16_t* word, int32_t& id) {
  unsigned char lstr[kWordLstrBytes];
  if (!UsrDictWordLstr(word, lstr, sizeof(lstr))) return 0;
  int index = -1, offset = 0, gram = 0;
  // The system dictionary is searched first when attached, so its index wins even when the user
  // dictionary also holds the word.
  if (t_sysDict::Instance().IsAttached() && t_sysDict::Instance().FindPysWord(pys, lstr, index, offset, gram)) {
    id = index;
    return 1;
  }
  t_usrDict* dict = MainDict();
  bool exists = false;
  int32_t usrId = -1;
  // When WordExists succeeds but reports the word absent, the result is 0.
  if (dict != nullptr && dict->WordExists(lock, pys, lstr, exists, usrId) && exists) {
    id = usrId;
    return 2;
  }
  return 0;
}

bool UsrCache_Add(t_error& err, const unsigned char* pys, const char16_t* word) {
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return false;
  // The lock is taken before this test. Each syllable id is 2 bytes, so length 2 (one syllable) is
  // skipped and length 4 (two) is entered.
  if (n_lstring::GetLen(pys) <= 3) return true;
  int32_t id = -1;
  switch (WordIdOfDict(lock, pys, word, id)) {
    case 1:
      t_usrInputCache::Instance().AddSysCache(lock, id);
      break;
    case 2:
      // Position 0 is a word like any other.
      if (id >= 0) t_usrInputCache::Instance().AddUsrCache(lock, id);
      break;
    default:
      break;
  }
  return true;
}

bool UsrDict_Add(t_error& err, const unsigned char* pys, const char16_t* word, uint16_t nameTag) {
  if (MainDict() == nullptr) return err << u"用户词库尚未加载";
  // Each step returns false at once, so the later steps run only after the earlier ones succeed.
  if (!UsrDict_Add_OneWord(err, pys, word, nameTag, false)) return false;
  if (!UsrCache_Add(err, pys, word)) return false;
  // A word the user learns again is no longer hidden.
  DeleteDelWord(word, word);
  // The learned-together add is the last step, and its result is the result of the whole add.
  return AddTogether(err, pys, word);
}

bool UsrDict_Add_OneAddress(t_error& err, const unsigned char* pys, const char16_t* word) {
  t_usrDict* dict = MainDict();
  if (dict == nullptr || !dict->CheckVersion(err, false)) return false;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return false;
  return dict->AddOneAddress(err, lock, pys, word, 0);
}

bool UsrDict_Del_OneAddress(t_error& err, const unsigned char* pys, const char16_t* word) {
  constexpr int kDelWordBytes = 10000;
  t_usrDict* dict = MainDict();
  if (dict == nullptr || !dict->CheckVersion(err, false)) return false;
  // 10000 bytes hold up to 4999 units after the 2-byte length.
  unsigned char lstr[kDelWordBytes];
  if (!UsrDictWordLstr(word, lstr, sizeof(lstr))) return false;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return false;
  return dict->DeleteOneAdrress(lock, pys, lstr);
}

bool UsrDict_Add_Address_noPys(t_error& err, const char16_t* word) {
  // A null or empty word does nothing and counts as success.
  if (word == nullptr || word[0] == 0) return true;
  // Every combination re-checks the version and takes and releases the lock on its own.
  return ForEachAddressReading(word, [&](const unsigned char* pys) { return UsrDict_Add_OneAddress(err, pys, word); });
}

bool UsrDict_Del_Address_noPys(t_error& err, const char16_t* word) {
  if (word == nullptr || word[0] == 0) return true;
  return ForEachAddressReading(word, [&](const unsigned char* pys) { return UsrDict_Del_OneAddress(err, pys, word); });
}

void ClearUserCache() { t_usrInputCache::Instance().Clear(); }

}  // namespace n_convertor
