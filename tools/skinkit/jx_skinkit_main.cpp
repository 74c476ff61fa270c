// Writes the skin fixture kit's standard fixtures into a folder:
//   jx_skinkit <folder>
// good.skn and good.jpys (the kit's good skin), stretch1.skn and
// stretch1.jpys (the same with stretch mode 1) and the good skin's images as
// PNG files with their "@2x" twins. With --shared-images it writes instead
// the skins whose one-colour 4096 x 4096 image is named by the background
// and three image boxes (shared3.skn, shared3.jpys) or ten, with an unnamed
// 8 MB stream (shared10.skn, shared10.jpys): a few kilobytes that claim
// 64 MB of pixels, for measuring what loading a skin costs. The folder is
// made (0700) when missing; files of those names are replaced.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "ui/skn/tests/kit/skin_builder.h"

int main(int argc, char** argv) {
  const bool shared = argc == 3 && std::string(argv[1]) == "--shared-images";
  if ((argc != 2 && !shared) || argv[argc - 1][0] == 0) {
    std::fprintf(stderr, "usage: %s [--shared-images] <folder>\n", argc > 0 ? argv[0] : "jx_skinkit");
    return 2;
  }
  const std::string folder = argv[argc - 1];
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    std::perror(folder.c_str());
    return 1;
  }
  const std::vector<std::string> written =
      shared ? sknkit::WriteSharedImageFixtures(folder) : sknkit::WriteStandardFixtures(folder);
  if (written.empty()) {
    std::fprintf(stderr, "cannot write the fixtures into %s\n", folder.c_str());
    return 1;
  }
  for (const std::string& name : written) std::printf("%s/%s\n", folder.c_str(), name.c_str());
  return 0;
}
