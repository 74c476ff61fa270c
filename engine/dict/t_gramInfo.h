// The bigram model of the system dictionary file: costs of single words and
// of word pairs by gram id, smaller meaning more likely. One process-wide
// instance with its own read-only mapping of the file; attached right after
// the word dictionary of the same file (whose end is where the model starts)
// under the caller's shared-memory lock, then read-only on any thread.
#pragma once

#include "base/t_error.h"
#include "base/t_shareMem.h"
#include "dict/t_multiBigram.h"

class t_gramInfo {
 public:
  static t_gramInfo& Instance();

  t_gramInfo() = default;
  t_gramInfo(const t_gramInfo&) = delete;
  t_gramInfo& operator=(const t_gramInfo&) = delete;
  ~t_gramInfo() = default;

  // A file that fails a check is unmapped again.
  bool Attach(t_error& err, t_lockerMemSharable& lock, const char16_t* path, bool sizeFallback);
  void Detach();
  bool IsAttached() const { return m_count > 0; }
  int GetCount() const { return m_count; }

  // 1,400 for id 0 or an id not below the count.
  int GetUnigram(int id) const;
  // The pair's cost; 350 when either id is 0 or unknown or the pair is not
  // stored. found tells a stored pair. useHalf falls back to the half-gram
  // cost (or-ing 8 into extra when it helps); useBackoff caps the result at
  // the back-off cost of a.
  int GetBigram(int a, int b, bool useHalf, bool& found, bool& flag, int& extra, int& position, int limit,
                bool useBackoff) const;
  int GetPureBigram(int a, int b) const;
  int getHalfBigram(int a, int b) const;
  // The pattern bits of a gram; 0 for an unknown id.
  int GetPattern(int id) const;

 private:
  bool Fail(t_error& err, const char16_t* message);

  int m_format = 0;
  int m_count = 0;
  t_multiBigram m_bigram;
  t_fileMapping_t<t_lockerMemSharable> m_mapping;
};
