// Reads a URL guide content in place: finds the tip of a typed input or of a
// candidate word. Holds only pointers into the content, which the caller
// keeps mapped and locked (shared-memory lock) while the searcher and the
// texts it returns are used. Made on the stack per lookup.
//
// The content is checked as a whole when it is set: every section must lie
// inside it, the tip records 4-aligned and the pool 2-aligned (texts are
// read in place). Entries are checked when they are read: a key, a tip index or a
// text that points outside its section makes the lookup find nothing.
#pragma once

#include <cstdint>

#include "auxdict/t_urlTipData.h"

class t_urlGuideSearcher {
 public:
  static constexpr int32_t c_formatVersion = 3;
  static constexpr uint32_t c_headerSize = 40;

  t_urlGuideSearcher() = default;

  // False (and nothing is found later) for a content that is null, of
  // another format or whose sections do not fit into size bytes.
  bool SetBasePtr(const unsigned char* content, uint32_t size);
  // A zero-terminated typed input, compared unit by unit.
  const t_urlTipData* MatchInput(const char16_t* input) const;
  // A candidate word as an lstring.
  const t_urlTipData* MatchCand(const unsigned char* cand) const;
  // The texts of a tip found here; null when the offset is bad.
  const char16_t* GetSzHint(const t_urlTipData* tip) const;
  const char16_t* GetSzUrl(const t_urlTipData* tip) const;
  int32_t GetContentVersionUpdate() const;
  int32_t GetContentVersionAd() const;

 private:
  int32_t HeaderInt(uint32_t offset) const;
  // The zero-terminated text at a pool offset, null when it does not end
  // inside the pool or is not aligned.
  const char16_t* PoolSz(uint32_t offset) const;
  // The lstring at a pool offset, null when it does not fit in the pool.
  const unsigned char* PoolLstr(uint32_t offset) const;
  // The tip that an index entry (8 bytes: key offset, tip index) names.
  const t_urlTipData* TipOf(const unsigned char* entry) const;

  const unsigned char* m_content = nullptr;
  const unsigned char* m_inputIndex = nullptr;
  const unsigned char* m_candIndex = nullptr;
  const unsigned char* m_tips = nullptr;
  const unsigned char* m_pool = nullptr;
  uint32_t m_inputCount = 0;
  uint32_t m_candCount = 0;
  uint32_t m_tipCount = 0;
  uint32_t m_poolSize = 0;
};
