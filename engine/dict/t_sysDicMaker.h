// Expands the word part of the packed system dictionary (sysmodel.bin) into
// the word dictionary of ruzu_core.bin: reads the packed items, sorts them
// by pinyin and frequency, and lays out the key index, word records, pinyin
// trie, texts, name records and jianpin tables. Lives for one unpacking, on
// the thread that runs it. s_dicItem is also the packer's item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/t_error.h"
#include "dict/coreFileFormat.h"

class t_fileBufRead;

// One word: its pinyin ids and characters, frequency code, name number and
// values, gram id and attribute byte (bit 7 is bit 16 of the gram id). Its
// 64-byte record form is the "whole item" record of the packed source.
struct s_dicItem {
  uint16_t m_nPy = 0;
  int16_t m_py[n_coreFile::kMaxSyllables] = {};
  uint16_t m_nChar = 0;
  char16_t m_chars[n_coreFile::kMaxSyllables] = {};
  uint16_t m_freq = 0;
  uint16_t m_name = 0;
  int32_t m_nameY = 0;
  int32_t m_nameX = 0;
  uint16_t m_gramLow = 0;
  uint8_t m_attr = 0;

  static s_dicItem FromRecord(const unsigned char* record);
  void ToRecord(unsigned char* record) const;
  // Stores the low 16 bits and sets attribute bit 7 for an id above 65,535.
  void setGramId(int id);
  int GetGramId() const { return m_gramLow + ((m_attr & 0x80) ? 65536 : 0); }
};

class t_sysDicMaker {
 public:
  // Reads the word part from src and appends the word dictionary to out.
  bool unCompressToBin(t_error& err, t_fileBufRead& src, std::vector<unsigned char>& out);
  bool dumpToBin(t_error& err, std::vector<unsigned char>& out);
  void sort();

  const s_dicItem& itemAt(int i) const { return m_items[static_cast<size_t>(i)]; }
  int size() const { return static_cast<int>(m_items.size()); }
  int getVersion() const { return m_version; }
  int getFormat() const { return m_format == n_coreFile::kFormatNew ? m_format : 0; }

  // pykey1 of the first id for type 2, pykey2 of the first two for type 4;
  // -2 when a used id lies outside 0..440, -1 for other types.
  static int pykey(const int16_t* ids, int type);
  static int get_freq(uint16_t word) { return word & 0x7FF; }
  static bool is_big(uint16_t word) { return (word & 0x8000) != 0; }
  // The unpacker's order: pinyin id by id (a prefix first), then frequency
  // code, then attribute bit 7 clear first, then gram-id low bits.
  static bool cmp_new(const s_dicItem& a, const s_dicItem& b);

 private:
  bool ReadPacked(t_error& err, t_fileBufRead& src);
  bool ReadJianpin(t_error& err, t_fileBufRead& src);

  int32_t m_version = 0;
  int32_t m_format = 0;
  std::vector<s_dicItem> m_items;
  int32_t m_nWhole = 0;
  int32_t m_counts[n_coreFile::kSourceCounts] = {};
  unsigned char m_jpIndex[n_coreFile::kJpIndexSize] = {};
  int32_t m_nJp = 0;
  std::vector<unsigned char> m_jpRecords;
};
