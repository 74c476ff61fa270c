// English completion candidates of the conversion facade: the best English
// word that completes the typed text, made into a candidate that covers the
// typed keys. Entries and their strings live in the caller's arena until it
// is cleared. Engine thread.
#pragma once

#include "base/t_heap.h"

class t_candEntry;

namespace n_convertor {

// The English dictionary's best completion of text (zero-terminated), or
// null; with exact, a completion longer than the text gives null. alsoInSystem
// is set when the completion is a user word that the system part holds too.
t_candEntry* ConvertOneEngFill(t_heap& heap, const char16_t* text, int unused, bool exact, bool& alsoInSystem);
// A fill entry of word covering typedLen keys: fixed position scale,
// m_realType 7 for a user word, 8 otherwise; null when the arena is out.
// The label is kept only while the candidate-debug display is on.
t_candEntry* MakeEngFillCandEntry(t_heap& heap, const unsigned char* word, bool fromUser, int typedLen,
                                  const char16_t* label);
// The reading (letter ids, only when typedLen is the word's length), one
// segment ending at typedLen, and no word, gram, gate or name data.
void CompleteEngCandEntry(t_heap& heap, t_candEntry& entry, int typedLen);

}  // namespace n_convertor
