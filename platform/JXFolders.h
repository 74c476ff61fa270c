// The folders the programs use, in one place: the per-user data folder,
// the per-user configuration folder, the resources installed with the
// programs, the plug-in folder and the private cross-process folder. Plain
// functions, any thread; they read the environment at each call and cache
// nothing.
#pragma once

#include <QString>

namespace JXFolders {

// The user's home folder ($HOME, else the password database).
QString home();

// The base folders as the base-directory rules read them: a variable that
// is unset, empty or not an absolute path does not count.
// $XDG_DATA_HOME (default ~/.local/share), as it is: not made here.
QString dataHome();
// $XDG_RUNTIME_DIR, or empty when it does not count.
QString runtime();

// $XDG_DATA_HOME/JXInput (default ~/.local/share/JXInput), created with its
// parents when missing. The folder itself is private: made with mode 0700,
// and set to 0700 when it was left open to others. No trailing slash.
QString userData();

// $XDG_CONFIG_HOME/JXInput (default ~/.config/JXInput), created and kept
// private the same way.
QString userConfig();

// The same two paths, only named: nothing is made (the uninstaller asks
// for them and must not create what it removes).
QString userDataPath();
QString userConfigPath();

// The user's cache folder: $XDG_CACHE_HOME (default ~/.cache), as it is:
// not made here, since the markers kept there are made by others.
QString userCache();

// The resources: <prefix>/share/jxinput beside the running executable's
// bin/ folder (the build tree has the same shape). No trailing slash.
QString resources();

// The folder of the running executable.
QString executableDir();

// The plug-in folder, the one place the input method loads plug-in modules
// from: <prefix>/lib/jxinput/plugins beside the running executable's bin/
// folder (the build tree has the same shape), or the folder a test set.
// No trailing slash.
QString plugIns();
// Tests choose the plug-in folder; an empty path restores the fixed one.
void setPlugInsForTesting(const QString& folder);

// The cross-process folder: $XDG_RUNTIME_DIR/com.zevra.inputmethod.jx, or
// /tmp/com.zevra.inputmethod.jx-<uid> without XDG_RUNTIME_DIR (or, when that
// one is taken by someone else, the private fallback folder the engine made
// for this user), by the engine's rule (ZVCrossProcessDir::Path, without the
// trailing '/'); made with mode 0700 and accepted only when it is a real
// folder (not a link) owned by this user with no access for others. Empty,
// with a warning that names the folder, when no such folder can be had.
QString crossProcess();

}  // namespace JXFolders
