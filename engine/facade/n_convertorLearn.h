// Word learning of the facade: whether and into which dictionary a committed
// candidate is learned (user dictionary for a word with pinyin, English
// completion for Latin letters, URL dictionary for other strings, English
// input dictionary for English-mode text), delayed through the learn record
// g_lastWord until the next conversion. Engine thread only; dictionary work
// takes the global shared-memory lock.
#pragma once

#include <cstdint>

#include "base/t_error.h"

class t_env;

namespace n_convertor {

// Holds the committed word for learning at the next submit; a pending
// Chinese word is submitted first when another Chinese word comes.
void LearnWordDelay_Prepare(const t_env& env, const char16_t* word, const unsigned char* pys, uint32_t dictName);
bool LearnWordDelay_Submit(t_error& err, const t_env& env);
// Cancels the pending learning when it was recorded under 5 seconds ago.
void InputDelete(bool unused);
// Learns at once (the word also stays pending, as a prepared one).
bool LearnWord(t_error& err, const t_env& env, const char16_t* word, const unsigned char* pys, uint32_t dictName);
bool LearnEngFill(t_error& err, const t_env& env, const char16_t* text);
bool LearnUrlFill(t_error& err, const t_env& env, const char16_t* text);
bool LearnStringFill(t_error& err, const t_env& env, const char16_t* text);
void LearnStringFillDelay_prepare(const t_env& env, const char16_t* text);
bool LearnStringFillDelay_commit(t_error& err);
bool LearnEngInput(t_error& err, const t_env& env, const char16_t* text);
void LearnEngInput_delay(const t_env& env, const char16_t* text);
bool LearnLastEngInput(t_error& err);
// A word from cloud synchronisation with its pinyin as "ni'hao".
bool LearnWord_FromiCloud(const char16_t* word, const char16_t* pyText);
// Whether the main user dictionary holds the word; false when it cannot say.
bool IsUsrWord(const char16_t* word, const unsigned char* pys, bool& exists);
// Adds a word of 1 to 64 characters under each reading of its characters
// (at most c_maxWordReadings combinations).
void AddWord2UserDict(const char16_t* word, int length);
inline constexpr int c_maxWordReadings = 1024;
bool IsLearnAbleChinese(const unsigned char* pys, const char16_t* word);
void AddLastInput(const unsigned char* pys, const char16_t* word);
void ClearInputHistory();

}  // namespace n_convertor
