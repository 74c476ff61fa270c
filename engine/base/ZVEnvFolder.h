// The folders the environment names ($HOME, $XDG_DATA_HOME,
// $XDG_CONFIG_HOME, $XDG_CACHE_HOME, $XDG_RUNTIME_DIR), read by one rule for
// the engine and the programs alike: as the base-directory rules say, only
// an absolute path counts, so that no file of the user's, and no socket,
// lands below whatever working folder a program was started in.
#pragma once

#include <string>

// The folder the variable names, or empty when it is unset, empty or not an
// absolute path.
std::string ZVEnvFolder(const char* name);

// The folder the variable names, else <home>/<underHome> with the home
// folder $HOME (or the password database's); empty without a home folder.
std::string ZVXdgFolder(const char* name, const char* underHome);
