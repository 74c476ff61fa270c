/*
 * Answers prefix questions against the main user dictionary. t_usrWordsUnder loads every word
 * stored under one pinyin. ContinuationKey cuts a word down to what follows the committed word.
 * The cache fillers and the tests walk those words to count or record continuations. Every load
 * sets the frequency weight first, so frequencies come out the same way for every query.
 */
#include "pinyin/n_usrPrefixQuery.h"

#include <cstring>

#include "base/lstring.h"
#include "dict/t_usrDict.h"
#include "dict/t_usrFreqer.h"
#include "pinyin/t_CAStringCache.h"

namespace {

// Frequencies of these queries are computed with this weight, whatever the
// conversion uses.
constexpr uint8_t kQueryFreqRatio = 127;
// Joined pinyin of the cache fill: at most 18 payload bytes.
constexpr int kJoinedPysBytes = 20;

// The words stored under one pinyin of the main user dictionary.
struct t_usrWordsUnder {
  t_usrDict* dict = nullptr;
  int32_t index = -1;
  int count = 0;
  int32_t ids[t_usrDict::c_maxWords];
  uint16_t attrs[t_usrDict::c_maxWords];
  int32_t freqs[t_usrDict::c_maxWords];

  // False when the dictionary is not loaded or the pinyin is not stored.
  bool Load(t_lockerMemSharable& lock, const unsigned char* pys) {
    dict = t_usrDict::GetInstance();
    if (dict == nullptr || !dict->GetMainEntity().IsValid() || pys == nullptr) return false;
    // The weight is set before GetWord so that freqs are computed with it.
    dict->InitFreqer(lock, kQueryFreqRatio);
    bool longer = false;
    index = dict->MatchPrefix(lock, pys, longer);
    if (index < 0) return false;
    const t_usrFreqer freqer;
    count = dict->GetWord(lock, freqer, index, ids, attrs, freqs, t_usrDict::c_maxWords);
    // A negative word count is treated as none; Load still answers true, since the pinyin is
    // stored.
    if (count < 0) count = 0;
    return true;
  }
  // Valid only after Load returned true, and only for i below count.
  const unsigned char* Word(t_lockerMemSharable& lock, int i) const { return dict->GetWordLstr(lock, ids[i]); }
};

bool ContinuesPrefix(const unsigned char* prefix, const unsigned char* word) {
  // A null word never continues. Otherwise the answer is Compare's -1 for (prefix, word), which
  // these queries take as word extending prefix.
  return word != nullptr && n_lstring::Compare(prefix, word) == -1;
}

// prefix pinyin + pinyin into out (outSize bytes); false when it does not fit.
bool JoinPys(const unsigned char* prefixPys, const unsigned char* pys, unsigned char* out, int outSize) {
  if (prefixPys == nullptr || pys == nullptr) return false;
  // The +2 is the output's length header.
  if (n_lstring::GetLen(prefixPys) + n_lstring::GetLen(pys) + 2 > outSize) return false;
  return n_lstring::Combine(out, outSize, prefixPys, pys);
}

}  // namespace

bool ContinuationKey(const unsigned char* prefix, const unsigned char* word, unsigned char* out) {
  if (prefix == nullptr || !ContinuesPrefix(prefix, word)) return false;
  const int from = n_lstring::GetLen(prefix);
  const int rest = n_lstring::GetLen(word) - from;
  // Lengths are in bytes. A prefix of 2 units (4 bytes) and a word of 4 units (8 bytes) give rest
  // 4, so the key is the word's last 2 units. out must hold 2 + rest bytes.
  if (rest > 2 * t_CAStringCache::c_maxKeyUnits) return false;
  n_lstring::SetLen(out, rest);
  std::memcpy(out + 2, word + 2 + from, static_cast<size_t>(rest));
  return true;
}

