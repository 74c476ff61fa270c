// The processes the tests start: a child body runs in this test program
// started again, on this process's folders, with the arguments and the
// environment its start gives, and ends with the process that started it;
// a fork while another thread runs is refused.
#include "testsupport/jx_test_support.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Exits 0 when it has the arguments "a", "b c", its starter's private root,
// HOME and the folder its starter makes the tests' folders in, and
// JX_TEST_GIVEN_VALUE is "given"; else the number of the first that is not
// so.
JX_CHILD_BODY(ChecksWhatItWasGiven) {
  if (args.size() != 5 || args[0] != "a" || args[1] != "b c") return 1;
  if (jxtest::PrivateRoot() != args[2] || jxtest::Env("HOME") != args[3]) return 2;
  if (jxtest::Env("JX_TEST_GIVEN_VALUE") != "given") return 3;
  // It makes its folders where its starter makes them.
  return jxtest::MakeTempDir("child").rfind(args[4] + "/", 0) == 0 ? 0 : 4;
}

// Writes its pid into the file args[0] once it runs, and waits.
JX_CHILD_BODY(WaitsForEver) {
  const std::string part = args.at(0) + ".part";
  std::ofstream(part) << ::getpid() << "\n";
  if (std::rename(part.c_str(), args.at(0).c_str()) != 0) return 1;
  for (;;) ::pause();
}

// Starts WaitsForEver with args[0], and waits.
JX_CHILD_BODY(StartsOneThatWaits) {
  if (jxtest::StartChild("WaitsForEver", {args.at(0)}) <= 0) return 1;
  for (;;) ::pause();
}

