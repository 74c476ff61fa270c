// The continuation test of the conversion: whether the previously committed
// word and a candidate together form a known word, answered from the
// continuation cache and, when the cache cannot tell, from the user and
// system dictionaries. Engine thread; DictPrefixMatch runs under the
// caller's shared-memory lock.
#pragma once

#include <cstdint>

class t_lockerMemSharable;

namespace n_convertor {

// Results of DictPrefixMatch.
enum e_prefixMatch : int {
  e_prefixNone = 0,
  e_prefixSysWord = 1,       // continues a system word
  e_prefixUsrWord = 32,      // continues a user word
  e_prefixUsrTogether = 64,  // continues a user word learned as two commits
};

// Empties the continuation cache.
void CACacheClear();

// found: a continuation was found, with its value in freq (the word's
// frequency code for system words, its frequency for user words). other:
// the cache held the word with an unknown source. force asks the
// dictionaries even when the cache has no collision in the word's slot;
// userOnly leaves the system dictionary out.
int DictPrefixMatch(const unsigned char* prefixPys, const unsigned char* prefixWord, const unsigned char* pys,
                    const unsigned char* word, t_lockerMemSharable& lock, bool& found, bool& other, int32_t& freq,
                    bool force, bool userOnly);

}  // namespace n_convertor
