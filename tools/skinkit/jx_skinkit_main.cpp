// Writes the skin fixture kit's standard fixtures into a folder:
//   jx_skinkit <folder>
// good.skn and good.jpys (the kit's good skin), stretch1.skn and
// stretch1.jpys (the same with stretch mode 1) and the good skin's images as
// PNG files with their "@2x" twins. The folder is made (0700) when missing;
// files of those names are replaced.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "ui/skn/tests/kit/skin_builder.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == 0) {
    std::fprintf(stderr, "usage: %s <folder>\n", argc > 0 ? argv[0] : "jx_skinkit");
    return 2;
  }
  const std::string folder = argv[1];
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    std::perror(folder.c_str());
    return 1;
  }
  const std::vector<std::string> written = sknkit::WriteStandardFixtures(folder);
  if (written.empty()) {
    std::fprintf(stderr, "cannot write the fixtures into %s\n", folder.c_str());
    return 1;
  }
  for (const std::string& name : written) std::printf("%s/%s\n", folder.c_str(), name.c_str());
  return 0;
}