// Polls `done` for up to a minute (a backstop for a loaded machine).
template <typename F>
bool WaitFor(F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Gone, or a zombie its new parent has not reaped yet.
bool Ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

TEST(TestProcesses, AChildBodyHasItsStartersFoldersAndWhatItsStartGives) {
  const std::string folders = std::filesystem::path(jxtest::MakeTempDir("parent")).parent_path().string();
  EXPECT_EQ(jxtest::RunChild("ChecksWhatItWasGiven", {"a", "b c", jxtest::PrivateRoot(), jxtest::Env("HOME"), folders},
                             {{"JX_TEST_GIVEN_VALUE", "given"}}),
            0);
  // Nothing of what the start gave stays with this process.
  EXPECT_EQ(jxtest::Env("JX_TEST_GIVEN_VALUE"), "");
}

TEST(TestProcesses, AChildEndsWithTheProcessThatStartedIt) {
  const std::string file = jxtest::MakeTempDir("pid") + "/pid";
  const int middle = jxtest::StartChild("StartsOneThatWaits", {file});
  ASSERT_GT(middle, 0);
  int last = 0;
  EXPECT_TRUE(WaitFor([&] {
    std::ifstream in(file);
    return static_cast<bool>(in >> last);
  }));
  ::kill(middle, SIGKILL);
  EXPECT_EQ(jxtest::WaitChild(middle), 128 + SIGKILL);
  ASSERT_GT(last, 0);
  EXPECT_TRUE(WaitFor([&] { return Ended(last); })) << "the child of a killed child still runs";
  if (!Ended(last)) ::kill(last, SIGKILL);
}

TEST(TestProcesses, AForkWhileAnotherThreadRunsIsRefused) {
  std::atomic<bool> stop{false};
  std::thread other([&] {
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  bool refused = false;
  EXPECT_NONFATAL_FAILURE(
      {
        try {
          jxtest::WaitChild(jxtest::SpawnChild([] { return 0; }));
        } catch (const jxtest::NoChild&) {
          refused = true;
        }
      },
      "other threads run");
  stop = true;
  other.join();
  EXPECT_TRUE(refused);
  // Alone again, though the thread may still be listed a moment, the
  // process forks.
  EXPECT_EQ(jxtest::RunInChild([] { return 7; }), 7);
}

// A test whose start gives no child: a fork beside a running thread
// ("fork"), or a child body of no such name ("start"). Where a test would
// go on to signal the pid it was handed, it writes it into `handed`.
class StartGivingNoChild : public testing::Test {
 public:
  StartGivingNoChild(std::string how, std::string handed) : m_how(std::move(how)), m_handed(std::move(handed)) {}
  void TestBody() override {
    int pid = 0;
    if (m_how == "fork") {
      const std::jthread other([](const std::stop_token& stop) {
        while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
      pid = jxtest::SpawnChild([] { return 0; });
    } else {
      pid = jxtest::StartChild("NoSuchBody");
    }
    std::ofstream(m_handed) << pid << "\n";
    jxtest::WaitChild(pid);
  }

 private:
  std::string m_how, m_handed;
};

// Runs StartGivingNoChild (the way args[0], the pid file args[1]) as the one
// test of this process, its output going to args[2]: GoogleTest's exit
// status.
JX_CHILD_BODY(RunsAStartGivingNoChild) {
  if (std::freopen(args.at(2).c_str(), "w", stdout) == nullptr) return 100;
  testing::RegisterTest(
      "Refused", "Start", nullptr, nullptr, __FILE__, __LINE__,
      [how = args.at(0), handed = args.at(1)]() -> testing::Test* { return new StartGivingNoChild(how, handed); });
  std::string words[] = {"child", "--gtest_filter=Refused.Start", "--gtest_repeat=1"};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
  int argc = 3;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// A start that gives no child fails the test there, which goes no further:
// it is never handed a pid it could signal (kill(-1, ...) reaches every
// process the user may signal).
TEST(TestProcesses, AStartThatGivesNoChildFailsTheTestAndHandsItNoPid) {
  const struct {
    const char* how;
    const char* why;
  } cases[] = {{"fork", "other threads run"}, {"start", "no child body named NoSuchBody"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string folder = jxtest::MakeTempDir("nochild");
    const std::string handed = folder + "/handed", output = folder + "/output";
    EXPECT_EQ(jxtest::RunChild("RunsAStartGivingNoChild", {c.how, handed, output}), 1);
    EXPECT_FALSE(std::filesystem::exists(handed)) << "the test went on with a pid";
    std::ifstream in(output);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.why), std::string::npos) << text;
    EXPECT_NE(text.find("[  FAILED  ] Refused.Start"), std::string::npos) << text;
  }
}

// Blocks SIGTERM, writes its pid into the file args[0] once it has, and
// waits: a TERM sent to it stays pending, where a test sees it.
JX_CHILD_BODY(HoldsTermAndWaits) {
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  if (::sigprocmask(SIG_BLOCK, &term, nullptr) != 0) return 1;
  const std::string part = args.at(0) + ".part";
  std::ofstream(part) << ::getpid() << "\n";
  if (std::rename(part.c_str(), args.at(0).c_str()) != 0) return 1;
  for (;;) ::pause();
}

// Field `field` (counted from 1) of /proc/<pid>/stat, "" when there is no
// such process.
std::string StatField(int pid, std::size_t field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return "";
  // The fields after the name (which may hold anything): the state is the
  // third.
  std::istringstream after(text.substr(text.rfind(')') + 1));
  std::string word;
  for (std::size_t at = 3; at <= field && after >> word; ++at) {
  }
  return word;
}

// The signals pending for the whole process `pid` (/proc/<pid>/status
// ShdPnd), 0 when it cannot be read.
unsigned long long PendingSignals(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("ShdPnd:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  return 0;
}

// Runs the watches' shell functions (jxtest::kMarkedProcesses) and then
// `commands` in sh, its arguments `args`: what it prints.
std::string RunMarkedProcesses(const std::string& commands, const std::vector<std::string>& args) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return "cannot make a pipe";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<std::string> words = {"sh", "-c", std::string(jxtest::kMarkedProcesses) + "\n" + commands, "sh"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t shell = -1;
  const int spawned = ::posix_spawnp(&shell, "sh", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string printed;
  char buffer[256];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, got);
  ::close(out[0]);
  if (spawned != 0) return "cannot start sh";
  jxtest::WaitChild(shell);
  return printed;
}

// A watch signals a process it found only while it is still that process:
// one found as pid:start time whose pid now belongs to a process started
// later is not signalled. The child holds TERM pending, so a signal that
// reached it shows there; the rule is given nothing but the child's pid.
TEST(TestProcesses, AWatchSignalsAFoundProcessOnlyWhileItIsThatProcess) {
  const std::string folder = jxtest::MakeTempDir("found");
  const std::string file = folder + "/pid", mark = "JX_TEST_FOUND_MARK=" + folder;
  const int child = jxtest::StartChild("HoldsTermAndWaits", {file}, {{"JX_TEST_FOUND_MARK", folder}});
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(file); }));
  const std::string start = StatField(child, 22);
  ASSERT_FALSE(start.empty());
  const std::string self = std::to_string(child) + ":" + start;
  // Found by its mark, as pid:start time.
  EXPECT_EQ(RunMarkedProcesses("jx_marked \"$1\"", {mark}), self + "\n");
  const unsigned long long term = 1ull << (SIGTERM - 1);
  const struct {
    const char* what;
    std::string found;
    bool signalled;
  } cases[] = {
      {"a process started later under its pid", std::to_string(child) + ":" + std::to_string(std::stoull(start) + 1),
       false},
      {"no start time", std::to_string(child) + ":", false},
      {"the pid alone", std::to_string(child), false},
      // Last: the TERM it holds stays.
      {"the process found", self, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunMarkedProcesses("jx_signal TERM \"$1\"", {c.found});
    EXPECT_EQ((PendingSignals(child) & term) != 0, c.signalled);
    // Still running, and not stopped.
    EXPECT_EQ(StatField(child, 22), start);
    EXPECT_NE(StatField(child, 3), "T");
  }
  EXPECT_EQ(jxtest::KillChild(child), 128 + SIGKILL);
}

// From here on, a kill or wait of this process given a pid of 0 or below
// (a process group, every process) ends it by SIGSYS instead: false when
// the system refuses the filter.
bool EndOnASignalOrWaitForGroups() {
#if defined(__x86_64__)
  constexpr __u32 kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr __u32 kArch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  // The pid as the low 32 bits of the first argument (both machines are
  // little-endian): 0, or its sign bit set.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_kill, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_wait4, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x80000000u, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  // An end by the filter writes no core file.
  return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// KillChild and WaitChildWithin given a pid of 0 or -1 fail the test and
// neither signal nor wait: run in a child whose kill or wait of a group
// ends it, they report two failures each and the child exits 0.
TEST(TestProcesses, APidOfNoChildIsNeitherSignalledNorWaitedFor) {
  const int child = jxtest::SpawnChild([] {
    if (!EndOnASignalOrWaitForGroups()) return 100;
    testing::TestPartResultArray failures;
    int wrong = 0;
    {
      const testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      for (const int pid : {0, -1}) {
        if (jxtest::KillChild(pid) != -1) wrong |= 1;
        if (jxtest::WaitChildWithin(pid, std::chrono::milliseconds(1)).has_value()) wrong |= 2;
      }
    }
    if (failures.size() != 4) wrong |= 4;
    for (int i = 0; i < failures.size(); ++i)
      if (std::string(failures.GetTestPartResult(i).message()).find("no child to") == std::string::npos) wrong |= 8;
    return wrong;
  });
  const int status = jxtest::WaitChild(child);
  if (status == 100) GTEST_SKIP() << "this system takes no system-call filter";
  EXPECT_EQ(status, 0) << (status == 128 + SIGSYS ? "a pid of 0 or -1 was signalled or waited for" : "");
}

// A line is read within its bound and by its deadline: a writer that hangs
// before it writes the line ends the read there, not the test's time.
TEST(TestProcesses, ALineIsReadWithinItsBoundAndByItsDeadline) {
  const struct {
    const char* what;
    std::string written;
    bool writerEnds;
    bool read;
  } cases[] = {
      {"a line", "4242\n", false, true},
      {"a line at the bound", std::string(20, '7') + "\n", false, true},
      {"a line past the bound", std::string(21, '7') + "\n", false, false},
      {"the writer ended", "", true, false},
      {"a line the writer ended within", "42", true, false},
      {"nothing yet", "", false, false},
      {"a line not yet ended", "42", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], c.written.data(), c.written.size()), static_cast<ssize_t>(c.written.size()));
    if (c.writerEnds) ::close(fds[1]);
    // In a child, so that a read that waits for ever is ended.
    const int child = jxtest::SpawnChild([&] {
      std::string line = "kept:";
      const bool read =
          jxtest::ReadLineBy(fds[0], line, 20, std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
      if (!read) return 0;
      return line == "kept:" + c.written.substr(0, c.written.size() - 1) ? 1 : 2;
    });
    EXPECT_EQ(jxtest::WaitChildWithin(child, std::chrono::minutes(1)), c.read ? 1 : 0);
    ::close(fds[0]);
    if (!c.writerEnds) ::close(fds[1]);
  }
}

}  // namespace
