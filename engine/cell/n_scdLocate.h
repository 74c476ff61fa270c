// Finding cell dictionaries by the id in their header: the listing of a
// folder's "scd" subfolder, the file of one id, and the files of the build
// set of a user folder. A dictionary is known by its header id, never by
// its file name. Free functions; they read folders and headers and write
// nothing. Any thread.
#pragma once

#include <vector>

#include "base/t_error.h"
#include "base/t_path.h"
#include "base/t_str.h"

namespace n_scd {

// The ids that every build includes, whatever the user's switch.
constexpr const char16_t* c_alwaysBuilt[] = {u"4", u"14108"};

// Appends, in name order, every regular file "*.zcel" of scdFolder whose
// header opens, with its header id. The folder is listed directly.
void FindAllFile(t_error& err, const t_path& scdFolder, std::vector<t_str>& paths, std::vector<t_str>& ids);

// The file whose header id is id, in the system folder's and then the
// current user's "scd" folder (a later find replaces an earlier one).
bool FindScd(const char16_t* id, t_path& out);

// The files of the build set of a folder (null: the current user's), in
// ordinal order of their ids: "4" and "14108", and with UseCellDict on the
// ids of the list and of the second list. A file of the folder replaces one
// of the system folder with the same id. With oneId, only that id's file.
// False only when the list cannot be parsed.
bool GetFilePathInScdlist(t_error& err, const t_path& list, const t_path& secondList, std::vector<t_str>& out,
                          const char16_t* oneId, const char16_t* folder);

}  // namespace n_scd
