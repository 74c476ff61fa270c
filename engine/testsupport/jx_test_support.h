// Helpers shared by the test programs.
//
// Every test process runs with its own folders: HOME, XDG_DATA_HOME,
// XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR point below one private
// temporary folder made by the test main, removed when the process ends,
// however it ends. Where that folder's path is too long for the sockets
// made in the runtime folder, or for the engine's paths below the user
// folders, those are made in a short folder of the process's own in /tmp
// instead (and the tests' folders, MakeTempDir, with the user folders),
// removed likewise. The processes the test process starts carry its mark
// (kProcessMark); those that still run when it has ended are ended then.
#pragma once

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <list>
#include <optional>
#include <string>
#include <string_view>

namespace jxtest {

// The name of the environment variable that marks the processes a test
// process starts: its value is the process's private root.
extern const char kProcessMark[];

// The private root folder of this test process (no trailing slash).
const std::string& PrivateRoot();

// A fresh, empty folder below the private root (or in the short folder,
// when the root's path leaves the engine too little room), named after
// `hint`.
std::string MakeTempDir(const std::string& hint);

// A fresh, empty folder in the runtime folder, named after `hint` (at most
// a dozen characters), for a program a test starts with a runtime folder
// of its own: its path leaves room for the program's sockets whatever
// TMPDIR is, and it goes with the runtime folder.
std::string MakeRuntimeDir(const std::string& hint);

// A fresh folder (made as MakeTempDir makes one) holding links to the files of
// `source` named in `names` (names `source` lacks are passed over), or to
// all of its files when `names` is empty. Tests that change or remove a
// file of such a folder leave the source untouched.
std::string LinkFolder(const std::string& hint, const std::string& source,
                       std::initializer_list<const char*> names = {});

// Runs `body` in a forked child process and returns its exit status
// (the child's return value from `body`, 128 + signal when it was killed).
// The child never returns into the test framework.
int RunInChild(const std::function<int()>& body);

// Starts `body` in a forked child and returns its pid without waiting.
int SpawnChild(const std::function<int()>& body);

// Waits for a child started by SpawnChild and returns its status as above.
int WaitChild(int pid);

// Runs the shell commands `atStart` now and `atEnd` once this process and
// the children it forks have all ended, however they end (a crash, a kill,
// CTest's timeout), in one `sh` (its arguments `args`) that outlives them:
// it is no child of this process and leads a session of its own, so that
// CTest's timeout, which ends the processes below the test, and a
// terminal's signals do not reach it. The shell waits on a pipe that this
// process and its forked children hold open and the programs they run do
// not inherit; each line written to it is one more argument, after
// `args`. Its standard output is `out` (-1: this process's); its
// environment is this process's without the mark (kProcessMark). Returns
// the pipe's write end, which this process keeps open to its end, or -1
// when the shell cannot be started.
int StartWatchOnThisProcess(const std::string& atStart, const std::string& atEnd,
                            std::initializer_list<std::string> args = {}, int out = -1);

// Has the watch the test main starts on this process remove `path` (made
// outside the process's folders, where a test needs a short or an open
// path) once the process has ended, in case the test that made it does not
// run to its end to remove it itself.
void RemoveWhenThisProcessEnds(const std::string& path);

// For a test that needs the engine as a new process has it: the engine's
// process-wide objects (the user manager and its folders, the settings
// image and its cross-process blocks, the mutexes) are made once and kept,
// and a forked child inherits them. True when this process runs this test
// alone (as ctest runs it), for the first time (a second run of
// --gtest_repeat finds what the first made), so the test goes on here.
// Otherwise the test runs again in a new process of this test program,
// alone (its output shows with this one's), a failure there fails the test
// here, and the answer is false: the caller returns at once
// (JX_RUN_IN_A_NEW_PROCESS).
bool RunsAloneInItsProcess();
#define JX_RUN_IN_A_NEW_PROCESS()                   \
  do {                                              \
    if (!::jxtest::RunsAloneInItsProcess()) return; \
  } while (0)

// Sets (or unsets) an environment variable for the life of the object, then gives back
// the earlier value, or its absence. A test that changes the process's
// environment holds one, so the tests after it see what the main set.
class ScopedEnv {
 public:
  // value nullopt: the variable is unset for the object's life.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_old) {
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// Fresh per-user folders (HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and
// XDG_CACHE_HOME) below the private root for one test, for code that finds
// them through the environment at each use (the Qt layers and the programs
// they start); the process's own folders come back when it goes. The
// engine inside the process keeps the folders it started on.
class ScopedUserFolders {
 public:
  ScopedUserFolders() {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      m_env.emplace_back(name, MakeTempDir(std::string("user-") + name));
  }

 private:
  std::list<ScopedEnv> m_env;
};

// UTF-8 text (plain ASCII included) as UTF-16, for the engine's 16-bit
// strings and paths, and UTF-16 back as UTF-8 for expectations and messages.
// Both go through the standard library alone; text that is not valid UTF-8
// or UTF-16 throws, which fails the test that passed it.
std::u16string U16(std::string_view utf8);
std::string Utf8(std::u16string_view utf16);
// As above; a null text reads "<null>", so a failure message can show it.
std::string Utf8(const char16_t* utf16);

}  // namespace jxtest
