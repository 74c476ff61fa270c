// The association dictionary: ruzu_pred.bin of the system data folder,
// mapped read-only, giving for a word of one to four characters (with its
// pinyin ids) the words and characters that often follow it. One
// process-wide instance, attached under the caller's shared-memory lock at
// the first request and kept for the life of the process; the engine's
// thread. Every read is checked against the mapped size.
#pragma once

#include <cstdint>

#include "base/t_path.h"
#include "base/t_shareMem.h"

// One prediction handed to the caller.
struct t_preBigInfo {
  bool single;                   // a single character
  uint16_t value;                // bits 0 to 9 of the stored head
  char16_t hz;                   // the character of a single-character prediction
  unsigned char py[2 + 2 * 16];  // the word's pinyin ids as an lstring (at most 15)
  char16_t word[17];             // the word's text, zero-terminated (at most 15 units)
};

class t_predictBigram {
 public:
  static constexpr uint16_t c_headerSize = 44;
  static constexpr int c_maxWordUnits = 4;
  static constexpr int c_maxPredictionUnits = 15;

  static t_predictBigram& Instance();

  t_predictBigram() = default;
  ~t_predictBigram() { Reset(); }
  t_predictBigram(const t_predictBigram&) = delete;
  t_predictBigram& operator=(const t_predictBigram&) = delete;

  bool Attach(t_error& err, t_lockerMemSharable& lock, const t_path& path, bool unused);
  bool isInited() const { return m_attached; }
  void Reset();

  // Up to maximum predictions of the word (its pinyin lstring holds one id
  // per unit); the number written.
  int FindBigramPredict(const unsigned char* pinyin, const char16_t* word, t_preBigInfo* out, int maximum) const;
  // The number of predictions of the record matching the key in table k,
  // with their offset (-1 without a match).
  int BisearchPredict(const unsigned char* pinyin, const char16_t* word, int k, int64_t& offset) const;
  static bool CheckCoreDictVersion(uint16_t) { return true; }
  // 1 when a sorts before b, -1 after, 0 equal (ids first, then units).
  static int CompareLeft(const char16_t* pyA, const char16_t* wordA, const char16_t* pyB, const char16_t* wordB, int k);

 private:
  struct t_table {
    const unsigned char* start = nullptr;
    uint32_t count = 0;
    uint32_t recordSize = 0;
  };

  bool m_attached = false;
  t_fileMapping_t<t_lockerMemSharable> m_map;
  const unsigned char* m_header = nullptr;
  t_table m_tables[c_maxWordUnits];
  const unsigned char* m_predictions = nullptr;
  uint64_t m_predictionBytes = 0;
};
