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
#include <dbus/dbus.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "apps/JXInput/bench/JXBenchPinyinLines.h"

namespace {

const auto& kLines = jxbench::kPinyinLines;

std::vector<pid_t> g_children;
int g_commits = 0;  // CommitString signals: the keys reached JXInput and came back as text

DBusHandlerResult countCommits(DBusConnection*, DBusMessage* m, void*) {
  if (dbus_message_is_signal(m, "org.fcitx.Fcitx.InputContext1", "CommitString")) ++g_commits;
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "jx_fcitx5_roundtrip: %s\n", why.c_str());
  for (pid_t child : g_children) ::kill(child, SIGKILL);
  std::exit(1);
}

// Waits for a child to end by itself for a few seconds, then ends it.
void reap(pid_t child) {
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(child, nullptr, WNOHANG) == child) return;
    ::usleep(50000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// X key codes (evdev + 8) of the US keys typed.
unsigned keyCodeOf(char c) {
  static const char* const kRow = "qwertyuiop";
  static const char* const kHome = "asdfghjkl";
  static const char* const kBottom = "zxcvbnm";
  if (const char* p = std::strchr(kRow, c)) return 16 + 8 + static_cast<unsigned>(p - kRow);
  if (const char* p = std::strchr(kHome, c)) return 30 + 8 + static_cast<unsigned>(p - kHome);
  if (const char* p = std::strchr(kBottom, c)) return 44 + 8 + static_cast<unsigned>(p - kBottom);
  return 57 + 8;  // space
}

pid_t start(const std::vector<std::string>& argv, const std::string& log, int* readyPipe = nullptr) {
  int fds[2] = {-1, -1};
  if (readyPipe != nullptr && ::pipe(fds) != 0) fail("no pipe");
  const pid_t pid = ::fork();
  if (pid < 0) fail("cannot fork");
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
    *readyPipe = fds[0];
  }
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

DBusMessage* call(DBusConnection* bus, DBusMessage* m, int timeoutMs = 2000) {
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, m, timeoutMs, &error);
  dbus_message_unref(m);
  dbus_error_free(&error);
  // Drops the signals (commits, preedits) that came with the answer.
  while (dbus_connection_dispatch(bus) == DBUS_DISPATCH_DATA_REMAINS) {
  }
  return reply;
}

