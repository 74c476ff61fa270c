// Test main: gives this process a private set of folders before any test
// runs, so parallel test processes never share cross-process objects or user
// data, and nothing is left in the shared /tmp.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

constexpr char kRootName[] = "/jxtest-XXXXXX";  // in the roots folder
constexpr char kRuntimeName[] = "/runtime";
// The short folder's name carries the root's: "/tmp/jxrun-<the root's six
// letters>-XXXXXX", so that what a run made is known by the root's name.
constexpr char kShortPrefix[] = "/tmp/jxrun-";

struct Folders {
  std::string root;      // in TMPDIR; the process's TMPDIR is below it
  std::string shortOne;  // in /tmp, when the root is too long; else empty
  std::string runtime;   // XDG_RUNTIME_DIR
  std::string base;      // the user folders and the tests' folders go below it
};

// Whether a root made in `roots` needs a short folder in /tmp: a made
// name is as long as its template.
bool NeedsShortFolder(const std::string& roots) {
  const std::size_t root = roots.size() + sizeof(kRootName) - 1;
  return root + sizeof(kRuntimeName) - 1 > kLongestRuntimeFolder || root > kLongestFoldersBase;
}

// Places the runtime folder and the base once root and short folder stand.
void PlaceBelow(Folders& f) {
  f.runtime = f.root + kRuntimeName;
  f.base = f.root;
  if (!f.shortOne.empty()) {
    if (f.runtime.size() > kLongestRuntimeFolder) f.runtime = f.shortOne + "/run";
    if (f.root.size() > kLongestFoldersBase) f.base = f.shortOne;
  }
  ::mkdir(f.runtime.c_str(), 0700);
}

[[noreturn]] void CannotMakeRoot(const std::string& roots) {
  std::fprintf(stderr, "cannot make the test process's folder in %s\n", roots.c_str());
  std::exit(2);
}

// The folders made by this process itself, where no watch removes them
// (JX_KEEP_TEST_DIRS, or a watch that could not start).
Folders MakeFolders() {
  const std::string roots = RootsFolder();
  Folders f;
  f.root = roots + kRootName;
  if (::mkdtemp(f.root.data()) == nullptr) CannotMakeRoot(roots);
  if (NeedsShortFolder(roots)) {
    std::string tmpl = kShortPrefix + f.root.substr(f.root.rfind('-') + 1) + "-XXXXXX";
    if (::mkdtemp(tmpl.data()) != nullptr) {
      f.shortOne = tmpl;
    } else {
      std::perror("mkdtemp /tmp");
    }
  }
  PlaceBelow(f);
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

// The watch makes the folders itself, before this process knows of them,
// and tells where on its standard output: so there is no moment in which
// a folder stands that nothing would remove, should this process be ended
// then (CTest's timeout comes whenever it comes). Its arguments: the
// root's template, and the short folder's prefix when one is made too,
// else nothing. It ignores SIGPIPE, so that it outlives a
// process ended before reading the answer.
constexpr char kAtStart[] = R"(trap '' PIPE
root=$(mktemp -d "$1") || exit 1
short=
if [ -n "$2" ]; then short=$(mktemp -d "$2${root##*-}-XXXXXX") || short=; fi
printf '%s\n%s\n' "$root" "$short"
exec >/dev/null)";

// What the watch runs once this process and its forked children have all
// ended, however they ended: first it ends what they started and left
// running (a crash leaves a test's servers behind; CTest's timeout ends
// only the processes below the test, and a server that made itself a
// session of its own is not one), that is every process whose environment
// at its start carries this process's mark: TERM, CONT for a server a test
// had stopped, and KILL for one still there five seconds later, each only
// while it is still the process found (jxtest::kMarkedProcesses, run
// before this). Then it removes the folders: the root, the short folder,
// and the paths the tests added (jxtest::RemoveWhenThisProcessEnds).
constexpr char kAtEnd[] = R"(shift 2
set -- "$root" ${short:+"$short"} "$@"
jx_end_marked "$mark"
rm -rf -- "$@")";

// The folders, made by a watch that removes them once this process has
// ended however it ends (a normal end removes them itself, at once); made
// here, unwatched, when no watch can start.
Folders MakeWatchedFolders() {
  const std::string roots = RootsFolder();
  int answer[2];
  if (::pipe2(answer, O_CLOEXEC) != 0) return MakeFolders();
  const std::string atEnd =
      std::string(jxtest::kMarkedProcesses) + "\nmark=\"" + jxtest::kProcessMark + "=$root\"\n" + kAtEnd;
  const int watch = jxtest::StartWatchOnThisProcess(
      kAtStart, atEnd, {roots + kRootName, NeedsShortFolder(roots) ? kShortPrefix : ""}, answer[1]);
  ::close(answer[1]);
  if (watch < 0) {
    ::close(answer[0]);
    std::fprintf(stderr, "cannot watch this test process: its folders stay if it is killed\n");
    return MakeFolders();
  }
  std::string told;
  char buffer[512];
  ssize_t got;
  while ((got = ::read(answer[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) told.append(buffer, static_cast<std::size_t>(got));
  ::close(answer[0]);
  // Two lines: the root, and the short folder or nothing.
  const std::size_t first = told.find('\n');
  if (first == std::string::npos || first == 0 || told.back() != '\n') CannotMakeRoot(roots);
  Folders f;
  f.root = told.substr(0, first);
  f.shortOne = told.substr(first + 1, told.size() - first - 2);
  if (NeedsShortFolder(roots) && f.shortOne.empty()) std::fprintf(stderr, "cannot make a short folder in /tmp\n");
  jxtest::SetWatch(watch);
  PlaceBelow(f);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // A process a test started (another test process, or a child body, which
  // shares its starter's folders) ends with the process that started it.
  jxtest::EndWithTheParent();
  if (const std::optional<int> rc = jxtest::RunChildBodyIfAsked(argc, argv)) return *rc;
  const jxtest::Environment given = jxtest::GivenEnvironment();
  const bool keep = std::getenv("JX_KEEP_TEST_DIRS") != nullptr;
  const Folders folders = keep ? MakeFolders() : MakeWatchedFolders();
  const pid_t owner = ::getpid();
  Setup(folders);
  // What the test that started this process gave it stands over the
  // folders set above (all before the first thread).
  for (const auto& [name, value] : given) ::setenv(name.c_str(), value.c_str(), 1);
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
