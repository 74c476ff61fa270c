// t_keyMapShell: the key-map builder. From the syllable inventory, the
// settings and the rule lists (double-pinyin scheme, fuzzy, gray and
// committed pairs, corrections) it generates every key that may stand for a
// syllable, with merged readings, and writes them into the key map's table.
// One builder lives for one rebuild on one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/t_error.h"
#include "t_keyMapIniParser.h"
#include "t_keyMapSettings.h"
#include "t_keyMapTable.h"
#include "t_pySpellings.h"

class t_lockerMemSharable;

class t_keyMapShell {
 public:
  // The sorted key array. It grows as keys come, so no syllable's keys are
  // lost however many corrections and fuzzy pairs are added.
  class t_keyMapMaker {
   public:
    struct t_NodePy {
      int16_t id;
      float weight;
      int32_t flags;
      bool cover;
      bool fuzzy;
      bool gray;
    };
    struct t_NodeKey {
      char16_t text[8];
      int16_t length;
      std::vector<t_NodePy> pys;  // ascending pinyin id, one node per id

      std::u16string_view View() const { return {text, static_cast<size_t>(length)}; }
    };

    // Merges a reading into the key's list; false for an empty key or one of
    // more than 7 characters.
    bool Add(std::u16string_view key, int id, float weight, bool fuzzy, bool cover, int32_t flags, bool gray);
    // Looks the spelling up first; false when it is no syllable.
    bool Add(const t_pySpellings& spellings, std::u16string_view key, std::u16string_view spelling, float weight,
             bool fuzzy, bool cover, int32_t flags, bool gray);
    uint32_t GetSize() const { return n_keyMapTable::t_header::GetSize(GetKeyCount(), m_pyCount); }
    int32_t GetKeyCount() const { return static_cast<int32_t>(m_keys.size()); }
    int32_t GetPyCount() const { return m_pyCount; }
    const std::vector<t_NodeKey>& Keys() const { return m_keys; }
    // The key's entry, or null.
    const t_NodeKey* Find(std::u16string_view key) const;
    void Reset();
    // Prints the keys and their readings to standard output.
    void Dump(const t_pySpellings& spellings) const;

   private:
    std::vector<t_NodeKey> m_keys;
    int32_t m_pyCount = 0;
  };

  t_keyMapShell() = default;
  t_keyMapShell(const t_keyMapShell&) = delete;
  t_keyMapShell& operator=(const t_keyMapShell&) = delete;

  // Reads the rule lists and the switches and generates every key. Fails
  // only when the rule lists cannot be loaded. The scheme name in settings
  // may be reset to the default when the chosen scheme is broken.
  bool Construct(t_error& err, t_keyMapSettings& settings, const t_pySpellings& spellings);
  // Bytes of header, keys and readings.
  uint32_t GetSize() const { return m_maker.GetSize(); }
  // Writes header, keys, readings and the 36 buckets; size is the room at
  // table (at least GetSize()).
  bool FillToKeyMap(t_error& err, const t_lockerMemSharable& lock, uint8_t* table, uint32_t size,
                    n_keyMapTable::t_keyHashItem* buckets) const;
  bool IsDefaultMap() const { return m_defaultMap; }
  bool IsFuzzyInMap() const { return m_fuzzyInMap; }
  bool IsPrepared() const { return m_prepared; }
  void Reset();

  const t_keyMapMaker& GetMaker() const { return m_maker; }
  const t_keyMapIniParser& GetParser() const { return m_parser; }

  // Splits a spelling into initial and final.
  static void ParsePy(std::u16string_view spelling, std::u16string& initial, std::u16string& final);
  static bool IsZhChSh(std::u16string_view initial);

 private:
  struct t_pyInfoNode {
    std::u16string initial;
    std::u16string final;
    float weight;
    bool fuzzy;
    bool gray;
  };

  void InsertRules();
  void InsertQP(const t_pyInfoNode& node, int id);
  void InsertQPCorrection(const std::u16string& spelling, int id, float weight, bool fuzzy, bool cover);
  void InsertQPJP(const t_pyInfoNode& node, int id, float weight);
  void InsertSP(const t_pyInfoNode& node, int id);
  void InsertCommittedFuzzy();
  static bool CreatePyListFromU2VRule(const t_pyInfoNode& node, t_pyInfoNode& out);
  void CreatePyListFromFuzzyRule(const t_pyInfoNode& node, bool gray, std::vector<t_pyInfoNode>& out) const;

  bool m_shuangPin = false;
  bool m_quanPin = true;
  bool m_superSPJP = true;
  bool m_fuzzy = false;
  bool m_correction = true;
  bool m_zcs = true;
  bool m_smartFuzzy = true;
  bool m_prepared = false;

  t_keyMapMaker m_maker;
  t_keyMapIniParser m_parser;
  const t_pySpellings* m_spellings = nullptr;
  bool m_defaultMap = true;
  bool m_fuzzyInMap = false;
};