bool SubPysWordInUserToCache(t_lockerMemSharable& lock, t_CAStringCache& cache, const unsigned char* prefixPys,
                             const unsigned char* prefixWord, const unsigned char* pys) {
  if (prefixPys == nullptr || prefixWord == nullptr || pys == nullptr) return false;
  // A combined length of at most 18 bytes fits the 20-byte buffer together with its header.
  if (n_lstring::GetLen(prefixPys) + n_lstring::GetLen(pys) >= 19) return false;
  unsigned char joined[kJoinedPysBytes];
  if (!JoinPys(prefixPys, pys, joined, sizeof(joined))) return false;
  t_usrWordsUnder words;
  if (!words.Load(lock, joined)) return false;
  bool added = false;
  for (int i = 0; i < words.count; ++i) {
    unsigned char key[2 + 2 * t_CAStringCache::c_maxKeyUnits];
    if (!ContinuationKey(prefixWord, words.Word(lock, i), key)) continue;
    // Attribute value 4 marks words learned together. Frequencies are narrowed to 16 bits.
    const uint8_t flag =
        (words.attrs[i] & 4) != 0 ? t_CAStringCache::c_flagUsrTogether : t_CAStringCache::c_flagUsrWord;
    cache.AddCAString(key, static_cast<int16_t>(words.freqs[i]), flag);
    added = true;
  }
  return added;
}

bool SingleSuffixIsSubPysWordInUser(t_lockerMemSharable& lock, const unsigned char* combinedPys,
                                    const unsigned char* prefixWord, const unsigned char* suffixWord, int32_t& index,
                                    int16_t& freq, int16_t& attr) {
  constexpr int kMaxUnits = 5;
  unsigned char joined[2 + 2 * kMaxUnits];
  if (prefixWord == nullptr || suffixWord == nullptr) return false;
  if (n_lstring::GetLen(prefixWord) + n_lstring::GetLen(suffixWord) > 2 * kMaxUnits) return false;
  if (!n_lstring::Combine(joined, sizeof(joined), prefixWord, suffixWord)) return false;
  t_usrWordsUnder words;
  const bool stored = words.Load(lock, combinedPys);
  // index is reset only once the look-up has run; the earlier returns leave it as the caller set
  // it.
  index = -1;
  if (!stored) return false;
  int continuing = 0;
  bool joinedFound = false;
  for (int i = 0; i < words.count; ++i) {
    const unsigned char* word = words.Word(lock, i);
    if (word != nullptr && n_lstring::Compare(word, joined) == 0) {
      joinedFound = true;
      freq = static_cast<int16_t>(words.freqs[i]);
      attr = static_cast<int16_t>(words.attrs[i]);
      // The joined word counts as a continuation itself, so any other word continuing the prefix
      // makes the count 2. For prefix A with both AB and AC under the pinyin, the answer is false
      // even when AB is the joined word. freq and attr are still written.
      ++continuing;
    } else if (ContinuesPrefix(prefixWord, word)) {
      ++continuing;
    }
  }
  if (continuing != 1 || !joinedFound) return false;
  index = words.index;
  return true;
}

bool IsSubPysWordInUser(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word, int32_t& index,
                        int16_t& freq) {
  t_usrWordsUnder words;
  if (word == nullptr || !words.Load(lock, pys)) return false;
  for (int i = 0; i < words.count; ++i) {
    const unsigned char* stored = words.Word(lock, i);
    if (stored == nullptr || n_lstring::Compare(stored, word) != 0) continue;
    // The first stored word equal to word decides; index and freq are written only then.
    index = words.index;
    freq = static_cast<int16_t>(words.freqs[i]);
    return true;
  }
  return false;
}

bool SingleSuffixSubPysWordInUserToCache(t_lockerMemSharable& lock, t_CAStringCache& cache,
                                         const unsigned char* prefixPys, const unsigned char* prefixWord,
                                         const unsigned char* pys) {
  if (prefixPys == nullptr || prefixWord == nullptr || pys == nullptr) return false;
  if (n_lstring::GetLen(prefixPys) + n_lstring::GetLen(pys) >= 19) return false;
  unsigned char joined[kJoinedPysBytes];
  if (!JoinPys(prefixPys, pys, joined, sizeof(joined))) return false;
  t_usrWordsUnder words;
  if (!words.Load(lock, joined)) return false;
  int continuing = 0;
  unsigned char key[2 + 2 * t_CAStringCache::c_maxKeyUnits] = {};
  bool keyFits = false;
  for (int i = 0; i < words.count; ++i) {
    const unsigned char* word = words.Word(lock, i);
    if (!ContinuesPrefix(prefixWord, word)) continue;
    // The key comes from the first continuing word; a second one makes the count 2 and nothing is
    // added.
    if (++continuing == 1) keyFits = ContinuationKey(prefixWord, word, key);
  }
  if (continuing != 1 || !keyFits) return false;
  // The value is always 1 and the flag the plain user one, whatever the word's attributes.
  cache.AddCAString(key, 1, t_CAStringCache::c_flagUsrWord);
  return true;
}
