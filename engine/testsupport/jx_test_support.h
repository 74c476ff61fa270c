// Helpers shared by the test programs.
//
// Every test process runs with its own folders: HOME, XDG_DATA_HOME,
// XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR point below
// one private temporary folder made by the test main, removed when the
// process ends, however it ends. Where that folder's path is too long for the sockets
// made in the runtime folder, or for the engine's paths below the user
// folders, those are made in a short folder of the process's own in /tmp
// instead (and the tests' folders, MakeTempDir, with the user folders),
// removed likewise. The processes the test process starts carry its mark
// (kProcessMark); those that still run when it has ended are ended then.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// No child was started: a fork refused or failed, a child body that
// cannot be started. The start fails the test and throws this, so that the
// test ends there and is never handed a pid: a -1 or 0 given to kill or
// waitpid reaches every process the user may signal, or the whole group.
struct NoChild : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs `body` in a forked child process and returns its exit status
// (the child's return value from `body`, 128 + signal when it was killed).
// The child never returns into the test framework. Only for a process that
// runs no thread but its main one (the engine's tests): a fork while other
// threads run fails the test and starts nothing (throws NoChild), since the
// child would go on with the locks they held. A thread already joined does
// not count, though the system may list it a moment longer. Tests of a
// program with threads start a real process instead (StartChild).
int RunInChild(const std::function<int()>& body);

// Starts `body` in a forked child, as RunInChild, and returns its pid
// (always above 0) without waiting.
int SpawnChild(const std::function<int()>& body);

// Waits for a child started by SpawnChild or StartChild and returns its
// status as above (-1 for no child).
int WaitChild(int pid);

// Waits up to `limit` for a child started by SpawnChild or StartChild: its
// status as above, or nullopt when it still ran then, and was killed. A pid
// that is no child's (0 or below) fails the test and is neither waited on
// nor signalled.
std::optional<int> WaitChildWithin(int pid, std::chrono::milliseconds limit);

// Kills a child started by SpawnChild or StartChild (SIGKILL) and waits for
// it: its status as above. A pid that is no child's (0 or below) fails the
// test and is not signalled (-1).
int KillChild(int pid);

// Reads one line from `fd` into `line` (without its newline, after what
// `line` held): false at the end of the input, past `bound` bytes, or when
// `deadline` comes first (a writer that hangs before it writes the line).
bool ReadLineBy(int fd, std::string& line, std::size_t bound, std::chrono::steady_clock::time_point deadline);

// Environment variables, name and value, for a process a test starts.
using Environment = std::vector<std::pair<std::string, std::string>>;

// A child body: code a test runs in another process, which is this test
// program started again to run the body instead of its tests. It shares
// the starting process's folders (its environment, with what the start
// adds), and ends when that process ends. Its arguments are strings; what
// it returns is its exit status. Defined at namespace scope:
//   JX_CHILD_BODY(HoldTheLock) { ... return 0; }   // args: its arguments
using ChildBody = int (*)(const std::vector<std::string>& args);
bool RegisterChildBody(const char* name, ChildBody body);
#define JX_CHILD_BODY(name)                                                                                        \
  static int JxChildBody_##name(const std::vector<std::string>& args);                                             \
  [[maybe_unused]] static const bool kJxChildBody_##name = ::jxtest::RegisterChildBody(#name, JxChildBody_##name); \
  static int JxChildBody_##name([[maybe_unused]] const std::vector<std::string>& args)

// Starts the child body `name` with `args`, and `env` on top of this
// process's environment; returns its pid (always above 0: one that cannot
// be started fails the test and throws NoChild). Wait for it with
// WaitChild.
int StartChild(const std::string& name, const std::vector<std::string>& args = {}, const Environment& env = {});

// StartChild and WaitChild: the child's exit status.
int RunChild(const std::string& name, const std::vector<std::string>& args = {}, const Environment& env = {});

// Runs this program's main for a child body when its arguments ask for one
// (the first is "--jx-child=<name>"): returns the exit status, or nullopt
// when the process is to run its tests.
std::optional<int> RunChildBodyIfAsked(int argc, char** argv);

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

// The shell functions by which a watch ends the processes that carry a
// mark, each found as pid:start time and signalled only while it is still
// that process (a process that has ended frees its pid for any other):
// jx_end_marked "NAME=value" sends TERM, CONT, and KILL five seconds later
// to those still there; jx_marked lists them; jx_signal SIGNAL pid:start...
// signals each that is still the process given. The test main's watch and
// the script checks' watch (tools/check_scratch.sh) run this one text.
extern const char kMarkedProcesses[];

// Has the watch the test main starts on this process remove `path` (made
// outside the process's folders, where a test needs a short or an open
// path) once the process has ended, in case the test that made it does not
// run to its end to remove it itself.
void RemoveWhenThisProcessEnds(const std::string& path);

// For a test that needs a process as a new one has it: fresh, empty user
// folders (HOME, XDG_*), and the engine's process-wide objects (the user
// manager and its folders, the settings image and its cross-process
// blocks, the mutexes) not yet made: they are made once and kept, and a
// forked child inherits them. True when this process runs this test alone
// (as ctest runs it), for the first time (a second run of --gtest_repeat
// finds what the first made), so the test goes on here. Otherwise the test
// runs again in a new process of this test program, alone (its output
// shows with this one's), a failure there fails the test here, and the
// answer is false: the caller returns at once (JX_RUN_IN_A_NEW_PROCESS).
bool RunsAloneInItsProcess();
#define JX_RUN_IN_A_NEW_PROCESS()                   \
  do {                                              \
    if (!::jxtest::RunsAloneInItsProcess()) return; \
  } while (0)

// For a test that needs an environment other than the test main's: the
// process reads it at its start, before any thread runs, since a change
// while threads run may crash one that reads it. True in the process
// started to run this test with `env` on top of its parent's environment
// (variables the main sets, as TMPDIR, keep the values given), so the test
// goes on there; otherwise that process is started, as for
// RunsAloneInItsProcess, and the answer is false: the caller returns at
// once (JX_RUN_IN_A_NEW_PROCESS_WITH).
bool RunsInANewProcessWith(const Environment& env);
#define JX_RUN_IN_A_NEW_PROCESS_WITH(...)                      \
  do {                                                         \
    if (!::jxtest::RunsInANewProcessWith(__VA_ARGS__)) return; \
  } while (0)

// The value of an environment variable ("" when unset), for the part of a
// test run in a new process with RunsInANewProcessWith.
std::string Env(const char* name);

// For a fixture whose every test runs in a process as a new one has it
// (RunsAloneInItsProcess): its first member, so that the test has run in
// its new process before the fixture's other members are made here (one
// that holds what the test takes, a lock, would keep it waiting). The
// fixture's SetUp passes the test by here (JX_SKIP_UNLESS_HERE).
class InANewProcess {
 public:
  InANewProcess() : m_here(RunsAloneInItsProcess()) {}
  bool here() const { return m_here; }

 private:
  bool m_here;
};
#define JX_SKIP_UNLESS_HERE(process) \
  if (!(process).here()) GTEST_SKIP() << "run in a process of its own, above"

// UTF-8 text (plain ASCII included) as UTF-16, for the engine's 16-bit
// strings and paths, and UTF-16 back as UTF-8 for expectations and messages.
// Both go through the standard library alone; text that is not valid UTF-8
// or UTF-16 throws, which fails the test that passed it.
std::u16string U16(std::string_view utf8);
std::string Utf8(std::u16string_view utf16);
// As above; a null text reads "<null>", so a failure message can show it.
std::string Utf8(const char16_t* utf16);

}  // namespace jxtest
