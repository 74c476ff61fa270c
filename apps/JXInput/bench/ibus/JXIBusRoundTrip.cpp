// The key round trip through IBus, as an application's input-method module
// makes it, beside the terminal client's through the bus front door, both
// into one JXInput. Starts a private ibus-daemon (private folders and
// address, in-memory configuration, only JXInput's component, its program
// serving a connection name of its own), which starts `JXInput --ibus` on
// first use. A libibus client sends the key presses of real pinyin lines
// and waits for each answer (process_key_event, then the release); then
// the terminal client's calls (the test client with the terminal's key
// decoding) type the same lines into that JXInput over the session bus.
// Each line is cleared with Escape, untimed. Prints the median and the 99th
// percentile per key, and for IBus also the time from a press to the
// client's having its preedit (what the user sees). Run it under
// dbus-run-session:
//   dbus-run-session -- build/bench/jx_ibus_roundtrip [rounds] [pause ms] [pinyin file]
// The pause (none by default) runs the event loop between keys, as the gaps
// between a typist's keys do. A pinyin file gives one line of pinyin per
// line (a tab ends it, as in an evaluation set); by default a fixed list.
// With JX_IBUS_BENCH_X11=1 and a display, JXInput draws its own candidate
// window (as in an X11 session) in place of IBus's panel.
#include <ibus.h>

#include "apps/JXInput/tests/JXInputTestClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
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

#include "apps/JXInput/bench/JXBenchPinyinLines.h"

namespace {

const auto& kLines = jxbench::kPinyinLines;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "jx_ibus_roundtrip: %s\n", why.c_str());
  std::exit(1);
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

void report(const char* path, const char* what, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
  std::printf("%-40s %-8s %6zu keys: median %.3f ms, p99 %.3f ms\n", path, what, ms.size(), at(0.5), at(0.99));
}

// evdev codes of the US keys typed.
guint evdevOf(char c) {
  static const char* const kRow = "qwertyuiop";
  static const char* const kHome = "asdfghjkl";
  static const char* const kBottom = "zxcvbnm";
  if (const char* p = std::strchr(kRow, c)) return 16 + static_cast<guint>(p - kRow);
  if (const char* p = std::strchr(kHome, c)) return 30 + static_cast<guint>(p - kHome);
  if (const char* p = std::strchr(kBottom, c)) return 44 + static_cast<guint>(p - kBottom);
  return 0;
}

void pump(int ms) {
  const auto t0 = Clock::now();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  } while (msSince(t0) < ms);
}

