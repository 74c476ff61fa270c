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
void SetFoldersBase(const std::string& base);
void SetRuntimeFolder(const std::string& runtime);
void EndWithTheParent();
Environment GivenEnvironment();
void SetWatch(int fd);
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
// longer than this is made in a short folder of the process's own in /tmp
// instead, removed with the root.
constexpr std::size_t kLongestRuntimeFolder = 48;

// The engine takes paths of at most 260 units, and the tests nest up to
// about a hundred below the folder their folders are made in (a test's
// folder, a user folder in it, the engine's folders and files below that).
// So below a root longer than this the process's user folders and the
// tests' folders (jxtest::MakeTempDir) are made in the short folder too,
// and the tests hold at any TMPDIR.
constexpr std::size_t kLongestFoldersBase = 128;

struct Folders {
  std::string root;      // in TMPDIR; the process's TMPDIR is below it
  std::string shortOne;  // in /tmp, when the root is too long; else empty
  std::string runtime;   // XDG_RUNTIME_DIR
  std::string base;      // the user folders and the tests' folders go below it
};

Folders MakeFolders() {
  Folders f;
  f.root = MakeRoot();
  f.runtime = f.root + "/runtime";
  f.base = f.root;
  if (f.runtime.size() > kLongestRuntimeFolder || f.root.size() > kLongestFoldersBase) {
    std::string tmpl = "/tmp/jxrun-XXXXXX";
    if (::mkdtemp(tmpl.data()) != nullptr) {
      f.shortOne = tmpl;
      if (f.runtime.size() > kLongestRuntimeFolder) f.runtime = f.shortOne + "/run";
      if (f.root.size() > kLongestFoldersBase) f.base = f.shortOne;
    } else {
      std::perror("mkdtemp /tmp");
    }
  }
  ::mkdir(f.runtime.c_str(), 0700);
  return f;
}

void Setup(const Folders& f) {
  ::mkdir((f.root + "/tmp").c_str(), 0700);
  for (const char* d : {"home", "data", "config", "cache"}) ::mkdir((f.base + "/" + d).c_str(), 0700);
  ::setenv("HOME", (f.base + "/home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (f.base + "/data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (f.base + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (f.base + "/cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", f.runtime.c_str(), 1);
  ::setenv("TMPDIR", (f.root + "/tmp").c_str(), 1);
  // Every program this process starts, and every one those start, carries
  // the mark in the environment it starts with, so that the watch finds
  // them (the watches themselves start without it).
  ::setenv(jxtest::kProcessMark, f.root.c_str(), 1);
  jxtest::SetPrivateRoot(f.root);
  jxtest::SetFoldersBase(f.base);
  jxtest::SetRuntimeFolder(f.runtime);
}

// What the watch runs once this process and its forked children have all
// ended, however they ended: first it ends what they started and left
// running (a crash leaves a test's servers behind; CTest's timeout ends
// only the processes below the test, and a server that made itself a
// session of its own is not one), that is every process whose environment
// at its start carries this process's mark: TERM, CONT for a server a test
// had stopped, and KILL for one still there five seconds later. Then it
// removes the folders. Its arguments: the root (the mark's value), the
// short folder, and the paths the tests added
// (jxtest::RemoveWhenThisProcessEnds).
constexpr char kAtEnd[] = R"(marked() { grep -lsxzF -- "$mark" /proc/[0-9]*/environ | cut -d/ -f3; }
pids=$(marked)
if [ -n "$pids" ]; then
  kill -s TERM $pids 2>/dev/null
  kill -s CONT $pids 2>/dev/null
  tries=0
  while [ -n "$pids" ] && [ $tries -lt 50 ]; do
    sleep 0.1
    pids=$(marked)
    tries=$((tries + 1))
  done
  [ -z "$pids" ] || kill -s KILL $pids 2>/dev/null
fi
rm -rf -- "$@")";

// The folders go when this process ends however it ends: a watch started
// now removes them once this process and its forked children have all
// ended, after it has ended what they left running. (A normal end removes
// the folders itself, at once.)
void RemoveWhenThisProcessEnds(const Folders& f) {
  const std::string script = std::string("mark=\"") + jxtest::kProcessMark + "=$1\"\n" + kAtEnd;
  const int watch = f.shortOne.empty() ? jxtest::StartWatchOnThisProcess("", script, {f.root})
                                       : jxtest::StartWatchOnThisProcess("", script, {f.root, f.shortOne});
  if (watch < 0) std::fprintf(stderr, "cannot watch this test process: its folders stay if it is killed\n");
  jxtest::SetWatch(watch);
}

}  // namespace

int main(int argc, char** argv) {
  // A process a test started (another test process, or a child body, which
  // shares its starter's folders) ends with the process that started it.
  jxtest::EndWithTheParent();
  if (const std::optional<int> rc = jxtest::RunChildBodyIfAsked(argc, argv)) return *rc;
  const jxtest::Environment given = jxtest::GivenEnvironment();
  const Folders folders = MakeFolders();
  const pid_t owner = ::getpid();
  Setup(folders);
  // What the test that started this process gave it stands over the
  // folders set above (all before the first thread).
  for (const auto& [name, value] : given) ::setenv(name.c_str(), value.c_str(), 1);
  const bool keep = std::getenv("JX_KEEP_TEST_DIRS") != nullptr;
  if (!keep) RemoveWhenThisProcessEnds(folders);
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  // Forked children exit through _exit and never reach here; only the
  // process that made the folders removes them.
  if (::getpid() == owner && !keep) {
    for (const std::string& folder : {folders.root, folders.shortOne})
      if (!folder.empty()) ::nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  return rc;
}
