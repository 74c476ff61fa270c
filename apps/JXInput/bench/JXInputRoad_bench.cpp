// The whole road of one keystroke: a key event sent by the in-process
// client over the bus, the controller, the composition, the engine's
// conversion, and the marked text and candidate page back at the client,
// with the candidate window laid out at the caret (offscreen). A second
// figure adds drawing the window after each key, a third is laying out and
// drawing the window alone. Run it beside the engine's own per-keystroke
// benchmark to see what the input method adds.
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/tests/JXInputTestClient.h"
#include "apps/JXInput/windows/CandidatesWindow.h"
#include "apps/JXInput/windows/ZVCandidatesWindow.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/window/JXScreens.h"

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
    // The window is drawn offscreen, whatever display there is.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    jxqt::guiApp();
    name = QStringLiteral("JXInput_bench_%1").arg(QCoreApplication::applicationPid());
    server = JXInputStartUp(name);
    client = std::make_unique<JXInputTestClient>(name);
    ok = server && client->open() && client->activate();
    window = CandidatesWindow::sharedCandidatesWindow().candidatesWindow();
    ok = ok && window != nullptr;
    // A caret mid-screen, so the window has room below it.
    client->session().state.caretPixels = {200, 200, 2, 20};
    client->session().state.screenHeight = JXScreens::primaryHeight();
  }
  QTemporaryDir home;
  QString name;
  std::unique_ptr<IMKServer> server;
  std::unique_ptr<JXInputTestClient> client;
  ZVCandidatesWindow* window = nullptr;
  bool ok = false;
};

Road& road() {
  static Road r;
  return r;
}

// Types a composition key by key, each key waiting for its page; the
// composition is then dropped with Escape (not timed).
void BM_KeyToCandidatePage(benchmark::State& state, const char* pinyin, bool draw) {
  Road& r = road();
  if (!r.ok) {
    state.SkipWithError("the input method did not start");
    return;
  }
  const qsizetype keys = static_cast<qsizetype>(std::strlen(pinyin));
  for (auto _ : state) {
    r.client->log.clear();
    if (draw) {
      for (const char* key = pinyin; *key != 0; ++key) {
        const char one[2] = {*key, 0};
        if (!r.client->type(one)) state.SkipWithError("a key was not answered");
        r.window->repaint();
      }
    } else if (!r.client->type(pinyin)) {
      state.SkipWithError("a key was not answered");
    }
    benchmark::DoNotOptimize(r.client->lastPage());
    state.PauseTiming();
    r.client->escape();
    state.ResumeTiming();
  }
  // items_per_second: keys a second, each with its page back at the client.
  state.SetItemsProcessed(state.iterations() * keys);
}

// Placing and painting the window for the page of a composition in place:
// the view's update, the placement, the move and a full paint.
void BM_WindowLayoutAndDraw(benchmark::State& state) {
  Road& r = road();
  if (!r.ok || !r.client->type("nihao") || !r.window->isOrderedFront()) {
    state.SkipWithError("no window to draw");
    return;
  }
  const JXRect c = r.window->ipCurRect();
  const IMKRect caret{c.x, c.y, c.width, c.height};
  for (auto _ : state) {
    r.window->updateInput(caret, 0);
    r.window->repaint();
  }
  r.client->escape();
}

BENCHMARK_CAPTURE(BM_KeyToCandidatePage, nihao, "nihao", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeyToCandidatePage, woaibeijingtiananmen, "woaibeijingtiananmen", false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeyToCandidatePage, nihao_drawn, "nihao", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeyToCandidatePage, woaibeijingtiananmen_drawn, "woaibeijingtiananmen", true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowLayoutAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
