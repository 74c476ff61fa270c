// English candidates inside pinyin input: English words of the user's
// English dictionary that begin the input (head words), and completions of
// input typed as capitalised words run together (helloWor -> helloWorld).
// Inputs are 16-bit texts with an explicit length; results live in the
// caller's arena. The dictionary is the English completion dictionary unless
// the caller names another. Engine thread, inside a conversion.
#pragma once

#include "auxdict/t_strMatcher.h"
#include "base/t_error.h"
#include "base/t_heap.h"

class t_candEntry;
class t_strDict;

namespace n_convertor {

// The first word of the list whose length points at a capital A-Z of the
// input (of length units); null when none.
const unsigned char* Get1stUsableMidEng(const t_strMatcher::t_strLinkInHeap& list, const char16_t* input, int length);
// The dictionary word that begins the input and is followed there by a
// capital: the system one when it is at least as long as the user one. False
// only when a dictionary query fails; word null when there is none.
bool MatchMidEng(t_error& err, t_heap& heap, t_strDict& dict, const unsigned char*& word, const char16_t* input,
                 int length);
// Candidates for the user's English words that begin the input, each
// covering only its own length. count 0 when none.
bool ConvertEngHeadWord(t_error& err, t_heap& heap, const char16_t* input, int length, t_candEntry**& out, int& count,
                        t_strDict* dict = nullptr);
// One candidate covering the whole input: its leading capitalised words as
// typed, and the completion of the last; null when there is none.
t_candEntry* ConvertEngFillBySeg(t_heap& heap, const char16_t* input, int length, t_strDict* dict = nullptr);
// Every completion of the last segment (a page of the dictionary's ordered
// completions, as exactFirst, first, count and minLength ask), each joined
// to the words before it. returned 0 when the input has no usable word.
bool MatchEngFillBySeg(t_error& err, t_heap& heap, const char16_t* input, bool exactFirst, int first, int count,
                       int minLength, const unsigned char** texts, bool* fromUser, int& returned,
                       t_strDict* dict = nullptr);

}  // namespace n_convertor
