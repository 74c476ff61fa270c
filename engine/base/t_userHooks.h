// The current engine user as the lowest layers see it: the id that goes into
// the names of mutexes and shared blocks, and the current user's data folder.
// The user manager installs hooks that answer both; until it does, the id is 0
// (nobody signed in) and the folder is the per-user data root. Here too is the
// one rule that names a file of a user's folder. Process-wide; any thread may
// ask, hooks are installed during start-up.
#pragma once

#include <cstdint>
#include <string>

#include "base/t_error.h"
#include "base/t_path.h"

class t_userHooks {
 public:
  using t_userIdHook = uint32_t (*)();
  using t_userFolderHook = std::u16string (*)();

  // The current engine user id; 0 before a hook is installed.
  static uint32_t GetCurrentUserId();
  // The current user's folder, ending in '/'; by default $XDG_DATA_HOME/JXInput/
  // (~/.local/share/JXInput/). Empty when no folder can be found.
  static std::u16string GetUserFolder();
  // The folder the current user's data belongs in when it was refused for
  // its length (GetUserFolder is empty then), ending in '/', so that the
  // user can be told which folder it is; empty otherwise and by default.
  static std::u16string GetRefusedUserFolder();

  // The file of a user's folder that name names, joined as t_path joins its
  // parts (a part that starts with '.' is a suffix; null or empty parts
  // after the first are left out): empty where there is no folder or the
  // whole name does not fit (t_path::Fits). An empty answer names no file,
  // and a caller then reads, writes and deletes nothing: a name joined to
  // an empty folder would be a file of the working folder, and a cut one
  // another file.
  static t_path UserFileIn(const char16_t* folder, const char16_t* name, const char16_t* part2 = nullptr,
                           const char16_t* part3 = nullptr);
  // The current user's file: UserFileIn(GetUserFolder(), ...).
  static t_path GetUserFile(const char16_t* name, const char16_t* part2 = nullptr, const char16_t* part3 = nullptr);
  // Fails err for a user file that UserFileIn could not name.
  static bool NoUserFile(t_error& err, const char16_t* name);

  // Install the answers of the user manager; null restores the default.
  static void SetCurrentUserIdHook(t_userIdHook hook);
  static void SetUserFolderHook(t_userFolderHook hook);
  static void SetRefusedUserFolderHook(t_userFolderHook hook);
};
