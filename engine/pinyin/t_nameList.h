// The person-name lattice of one composition: surname and given-name arcs
// offered while the word lattice is filled, and the best name or the name
// candidates built from them. Lives inside the word list of the conversion
// driver and is reset with it; one conversion's thread.
#pragma once

#include <cstdint>

#include "dict/t_sysDict.h"
#include "pinyin/i_objectBuffer.h"
#include "pinyin/t_nameArc.h"
#include "pinyin/t_nameEntry.h"
#include "pinyin/t_nameSet.h"

struct t_wordArc;

class t_nameList {
 public:
  // Names are looked for in the first kMaxNodes keys only.
  static constexpr int kMaxNodes = 20;

  explicit t_nameList(i_objectBuffer<t_nameArc>& pool);

  void InitNameList(int n);
  void setBLastName(bool lastName) { m_bLastName = lastName; }
  bool GetBLastName() const { return m_bLastName; }

  // Offers a system word that carries name information and spans start..end.
  void AddNameArc(int start, int end, const t_nameInfo& info, int sysIndex, t_wordArc* wordArc);

  // sentence: the text the sentence search made of the whole input, or
  // null; sentenceFrom: the first character it reads apart from the word of
  // the first syllable. Of the given-name parts of a place, the lowest
  // ranked makes the name, unless the sentence reads a part there (from
  // sentenceFrom on) that ranks close to it, and reads every such part of
  // the name so: the sentence read those syllables as the user means them
  // (李小红 of 里小红, not 李小鸿), and only the first character needs a
  // surname.
  bool GenNameMax(t_nameEntry& entry, const unsigned char* sentence = nullptr, int sentenceFrom = 1);
  bool GenNameCand(t_nameSet& set);

  int GetLongest() const { return m_longest; }
  const t_nameArc* GetFirstArc(int end) const { return end >= 0 && end <= m_n ? m_first[end] : nullptr; }

  // A part's score: smaller ranks are more usual names.
  static int GetUniRank(uint8_t rank) { return rank * 3 + 500; }
  // The rank byte of the name information that a role reads.
  static uint8_t getRank(int role, const t_nameInfo& info);
  // Whether the part codes allow the role; on success codes keeps only the
  // matched bit.
  static bool match(int role, uint8_t& codes);

 private:
  enum e_counter { kCountSurname, kCountSingle, kCountTwoChar, kCountFirst, kCountSecond, kCounters };

  t_nameArc* genNewArc(int start, int end, int role, uint8_t rank, int sysIndex, t_wordArc* wordArc, int length);
  void addPureNameArc(int start, int end, const t_nameInfo& info, int sysIndex, t_wordArc* wordArc);
  void addName2Arc(int start, int end, const t_nameInfo& info, int sysIndex, t_wordArc* wordArc);
  bool genWholeNameMax(t_nameEntry& entry, const unsigned char* sentence, int sentenceFrom);
  bool genName2Max(t_nameEntry& entry);
  bool genWholeNameCand(t_nameSet& set);
  bool genName2Cand(t_nameSet& set);
  // Re-ranks the set's first parts by their order of rank (1, 2, ... up to 30).
  static void rerankFirstParts(t_nameSet& set);

  int32_t m_n = 0;
  i_objectBuffer<t_nameArc>& m_pool;
  int32_t m_longest = 0;
  bool m_bLastName = false;
  t_nameArc* m_first[kMaxNodes + 1] = {};
  t_nameArc* m_last[kMaxNodes + 1] = {};
  t_nameArc* m_spare[kMaxNodes + 1] = {};
  uint8_t m_counts[kMaxNodes + 1][kCounters] = {};
};