// A call to fcitx5, never to one the bus would start in its place.
DBusMessage* method(const char* path, const char* interface, const char* name) {
  DBusMessage* m = dbus_message_new_method_call("org.fcitx.Fcitx5", path, interface, name);
  dbus_message_set_auto_start(m, FALSE);
  return m;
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
  for (const char* sub : {"/home", "/data", "/config", "/config/fcitx5", "/cache", "/run"}) {
    const std::string folder = scratch + sub;
    if (::mkdir(folder.c_str(), 0700) != 0) fail("cannot make " + folder);
  }
  ::setenv("HOME", (scratch + "/home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (scratch + "/cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (scratch + "/run").c_str(), 1);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  const std::string name = "JXInput_fcitx5_bench_" + std::to_string(::getpid());
  ::setenv("JX_IMK_CONNECTION", name.c_str(), 1);
  ::setenv("XDG_DATA_DIRS", JX_BUILD_DIR "/share:/usr/share", 1);
  ::setenv("FCITX_ADDON_DIRS", JX_BUILD_DIR "/lib/fcitx5:" JX_FCITX5_ADDON_DIR, 1);
  std::ofstream(scratch + "/config/fcitx5/profile") << "[Groups/0]\nName=Default\nDefault Layout=us\n"
                                                       "DefaultIM=jxinput\n\n[Groups/0/Items/0]\nName=keyboard-us\n"
                                                       "Layout=\n\n[Groups/0/Items/1]\nName=jxinput\nLayout=\n\n"
                                                       "[GroupOrder]\n0=Default\n";

  int ready = -1;
  const pid_t jxinput = start({JX_INPUT_PROGRAM, name}, scratch + "/jxinput.log", &ready);
  waitReady(ready);
  const pid_t fcitx5 = start({JX_FCITX5_PROGRAM, "--disable=all", "--enable=dbus,dbusfrontend,keyboard,jxinput"},
                             scratch + "/fcitx5.log");

  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  if (bus == nullptr) fail("cannot reach the session bus");
  dbus_connection_set_exit_on_disconnect(bus, FALSE);
  dbus_connection_add_filter(bus, countCommits, nullptr, nullptr);
  for (int i = 0; i < 400 && !dbus_bus_name_has_owner(bus, "org.fcitx.Fcitx5", nullptr); ++i) ::usleep(25000);
  if (!dbus_bus_name_has_owner(bus, "org.fcitx.Fcitx5", nullptr))
    fail("fcitx5 did not come on the bus (see " + scratch + "/fcitx5.log)");

  DBusMessage* m = method("/org/freedesktop/portal/inputmethod", "org.fcitx.Fcitx.InputMethod1", "CreateInputContext");
  {
    DBusMessageIter args, array, pair;
    dbus_message_iter_init_append(m, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "(ss)", &array);
    dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &pair);
    const char *key = "program", *value = "jx-fcitx5-bench";
    dbus_message_iter_append_basic(&pair, DBUS_TYPE_STRING, &key);
    dbus_message_iter_append_basic(&pair, DBUS_TYPE_STRING, &value);
    dbus_message_iter_close_container(&array, &pair);
    dbus_message_iter_close_container(&args, &array);
  }
  DBusMessage* reply = call(bus, m);
  if (reply == nullptr) fail("fcitx5 made no input context (see " + scratch + "/fcitx5.log)");
  DBusMessageIter it;
  dbus_message_iter_init(reply, &it);
  const char* icPath = nullptr;
  dbus_message_iter_get_basic(&it, &icPath);
  const std::string ic = icPath;
  dbus_message_unref(reply);
  const char* kContext = "org.fcitx.Fcitx.InputContext1";

  m = method(ic.c_str(), kContext, "SetCapability");
  const dbus_uint64_t caps = (1u << 1) | (1u << 4);  // Preedit, FormattedPreedit
  dbus_message_append_args(m, DBUS_TYPE_UINT64, &caps, DBUS_TYPE_INVALID);
  if (DBusMessage* r = call(bus, m)) dbus_message_unref(r);
  if (DBusMessage* r = call(bus, method(ic.c_str(), kContext, "FocusIn"))) dbus_message_unref(r);
  if (DBusMessage* r = call(bus, method("/controller", "org.fcitx.Fcitx.Controller1", "Activate")))
    dbus_message_unref(r);

  // One key event; its round trip in milliseconds, negative when unanswered.
  auto key = [&](unsigned sym, unsigned code, unsigned state, bool release) {
    DBusMessage* k = method(ic.c_str(), kContext, "ProcessKeyEvent");
    const dbus_bool_t r = release ? TRUE : FALSE;
    const dbus_uint32_t time = 0;
    dbus_message_append_args(k, DBUS_TYPE_UINT32, &sym, DBUS_TYPE_UINT32, &code, DBUS_TYPE_UINT32, &state,
                             DBUS_TYPE_BOOLEAN, &r, DBUS_TYPE_UINT32, &time, DBUS_TYPE_INVALID);
    const auto t0 = std::chrono::steady_clock::now();
    DBusMessage* answer = call(bus, k);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (answer == nullptr) return -1.0;
    dbus_message_unref(answer);
    return ms;
  };

  // A first line warms up both processes.
  for (const char* c = "nihao "; *c != '\0'; ++c) {
    key(static_cast<unsigned>(*c), keyCodeOf(*c), 0, false);
    key(static_cast<unsigned>(*c), keyCodeOf(*c), 0, true);
  }
  g_commits = 0;
  Figures press, release;
  int unanswered = 0;
  for (int round = 0; round < rounds; ++round)
    for (const char* line : kLines)
      for (const char* c = line;; ++c) {
        const char ch = *c != '\0' ? *c : ' ';
        const double down = key(static_cast<unsigned>(ch), keyCodeOf(ch), 0, false);
        const double up = key(static_cast<unsigned>(ch), keyCodeOf(ch), 0, true);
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
  std::printf("%d of %d lines committed as text\n", g_commits, lines);
  if (g_commits != lines) fail("the keys did not reach JXInput (see " + scratch + "/fcitx5.log)");

  if (DBusMessage* r = call(bus, method("/controller", "org.fcitx.Fcitx.Controller1", "Exit"))) dbus_message_unref(r);
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  reap(fcitx5);
  ::kill(jxinput, SIGTERM);
  reap(jxinput);
  const std::string remove = "rm -rf '" + scratch + "'";
  return std::system(remove.c_str()) == 0 ? 0 : 1;
}
