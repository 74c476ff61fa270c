// The tables the data tools write are the system's shared data, which every
// user's programs read from the resources folder, not a user's own files:
// the engine's writer makes what it writes the user's alone (0600), so the
// tools open their finished outputs to every user's reading (0644).
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <initializer_list>

// Gives each of `paths` mode 0644; false (with a message) when one fails.
inline bool ShareWithEveryUser(const char* tool, std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    if (::chmod(path, 0644) != 0) {
      std::fprintf(stderr, "%s: cannot make %s readable by every user\n", tool, path);
      return false;
    }
  }
  return true;
}
