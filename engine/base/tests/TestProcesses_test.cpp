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
#include <string>
#include <thread>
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
  int pid = 0;
  EXPECT_NONFATAL_FAILURE(pid = jxtest::SpawnChild([] { return 0; }), "other threads run");
  stop = true;
  other.join();
  EXPECT_EQ(pid, -1);
  EXPECT_EQ(jxtest::WaitChild(pid), -1);
  // Alone again, the process forks.
  EXPECT_EQ(jxtest::RunInChild([] { return 7; }), 7);
}

}  // namespace
