// Installing and deleting cell dictionaries of a user folder: the file goes
// to {folder}/scd/{id}.zcel and its entry to {folder}/scdlist.ini; a delete
// removes both and rebuilds ruzu_ext.bin. Both switch UseCellDict on for the
// current user. Run in the caller's thread under the cell-dictionary lock.
#pragma once

#include "base/t_error.h"
#include "base/t_path.h"

namespace n_scd {

// Checks the file (header, safe id, intact body), stores it under its id
// and lists it; does not rebuild. folder null: the current user's folder.
// A refused file changes nothing that was installed.
bool InstallScd(t_error& err, const char16_t* source, const char16_t* folder);
// Removes {folder}/scd/{id}.zcel and every entry of the id, then rebuilds.
bool DeleteScd(t_error& err, const char16_t* id, const char16_t* folder);
// Whether the list names the id; false when the list cannot be parsed or
// has no "scdlist" section.
bool ScdIsInstalled(t_error& err, const t_path& list, const char16_t* id, bool& installed);

}  // namespace n_scd
