// Test main: gives this process a private set of folders before any test
// runs, so parallel test processes never share cross-process objects or user
// data, and nothing lands in the shared /tmp.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace jxtest {
void SetPrivateRoot(const std::string& root);
}

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

std::string MakeRoot() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/jxtest-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  return tmpl;
}

void Setup(const std::string& root) {
  const char* dirs[] = {"home", "data", "config", "runtime", "tmp"};
  for (const char* d : dirs) ::mkdir((root + "/" + d).c_str(), 0700);
  ::setenv("HOME", (root + "/home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
  jxtest::SetPrivateRoot(root);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = MakeRoot();
  const pid_t owner = ::getpid();
  Setup(root);
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  // Forked children exit through _exit and never reach here; only the
  // process that made the folder removes it.
  if (::getpid() == owner && std::getenv("JX_KEEP_TEST_DIRS") == nullptr)
    ::nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  return rc;
}
