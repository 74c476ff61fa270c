// The current engine user as the lowest layers see it: the id that goes into
// the names of mutexes and shared blocks, and the current user's data folder.
// The user manager installs hooks that answer both; until it does, the id is 0
// (nobody signed in) and the folder is the per-user data root. Process-wide;
// any thread may ask, hooks are installed during start-up.
#pragma once

#include <cstdint>
#include <string>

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

  // Install the answers of the user manager; null restores the default.
  static void SetCurrentUserIdHook(t_userIdHook hook);
  static void SetUserFolderHook(t_userFolderHook hook);
  static void SetRefusedUserFolderHook(t_userFolderHook hook);
};
