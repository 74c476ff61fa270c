// Learning into the user dictionaries for the conversion facade: adding a
// word (with the name test, the learned-together word of two consecutive
// commits and the recent-input cache), address words under every reading of
// their characters, and the recent-input cache's entry points. Each
// operation takes the global shared-memory lock itself unless it receives
// one; engine thread only. False means the word was not (fully) learned.
#pragma once

#include <cstdint>

#include "base/t_error.h"

class t_lockerMemSharable;

namespace n_convertor {

// Name tags stored with a user word.
enum udict_name_enum : uint16_t {
  e_nameNone = 0,
  e_nameAsk = 1,       // the caller asks for the name test
  e_nameYes = 2,       // the system dictionary reads the word as a person's name
  e_nameTogether = 4,  // learned as two consecutive commits together
};

// The most characters a learned-together word may have.
inline constexpr int c_maxTogetherUnits = 6;

// Adds the word to the main user dictionary, enters it into the recent-input
// cache and, when the previous submitted word is short enough, also learns
// the two together.
bool UsrDict_Add(t_error& err, const unsigned char* pys, const char16_t* word, uint16_t nameTag);
bool UsrDict_Add_OneWord(t_error& err, const unsigned char* pys, const char16_t* word, uint16_t nameTag, bool together);
bool UsrDict_Add_FromiCloud(t_error& err, const unsigned char* pys, const char16_t* word);
// e_nameAsk becomes e_nameYes or e_nameNone by the system dictionary's
// name judgement; other tags are kept.
uint16_t CheckUserNameTag(const char16_t* word, const unsigned char* pys, uint16_t nameTag);
// Enters a word of two or more syllables into the recent-input cache.
bool UsrCache_Add(t_error& err, const unsigned char* pys, const char16_t* word);
// 1 system word, 2 user word, 0 neither; id of the word found.
int WordIdOfDict(t_lockerMemSharable& lock, const unsigned char* pys, const char16_t* word, int32_t& id);

// Every combination of the characters' readings (letters by their letter
// ids); an empty word or a character without readings adds nothing.
bool UsrDict_Add_Address_noPys(t_error& err, const char16_t* word);
bool UsrDict_Del_Address_noPys(t_error& err, const char16_t* word);
bool UsrDict_Add_OneAddress(t_error& err, const unsigned char* pys, const char16_t* word);
bool UsrDict_Del_OneAddress(t_error& err, const unsigned char* pys, const char16_t* word);

// Empties the recent-input cache.
void ClearUserCache();

}  // namespace n_convertor
