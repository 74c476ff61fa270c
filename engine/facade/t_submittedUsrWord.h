// t_submittedUsrWord: the last two words submitted to the user dictionary,
// each with its pinyin, so that a word can be learned together with the one
// before it. One process-wide instance (Instance), used on the engine's
// thread only.
#pragma once

#include <cstdint>

class t_submittedUsrWord {
 public:
  static constexpr int c_pysBytes = 510;
  static constexpr int c_wordUnits = 256;

  static t_submittedUsrWord& Instance();

  // Stores a pair in the slot written next. Missing parts, or a pinyin or
  // word larger than a slot, are not stored.
  void add(const unsigned char* pys, const unsigned char* word);
  // index 0 is the most recent pair, 1 the one before; outside the stored
  // pairs both outputs are null and the answer is false.
  bool get(const unsigned char*& pys, const unsigned char*& word, int index) const;
  void clear();

 private:
  struct t_slot {
    unsigned char pys[2 + c_pysBytes];
    unsigned char word[2 + 2 * c_wordUnits];
  };
  t_slot m_slots[2] = {};
  int m_count = 0;
  int m_next = 0;
};
