#include "JXScreens.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

bool haveGuiApp() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

std::optional<std::vector<JXScreenInfo>> g_testScreens;

}  // namespace

namespace JXScreens {

double primaryHeight() {
  if (!haveGuiApp()) return 0;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return 0;
  // The whole desktop's bottom edge: X clients (the terminal client, the
  // IBus front door) report carets against the height of the root window,
  // which spans every screen. With the primary screen at the bottom of the
  // desktop (always so with one screen) this is its bottom edge.
  const QRect g = primary->virtualGeometry();
  return g.y() + g.height();
}

std::vector<JXScreenInfo> all() {
  if (g_testScreens) return *g_testScreens;
  std::vector<JXScreenInfo> out;
  if (!haveGuiApp()) return out;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return out;
  const double h = primaryHeight();
  auto add = [&](const QScreen* s) {
    out.push_back({fromQt(QRectF(s->geometry()), h), fromQt(QRectF(s->availableGeometry()), h), s->devicePixelRatio()});
  };
  add(primary);
  for (const QScreen* s : QGuiApplication::screens())
    if (s != primary) add(s);
  return out;
}

std::vector<double> scaleFactors() {
  std::vector<double> factors;
  for (const JXScreenInfo& s : all()) factors.push_back(s.scale);
  return factors;
}

double scaleFactor() {
  double best = 1;
  for (double f : scaleFactors()) best = std::max(best, f);
  return best;
}

double densityFactor() {
  double kept = -1;
  for (double factor : scaleFactors()) {
    if (!(factor > 0)) return 1;
    kept = factor;
    if (factor > 1) break;
  }
  return kept;
}

void setScreensForTesting(std::optional<std::vector<JXScreenInfo>> screens) { g_testScreens = std::move(screens); }

const JXScreenInfo* screenContaining(JXPoint p, const std::vector<JXScreenInfo>& screens) {
  for (const JXScreenInfo& s : screens) {
    const JXRect& f = s.frame;
    if (p.x >= f.minX() && p.x <= f.maxX() && p.y >= f.minY() && p.y <= f.maxY()) return &s;
  }
  return nullptr;
}

// Qt's y of a top edge is the distance below the primary screen's top edge;
// here y of a bottom edge is the distance above the primary's bottom edge.
JXRect fromQt(const QRectF& r, double primaryHeight) { return JXFromQt(r, primaryHeight); }

QRectF toQt(const JXRect& r, double primaryHeight) { return JXToQt(r, primaryHeight); }

JXPoint fromQt(QPointF p, double primaryHeight) { return JXFromQt(p, primaryHeight); }

QPointF toQt(JXPoint p, double primaryHeight) { return JXToQt(p, primaryHeight); }

}  // namespace JXScreens
