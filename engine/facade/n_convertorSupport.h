// What the facade's operations share: the process-wide objects made before
// any entrance function runs (the character-set filters, the facade's arena
// g_convertorHeap, the learn record), the start of the user manager and the
// shared settings image, small input tests of the pinyin conversion, and the
// operations that only forward to a dictionary or a builder. Everything here
// runs on the engine's one thread.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_heap.h"
#include "dict/t_hanziSetFilter.h"
#include "dict/t_usrDictEntity.h"
#include "facade/UX_names.h"
#include "facade/t_UXmemData_PackedSave.h"
#include "facade/t_incLogger.h"

class t_env;

// The usage-event logger of the process.
using t_uxLogger = t_incLogger<UX_names, t_UXmemData_PackedSave>;

// Character-set filters, installed only for character set 3.
extern t_hanziSetFilter g_ziSetFilter;
extern t_hanziSetFilter globalZiSetFilter;
// The facade's arena: every facade conversion clears it first, so what is
// taken from it lives until the next conversion.
inline constexpr unsigned long c_convertorHeapBlock = 0x1FFF8;
extern t_heap g_convertorHeap;

namespace n_convertor {

// Initialises the user manager with the user root (when it is not yet) and
// the shared settings image; true when both are up.
bool InitVersionUsrManager(t_error& err, const char16_t* userRoot);

// Every unit is a to z (true for the empty text).
bool IsOnlyLowerLetter(const char16_t* text);
// English completion is wanted: count >= 2, no (or an empty) second input,
// "EngFill" on and "ConvertStyle" off. twoLetters tells count == 2.
bool NeedFillEnglish(const t_env& env, int count, const char16_t* secondInput, bool& twoLetters);
// No i, u or v, and at least one a, e or o.
bool NeedSuperJpForQuanpin(const char16_t* text);

// The main user dictionary's whole-file operations.
bool UsrDict_Remove(t_error& err);
bool UsrDict_Bakup(t_error& err, const char16_t* path, t_usrDictEntity::e_backupResult& result);
bool UsrDict_Restore(t_error& err, const char16_t* path);
bool UsrDict_Import(t_error& err, const char16_t* path, t_usrDictEntity::t_mergeCallback merge, int32_t& count);
bool UsrDict_Export(t_error& err, const char16_t* path, bool withPys, bool withCount, bool withDetails);

// Versions of the attached system dictionary, its bigram model (kept in the
// same file, so the same number) and the stroke table; returns the last.
int GetDictVersion(int& sysDict, int& bigram, int& bhBsh);

// The offline builders' entries (BhBsh_MakeBinary, PyHz_MakeBinary) live
// with the builders, outside the runtime library (facade/tools/n_makeBinary.h).
// Not supported: always false.
bool Py_SaveBin(const char16_t* path);

}  // namespace n_convertor

namespace n_puncture {

// Creates the punctuation table.
bool Init(t_error& err);
// The replacement text of the character (see t_puncture::Convert), after a
// version check; null on failure or when there is none.
const char16_t* Convert(char16_t ch, bool fullWidth, bool pairQuotes);

}  // namespace n_puncture

namespace n_inputStatistics {

// Counts the Chinese characters of a committed text in the user's typing
// statistics (a failure is reported).
bool Add(t_env& env, const char16_t* text);
// Writes the statistics to the user's file.
bool Save(t_error& err);

}  // namespace n_inputStatistics
