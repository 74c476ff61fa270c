#include "jx_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jx_marked_processes.h"

namespace jxtest {

const char kProcessMark[] = "JX_TEST_PROCESS";

namespace {
std::string g_root;
std::string g_base;
std::string g_runtime;
int g_watch = -1;  // the write end of the watch's pipe

std::string MakeFolderIn(const std::string& base, const std::string& hint) {
  // A forked child counts on from where its parent stood, so the next name
  // may already be taken by the other process: a name is used only once
  // this call made the folder, so it is always new and empty.
  static std::atomic<int> counter{0};
  for (;;) {
    std::string path = base + "/" + hint + "-" + std::to_string(counter++);
    if (::mkdir(path.c_str(), 0700) == 0 || errno != EEXIST) return path;
  }
}
}  // namespace

void SetPrivateRoot(const std::string& root) { g_root = root; }

void SetFoldersBase(const std::string& base) { g_base = base; }

void SetRuntimeFolder(const std::string& runtime) { g_runtime = runtime; }

const std::string& PrivateRoot() { return g_root; }

std::string MakeTempDir(const std::string& hint) { return MakeFolderIn(g_base, hint); }

std::string MakeRuntimeDir(const std::string& hint) { return MakeFolderIn(g_runtime, hint); }

std::string LinkFolder(const std::string& hint, const std::string& source, std::initializer_list<const char*> names) {
  const std::string dest = MakeTempDir(hint);
  auto link = [&](const std::string& name) {
    const std::string from = source + "/" + name;
    if (::access(from.c_str(), F_OK) == 0) ::symlink(from.c_str(), (dest + "/" + name).c_str());
  };
  if (names.size() > 0) {
    for (const char* name : names) link(name);
    return dest;
  }
  if (DIR* d = ::opendir(source.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") link(name);
    }
    ::closedir(d);
  }
  return dest;
}

namespace {

// Whether the thread listed as `tid` in this process's task folder still
// runs. A thread that has ended may stay listed a moment: the system wakes
// the thread that joins it while it is still leaving, marked as exiting
// then (PF_EXITING in its flags), or already gone when its entry is read.
bool StillRuns(const char* tid) {
  std::ifstream stat(std::string("/proc/self/task/") + tid + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  // The fields after the name (which may hold anything, ')' too): the
  // state, then five numbers, then the flags.
  constexpr unsigned long kExiting = 0x4;
  const std::size_t close = text.rfind(')');
  char state = 0;
  unsigned long flags = 0;
  if (close == std::string::npos ||
      std::sscanf(text.c_str() + close + 1, " %c %*d %*d %*d %*d %*d %lu", &state, &flags) != 2)
    return true;  // not understood: counted, so a fork is refused rather than risked
  return state != 'Z' && state != 'X' && (flags & kExiting) == 0;
}

// The threads of this process that still run, the calling one aside.
int OtherThreads() {
  const std::string self = std::to_string(::gettid());
  int count = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (const dirent* e = ::readdir(d))
      if (e->d_name[0] != '.' && e->d_name != self && StillRuns(e->d_name)) ++count;
    ::closedir(d);
  }
  return count;
}

// The threads of this process other than the calling one that still run
// after a short wait, in which one that has just ended leaves for good
// where the system does not mark it as exiting.
int OtherThreadsAfterAMoment() {
  constexpr int kMilliseconds = 100;
  int others = OtherThreads();
  for (int waited = 0; others > 0 && waited < kMilliseconds; ++waited) {
    ::usleep(1000);
    others = OtherThreads();
  }
  return others;
}

// Fails the test for a start that gave no child, and ends it there.
[[noreturn]] void NoChildStarted(const std::string& why) {
  ADD_FAILURE() << why;
  throw NoChild(why);
}

// A status from waitpid as WaitChild gives it.
int ExitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::map<std::string, ChildBody>& ChildBodies() {
  static std::map<std::string, ChildBody> bodies;
  return bodies;
}

// What a process this one starts is told in its environment.
constexpr char kParent[] = "JX_TEST_PARENT";           // this process's pid: the child ends with it
constexpr char kStartedFor[] = "JX_TEST_STARTED_FOR";  // the test it runs with an environment given
constexpr char kGiven[] = "JX_TEST_GIVEN";             // the names of those variables, ':' between
constexpr char kRoot[] = "JX_TEST_PRIVATE_ROOT";       // the folders a child body shares
constexpr char kRuntime[] = "JX_TEST_RUNTIME";
constexpr char kBase[] = "JX_TEST_FOLDERS_BASE";

// Starts this test program again with `args` (after its name) and this
// process's environment, less what only this process was told, with `env`
// on top. Returns its pid, or -1.
pid_t StartThisProgram(const std::vector<std::string>& args, const Environment& env) {
  // The program this process runs, even when a build has replaced its
  // file since; its name as the first argument.
  static const char kSelf[] = "/proc/self/exe";
  char program[4096];
  const ssize_t length = ::readlink(kSelf, program, sizeof program - 1);
  if (length <= 0) return -1;
  program[length] = 0;
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::set<std::string> replaced = {kParent, kStartedFor, kGiven};
  for (const auto& [name, value] : env) replaced.insert(name);
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (replaced.count(entry.substr(0, entry.find('='))) == 0) entries.push_back(entry);
  }
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  entries.push_back(std::string(kParent) + "=" + std::to_string(::getpid()));
  std::vector<char*> argv, envp;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::fflush(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, kSelf, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

std::string CurrentTestName() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : std::string();
}

}  // namespace

int SpawnChild(const std::function<int()>& body) {
  if (const int others = OtherThreadsAfterAMoment(); others > 0)
    NoChildStarted("a fork while " + std::to_string(others) +
                   " other threads run: the child would go on with their locks; start a process (StartChild)");
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // What the body throws ends the child too, never the test framework in it.
    int rc = 1;
    try {
      rc = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "the child ended on: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "the child ended on an exception\n");
    }
    std::fflush(nullptr);
    ::_exit(rc);
  }
  if (pid < 0) NoChildStarted(std::string("cannot fork: ") + std::strerror(errno));
  return static_cast<int>(pid);
}

