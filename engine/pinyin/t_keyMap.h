// t_keyMap: the process-wide key map from typed key strings (up to 7
// characters) to pinyin readings with use statistics. It rebuilds its table
// whenever the key-map change counter (serial 6) moves, keeping the table in
// a block private to the process, and loads and saves the hit counts through
// keyMapInfo.bin. Queries run on the engine's one thread while the caller
// holds the global shared-memory lock.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/t_dictMemory.h"
#include "base/t_error.h"
#include "base/t_mutex.h"
#include "base/t_renewableMemory.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "t_keyMapSettings.h"
#include "t_keyMapTable.h"
#include "t_pySpellings.h"

class t_keyMap : public t_versionReg::t_interface, public i_uploadable {
 public:
  // Fills the settings of the next build; false when they cannot be had.
  using t_settingsSource = std::function<bool(t_keyMapSettings& settings)>;

  // The key statistics' file in a user's folder.
  static constexpr const char16_t* c_fileName = u"keyMapInfo.bin";

  static t_keyMap& GetInstance();

  t_keyMap();
  virtual ~t_keyMap();
  t_keyMap(const t_keyMap&) = delete;
  t_keyMap& operator=(const t_keyMap&) = delete;

  // Where each rebuild takes its settings and, when given, its syllables
  // (kept, not copied). By default the settings come from the process's
  // settings store and user manager; without a list the syllables come from
  // the process's pinyin table, attached before the first rebuild. A rebuild
  // whose settings cannot be had fails.
  void SetSource(t_settingsSource settings, const t_pySpellings* spellings = nullptr);
  // The syllables of the current table, null before the first rebuild.
  const t_pySpellings* GetSpellings() const;

  // Opens the process mutex once; the table is built by the first version check.
  bool Create(t_error& err);

  // The record index of the key (an lstring), or -1. hasLonger tells that a
  // longer key starts with it; allCover that every reading is an
  // abbreviation. Both flags stay untouched when the key has no bucket.
  int MatchPrefix(const t_lockerMemSharable& lock, const uint8_t* key, bool& hasLonger, bool& allCover) const;
  // Changes whenever the table is built again or dropped, and differs
  // between instances: answers of MatchPrefix remembered with it stay valid
  // while it stays the same.
  uint32_t GetGeneration() const { return m_generation; }
  // Readings of a key record: ids, weights and cover flags, at most max.
  int GetPy(t_error& err, const t_lockerMemSharable& lock, int keyIndex, int16_t* ids, float* weights, bool* cover,
            int max) const;
  bool Hit(t_error& err, const t_lockerMemSharable& lock, int keyIndex, int pinyinId);
  bool IsFuzzy(const t_lockerMemSharable& lock, int keyIndex, int pinyinId) const;
  bool IsFuzzy(const t_lockerMemSharable& lock, const uint8_t* key, int pinyinId) const;
  bool IsFuzzyInMap() const { return m_fuzzyInMap; }
  bool IsDefaultMap() const { return m_defaultMap; }
  void SetGrayFuzzyEnable(bool on) { m_gray = on; }

  bool CBUpdate(t_error& err, int32_t newVersion, bool flag) override;
  // Version check, then the statistics of the current table are saved.
  bool LoadThenSave(t_error& err);
  bool IsValid(const t_lockerMemSharable& lock) const;
  // Header, keys and readings of the table.
  bool SaveTo(t_error& err, const t_lockerMemSharable& lock, std::vector<uint8_t>& copy) const;
  static void ResetCount(uint8_t* table);
  void ResetCount(const t_lockerMemSharable& lock);
  void Destory();
  void DumpMem(const t_lockerMemSharable& lock, const char16_t* key) const;

  // i_uploadable
  t_mutex* GetProcMutex() override { return &m_mutex; }
  bool Save(t_error& err, t_mutex::t_locker& locker, t_path& path) override;
  bool Merge(t_error& err, t_mutex::t_locker& locker, t_path& local, t_path& other, t_path& out) override;
  int Notify() override { return t_versionReg::Notify(t_versionReg::vrKeyMap); }
  const char16_t* GetDefaultFileName() override { return c_fileName; }
  const char16_t* GetServerFileName() override { return u"keymap.zip"; }
  const char16_t* GetNameAbbr() override { return u"kmp"; }

  // Table layout helpers (payload of the block).
  uint8_t* GetBasePtr(const t_lockerMemSharable& lock) const;
  static n_keyMapTable::t_keyHashItem* GetKeyHash(uint8_t* table);
  static n_keyMapTable::t_keyHashItem* GetKeyHashBaseOnSize(uint8_t* table, uint32_t size);
  static uint8_t* GetPDefaultMap(uint8_t* table);
  static uint8_t* GetPFuzzyMap(uint8_t* table);
  // The user's key statistics file, of these settings or of the settings
  // source's; empty without a user file.
  static t_path GetUserFile(const t_keyMapSettings& settings);
  t_path GetUserFile() const;

 private:
  const n_keyMapTable::t_py* FindReading(const uint8_t* table, int keyIndex, int pinyinId) const;
  bool IsInited(const t_lockerMemSharable& lock) const;

  t_mutex m_mutex{3};
  char16_t m_blockName[t_renewableMemory::c_nameUnits] = {};
  t_shareMem_t<t_lockerMemSharable> m_block;
  bool m_gray = false;
  bool m_defaultMap = true;
  bool m_fuzzyInMap = false;
  uint32_t m_generation = NextGeneration();

  static uint32_t NextGeneration();

  t_settingsSource m_settings;
  const t_pySpellings* m_spellings = nullptr;
  t_pySpellings m_tableSpellings;  // from the pinyin table when no list was given
};
