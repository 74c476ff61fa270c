// Prefix queries over the main user dictionary: which user words continue a
// previously committed word into a longer word, for the continuation cache
// and the continuation test of candidates. Pinyin arguments are pinyin-id
// lstrings, words are text lstrings. Every query answers false while the
// main user dictionary is not loaded. Engine thread, under the caller's
// shared-memory lock.
#pragma once

#include <cstdint>

class t_lockerMemSharable;
class t_CAStringCache;

// The continuation key: the units of word after prefix, when prefix is a
// proper prefix of word and what follows has at most 4 units. out holds 10
// bytes.
bool ContinuationKey(const unsigned char* prefix, const unsigned char* word, unsigned char* out);

// Adds to the cache every user word under prefix pinyin + pinyin that
// continues the prefix word (flag 128 for words learned together, else 64;
// the value is the word's frequency). True when any was added.
bool SubPysWordInUserToCache(t_lockerMemSharable& lock, t_CAStringCache& cache, const unsigned char* prefixPys,
                             const unsigned char* prefixWord, const unsigned char* pys);

// True when prefix word + suffix word is the one and only user word under
// the combined pinyin that continues the prefix word; then index is the
// pinyin's position and freq and attr those of the word. index is -1 on the
// other answers that got as far as the look-up.
bool SingleSuffixIsSubPysWordInUser(t_lockerMemSharable& lock, const unsigned char* combinedPys,
                                    const unsigned char* prefixWord, const unsigned char* suffixWord, int32_t& index,
                                    int16_t& freq, int16_t& attr);

// True when the word is stored under the pinyin; index and freq of it.
bool IsSubPysWordInUser(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word, int32_t& index,
                        int16_t& freq);

// As SubPysWordInUserToCache, but only when exactly one user word
// continues the prefix word, and then with value 1 and flag 64.
bool SingleSuffixSubPysWordInUserToCache(t_lockerMemSharable& lock, t_CAStringCache& cache,
                                         const unsigned char* prefixPys, const unsigned char* prefixWord,
                                         const unsigned char* pys);