int WaitChild(int pid) {
  if (pid <= 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return ExitStatus(status);
}

std::optional<int> WaitChildWithin(int pid, std::chrono::milliseconds limit) {
  if (pid <= 0) {
    ADD_FAILURE() << "no child to wait for (pid " << pid << ")";
    return std::nullopt;
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t waited = ::waitpid(pid, &status, WNOHANG);
    if (waited == pid) return ExitStatus(status);
    if (waited < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= end) break;
    ::usleep(10000);
  }
  KillChild(pid);
  return std::nullopt;
}

int KillChild(int pid) {
  if (pid <= 0) {
    ADD_FAILURE() << "no child to kill (pid " << pid << ")";
    return -1;
  }
  ::kill(pid, SIGKILL);
  return WaitChild(pid);
}

bool ReadLineBy(int fd, std::string& line, std::size_t bound, std::chrono::steady_clock::time_point deadline) {
  for (std::size_t got = 0;;) {
    const long long left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd ready = {fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (polled < 0 && errno != EINTR) return false;
    if (polled <= 0) continue;
    char c;
    const ssize_t read = ::read(fd, &c, 1);
    if (read < 0 && errno == EINTR) continue;
    if (read != 1) return false;
    if (c == '\n') return true;
    if (got++ == bound) return false;
    line.push_back(c);
  }
}

int RunInChild(const std::function<int()>& body) { return WaitChild(SpawnChild(body)); }

bool RegisterChildBody(const char* name, ChildBody body) {
  if (!ChildBodies().emplace(name, body).second) {
    std::fprintf(stderr, "two child bodies named %s\n", name);
    std::abort();
  }
  return true;
}

int StartChild(const std::string& name, const std::vector<std::string>& args, const Environment& env) {
  if (ChildBodies().count(name) == 0) NoChildStarted("no child body named " + name);
  std::vector<std::string> words = {"--jx-child=" + name};
  words.insert(words.end(), args.begin(), args.end());
  Environment all = {{kRoot, g_root}, {kRuntime, g_runtime}, {kBase, g_base}};
  all.insert(all.end(), env.begin(), env.end());
  const pid_t pid = StartThisProgram(words, all);
  if (pid <= 0) NoChildStarted("cannot start the child " + name);
  return static_cast<int>(pid);
}

int RunChild(const std::string& name, const std::vector<std::string>& args, const Environment& env) {
  return WaitChild(StartChild(name, args, env));
}

std::optional<int> RunChildBodyIfAsked(int argc, char** argv) {
  static const char kAsk[] = "--jx-child=";
  if (argc < 2 || std::strncmp(argv[1], kAsk, sizeof kAsk - 1) != 0) return std::nullopt;
  const std::string name = argv[1] + sizeof kAsk - 1;
  const auto body = ChildBodies().find(name);
  if (body == ChildBodies().end()) {
    std::fprintf(stderr, "no child body named %s\n", name.c_str());
    return 2;
  }
  g_root = Env(kRoot);
  g_runtime = Env(kRuntime);
  g_base = Env(kBase);
  const int rc = body->second(std::vector<std::string>(argv + 2, argv + argc));
  std::fflush(nullptr);
  return rc;
}

void EndWithTheParent() {
  const std::string parent = Env(kParent);
  if (parent.empty()) return;
  // Killed at once when the process that started this one ends (its thread
  // that did, the main one), and ended now if it already has.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (std::to_string(::getppid()) != parent) ::_exit(1);
  ::unsetenv(kParent);
}

Environment GivenEnvironment() {
  Environment given;
  std::string names = Env(kGiven);
  ::unsetenv(kGiven);
  for (std::size_t at = 0; at < names.size();) {
    std::size_t end = names.find(':', at);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(at, end - at);
    if (!name.empty()) given.emplace_back(name, Env(name.c_str()));
    at = end + 1;
  }
  return given;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int StartWatchOnThisProcess(const std::string& atStart, const std::string& atEnd,
                            std::initializer_list<std::string> args, int out) {
  // Both ends close on exec: the watch's copy of the read end is its
  // standard input, and no program this process runs holds the write end,
  // which this process keeps open to its end.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  const std::string script =
      atStart + "\ntrap '' INT TERM HUP; while IFS= read -r line; do set -- \"$@\" \"$line\"; done\n" + atEnd;
  // setsid forks the shell and ends at once: the shell's parent is then no
  // longer this process (the system takes it over) and it leads a session
  // of its own, so that neither CTest's timeout, which ends every process
  // below the test by its parent, nor a terminal's signals reach it.
  std::vector<std::string> words = {"setsid", "--fork", "sh", "-c", script, "jxtest-watch"};
  words.insert(words.end(), args);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The watch and what it starts do not carry the process's mark: the
  // watch ends the processes that do.
  const std::string mark = std::string(kProcessMark) + "=";
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string_view(*e).substr(0, mark.size()) != mark) env.push_back(*e);
  env.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, "setsid", &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[0]);
  // setsid ends at once, having forked the shell, or fails without one.
  int status = 0;
  bool failed = spawned != 0;
  if (!failed) {
    int waited;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    failed = waited == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0);
  }
  if (failed) {
    ::close(pipeFds[1]);
    return -1;
  }
  return pipeFds[1];
}

