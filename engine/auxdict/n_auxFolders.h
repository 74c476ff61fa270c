// Where the auxiliary dictionaries find their files: the current engine
// user's folder and the system data folder (the user manager's, once it is
// initialised, else the resources folder). Stateless; the engine's thread.
#pragma once

#include "base/t_path.h"

namespace n_auxFolders {

// The file in the current engine user's folder; empty without a folder.
t_path UserFile(const char16_t* name);
// The file in the system data folder; empty without a folder.
t_path SystemFile(const char16_t* name);

}  // namespace n_auxFolders
