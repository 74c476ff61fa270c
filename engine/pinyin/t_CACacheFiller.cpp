/*
 * Fills the continuation cache for one reading. FillCache joins the committed word's pinyin with
 * the reading. fillSysCache then adds system continuations and fillUsrCache user ones, each keyed
 * by the characters after the committed word.
 */
#include "pinyin/t_CACacheFiller.h"

#include "base/lstring.h"
#include "dict/t_sysDict.h"
#include "pinyin/n_usrPrefixQuery.h"
#include "pinyin/t_CAStringCache.h"

t_CACacheFiller::t_CACacheFiller() : m_cache(t_CAStringCache::Instance()), m_sysDict(t_sysDict::Instance()) {}

void t_CACacheFiller::FillCache(t_lockerMemSharable& lock, const unsigned char* prefixWord,
                                const unsigned char* prefixPys, const unsigned char* pys) {
  if (prefixWord == nullptr || prefixPys == nullptr || pys == nullptr) return;
  // Lengths are in bytes: the joined pinyin must fit 10 payload bytes after its header.
  if (n_lstring::GetLen(prefixPys) + n_lstring::GetLen(pys) > 2 * c_maxJoinedIds) return;
  unsigned char joined[2 + 2 * c_maxJoinedIds];
  if (!n_lstring::Combine(joined, sizeof(joined), prefixPys, pys)) return;
  fillSysCache(prefixWord, joined);
  fillUsrCache(lock, prefixWord, prefixPys, pys);
}

void t_CACacheFiller::fillSysCache(const unsigned char* prefixWord, const unsigned char* joinedPys) {
  if (!m_sysDict.IsAttached()) return;
  int indexes[c_maxSysWords];
  uint16_t freqs[c_maxSysWords];
  const int n = m_sysDict.GetSubsByPrePys(joinedPys, prefixWord, c_maxSysWords, indexes, freqs);
  for (int i = 0; i < n; ++i) {
    unsigned char key[2 + 2 * t_CAStringCache::c_maxKeyUnits];
    // Words that do not continue the committed word, or that leave more than the key's unit limit,
    // are skipped.
    if (ContinuationKey(prefixWord, m_sysDict.GetWordLstrByPys(indexes[i]), key))
      m_cache.AddCAString(key, static_cast<int16_t>(freqs[i]), t_CAStringCache::c_flagSysWord);
  }
}

bool t_CACacheFiller::fillUsrCache(t_lockerMemSharable& lock, const unsigned char* prefixWord,
                                   const unsigned char* prefixPys, const unsigned char* pys) {
  // The helper takes the pinyin before the word, the reverse of this method's order.
  return SubPysWordInUserToCache(lock, m_cache, prefixPys, prefixWord, pys);
}
