// One part of the bigram model: the pairs of one combination of gram ranges,
// as an index by first gram and a body of (second gram, value) pairs sorted
// by second gram within each first gram. Read in place from the mapped
// model file; owned by t_multiBigram; read-only after attaching, any thread.
#pragma once

#include <cstdint>

namespace LM {

class TDB {
 public:
  // Each Attach step reads from p and moves it past what it took; a step
  // that would pass end, or finds the index inconsistent, fails.
  bool ReadHeader(const unsigned char*& p, const unsigned char* end);
  bool AttachIndex(const unsigned char*& p, const unsigned char* end);
  bool AttachBody(const unsigned char*& p, const unsigned char* end);

  int GetCount() const { return m_count; }
  int GetSize() const { return m_size; }

  // Binary search for second in first's pairs. position >= 0 starts the
  // search there (and limit, when smaller, bounds its length); it returns
  // past the found pair, or at the insertion point when nothing is found.
  bool GetPair(int first, int second, int& value, int& position, int limit) const;

 private:
  int32_t m_format = 0;
  int32_t m_second = 0;
  int32_t m_count = 0;  // index entries
  int32_t m_size = 0;   // pairs
  const unsigned char* m_index = nullptr;
  const unsigned char* m_body = nullptr;
};

}  // namespace LM
