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

// The folder the private roots are made in: the temporary folder the first
// test process of a run was given. It passes the folder on to the processes
// it starts, whose TMPDIR is its private one: a test that runs again in a
// new process (JX_RUN_IN_A_NEW_PROCESS) makes its root beside this one, not
// inside it, so that a root's paths are as long at every depth (a socket's
// path has room for about 100 bytes).
std::string RootsFolder() {
  static const char kRoots[] = "JX_TEST_ROOTS";
  const char* roots = std::getenv(kRoots);
  if (roots == nullptr || *roots == 0) roots = std::getenv("TMPDIR");
  const std::string folder = roots != nullptr && *roots != 0 ? roots : "/tmp";
  ::setenv(kRoots, folder.c_str(), 1);
  return folder;
}

std::string MakeRoot() {
  std::string tmpl = RootsFolder() + "/jxtest-XXXXXX";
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
