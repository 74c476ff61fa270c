// Conversion of version-1 cell-dictionary folders to version 2, where every
// dictionary has an id, lies in "scd" as {id}.zcel, and the list names ids
// only. Called by the update worker under the cell-dictionary lock.
#pragma once

#include "base/t_error.h"
#include "base/t_path.h"
#include "base/t_str.h"

namespace n_scd {

// Gives a dictionary without id a new local id in its header (the body and
// its digest stay as they are); with rename, the file becomes {id}.zcel in
// its folder.
bool ConvV1toV2LocalScd(t_error& err, const t_path& path, t_str& id, bool rename);
// Converts the current user's folder: its dictionaries, then its list
// unless that is already version 2.
bool DoConvV1toV2UserPath(t_error& err);
// Converts a system folder: its dictionaries and its list.
bool DoConvV1toV2InstPath(t_error& err, const t_path& folder);

}  // namespace n_scd
