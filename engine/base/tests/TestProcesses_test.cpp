// The processes the tests start: a child body runs in this test program
// started again, on this process's folders, with the arguments and the
// environment its start gives, and ends with the process that started it;
// a fork while another thread runs is refused.
#include "testsupport/jx_test_support.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

}  // namespace
