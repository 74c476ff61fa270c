// Writes the packed system dictionary (sysmodel.bin) from words, grams and
// word pairs given in memory; unpacking the result gives ruzu_core.bin. The
// packer keeps every capacity of the format and refuses, with a message in
// LastError(), whatever would not fit. Used by the data build, one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/t_error.h"
#include "dict/t_sysDicMaker.h"

class t_sysModelPacker {
 public:
  // Jianpin keys keep this many words each: 702 keys of 20 fill the 14,040
  // records the format holds.
  static constexpr int kJianpinPerKey = 20;
  static constexpr int32_t kDefaultVersion = 20160000;

  // syllables[id] is the spelling of pinyin id `id`; its first letter is
  // the syllable's jianpin letter.
  explicit t_sysModelPacker(std::vector<std::u16string> syllables) : m_syllables(std::move(syllables)) {}

  void SetVersion(int32_t version) { m_version = version; }

  // A word of 1 to 11 UTF-16 units and 1 to 11 syllables; frequency code 0
  // (most frequent) to 2,047; gram id 0 (none) to 131,071; attribute bits
  // 0 to 6. Returns the word's index, -1 when refused.
  int AddWord(const std::u16string& text, const std::vector<int16_t>& pys, int freq, int gramId, uint8_t attr = 0);
  // Gives a word a name record: byte 0 the name attribute, bytes 1..4 value.
  bool SetName(int word, uint8_t attribute, int32_t value);
  // Gram ids run from 1 without gaps. Unigram cost 0..16,383, back-off
  // 0..65,535; half grams 0 (none) or gram ids.
  bool AddGram(int unigram, int backoff, int pattern = 0, int leftHalf = 0, int rightHalf = 0);
  int GramCount() const { return static_cast<int>(m_grams.size()); }
  // cost: the pair's bigram cost; stored as the nearest of the 16 levels.
  bool AddPair(int first, int second, int cost, bool flag = false);

  // The whole sysmodel.bin.
  bool Pack(std::vector<unsigned char>& out);
  const std::string& LastError() const { return m_error; }

  // The 8-bit stored value (level and flag) nearest to cost.
  static int PairValue(int cost, bool flag);

 private:
  struct t_gram {
    int unigram, backoff, pattern, left, right;
  };
  struct t_pair {
    int first, second;
    uint8_t value;
  };

  bool Refuse(const std::string& message);
  void PackWords(std::vector<unsigned char>& out);
  void PackJianpin(std::vector<unsigned char>& out);
  bool PackBigram(std::vector<unsigned char>& out);

  std::vector<std::u16string> m_syllables;
  int32_t m_version = kDefaultVersion;
  std::vector<s_dicItem> m_words;
  std::vector<t_gram> m_grams;  // gram id - 1
  std::vector<t_pair> m_pairs;
  std::string m_error;
};
