// Quick input of the facade: ready-made entries of the quick-input system
// table found by text or by type, and the user's record of the ones used.
// Results are arrays on g_convertorHeap, valid until the next operation that
// clears it. Engine thread only.
#pragma once

#include "auxdict/t_quickInputEntry.h"
#include "base/t_error.h"

namespace n_convertor {

// Kept last-used entries: 10 of type e_quickArt, 8 of the others.
inline constexpr int c_lastUsedArt = 10;
inline constexpr int c_lastUsedOther = 8;

// The number of entries, -1 on failure.
int SearchQuickInput(t_error& err, const char16_t* text, t_quickInputEntry**& out);
int GetQuickInputByType(t_error& err, e_quickTypeL1 type, int typeL2, int typeL3, t_quickInputEntry**& out);
// The user's record of used entries has no store in this engine: these
// report failure.
int GetQuickInputLastUsed(t_error& err, e_quickTypeL1 type, t_quickInputEntry**& out);
bool LearnQuickInputBySysIndex(t_error& err, int index);
bool LearnQuickInput(t_error& err, e_quickTypeL1 type, int pos, const unsigned char* text1, const unsigned char* text2,
                     const unsigned char* content);
bool LearnQuickInput(t_error& err, e_quickTypeL1 type, int pos, const char16_t* text1, const char16_t* text2,
                     const char16_t* content);

}  // namespace n_convertor
