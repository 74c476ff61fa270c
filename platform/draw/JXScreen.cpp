/*
 * Reports device pixels per point for each screen. When a test factor is set, it replaces the
 * screens entirely. scaleFactor takes the largest factor and never goes below 1.
 */
#include "JXScreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
std::optional<double> g_testFactor;
}

std::vector<double> JXScreen::scaleFactors() {
  if (g_testFactor) return {*g_testFactor};
  std::vector<double> factors;
  // Without a GUI application there are no screens to ask.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return factors;
  for (const QScreen* screen : QGuiApplication::screens()) factors.push_back(screen->devicePixelRatio());
  return factors;
}

double JXScreen::scaleFactor() {
  double best = 1;
  for (double f : scaleFactors()) best = std::max(best, f);
  return best;
}

void JXScreen::setTestScaleFactor(std::optional<double> factor) { g_testFactor = factor; }
