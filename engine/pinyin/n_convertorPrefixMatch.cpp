/*
 * Answers the continuation test from the continuation cache first, and only when the cache cannot
 * decide, from the user and then the system dictionary. CACacheClear empties that cache under the
 * shared-memory lock.
 */
#include "pinyin/n_convertorPrefixMatch.h"

#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "dict/t_sysDict.h"
#include "pinyin/n_usrPrefixQuery.h"
#include "pinyin/t_CAStringCache.h"

namespace n_convertor {

void CACacheClear() {
  t_error err;
  t_lockerMemSharable lock;
  // When the lock cannot be taken, the error is logged and the cache is left as it was.
  if (!lock.Lock(err)) {
    err.Log();
    return;
  }
  t_CAStringCache::Instance().Clear();
}

int DictPrefixMatch(const unsigned char* prefixPys, const unsigned char* prefixWord, const unsigned char* pys,
                    const unsigned char* word, t_lockerMemSharable& lock, bool& found, bool& other, int32_t& freq,
                    bool force, bool userOnly) {
  found = false;
  other = false;
  freq = 0;
  if (word == nullptr) return e_prefixNone;

  int16_t cached = 0;
  uint8_t flag = 0;
  if (t_CAStringCache::Instance().GetCAString(word, cached, flag)) {
    freq = cached;
    // Both system flags give the same answer. A flag that none of the cases names reports other
    // and no match.
    switch (flag) {
      case t_CAStringCache::c_flagSysWord16:
      case t_CAStringCache::c_flagSysWord:
        found = true;
        return e_prefixSysWord;
      case t_CAStringCache::c_flagUsrWord:
        found = true;
        return e_prefixUsrWord;
      case t_CAStringCache::c_flagUsrTogether:
        found = true;
        return e_prefixUsrTogether;
      default:
        other = true;
        return e_prefixNone;
    }
  }
  // On a miss, the flag carries only the collision bit of the word's slot. Without that bit the
  // cache is taken as complete and the dictionaries are skipped, unless force asks for them.
  if (flag != t_CAStringCache::c_flagCollision && !force) return e_prefixNone;

  // Joined pinyin and word of at most 4 units each.
  constexpr int kJoinedBytes = 10;
  unsigned char joinedPys[kJoinedBytes];
  unsigned char joinedWord[kJoinedBytes];
  if (prefixPys == nullptr || prefixWord == nullptr || pys == nullptr) return e_prefixNone;
  // Lengths are in bytes: each joined string must fit the 8 payload bytes after its 2-byte header.
  if (n_lstring::GetLen(prefixPys) + n_lstring::GetLen(pys) > kJoinedBytes - 2 ||
      n_lstring::GetLen(prefixWord) + n_lstring::GetLen(word) > kJoinedBytes - 2)
    return e_prefixNone;
  if (!n_lstring::Combine(joinedPys, kJoinedBytes, prefixPys, pys) ||
      !n_lstring::Combine(joinedWord, kJoinedBytes, prefixWord, word))
    return e_prefixNone;

  int32_t index = -1;
  int16_t usrFreq = 0, attr = 0;
  // The user query gets the joined pinyin but the two words separately; joinedWord is used only by
  // the system query below.
  if (SingleSuffixIsSubPysWordInUser(lock, joinedPys, prefixWord, word, index, usrFreq, attr)) {
    found = true;
    freq = usrFreq;
    return (attr & 4) != 0 ? e_prefixUsrTogether : e_prefixUsrWord;
  }
  if (userOnly) return e_prefixNone;
  const t_sysDict& sys = t_sysDict::Instance();
  int sysIndex = -1;
  uint16_t sysFreq = 0;
  if (sys.IsAttached() && sys.IsSubPysWord(joinedPys, joinedWord, sysIndex, sysFreq) && sysIndex >= 0) {
    found = true;
    freq = sysFreq;
    return e_prefixSysWord;
  }
  return e_prefixNone;
}

}  // namespace n_convertor