void SetWatch(int fd) { g_watch = fd; }

void RemoveWhenThisProcessEnds(const std::string& path) {
  // Without a watch (JX_KEEP_TEST_DIRS, or one that could not start) the
  // path stays. One write of a line: the watch reads it whole, whichever
  // process of this program's writes it.
  if (g_watch < 0) return;
  const std::string line = path + "\n";
  if (::write(g_watch, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    ADD_FAILURE() << "the watch on this process cannot remove " << path;
}

bool RunsAloneInItsProcess() {
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  const testing::TestInfo& test = *unit.current_test_info();
  const std::string name = std::string(test.test_suite_name()) + "." + test.name();
  // Alone, on its first run here: a second run (--gtest_repeat) finds what
  // the first one made, and goes to a new process as well.
  static std::set<std::string> ranHere;
  if (unit.test_to_run_count() == 1 && ranHere.insert(name).second) return true;
  return RunsInANewProcessWith({});
}

bool RunsInANewProcessWith(const Environment& env) {
  const std::string name = CurrentTestName();
  if (Env(kStartedFor) == name) return true;
  std::string names;
  for (const auto& [variable, value] : env) names += variable + ":";
  Environment all = env;
  all.emplace_back(kStartedFor, name);
  all.emplace_back(kGiven, names);
  const pid_t pid = StartThisProgram({"--gtest_filter=" + name}, all);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start a process for " << name;
    return false;
  }
  EXPECT_EQ(WaitChild(static_cast<int>(pid)), 0) << name << " failed in a process of its own (its output is above)";
  return false;
}

// A path's narrow form is UTF-8 here, so its 16-bit form is the conversion.
std::u16string U16(std::string_view utf8) { return std::filesystem::path(utf8).u16string(); }

std::string Utf8(std::u16string_view utf16) { return std::filesystem::path(utf16).string(); }

std::string Utf8(const char16_t* utf16) { return utf16 != nullptr ? Utf8(std::u16string_view(utf16)) : "<null>"; }

}  // namespace jxtest
