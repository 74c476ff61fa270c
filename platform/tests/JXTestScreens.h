// Test screens of one scale factor, set through the screens' one test seam
// (JXScreens::setScreensForTesting). Caches of the factor (the drawing
// utilities', the skin source loader's) are reset by the caller.
#pragma once

#include "platform/window/JXScreens.h"

#include <optional>
#include <vector>

namespace jxqt {

// One 1440 x 900 screen of `scale` device pixels per point; nullopt gives
// the desktop's screens back.
inline void useScreenScale(std::optional<double> scale) {
  if (!scale) {
    JXScreens::setScreensForTesting(std::nullopt);
    return;
  }
  const JXRect frame{0, 0, 1440, 900};
  JXScreens::setScreensForTesting(std::vector<JXScreenInfo>{{frame, frame, *scale}});
}

}  // namespace jxqt
