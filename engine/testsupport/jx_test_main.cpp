// Test main: gives this process a private set of folders before any test
// runs, so parallel test processes never share cross-process objects or user
// data, and nothing is left in the shared /tmp.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "jx_test_support.h"

namespace jxtest {
void SetPrivateRoot(const std::string& root);
void SetRuntimeFolder(const std::string& runtime);
void EndWithTheParent();
Environment GivenEnvironment();
}  // namespace jxtest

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

// The runtime folder holds the sockets of the servers the tests start, in
// it or in a folder of a test's own in it (jxtest::MakeRuntimeDir, up to
// 20 bytes more), and a socket's path must be short: an address holds 107
// bytes, libdbus takes 99, and the input method's own name in the folder
// takes 30. Below a long TMPDIR the root's runtime folder leaves too little
// room: a server then falls back to a folder of its own in the shared
// /tmp, which one that a test kills never removes. So a runtime folder
// longer than this is made in /tmp instead, short, and removed with the
// root.
constexpr std::size_t kLongestRuntimeFolder = 48;

// The process's runtime folder: the root's, or a short one of its own.
std::string MakeRuntimeFolder(const std::string& root) {
  std::string runtime = root + "/runtime";
  if (runtime.size() > kLongestRuntimeFolder) {
    std::string tmpl = "/tmp/jxrun-XXXXXX";
    if (::mkdtemp(tmpl.data()) != nullptr) return tmpl;
    std::perror("mkdtemp /tmp");
  }
  ::mkdir(runtime.c_str(), 0700);
  return runtime;
}

// Returns the runtime folder.
std::string Setup(const std::string& root) {
  const char* dirs[] = {"home", "data", "config", "cache", "tmp"};
  for (const char* d : dirs) ::mkdir((root + "/" + d).c_str(), 0700);
  const std::string runtime = MakeRuntimeFolder(root);
  ::setenv("HOME", (root + "/home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
  jxtest::SetPrivateRoot(root);
  jxtest::SetRuntimeFolder(runtime);
  return runtime;
}

// The folders go when this process ends however it ends: a watch started
// now removes them once this process and its forked children have all
// ended. (A normal end removes them itself, at once.)
void RemoveWhenThisProcessEnds(const std::string& root, const std::string& runtime) {
  if (jxtest::StartWatchOnThisProcess("", "rm -rf -- \"$@\"", {root, runtime}) < 0)
    std::fprintf(stderr, "cannot watch this test process: its folders stay if it is killed\n");
}

}  // namespace

int main(int argc, char** argv) {
  // A process a test started (another test process, or a child body, which
  // shares its starter's folders) ends with the process that started it.
  jxtest::EndWithTheParent();
  if (const std::optional<int> rc = jxtest::RunChildBodyIfAsked(argc, argv)) return *rc;
  const jxtest::Environment given = jxtest::GivenEnvironment();
  const std::string root = MakeRoot();
  const pid_t owner = ::getpid();
  const std::string runtime = Setup(root);
  // What the test that started this process gave it stands over the
  // folders set above (all before the first thread).
  for (const auto& [name, value] : given) ::setenv(name.c_str(), value.c_str(), 1);
  const bool keep = std::getenv("JX_KEEP_TEST_DIRS") != nullptr;
  if (!keep) RemoveWhenThisProcessEnds(root, runtime);
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  // Forked children exit through _exit and never reach here; only the
  // process that made the folders removes them.
  if (::getpid() == owner && !keep) {
    ::nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    if (runtime != root + "/runtime") ::nftw(runtime.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  return rc;
}
