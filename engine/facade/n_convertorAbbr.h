// The facade's narrow accesses to data of other subsystems: a composition
// converted into the user's custom phrases alone, custom-phrase files read
// and written as t_abbrEntry records, the installed cell-dictionary list
// read into t_scdList records, and cell dictionaries fed into a rebuild of
// the extension dictionary. ConvertAbbr runs on the engine's thread; the
// extension build runs on the one thread that rebuilds cell dictionaries.
#pragma once

#include "base/t_error.h"
#include "base/t_heap.h"
#include "facade/t_scdList.h"

class t_candEntry;
class t_path;
struct t_abbrEntry;

namespace n_convertor {

// The custom phrases whose trigger is the composition, for the page at
// first; count 0 when there are none.
bool ConvertAbbr(t_error& err, const char16_t* comp, int first, int capacity, t_candEntry** out, int& count);
int ReadAbbrEntry(t_abbrEntry* entries, int capacity, const t_path& path);
bool WriteAbbrEntry(const t_abbrEntry* entries, int count, const t_path& path);
// Sections "scd0", "scd1" ... of the list (ids, names, types) with the item
// count and enumeration of the same id from the version list; reading
// stops at the first missing section. The number of records filled.
int GetScdList(t_scdList* records, int capacity, const t_path& listFile, const t_path& versionFile);
// Puts one cell dictionary on the extension dictionary's build list.
bool ExtDict_AddSCD(t_error& err, t_heap& heap, const char16_t* path, int order);
// Builds the listed cell dictionaries into the folder's ruzu_ext.bin.
bool ExtDict_Build(t_error& err, t_heap& heap, const char16_t* userFolder, const char16_t* unused);

}  // namespace n_convertor
