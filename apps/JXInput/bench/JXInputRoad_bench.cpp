// The whole road of one keystroke: a key event sent by the in-process
// client over the bus, the controller, the composition, the engine's
// conversion, and the marked text and candidate page back at the client.
// Run it beside the engine's own per-keystroke benchmark to see what the
// input method adds.
#include "ConversionEngine.h"
#include "JXInputMain.h"
#include "JXInputTestClient.h"
#include "JXQtTestApp.h"
#include "ZVPyConversionEngine.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Road {
  Road() {
    // User data of our own, so the benchmark never touches the real one.
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"}) {
      const QString dir = home.path() + QLatin1Char('/') + QString::fromLatin1(var);
      QDir().mkpath(dir);
      ::setenv(var, dir.toUtf8().constData(), 1);
    }
    jxqt::app();
    name = QStringLiteral("JXInput_bench_%1").arg(QCoreApplication::applicationPid());
    server = JXInputStartUp(name);
    client = std::make_unique<JXInputTestClient>(name);
    ok = server && client->open() && client->activate();
  }
  QTemporaryDir home;
  QString name;
  std::unique_ptr<IMKServer> server;
  std::unique_ptr<JXInputTestClient> client;
  bool ok = false;
};

Road& road() {
  static Road r;
  return r;
}

// Types a composition key by key, each key waiting for its page; the
// composition is then dropped with Escape (not timed).
void BM_KeyToCandidatePage(benchmark::State& state, const char* pinyin) {
  Road& r = road();
  if (!r.ok) {
    state.SkipWithError("the input method did not start");
    return;
  }
  const qsizetype keys = static_cast<qsizetype>(std::strlen(pinyin));
  for (auto _ : state) {
    r.client->log.clear();
    if (!r.client->type(pinyin)) state.SkipWithError("a key was not answered");
    benchmark::DoNotOptimize(r.client->lastPage());
    state.PauseTiming();
    r.client->escape();
    state.ResumeTiming();
  }
  // items_per_second: keys a second, each with its page back at the client.
  state.SetItemsProcessed(state.iterations() * keys);
}

BENCHMARK_CAPTURE(BM_KeyToCandidatePage, nihao, "nihao")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeyToCandidatePage, woaibeijingtiananmen, "woaibeijingtiananmen")->Unit(benchmark::kMicrosecond);

}  // namespace
