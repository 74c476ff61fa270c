// The bigram model's tables read in place: the gram records (unigram,
// back-off, pattern, half grams) and the four pair parts, one for each
// combination of low-range (below 65,536) and high-range gram ids. Owned by
// t_gramInfo; read-only after attaching, any thread.
#pragma once

#include <cstdint>

#include "dict/LM_TDB.h"
#include "dict/coreFileFormat.h"

class t_multiBigram {
 public:
  // The steps of attaching, each reading from p and moving it on; each fails
  // rather than read past end or accept indexes lookups could not follow.
  bool ReadHeader(const unsigned char*& p, const unsigned char* end);
  bool AttachInfo(const unsigned char*& p, const unsigned char* end);
  bool AttachBody(const unsigned char*& p, const unsigned char* end);
  void Reset() { *this = t_multiBigram(); }

  int GetCount() const { return m_count; }
  int GetFormat() const { return m_format; }
  uint32_t GetGeneration() const { return m_generation; }
  static int VerifyFormat(int format) { return format == n_coreFile::kBigramFormat ? format : 0; }

  // Gram record fields; ids must lie below GetCount().
  int GetUnigram(int id) const { return Info(id).get_unigram(); }
  int GetBackoff(int id) const { return Info(id).get_backoff(); }
  int GetPattern(int id) const { return Info(id).get_pattern(); }
  int GetHalf(int id, int pos) const { return Info(id).get_half(pos); }

  // The stored cost of the pair (a, b), -512 to 253, with its flag bit; 350
  // when the pair is not stored (flag untouched) or an id is 0 or unknown.
  // A search from the start of a's pairs (position < 0) is answered from a
  // per-thread memo of recent lookups when it holds the pair.
  int GetBigram(int a, int b, bool& flag, int& position, int limit) const;

 private:
  const t_uniInfo& Info(int id) const {
    return *reinterpret_cast<const t_uniInfo*>(m_info + int64_t{id} * n_coreFile::kGramRecordSize);
  }

  const unsigned char* m_info = nullptr;
  LM::TDB m_parts[n_coreFile::kPartCount];
  int32_t m_format = 0;
  int32_t m_second = 0;
  int32_t m_count = 0;
  // Set anew by every attach, so that memo entries of an earlier model
  // never answer for this one; 0 while nothing is attached.
  uint32_t m_generation = 0;
};
