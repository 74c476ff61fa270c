// Expands the bigram part of the packed system dictionary (delta-coded
// second grams, 4-bit value codes and flag bits) into the bigram model laid
// out after the word dictionary in ruzu_core.bin. Lives for one unpacking,
// on the thread that runs it.
#pragma once

#include <cstdint>
#include <vector>

#include "base/t_error.h"
#include "dict/coreFileFormat.h"

class t_fileBufRead;

class t_multiBigramMaker {
 public:
  // Reads the bigram part; fails on a wrong format, a short source or pair
  // counts that do not add up.
  bool open(t_error& err, t_fileBufRead& src);
  bool dumpHeader(t_error& err, std::vector<unsigned char>& out) const;
  bool dumpInfo(t_error& err, std::vector<unsigned char>& out) const;
  bool dumpContent(t_error& err, std::vector<unsigned char>& out) const;
  bool dumpPart(t_error& err, std::vector<unsigned char>& out, int part) const;

  int GetCount() const { return m_indexCount[0] + m_indexCount[2]; }
  int GetSize() const;

 private:
  int32_t m_format = 0;
  int32_t m_second = 0;
  int32_t m_indexCount[n_coreFile::kPartCount] = {};
  int32_t m_pairCount[n_coreFile::kPartCount] = {};
  std::vector<unsigned char> m_grams;
  std::vector<int32_t> m_index[n_coreFile::kPartCount];
  std::vector<unsigned char> m_pairs[n_coreFile::kPartCount];  // 3 bytes a pair
};
