#include "jx_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

int SpawnChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 1;
    rc = body();
    std::fflush(nullptr);
    ::_exit(rc);
  }
  return static_cast<int>(pid);
}

int WaitChild(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int RunInChild(const std::function<int()>& body) { return WaitChild(SpawnChild(body)); }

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
  char exe[4096];
  const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) {
    ADD_FAILURE() << "cannot find this test program to run " << name << " in a process of its own";
    return false;
  }
  exe[length] = 0;
  // Everything is made before the fork: the child only replaces itself.
  const std::string filter = "--gtest_filter=" + name;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(exe, exe, filter.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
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
