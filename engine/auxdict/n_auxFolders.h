// Where the auxiliary dictionaries find their system files: the system data
// folder (the user manager's, once it is initialised, else the resources
// folder); their user files are named by t_userHooks::GetUserFile.
// Stateless; the engine's thread.
#pragma once

#include "base/t_path.h"

namespace n_auxFolders {

// The file in the system data folder; empty without a folder.
t_path SystemFile(const char16_t* name);

}  // namespace n_auxFolders
