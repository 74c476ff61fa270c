// The matcher of the English dictionaries: offers user words only once used
// twice, honours wildcards and apostrophes of the input, and gives each
// candidate the capitals the user typed (the input Hel offers Hello for a
// stored hello). Per query, as t_strMatcher.
#pragma once

#include "auxdict/t_strMatcher.h"

class t_strUpCaseMatcher : public t_strMatcher {
 public:
  using t_strMatcher::t_strMatcher;

  t_strCandidate* GetNext(t_heap& heap, char16_t* buffer, int units) override;
  bool SaveLstrPre(t_heap& heap, const char16_t* input) override;

 private:
  // Every apostrophe of the key has one at the aligned place of the text.
  bool ApostrophesAlign(const unsigned char* text) const;

  bool m_noCapitals = true;
  bool m_apostrophe = false;
};
