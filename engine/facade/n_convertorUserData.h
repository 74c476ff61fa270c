// The facade's user-data routines: saving every user-side dictionary,
// submitting a delayed string learning, learning a URL or mail string,
// taking a word off the deleted-word list, telling system words, and
// clearing learned frequencies. Engine thread; each takes the global
// shared-memory lock itself where a dictionary needs it.
#pragma once

#include <cstdint>
#include <ctime>

#include "base/t_error.h"

class t_env;

namespace n_convertor {

// Submits a pending string learning, then saves the user dictionary (after
// its version check with forceReload), the string dictionaries and the key
// map. Every step runs; true only when all succeeded.
bool SavePYUserDict(t_error& err, bool forceReload, bool save);
// The same save, leaving the pending learning pending: it stays out of the
// files, and Backspace can still take it back.
bool SavePYUserDictKeepingPending(t_error& err);
bool LoadAndSaveUserdict(t_error& err, bool forceReload, bool save);
// Removes the lstring of text from the deleted-word list (word is the key,
// which the list does not use). Texts of more than 65 units are ignored.
void DeleteDelWord(const char16_t* word, const char16_t* text);
bool IsSysWord(const unsigned char* pys, const char16_t* word);
void ClearUserFreq();
bool GetCurrentUserEnv(t_error& err, t_env& env, uint32_t& userId);

}  // namespace n_convertor

// Learns the pending string of the learn record, if any.
bool LearnLastDelay(t_error& err);
// Learns a URL or mail string: its path head, its mail address and the
// whole text into the URL dictionary. False when any add failed.
bool LearnUrlFill_inner(t_error& err, const char16_t* text, time_t now);
