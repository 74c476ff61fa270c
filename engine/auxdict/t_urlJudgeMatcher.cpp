/*
 * Filters the generic string matcher for the URL dictionary. SaveLstrPre notes whether the typed
 * key holds any capital from A to Z. GetNext then drops base candidates that fail the wildcard
 * match, or that are rarely used user entries which do not look like URLs. When capitals were
 * typed, it gives the candidate a copy of its text carrying the typed key.
 */
#include "auxdict/t_urlJudgeMatcher.h"

#include "auxdict/strClassify.h"
#include "base/lstring.h"

bool t_urlJudgeMatcher::SaveLstrPre(t_heap& heap, const char16_t* input) {
  // Reset before the base call, so capitals from an earlier query do not carry over, even when the
  // base call fails.
  m_noCapitals = true;
  if (!t_strMatcher::SaveLstrPre(heap, input)) return false;
  for (int i = 0; i < KeyLen(); ++i) {
    const char16_t u = n_lstring::UnitAt(KeyTyped(), i);
    if (u >= u'A' && u <= u'Z') m_noCapitals = false;
  }
  return true;
}

t_strMatcher::t_strCandidate* t_urlJudgeMatcher::GetNext(t_heap& heap, char16_t* buffer, int units) {
  while (t_strCandidate* c = t_strMatcher::GetNext(heap, buffer, units)) {
    if (!WildcardStringMatch(c->text, KeyLen(), buffer, units)) continue;
    // Entries with fromUser 0 always pass this check. A user entry with a use count of 0 or 1
    // stays only if it looks like a URL.
    if (c->fromUser != 0 && c->useCount < 2 &&
        !IsUrlLike(n_lstring::TcharAt(c->text, 0), n_lstring::GetTcharLen(c->text)))
      continue;
    if (!m_noCapitals) c->text = CopyWithTypedKey(heap, c->text, false);
    return c;
  }
  return nullptr;
}
