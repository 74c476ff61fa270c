// The key round trip through Fcitx 5's D-Bus path, as an application's
// input-method module makes it: a client calls fcitx5's ProcessKeyEvent and
// waits for the answer; fcitx5's jxinput addon asks JXInput over the
// session bus before answering. Starts its own JXInput (private folders,
// a connection name of its own) and fcitx5 (private configuration, only the
// D-Bus frontend, the keyboard and the addon of the build tree), types real
// pinyin lines, each committed with space, and prints the median and the
// 99th percentile per key press and per release. Run it under
// dbus-run-session:
//   dbus-run-session -- build/bench/jx_fcitx5_roundtrip [rounds]
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "apps/JXInput/bench/JXBenchCommon.h"
#include "apps/JXInput/bench/JXBenchFcitx5.h"
#include "apps/JXInput/bench/JXBenchPinyinLines.h"

namespace {

const auto& kLines = jxbench::kPinyinLines;

std::vector<pid_t> g_children;

[[noreturn]] void fail(const std::string& why) {
  for (pid_t child : g_children) ::kill(child, SIGKILL);
  jxbench::fail("jx_fcitx5_roundtrip", why);
}

pid_t start(const std::vector<std::string>& argv, const std::string& log, int* readyPipe = nullptr) {
  const pid_t pid = jxbench::startChild(argv, log, readyPipe);
  if (pid < 0) fail("cannot start " + argv[0]);
  g_children.push_back(pid);
  return pid;
}

// Waits for the line "ready" on `fd`.
void waitReady(int fd) {
  std::string seen;
  char buffer[256];
  while (seen.find("ready\n") == std::string::npos) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) fail("JXInput ended before it was ready");
    seen.append(buffer, static_cast<std::size_t>(n));
  }
}

struct Figures {
  std::vector<double> ms;
  void print(const char* what) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    std::printf("Fcitx 5 D-Bus key round trip, %-8s %6zu keys: median %.3f ms, p99 %.3f ms\n", what, ms.size(), at(0.5),
                at(0.99));
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) fail("no session bus: run under dbus-run-session");
  char pattern[] = "/tmp/jx_fcitx5_bench.XXXXXX";
  const char* scratchPath = ::mkdtemp(pattern);
  if (scratchPath == nullptr) fail("no scratch folder");
  const std::string scratch = scratchPath;
  for (const char* sub : {"/home", "/data", "/config", "/cache", "/run"}) {
    const std::string folder = scratch + sub;
    if (::mkdir(folder.c_str(), 0700) != 0) fail("cannot make " + folder);
  }
  ::setenv("HOME", (scratch + "/home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (scratch + "/cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (scratch + "/run").c_str(), 1);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  const std::string name = "JXInput_fcitx5_bench_" + std::to_string(::getpid());
  if (!jxbench::prepareFcitx5(scratch + "/config", name)) fail("cannot write fcitx5's profile");

  int ready = -1;
  const pid_t jxinput = start({jxbench::buildDir() + "/bin/JXInput", name}, scratch + "/jxinput.log", &ready);
  waitReady(ready);
  const pid_t fcitx5 = start(jxbench::fcitx5Command(), scratch + "/fcitx5.log");

  jxbench::Fcitx5Context context;
  if (const std::string failure = context.open("jx-fcitx5-bench"); !failure.empty())
    fail(failure + " (see " + scratch + "/fcitx5.log)");

  // A first line warms up both processes.
  for (const char* c = "nihao "; *c != '\0'; ++c) {
    context.key(*c, false);
    context.key(*c, true);
  }
  context.resetCommits();
  Figures press, release;
  int unanswered = 0;
  for (int round = 0; round < rounds; ++round)
    for (const char* line : kLines)
      for (const char* c = line;; ++c) {
        const char ch = *c != '\0' ? *c : ' ';
        const double down = context.key(ch, false);
        const double up = context.key(ch, true);
        if (down < 0 || up < 0) ++unanswered;
        if (down >= 0) press.ms.push_back(down);
        if (up >= 0) release.ms.push_back(up);
        if (*c == '\0') break;
      }
  if (press.ms.empty() || release.ms.empty()) fail("no key was answered");
  press.print("press");
  release.print("release");
  if (unanswered > 0) std::printf("(%d keys not answered)\n", unanswered);
  const int lines = rounds * static_cast<int>(std::size(kLines));
  std::printf("%d of %d lines committed as text\n", context.commits(), lines);
  if (context.commits() != lines) fail("the keys did not reach JXInput (see " + scratch + "/fcitx5.log)");

  context.exitFcitx5();
  jxbench::reap(fcitx5);
  ::kill(jxinput, SIGTERM);
  jxbench::reap(jxinput);
  const std::string remove = "rm -rf '" + scratch + "'";
  return std::system(remove.c_str()) == 0 ? 0 : 1;
}
