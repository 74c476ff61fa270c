/*
 * Implements the facade over three entities: the main user dictionary, the address dictionary and
 * a per-application one named after the main block. Learning goes through AddWithRoom. When an
 * entity's minor block area is full, it drops the caller's lock, saves and reloads that entity,
 * and tries once more. CheckVersion and Save let the main and address entities fail the call,
 * while the per-application one is tried and its errors dropped. GetWord answers from the main
 * dictionary and adds in matching per-application frequencies, using the member arrays as scratch
 * space.
 */
#include "dict/t_usrDict.h"

#include <climits>
#include <cstdlib>
#include <ctime>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_singleton.h"
#include "base/t_userHooks.h"
#include "dict/t_usrDictLayout.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_runtime.h"

// The per-application block's name is the main block's name, a dot and the application name. With
// no name given, the running program's short name is used, and "unknown" when that is empty too.
t_usrDict::t_usrDict(const char16_t* appName) {
  m_main = std::make_unique<t_usrDictEntity>(c_mainBlockName, nullptr, t_versionReg::vrUserDict);
  m_address = std::make_unique<t_addressDictEntity>(c_addressBlockName, nullptr);
  if (appName == nullptr) appName = GetRuntime()->GetProcessShortName();
  if (appName == nullptr || appName[0] == 0) appName = u"unknown";
  char16_t blockName[t_filemapAsync::c_nameUnits];
  crt_swprintf(blockName, t_filemapAsync::c_nameUnits, u"%s.%s", c_mainBlockName, appName);
  m_app = std::make_unique<t_usrDictEntity>(blockName, appName, t_versionReg::vrUserDict);
  // Seeds std::rand from the current time, once per facade.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

// Releases address, main, then app. Left to member destruction, the order would be app, address,
// main.
t_usrDict::~t_usrDict() {
  m_address.reset();
  m_main.reset();
  m_app.reset();
}

namespace {

using t_usrDictHolder = t_singleton<t_usrDict, e_singletonLife::untilDestroy>;

}  // namespace

t_usrDict* t_usrDict::GetInstance(const char16_t* appName) {
  // The lambda runs only when the holder makes the object, so appName is read at the first call
  // alone.
  return &t_usrDictHolder::Get([appName] { return new t_usrDict(appName); });
}

void t_usrDict::DestroyInstance() { t_usrDictHolder::Destroy(); }

bool t_usrDict::Create(t_error& err, t_lockerMemSharable& lock) {
  // Stops at the first entity that fails, leaving the later ones uncreated, and adds its own
  // message to err.
  if (!m_main->Create(err, lock) || !m_address->Create(err, lock) || !m_app->Create(err, lock))
    return err << u"用户词库创建失败";
  return true;
}

void t_usrDict::NoteRepair() {
  t_error err;
  const uint32_t id = t_userHooks::GetCurrentUserId();
  // The digest is written only for ids other than 0 and UINT32_MAX, while the repair count is
  // attempted for any id.
  if (id != 0 && id != UINT32_MAX) {
    UserProperty property;
    // Only the digest field is set, and through the mask only that field is stored.
    for (unsigned char& b : property.userDictMd5) b = 0;
    UserManagerSingleton()->SetUserProperty(err, property, UserProperty::c_maskUserDictMd5, id);
  }
  t_env env;
  if (GetUserEnv()->GetEnv(err, env, id)) {
    env.IncreaseValueInt(INT_CountUsrDictRepair, 1);
    GetUserEnv()->MergeSave(err, id, env, true);
  }
  // Every failure here is dropped, so noting a repair never fails the caller.
  err.Reset();
}

bool t_usrDict::CheckVersion(t_error& err, bool flag) {
  // Each dictionary is brought up to date on its own. A per-application
  // dictionary that cannot be loaded (its folder cannot be made; the user
  // is told) is passed over: the main dictionary learns and saves without
  // it.
  bool ok = true;
  // ok stands on the right so that each entity is checked even after an earlier one failed.
  for (t_usrDictEntity* entity : MainAndAddress()) ok = entity->CheckVersion(err, flag) && ok;
  t_error appErr;
  // appErr is dropped, and the per-application result never changes ok.
  m_app->CheckVersion(appErr, flag);
  // Bounds what a reload must play again and what a crash can lose; the
  // next check loads what was saved.
  for (t_usrDictEntity* entity : {m_main.get(), static_cast<t_usrDictEntity*>(m_address.get()), m_app.get()}) {
    t_error ignored;
    entity->SaveWhenManyUnsaved(ignored);
  }
  // The address entity's bad-file flag is not looked at. Both flags are cleared and one repair is
  // noted, even when both were set.
  if (!m_main->FoundBadDataFile() && !m_app->FoundBadDataFile()) return ok;
  m_main->ClearBadDataFalg();
  m_app->ClearBadDataFalg();
  NoteRepair();
  return ok;
}

// The flag argument is not used.
bool t_usrDict::Save(t_error& err, bool) {
  // Each dictionary is saved even when another's save failed; as in
  // CheckVersion, the per-application dictionary's failure (told by it)
  // does not fail the main dictionary's save.
  bool ok = true;
  for (t_usrDictEntity* entity : MainAndAddress()) ok = entity->Save(err) && ok;
  t_error appErr;
  m_app->Save(appErr);
  if (!ok) return err << u"用户词库文件回写失败";
  return true;
}

bool t_usrDict::AddWithRoom(t_error& err, t_lockerMemSharable& lock, t_usrDictEntity& entity, const unsigned char* pys,
                            const char16_t* word, uint16_t flags, bool cloud) {
  bool full = false;
  auto once = [&](const unsigned char* p, const char16_t* w) {
    return cloud ? entity.AddFromiCloud(err, lock, p, w, &full) : entity.Add(err, lock, p, w, flags, &full);
  };
  if (once(pys, word)) return true;
  // full is set by the entity. Any failure other than a full minor area returns false with no
  // retry.
  if (!full) return false;
  const char16_t* name = nullptr;
  // Without a current file name there is nothing to save into, so the word is refused.
  if (!entity.GetCurrentFileName(err, name, false) || name[0] == 0) return false;
  // The arguments may lie in the image that the reload replaces.
  unsigned char pysCopy[n_usrDict::c_lstrRoom];
  char16_t wordCopy[n_usrDict::c_maxWordUnits + 1];
  // A pinyin string too long for c_lstrRoom, or a word over c_maxWordUnits, is refused rather than
  // cut, so the retry adds exactly what was asked.
  if (!n_lstring::Copy(pysCopy, sizeof pysCopy, pys) || crt_wcslen(word) > n_usrDict::c_maxWordUnits) return false;
  crt_wcscpy_s(wordCopy, n_usrDict::c_maxWordUnits + 1, word);
  // Saving combines the minor block area into the file; the reload that the
  // notice causes starts with an empty one. Entity mutex before the
  // shared-memory lock: the caller's lock is released meanwhile.
  lock.Unlock();
  bool room = entity.Save(err);
  if (room) {
    // A failed save skips both the notice and the reload.
    t_versionReg::Notify(entity.GetSerialForVersion());
    room = entity.CheckVersion(err, false);
  }
  // The lock is taken again before room is looked at. After a failed save or reload the caller
  // still gets its lock back, unless Lock itself fails.
  if (!lock.Lock(err) || !room) return false;
  // Only one retry is made, from the copies; if the area is still full, the add fails.
  return once(pysCopy, wordCopy);
}

bool t_usrDict::Add(t_error& err, t_lockerMemSharable& lock, const unsigned char* pys, const char16_t* word,
                    uint16_t flags) {
  // A failure in the main dictionary stops before the per-application one is touched.
  if (!AddWithRoom(err, lock, *m_main, pys, word, flags, false)) return err << u"用户词库添加失败";
  // The per-application entity learns only when its image is present; otherwise it is passed over
  // without error.
  if (m_app->GetBasePtr(lock) != nullptr && !AddWithRoom(err, lock, *m_app, pys, word, flags, false))
    return err << u"用户词库添加失败";
  return true;
}

bool t_usrDict::AddFromiCloud(t_error& err, t_lockerMemSharable& lock, const unsigned char* pys, const char16_t* word) {
  // Only the main dictionary learns from the cloud, and with flags 0.
  if (!AddWithRoom(err, lock, *m_main, pys, word, 0, true)) return err << u"用户词库添加失败";
  return true;
}

bool t_usrDict::AddOneAddress(t_error& err, t_lockerMemSharable& lock, const unsigned char* pys, const char16_t* word,
                              uint16_t flags) {
  if (!AddWithRoom(err, lock, *m_address, pys, word, flags, false)) return err << u"用户词库添加失败";
  return true;
}

bool t_usrDict::Delete(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word) {
  // Both deletes run before the results are combined, so the word leaves both dictionaries.
  const bool inMain = m_main->Delete(lock, pys, word);
  const bool inApp = m_app->Delete(lock, pys, word);
  return inMain || inApp;
}

bool t_usrDict::DeleteOneAdrress(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word) {
  return m_address->DeleteOneAddress(lock, pys, word);
}

bool t_usrDict::CleanAddress(t_error& err) {
  if (!m_address->CleanAllUnderLock(err)) return err << u"用户词库清空失败";
  return true;
}

bool t_usrDict::CleanAll(t_error& err) {
  // Only the main dictionary is emptied; the address and per-application ones keep their words.
  if (!m_main->CleanAllUnderLock(err)) return err << u"用户词库清空失败";
  const uint32_t id = t_userHooks::GetCurrentUserId();
  // The user's stored server dictionary size is then set to 0. An error there is dropped and the
  // call still succeeds.
  UserProperty property;
  property.sizeServerUserDict = 0;
  UserManagerSingleton()->SetUserProperty(err, property, UserProperty::c_maskSizeServerUserDict, id);
  err.Reset();
  return true;
}

void t_usrDict::InitFreqer(t_lockerMemSharable& lock, uint8_t ratio) {
  // The address dictionary is left out here and in ClearUserFreq.
  m_main->InitFreqer(lock, ratio);
  m_app->InitFreqer(lock, ratio);
}

void t_usrDict::ClearUserFreq() {
  m_main->ClearUserFreq();
  m_app->ClearUserFreq();
}

int t_usrDict::GetWord(t_lockerMemSharable& lock, const t_usrFreqer& freqer, int32_t pos, int32_t* ids, uint16_t* flags,
                       int32_t* freqs, int max) {
  // The cap matches the size of m_appIds, m_appFlags and m_appFreqs, which the per-application
  // lookup below fills.
  if (max > c_maxWords) max = c_maxWords;
  const int n = m_main->GetWord(lock, freqer, pos, ids, flags, freqs, max);
  // Zero or a negative result is returned as it is, with no merging.
  if (n <= 0) return n;
  const unsigned char* pys = m_main->GetPysLstr(lock, pos);
  bool longer = false;
  // The per-application position is found from the main entry's pinyin; longer is not used.
  const int32_t appPos = pys != nullptr ? m_app->MatchPrefix(lock, pys, longer) : -1;
  if (appPos < 0) return n;
  const int m = m_app->GetWord(lock, freqer, appPos, m_appIds, m_appFlags, m_appFreqs, max);
  // Each per-application word adds its frequency to the first main word with equal text. Words
  // found only in the per-application dictionary are not added, so the count stays n.
  for (int i = 0; i < m; ++i) {
    const unsigned char* appWord = m_app->GetWordLstr(lock, m_appIds[i]);
    for (int k = 0; k < n; ++k) {
      if (n_lstring::Compare(m_main->GetWordLstr(lock, ids[k]), appWord) != 0) continue;
      // Summed in 64 bits and capped: 2,147,483,000 plus 1,000 gives INT_MAX instead of wrapping.
      const int64_t sum = int64_t{freqs[k]} + m_appFreqs[i];
      freqs[k] = sum > INT_MAX ? INT_MAX : static_cast<int32_t>(sum);
      break;
    }
  }
  return n;
}

bool t_usrDict::RemoveFat(uint32_t triggerSize, uint32_t targetSize, uint32_t keep, bool pruneSingleUse) {
  t_error err;
  // Only the main dictionary is pruned. Its error is dropped and only the result is returned.
  return m_main->RemoveFat(err, triggerSize, targetSize, keep, pruneSingleUse);
}

namespace {

int usrComp(const void* a, const void* b) {
  const t_usrEntry* x = static_cast<const t_usrEntry*>(a);
  const t_usrEntry* y = static_cast<const t_usrEntry*>(b);
  // Higher frequency comes first, then the later time. Full ties compare equal, and qsort leaves
  // their order unspecified.
  if (x->freq != y->freq) return x->freq > y->freq ? -1 : 1;
  if (x->time != y->time) return x->time > y->time ? -1 : 1;
  return 0;
}

}  // namespace

bool t_usrDict::GetNUsrWords(t_error& err, t_usrEntry* out, int max, int32_t& count) {
  count = 0;
  t_heap heap(0x1FFF8);
  t_usrEntry* entries = nullptr;
  int32_t n = 0;
  if (!m_main->GetNUsrWords(err, heap, entries, n)) return err << u"getusrword fail";
  // All n entries are sorted before copying, so out receives the best max of them.
  if (n > 0) std::qsort(entries, static_cast<size_t>(n), sizeof(t_usrEntry), usrComp);
  // count is the smaller of n and max, and 0 when max is negative: 500 words with max 100 copies
  // 100.
  count = n < max ? n : (max > 0 ? max : 0);
  for (int32_t i = 0; i < count; ++i) out[i] = entries[i];
  return true;
}

bool t_usrDict::GetWordNum(t_error& err, t_lockerMemSharable& lock, int32_t& count) {
  // Refused while the main image is not valid. Only the main dictionary's words are counted.
  if (!m_main->IsValid()) return err << u"获取用户词数量时用户词库尚未构建";
  count = m_main->GetWordNum(lock);
  return true;
}

bool t_usrDict::GetWordNumNotAuto(t_error& err, t_lockerMemSharable& lock, int32_t& count) {
  if (!m_main->IsValid()) return err << u"获取用户词数量时用户词库尚未构建";
  count = m_main->GetWordNumNoAuto(lock);
  return true;
}
