/*
 * Filters and reshapes the base matcher's candidates for the English dictionaries. SaveLstrPre
 * first records whether the key has capitals or apostrophes, and GetNext uses those two flags for
 * every candidate of the query. A candidate is passed over when it is a user word used fewer than
 * twice, fails the wildcard match, or, when the key has an apostrophe, has no apostrophe at the
 * same place.
 */
#include "auxdict/t_strUpCaseMatcher.h"

#include "base/lstring.h"

bool t_strUpCaseMatcher::SaveLstrPre(t_heap& heap, const char16_t* input) {
  // Reset before each query so flags from an earlier key do not carry over.
  m_noCapitals = true;
  m_apostrophe = false;
  if (!t_strMatcher::SaveLstrPre(heap, input)) return false;
  for (int i = 0; i < KeyLen(); ++i) {
    const char16_t u = n_lstring::UnitAt(KeyTyped(), i);
    if (u >= u'A' && u <= u'Z') m_noCapitals = false;
    if (u == u'\'') m_apostrophe = true;
  }
  return true;
}

bool t_strUpCaseMatcher::ApostrophesAlign(const unsigned char* text) const {
  const int n = n_lstring::GetTcharLen(text);
  int at = 0;
  // Apostrophes in the text that the key does not have are skipped. Example: the key don't matches
  // don't, but not dont.
  for (int k = 0; k < KeyLen(); ++k, ++at) {
    if (n_lstring::UnitAt(KeyTyped(), k) == u'\'') {
      if (at >= n || n_lstring::UnitAt(text, at) != u'\'') return false;
      continue;
    }
    while (at < n && n_lstring::UnitAt(text, at) == u'\'') ++at;
    if (at >= n) return false;
  }
  return true;
}

t_strMatcher::t_strCandidate* t_strUpCaseMatcher::GetNext(t_heap& heap, char16_t* buffer, int units) {
  while (t_strCandidate* c = t_strMatcher::GetNext(heap, buffer, units)) {
    // User words with useCount below 2 are skipped; system words always pass this test.
    if (c->fromUser != 0 && c->useCount < 2) continue;
    if (!WildcardStringMatch(c->text, KeyLen(), buffer, units)) continue;
    if (m_apostrophe && !ApostrophesAlign(c->text)) continue;
    if (!m_noCapitals) c->text = CopyWithTypedKey(heap, c->text, true);
    return c;
  }
  return nullptr;
}
