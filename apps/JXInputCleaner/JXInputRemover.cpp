// The uninstaller's root helper, started through pkexec: removes the
// installation's own files and folders, whose paths are compiled in, and
// nothing else. It takes no arguments and refuses any, so nothing the
// caller passes can change what is removed as root. Exit status 0 when
// everything is gone.
#include "JXRemoveTree.h"

#include <jx_install_paths.h>

#include <cstdio>

int main(int argc, char**) {
  if (argc != 1) {
    std::fputs("JXInputRemover takes no arguments\n", stderr);
    return 2;
  }
  return JXRemoveInstallPaths(JXInstallPaths(), JX_INSTALL_PREFIX, JXInstallSharedFolders()) ? 0 : 1;
}
