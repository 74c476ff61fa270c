// The uninstaller's root helper, started through pkexec: removes the
// installation's own files and folders, whose paths are compiled in, and
// the desktop installer's links to them in the frameworks' folders, and
// nothing else. It takes no arguments and refuses any, so nothing the
// caller passes can change what is removed as root. Exit status 0 when
// everything is gone, 1 when something could not be removed.
#include "JXRemoveTree.h"

#include <jx_install_paths.h>

#include <cstdio>

int main(int argc, char**) {
  if (argc != 1) {
    std::fputs("JXInputRemover takes no arguments\n", stderr);
    return 2;
  }
  // The links the desktop installer made in IBus's and Fcitx 5's folders go
  // with the files they point at, so neither lists an engine that is gone.
  const bool files = JXRemoveInstallPaths(JXInstallPaths(), JX_INSTALL_PREFIX, JXInstallSharedFolders());
  const bool links = JXRemoveFrameworkLinks(JXFrameworkLinkPaths(""), JXInstallPaths());
  return files && links ? 0 : 1;
}
