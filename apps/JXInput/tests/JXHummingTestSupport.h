// What the mode-state popup shows, for the tests of the key handling: the
// state whose badge it shows while a show runs.
#pragma once

#include "apps/JXInput/windows/ZVInputHummingWindow.h"

#include <optional>

// The state (0 to 5) of the badge the popup shows now; nullopt when no show
// runs (or there is no popup).
inline std::optional<int> JXShownHummingState() {
  ZVInputHummingWindow* popup = ZVInputHummingWindow::sharedInstance();
  if (popup == nullptr || !popup->isShowing() || !popup->isVisible()) return std::nullopt;
  const QImage shown = popup->customView()->bgImage();
  for (int state = 0; state < ZVInputHummingWindow::kStateCount; ++state)
    if (shown == popup->generateJXIMHummingImage(state)) return state;
  return std::nullopt;
}
