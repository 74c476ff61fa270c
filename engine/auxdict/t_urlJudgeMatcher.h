// The matcher of the URL and mail dictionary: honours wildcards, offers a
// user entry used only once when it looks like a web address, and gives
// each candidate the capitals the user typed. Per query, as t_strMatcher.
#pragma once

#include "auxdict/t_strMatcher.h"

class t_urlJudgeMatcher : public t_strMatcher {
 public:
  using t_strMatcher::t_strMatcher;

  t_strCandidate* GetNext(t_heap& heap, char16_t* buffer, int units) override;
  bool SaveLstrPre(t_heap& heap, const char16_t* input) override;

 private:
  bool m_noCapitals = true;
};
