// What the key round-trip programs share without a toolkit: the clock, the
// US keys' evdev codes, the build tree whose JXInput they start, and
// starting and ending child processes.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace jxbench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// evdev codes of the US keys typed: the letters and space (0 for others).
inline unsigned evdevOf(char c) {
  static const char* const kRow = "qwertyuiop";
  static const char* const kHome = "asdfghjkl";
  static const char* const kBottom = "zxcvbnm";
  if (c == ' ') return 57;
  if (c == '\0') return 0;
  if (const char* p = std::strchr(kRow, c)) return 16 + static_cast<unsigned>(p - kRow);
  if (const char* p = std::strchr(kHome, c)) return 30 + static_cast<unsigned>(p - kHome);
  if (const char* p = std::strchr(kBottom, c)) return 44 + static_cast<unsigned>(p - kBottom);
  return 0;
}

[[noreturn]] inline void fail(const char* program, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", program, why.c_str());
  std::exit(1);
}

// The build tree whose JXInput (and its IBus component and Fcitx 5 addon)
// is started: this one, or the one JX_BENCH_BUILD_DIR names (the same
// benchmark before and after a change).
inline std::string buildDir() {
  const char* other = std::getenv("JX_BENCH_BUILD_DIR");
  return other != nullptr && *other != '\0' ? std::string(other) : std::string(JX_BUILD_DIR);
}

// Starts `argv` with its standard error (and output) going to the file
// `log`; with `readyPipe`, its standard output goes to a pipe whose read
// end is returned there. -1 when it could not be started.
inline pid_t startChild(const std::vector<std::string>& argv, const std::string& log, int* readyPipe = nullptr) {
  int fds[2] = {-1, -1};
  if (readyPipe != nullptr && ::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::FILE* out = std::freopen(log.c_str(), "w", stderr);
    if (out == nullptr) _exit(127);
    if (readyPipe != nullptr) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
    } else {
      ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  if (readyPipe != nullptr) {
    ::close(fds[1]);
    if (pid < 0) ::close(fds[0]);
    *readyPipe = pid < 0 ? -1 : fds[0];
  }
  return pid;
}

// Waits for a child to end by itself for a few seconds, then ends it. A pid
// that is no child's (0 or below) is neither waited on nor signalled.
inline void reap(pid_t child) {
  if (child <= 0) return;
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(child, nullptr, WNOHANG) == child) return;
    ::usleep(50000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace jxbench
