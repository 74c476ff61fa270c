// Address words of the facade: an address text is cut into words (Chinese
// characters and Latin letters, ended by spaces, digits or punctuation) and
// their runs of one script, and each fragment is added to, or removed from,
// the user's address dictionary under every reading of its characters.
// Fragments are copied onto the caller's arena. Engine thread; the address
// dictionary operations lock for themselves.
#pragma once

#include "base/t_heap.h"

namespace n_convertor {

// Character classes of the address parser.
enum e_addressChar : int {
  e_addrChinese = 1,
  e_addrLatin = 2,
  e_addrSpace = 3,
  e_addrOther = 4,
};

int GetCharType(char16_t unit);
// The number of fragments handed on (failed ones included).
int ParseAddress(const char16_t* text, t_heap* heap, bool add);
// Copies [first, end) onto the heap, counts it and adds or removes it.
bool AddOrDelAddressWord(const char16_t* text, t_heap* heap, int& count, int first, int end, bool add);
bool CheckAndAddPureCnOrEn(const char16_t* text, t_heap* heap, int& count, int first, int end, bool add);
// The last two units of a Chinese run of exactly three.
bool CheckAndAddCnLenEq3(const char16_t* text, t_heap* heap, int& count, int first, int end, int runClass, bool add);
// The whole word when it holds more than one run.
bool CheckAndAddMixCnAndEn(const char16_t* text, t_heap* heap, int& count, int wordStart, int end, int runStart,
                           bool add);
// With both flags: the Chinese units of [first, end) without spaces, up to
// the first unit that is neither, as one fragment.
bool CheckAndAddJoinSpace(const char16_t* text, t_heap* heap, int& count, int first, int end, bool a, bool b, bool add);
bool AddOneAddress(const char16_t* word);
bool DelOneAddress(const char16_t* word);
bool DelAllAddress();

}  // namespace n_convertor
