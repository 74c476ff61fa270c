// Reads the text inputs of the packed system dictionary (the syllable list,
// words, grams, word pairs and optional name records; formats in
// sysmodel_inputs.md) into a t_sysModelPacker. Used by the data build on one
// thread. Every reader stops at the first bad line with a message naming
// the file and line.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class t_sysModelPacker;
class t_pyTipMaker;

class t_sysModelText {
 public:
  // Pairs read, and pairs left out because the model's fall-back for them
  // (the first word's back-off, at most 350) is no worse than their level.
  struct t_stats {
    int words = 0;
    int grams = 0;
    int pairsRead = 0;
    int pairsKept = 0;
    int names = 0;
    int namesUnmatched = 0;
  };

  // A first line of digits (the list's magic number) is skipped; every other
  // line is one spelling, ids counting from 0.
  bool ReadSyllables(const char16_t* path, std::vector<std::u16string>& syllables);
  // Grams before words (words name gram ids), pairs after grams.
  bool ReadGrams(const char16_t* path, t_sysModelPacker& packer);
  bool ReadWords(const char16_t* path, t_sysModelPacker& packer);
  bool ReadPairs(const char16_t* path, t_sysModelPacker& packer);
  bool ReadNames(const char16_t* path, t_sysModelPacker& packer);
  // The pinyin tips: typed reading, word, shown text (after the syllables).
  bool ReadPyTips(const char16_t* path, t_pyTipMaker& maker);

  const std::string& LastError() const { return m_error; }
  const t_stats& Stats() const { return m_stats; }

 private:
  bool Fail(const char16_t* path, int line, const std::string& what);
  bool ParsePinyin(const std::u16string& text, std::vector<int16_t>& ids) const;

  std::map<std::u16string, int16_t> m_syllableIds;
  std::map<std::u16string, int> m_gramIds;
  std::vector<int> m_unigram;  // by gram id - 1
  std::vector<int> m_backoff;
  std::map<std::pair<std::u16string, std::u16string>, std::vector<int>> m_wordIndexes;  // (text, pinyin)
  t_stats m_stats;
  std::string m_error;
};
