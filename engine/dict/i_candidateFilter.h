// A candidate filter decides, word by word, whether a dictionary word may
// become a candidate. The conversion and the stroke table hold one without
// owning it; it is asked from the conversion's thread only.
#pragma once

class i_candidateFilter {
 public:
  virtual ~i_candidateFilter() = default;
  // A zero-terminated word / a word as an lstring.
  virtual bool CanPassSz(const char16_t* text) = 0;
  virtual bool CanPassLstr(const unsigned char* lstr) = 0;
};
