// The scale factors of the screens (device pixels per point), which the
// "@2x" image rules read. Tests set a factor of their own; the offscreen
// platform reports 1.
#pragma once

#include <optional>
#include <vector>

class JXScreen {
 public:
  // The factor of each screen, in the desktop's order; empty when there is
  // no GUI application or no screen. With a test factor set, that one
  // factor.
  static std::vector<double> scaleFactors();

  // The largest factor of scaleFactors(), 1 when there is none.
  static double scaleFactor();

  // Sets (or, with nullopt, clears) the factor every screen reports.
  static void setTestScaleFactor(std::optional<double> factor);
};
