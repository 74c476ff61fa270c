// The pinyin table ruzu_py.bin: the 413 syllables and 26 letters that pinyin
// ids number, with the syllable unigram and bigram models. One process-wide
// object (Instance) maps the file privately and answers from the mapping.
// Attach runs under the caller's shared-memory lock and never while another
// thread reads; after it, every look-up is const and lock-free on any thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/t_error.h"
#include "base/t_shareMem.h"
#include "dict/t_pyBinHeader.h"

class t_sysCopusPy {
 public:
  // Reported by GetUgm and GetBgm while the model is unavailable.
  static constexpr uint16_t c_noModelValue = 1250;

  t_sysCopusPy() = default;
  t_sysCopusPy(const t_sysCopusPy&) = delete;
  t_sysCopusPy& operator=(const t_sysCopusPy&) = delete;
  virtual ~t_sysCopusPy();

  static t_sysCopusPy& Instance();

  // Maps the file read-only and checks it: header, length against the mapped
  // size, records. A bad unigram or bigram table fails the attach but keeps
  // the records usable with that model disabled (and the later one unread).
  bool Attach(t_error& err, const t_lockerMemSharable& lock, const char16_t* path);
  // The same checks over a table image in memory that the caller keeps
  // alive and unchanged while this object uses it; `name` is for messages.
  bool AttachMemory(t_error& err, const void* data, uint64_t length, const char16_t* name);

  int32_t Count() const { return m_header != nullptr ? m_header->count : 0; }
  // The text of an id, null outside 0..Count()-1.
  const char16_t* Sz(int16_t id) const;
  // The id of a syllable or letter text, -1 when it has none.
  int16_t Id(const char16_t* text) const;
  // 413 + position in the alphabet for a..z and A..Z, else -1.
  static int16_t IdEng(char16_t ch);
  // Every unit of the text lstring as IdEng, same byte count with its lowest
  // bit cleared; `out` has room for the result.
  bool MakeEngLstrPys(const unsigned char* text, unsigned char* out) const;
  static int32_t HzPyCount() { return t_pyBinStaticInfo::c_syllableCount; }
  // Model values; both ids must be syllable ids.
  uint16_t GetUgm(int16_t id) const;
  uint16_t GetBgm(int16_t a, int16_t b) const;
  // The uninterpreted block; null when the file does not hold it.
  const void* GetSpellModelData() const { return m_spellModel; }
  const void* GetInpudAdjCache() const { return m_spellModelEnd; }
  // Writes the texts of the ids joined by apostrophes (xi'an) to a stream.
  void PrintPys(FILE* stream, const unsigned char* pys) const;
  // Letter pairs of the syllables: [26][c] c starts one, [c][d] d follows c
  // inside one, [c][26] c ends one (letters a..z as 0..25).
  bool AnalysisPyLetter(bool table[27][27]) const;

 private:
  void Reset();

  t_fileMapping_t<t_lockerMemSharable> m_map;
  const t_pyBinHeader* m_header = nullptr;
  const t_pyBinRecord* m_records = nullptr;
  const uint16_t* m_ugm = nullptr;
  const uint16_t* m_bgm = nullptr;
  const unsigned char* m_spellModel = nullptr;
  const unsigned char* m_spellModelEnd = nullptr;
};
