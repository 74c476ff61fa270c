// Word deletion of the facade: a deleted candidate goes onto the
// deleted-word list (which every candidate list filters by) and out of the
// dictionary that learned it (the user dictionary for a Chinese word, the
// English completion, URL or English input dictionary for strings); plus
// the user-dictionary queries on deleted words, word count and word list.
// Engine thread; every change runs under the global shared-memory lock.
#pragma once

#include <cstdint>

#include "base/t_error.h"

struct t_usrEntry;

namespace n_convertor {

// The longest lstring (bytes) the deleted-word list keys by: 65 units.
inline constexpr int c_delWordBytes = 132;

// The candidate deletion of the input method: lists the word and saves the
// list at once, then removes the word from the user dictionary (a Chinese
// word with pinyin), the English completion dictionary (Latin letters) or
// the URL dictionary (printable ASCII).
void DeleteUserWordWithnotDelDict(const unsigned char* pys, const char16_t* word);
// The same for the console tools: the key is kept, the list is not saved,
// and the URL dictionary is left alone.
void AddDelWordDeleteUserWord(const unsigned char* pys, const char16_t* key, const char16_t* word);
// Lists the word as deleted (the list is not saved here).
void AddDelWord(const char16_t* key, const char16_t* word);
// Removes a word from the user dictionary only; nothing is saved.
bool DeleteWord(const unsigned char* pys, const char16_t* word);
bool DeleteUsrWord(const unsigned char* pys, const unsigned char* word);
// String deletions: lists the string and removes it from its dictionary.
bool DeleteStringFill(t_error& err, const char16_t* text);
bool DeleteEngFill(t_error& err, const char16_t* text);
bool DeleteUrlFill(t_error& err, const char16_t* text);
bool DeleteEngInput(t_error& err, const char16_t* text);
// Whether the word (an lstring) is on the deleted-word list.
bool QueryDelWord(const unsigned char* word);
bool UsrDict_GetWordNumber(t_error& err, int& count);
// The user's words, most used first; at most capacity of them.
bool GetNUsrWords(t_usrEntry* entries, int capacity, int& count);

// Lowers the server dictionary size recorded for the signed-in user by
// bytes (not below 0); a recorded 0 stays 0, nobody signed in changes
// nothing.
void DecreaseRecordedServerUserDictSize(unsigned bytes);

}  // namespace n_convertor
