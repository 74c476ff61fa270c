// t_keyMapIniParser: the rule lists of one key-map build: the double-pinyin
// scheme (codes of initials, finals and zero-initial finals), the fuzzy,
// gray and committed pairs, and the typing corrections; it loads them from
// the user's or the system's files, answers the builder's questions and
// writes the user's Fuzzy.dat. Owned by one builder or one settings change,
// used from one thread.
#pragma once

#include <string_view>
#include <vector>

#include "base/t_error.h"
#include "base/t_path.h"
#include "t_keyMapSettings.h"

class t_fileTextWrite;

class t_keyMapIniParser {
 public:
  // One pair of texts; a side of 8 or more characters is stored empty.
  struct t_pairNode {
    char16_t first[8] = {};
    char16_t second[8] = {};

    t_pairNode() = default;
    t_pairNode(std::u16string_view a, std::u16string_view b);
    bool Is(std::u16string_view a, std::u16string_view b) const { return a == first && b == second; }
  };
  using t_pairList = std::vector<t_pairNode>;

  enum e_fuzzyType { e_fuzzyOn = 0, e_fuzzyOff = 1, e_fuzzyGray = 2 };
  // Scheme lists (t_fileShuangPin::e_type).
  enum e_spType { e_spInitial = 0, e_spFinal = 1, e_spZeroFinal = 2 };

  static constexpr const char16_t* c_szFolderSp = u"ShuangPinSchemes";
  static constexpr const char16_t* c_szNameSpDefault = u"Zevra";
  static constexpr const char16_t* c_szNameFuzzy = u"Fuzzy.dat";
  static constexpr const char16_t* c_szNameMohuyin = u"MoHuYin.ini";
  static constexpr const char16_t* c_szNameCorrection = u"correction";

  // The eleven pairs of the fuzzy preference, in item order (bits in
  // c_aItemFuzzyBits).
  static constexpr int c_itemFuzzyCount = 11;
  static const char16_t* const c_aItemFuzzy[c_itemFuzzyCount][2];
  static const unsigned c_aItemFuzzyBits[c_itemFuzzyCount];

  t_keyMapIniParser() = default;
  ~t_keyMapIniParser() { ResetAll(); }
  t_keyMapIniParser(const t_keyMapIniParser&) = delete;
  t_keyMapIniParser& operator=(const t_keyMapIniParser&) = delete;

  // Scheme, fuzzy lists and corrections; all three are attempted, false when
  // any failed. The scheme name in settings may be reset to the default.
  bool Load(t_error& err, t_keyMapSettings& settings);
  bool LoadSp(t_error& err, t_keyMapSettings& settings);
  bool LoadFileSp(t_error& err, const t_path& path);
  void LoadDefaultSp();
  void InsertSp(std::u16string_view pinyin, std::u16string_view code, int type);
  bool LoadFuzzy(t_error& err, const t_keyMapSettings& settings);
  bool LoadFileFuzzy(t_error& err, const t_path& path, bool withGray);
  bool LoadCorrection(t_error& err, const t_keyMapSettings& settings);
  bool LoadFileCorrection(t_error& err, const t_path& path);

  // Pair editing; (a, b) is kept as the pair (b, a); a pair is found and
  // removed in either order.
  void SetFuzzy(std::u16string_view a, std::u16string_view b);
  void SetGrayFuzzy(std::u16string_view a, std::u16string_view b);
  void SetNoFuzzy(std::u16string_view a, std::u16string_view b);
  void SetFuzzyByItem(int item, e_fuzzyType type);
  e_fuzzyType GetFuzzyItemType(int item) const;
  void SetCommitFuzzy(std::u16string_view spelling, std::u16string_view key);
  bool HasFuzzy() const { return !m_fuzzy.empty() || !m_committed.empty(); }
  const t_pairList& GetCommittedFuzzyList() const { return m_committed; }
  const t_pairList& GetFuzzyList() const { return m_fuzzy; }
  const t_pairList& GetGrayFuzzyList() const { return m_gray; }

  // Writes <user folder>/Fuzzy.dat (fuzzy, gray and committed pairs).
  bool SaveFuzzy(t_error& err, const t_path& userFolder);

  // The code of a pinyin in one scheme list, lower-cased, into out (3
  // units); false when the list has none.
  bool FindSp(char16_t* out, int units, std::u16string_view pinyin, int type) const;
  // Partners of a text in a pair list (either side), lower-cased; count.
  static int FindFuzzy(std::u16string* out, int max, std::u16string_view text, const t_pairList& list);
  int FindFuzzy(std::u16string* out, int max, std::u16string_view text) const {
    return FindFuzzy(out, max, text, m_fuzzy);
  }
  int FindGrayFuzzy(std::u16string* out, int max, std::u16string_view text) const {
    return FindFuzzy(out, max, text, m_gray);
  }
  int FindCommetedFuzzy(std::u16string* out, int max, std::u16string_view text) const {
    return FindFuzzy(out, max, text, m_committed);
  }
  // Spellings with one correction applied (at most 7 characters); count.
  int FindCorrection(std::u16string* out, int max, std::u16string_view spelling) const;
  // text with the first occurrence of fragment replaced by with; false when
  // the fragment does not occur or the result needs more than units - 1.
  static bool Replace(std::u16string& out, int units, std::u16string_view text, std::u16string_view fragment,
                      std::u16string_view with);

  static bool FindppPair(const t_pairList& list, std::u16string_view a, std::u16string_view b);
  static void DeletePair(t_pairList& list, std::u16string_view a, std::u16string_view b);
  void ResetAll();

 private:
  static void WriteListToFile(t_fileTextWrite& writer, const t_pairList& list, bool plain);
  // Moves a failed user file aside; the failure to do so is only logged.
  static void BackupUserFile(const t_path& path);

  t_pairList m_initials;
  t_pairList m_finals;
  t_pairList m_zeroFinals;
  t_pairList m_fuzzy;
  t_pairList m_corrections;
  t_pairList m_metadata;
  t_pairList m_gray;
  t_pairList m_committed;
};
