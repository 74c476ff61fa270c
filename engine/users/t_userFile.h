// Finds an engine data file by name in the system folder and the current
// user's data folder, in a given order, and copies files or makes folders in
// a user's folder. The folders come from the user manager. Static functions;
// the engine's thread.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_path.h"

class t_userFile {
 public:
  // Folders searched, in order; as the result of a search, where a file was
  // found (2 and 4: in both).
  enum e_dir : int {
    e_none = 0,
    e_sys = 1,
    e_sysThenUser = 2,
    e_user = 3,
    e_userThenSys = 4,
  };

  // path: a name relative to a data folder on entry, the full path on
  // success (the first folder holding the file, or the first folder at all
  // when mustExist is false). Unchanged on failure.
  static bool Expand(t_error& err, e_dir order, t_path& path, std::uint32_t uid, bool mustExist,
                     const char16_t* subFolder);
  // Where the file exists, searching the folders of order.
  static e_dir FindFile(e_dir order, const char16_t* name, std::uint32_t uid);
  static bool CopyFileToUserDir(t_error& err, const t_path& source, const char16_t* subFolder, std::uint32_t uid);
  static bool CreateFolder(t_error& err, const char16_t* subFolder, std::uint32_t uid);
};
