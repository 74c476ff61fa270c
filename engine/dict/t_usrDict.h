// The user-dictionary facade: the one process-wide object through which the
// engine reaches its user dictionaries. It owns the main, address and
// per-application entities and decides which answers each call. Created by
// the engine's dictionary load (GetInstance, then Create) before any other
// thread uses it; queries and learning run under the caller's global
// shared-memory lock, file work under each entity's process mutex.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "base/n_crossProcessNames.h"
#include "base/t_heap.h"
#include "base/t_path.h"
#include "dict/t_addressDictEntity.h"
#include "dict/t_usrDictEntity.h"

class t_usrDict {
 public:
  static constexpr int c_maxWords = 64;
  static constexpr const char16_t* c_mainBlockName = n_crossProcessNames::c_userDictBlock;
  static constexpr const char16_t* c_addressBlockName = n_crossProcessNames::c_addressDictBlock;

  // appName null: the running program's short name.
  explicit t_usrDict(const char16_t* appName);
  ~t_usrDict();
  t_usrDict(const t_usrDict&) = delete;
  t_usrDict& operator=(const t_usrDict&) = delete;

  // The instance, made at the first call (the name matters only then).
  static t_usrDict* GetInstance(const char16_t* appName = nullptr);
  static void DestroyInstance();

  bool Create(t_error& err, t_lockerMemSharable& lock);
  // Reloads the entities whose serial moved, and saves those holding more
  // than t_usrDictEntity::c_maxUnsaved unsaved changes; a bad data file
  // found by the main or per-application load is counted once as a repair.
  bool CheckVersion(t_error& err, bool flag);
  bool IsValid() const { return m_main->IsValid() && m_app->IsValid(); }
  bool IsValidAboutAddress() const { return m_address->IsValid(); }
  bool Save(t_error& err, bool flag);

  // Learns into the main, then the per-application dictionary. When an
  // image's minor block area is full, the caller's lock is released, the
  // dictionary saved and reloaded, and the word tried once more.
  bool Add(t_error& err, t_lockerMemSharable& lock, const unsigned char* pys, const char16_t* word, uint16_t flags);
  bool AddFromiCloud(t_error& err, t_lockerMemSharable& lock, const unsigned char* pys, const char16_t* word);
  bool AddOneAddress(t_error& err, t_lockerMemSharable& lock, const unsigned char* pys, const char16_t* word,
                     uint16_t flags);
  // True when the main or the per-application dictionary removed the word.
  bool Delete(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word);
  bool DeleteOneAdrress(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word);
  bool BeFull(t_lockerMemSharable& lock) { return m_main->BeFull(lock) || m_app->BeFull(lock); }
  bool CleanAddress(t_error& err);
  bool CleanAll(t_error& err);

  int32_t GetAvgFreq(t_lockerMemSharable& lock) { return m_main->GetAvgFreq(lock); }
  uint32_t GetSumFreq(t_lockerMemSharable& lock) { return m_main->FreqSum(lock); }
  void InitFreqer(t_lockerMemSharable& lock, uint8_t ratio);
  void ClearUserFreq();
  int32_t MatchPrefix(t_lockerMemSharable& lock, const unsigned char* pys, bool& longer) {
    return m_main->MatchPrefix(lock, pys, longer);
  }
  int32_t MatchPrefixAddress(t_lockerMemSharable& lock, const unsigned char* pys, bool& longer) {
    return m_address->MatchPrefix(lock, pys, longer);
  }
  const unsigned char* GetWordLstr(t_lockerMemSharable& lock, int32_t id) { return m_main->GetWordLstr(lock, id); }
  const unsigned char* GetWordLstrAddr(t_lockerMemSharable& lock, int32_t id) {
    return m_address->GetWordLstr(lock, id);
  }
  bool WordExists(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word, bool& exists,
                  int32_t& id) {
    return m_main->WordExists(lock, pys, word, exists, id);
  }
  int GetLongPys(t_lockerMemSharable& lock, const unsigned char* pys, int32_t* ids, const unsigned char** pyLstrs,
                 int max) {
    return m_main->GetLongPys(lock, pys, ids, pyLstrs, max);
  }
  // The main dictionary's words of a position, each raised by the
  // per-application dictionary's frequency of the same word. max <= 64.
  int GetWord(t_lockerMemSharable& lock, const t_usrFreqer& freqer, int32_t pos, int32_t* ids, uint16_t* flags,
              int32_t* freqs, int max);
  int GetWordAddr(t_lockerMemSharable& lock, const t_usrFreqer&, int32_t pos, int32_t* ids, uint16_t* flags,
                  int32_t* values, int max) {
    return m_address->GetWord_Ex(lock, pos, ids, flags, values, max);
  }

  bool RemoveFat(uint32_t triggerSize, uint32_t targetSize, uint32_t keep, bool pruneSingleUse);
  bool Bakup(t_error& err, const t_path& dest, t_usrDictEntity::e_backupResult& result) {
    return m_main->Bakup(err, dest, result);
  }
  bool Restore(t_error& err, const t_path& source, bool keepUnsaved = false) {
    return m_main->Restore(err, source, keepUnsaved);
  }
  bool RestorePrepared(t_error& err, const t_path& prepared, bool keepUnsaved) {
    return m_main->RestorePrepared(err, prepared, keepUnsaved);
  }
  bool Import(t_error& err, const t_path& source, t_usrDictEntity::t_mergeCallback merge, int32_t& count) {
    return m_main->Import(err, source, merge, count);
  }
  bool Export(t_error& err, const t_path& dest, bool withPys, bool withCount, bool withDetails) {
    return m_main->Export(err, dest, withPys, withCount, withDetails);
  }
  // The main dictionary's words, most used (then most recent) first.
  bool GetNUsrWords(t_error& err, t_usrEntry* out, int max, int32_t& count);
  bool GetWordNum(t_error& err, t_lockerMemSharable& lock, int32_t& count);
  bool GetWordNumNotAuto(t_error& err, t_lockerMemSharable& lock, int32_t& count);

  t_usrDictEntity& GetMainEntity() { return *m_main; }
  t_addressDictEntity& GetAddressEntity() { return *m_address; }
  t_usrDictEntity& GetAppEntity() { return *m_app; }

 private:
  // The entities whose failure fails the whole: the main and the address
  // dictionaries (not the per-application one).
  std::array<t_usrDictEntity*, 2> MainAndAddress() const { return {m_main.get(), m_address.get()}; }
  bool AddWithRoom(t_error& err, t_lockerMemSharable& lock, t_usrDictEntity& entity, const unsigned char* pys,
                   const char16_t* word, uint16_t flags, bool cloud);
  // Zeroes the user's stored dictionary digest and counts the repair.
  static void NoteRepair();

  std::unique_ptr<t_usrDictEntity> m_main;
  std::unique_ptr<t_addressDictEntity> m_address;
  std::unique_ptr<t_usrDictEntity> m_app;
  int32_t m_appIds[c_maxWords] = {};
  uint16_t m_appFlags[c_maxWords] = {};
  int32_t m_appFreqs[c_maxWords] = {};
};