std::vector<std::string> readLines(const char* file) {
  std::vector<std::string> lines;
  if (file == nullptr) return {std::begin(kLines), std::end(kLines)};
  QFile f(QString::fromLocal8Bit(file));
  if (!f.open(QIODevice::ReadOnly)) fail(std::string("cannot read ") + file);
  while (!f.atEnd() && lines.size() < 100000) {
    std::string line = f.readLine(4096).toStdString();
    line = line.substr(0, line.find_first_of("\t\r\n"));
    const bool letters =
        !line.empty() && std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (letters) lines.push_back(line);
  }
  if (lines.empty()) fail(std::string("no pinyin lines in ") + file);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int pauseMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
  const std::vector<std::string> lines = readLines(argc > 3 ? argv[3] : nullptr);
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) fail("no session bus: run it under dbus-run-session");

  // Private folders, so that neither the user's data nor their IBus is touched.
  QTemporaryDir home;
  if (!home.isValid()) fail("no temporary folder");
  const std::string dir = home.path().toStdString();
  for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
    const std::string sub = dir + "/" + var;
    ::mkdir(sub.c_str(), 0700);
    ::setenv(var, sub.c_str(), 1);
  }
  const std::string components = dir + "/components";
  ::mkdir(components.c_str(), 0700);
  const std::string name = "JXInput_ibus_bench_" + std::to_string(::getpid());
  {
    QFile in(QStringLiteral(JX_BUILD_DIR "/share/ibus/component/jxinput.xml"));
    QFile out(QString::fromStdString(components + "/jxinput.xml"));
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) fail("cannot copy JXInput's component");
    QByteArray xml = in.readAll();
    xml.replace("--ibus</exec>", QByteArray("--ibus ") + name.c_str() + "</exec>");
    out.write(xml);
  }
  QFile::copy(QStringLiteral("/usr/share/ibus/component/memconf.xml"),
              QString::fromStdString(components + "/memconf.xml"));
  const std::string address = "unix:path=" + dir + "/ibus.sock";
  ::setenv("IBUS_COMPONENT_PATH", components.c_str(), 1);
  ::setenv("IBUS_ADDRESS", address.c_str(), 1);
  ::setenv("IBUS_ADDRESS_FILE", (dir + "/ibus-address").c_str(), 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  // JX_IBUS_BENCH_X11=1 keeps DISPLAY: JXInput then shows the candidates
  // in its own window at the caret, as in an X11 session.
  if (qEnvironmentVariableIntValue("JX_IBUS_BENCH_X11") != 1) ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");

  const pid_t daemon = ::fork();
  if (daemon == 0) {
    const std::string log = dir + "/daemon.log";
    if (std::freopen(log.c_str(), "w", stdout) == nullptr || std::freopen(log.c_str(), "a", stderr) == nullptr)
      std::_Exit(127);
    const std::string arg = "--address=" + address;
    ::execlp("ibus-daemon", "ibus-daemon", arg.c_str(), "--cache=none", "--panel=disable", "--emoji-extension=disable",
             "--config=default", "--desktop=none", "--verbose", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  if (daemon < 0) fail("cannot start ibus-daemon");
  struct Stop {
    pid_t pid;
    ~Stop() {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  } stop{daemon};

  QCoreApplication app(argc, argv);
  ibus_init();
  IBusBus* bus = ibus_bus_new();
  for (int i = 0; i < 400 && !ibus_bus_is_connected(bus); ++i) pump(25);
  if (!ibus_bus_is_connected(bus)) fail("ibus-daemon did not start");
  IBusInputContext* ctx = ibus_bus_create_input_context(bus, "gtk3-im:jx-ibus-bench");
  // GTK 3's module: the lookup table goes to the panel (none here).
  ibus_input_context_set_capabilities(
      ctx, IBUS_CAP_PREEDIT_TEXT | IBUS_CAP_FOCUS | IBUS_CAP_SURROUNDING_TEXT | IBUS_CAP_SYNC_PROCESS_KEY);
  ibus_input_context_focus_in(ctx);
  ibus_input_context_set_engine(ctx, "jxinput");
  bool ready = false;
  for (int i = 0; i < 600 && !ready; ++i) {
    pump(25);
    IBusEngineDesc* desc = ibus_input_context_get_engine(ctx);
    ready = desc != nullptr && std::strcmp(ibus_engine_desc_get_name(desc), "jxinput") == 0;
  }
  if (!ready) fail("JXInput did not become the context's engine");
  ibus_input_context_focus_out(ctx);
  ibus_input_context_focus_in(ctx);
  pump(200);

  std::vector<double> press, release;
  int unanswered = 0;
  for (int round = 0; round < rounds; ++round)
    for (const std::string& line : lines) {
      for (char c : line) {
        auto t0 = Clock::now();
        if (!ibus_input_context_process_key_event(ctx, static_cast<guint>(c), evdevOf(c), 0)) ++unanswered;
        press.push_back(msSince(t0));
        t0 = Clock::now();
        ibus_input_context_process_key_event(ctx, static_cast<guint>(c), evdevOf(c), IBUS_RELEASE_MASK);
        release.push_back(msSince(t0));
        // The preedit and the lookup table that came with the answer.
        pump(pauseMs);
      }
      ibus_input_context_process_key_event(ctx, IBUS_KEY_Escape, 1, 0);
      ibus_input_context_process_key_event(ctx, IBUS_KEY_Escape, 1, IBUS_RELEASE_MASK);
      QCoreApplication::processEvents();
    }
  // What the user sees: from sending a press to the client's having the
  // key's preedit (the application draws the composition then). Here the
  // client waits for the preedit before the release, as an application's
  // event loop takes the preedit before its next key.
  std::vector<double> preedit;
  int noPreedit = 0;
  bool preeditCame = false;
  const gulong preeditHandler = g_signal_connect(ctx, "update-preedit-text",
                                                 G_CALLBACK(+[](IBusInputContext*, IBusText*, guint, gboolean,
                                                                gpointer came) { *static_cast<bool*>(came) = true; }),
                                                 &preeditCame);
  for (int round = 0; round < rounds; ++round)
    for (const std::string& line : lines) {
      for (char c : line) {
        preeditCame = false;
        const auto t0 = Clock::now();
        ibus_input_context_process_key_event(ctx, static_cast<guint>(c), evdevOf(c), 0);
        while (!preeditCame && msSince(t0) < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (preeditCame)
          preedit.push_back(msSince(t0));
        else
          ++noPreedit;
        ibus_input_context_process_key_event(ctx, static_cast<guint>(c), evdevOf(c), IBUS_RELEASE_MASK);
        pump(pauseMs);
      }
      ibus_input_context_process_key_event(ctx, IBUS_KEY_Escape, 1, 0);
      ibus_input_context_process_key_event(ctx, IBUS_KEY_Escape, 1, IBUS_RELEASE_MASK);
      QCoreApplication::processEvents();
    }
  g_signal_handler_disconnect(ctx, preeditHandler);
  ibus_input_context_focus_out(ctx);
  pump(50);

  // The terminal client's path: the same calls over the session bus.
  JXInputTestClient client(QString::fromStdString(name));
  if (!client.open() || !client.activate()) fail("JXInput does not serve " + name);
  std::vector<double> terminal;
  for (int round = 0; round < rounds; ++round)
    for (const std::string& line : lines) {
      QByteArray pending(line.c_str());
      for (const IMKTerminalKey& key : IMKTerminalKeys::decode(pending)) {
        const auto t0 = Clock::now();
        if (key.kind != IMKTerminalKey::Event || !client.send(key.event)) ++unanswered;
        terminal.push_back(msSince(t0));
        pump(pauseMs);
      }
      client.log.clear();
      client.escape();
    }
  client.deactivate();

  std::printf("%zu pinyin lines x %d rounds, %d ms between keys, one JXInput\n", lines.size(), rounds, pauseMs);
  report("IBus (libibus client, ibus-daemon)", "press", press);
  report("IBus (libibus client, ibus-daemon)", "release", release);
  report("IBus (libibus client, ibus-daemon)", "preedit", preedit);
  report("terminal client (bus front door)", "press", terminal);
  if (noPreedit > 0) std::printf("(%d presses brought no preedit within 100 ms)\n", noPreedit);
  if (unanswered > 0) std::printf("(%d keys not consumed or not answered)\n", unanswered);
  g_object_unref(ctx);
  g_object_unref(bus);
  return 0;
}
