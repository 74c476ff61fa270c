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
#include "apps/JXInput/bench/JXBenchIBus.h"
#include "apps/JXInput/tests/JXInputTestClient.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "apps/JXInput/bench/JXBenchPinyinLines.h"

namespace {

const auto& kLines = jxbench::kPinyinLines;

[[noreturn]] void fail(const std::string& why) { jxbench::fail("jx_ibus_roundtrip", why); }

using jxbench::Clock;
using jxbench::evdevOf;
using jxbench::msSince;
using jxbench::pump;

void report(const char* path, const char* what, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
  std::printf("%-40s %-8s %6zu keys: median %.3f ms, p99 %.3f ms\n", path, what, ms.size(), at(0.5), at(0.99));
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
  const std::string name = "JXInput_ibus_bench_" + std::to_string(::getpid());
  jxbench::PrivateIBus ibus("jx_ibus_roundtrip", name);
  QCoreApplication app(argc, argv);
  IBusInputContext* ctx = ibus.connect();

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
  return 0;
}
