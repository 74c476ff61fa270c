// Where the English helper's window goes, in the system's coordinates
// (points, y growing upwards): below the caret's line, or on top of it when
// there is no room below, on the screen that holds the caret or the
// nearest one, and kept inside the screen's visible area.
#pragma once

#include "platform/window/JXScreens.h"

#include <vector>

namespace ZVEnHelperPlacement {

// The window's origin for a caret line starting at `p` (its bottom left),
// `lineHeight` high, in the area `area`, for content `height` high whose own
// y origin is `contentY`.
JXPoint estimatePoint(JXPoint p, const JXRect& area, double height, double lineHeight, double contentY = 0);

// `p` placed on the screens: the estimate on the screen whose area holds it,
// else the nearest estimate on any screen (the earlier wins ties).
JXPoint fixCaretPosition(JXPoint p, const std::vector<JXScreenInfo>& screens, double height, double lineHeight);

// The window's left edge moved inside the visible frame of the screen
// holding `p` (the last screen's whole frame when none holds it).
double clampHorizontally(double x, double width, JXPoint p, const std::vector<JXScreenInfo>& screens);

double distance(JXPoint a, JXPoint b);

}  // namespace ZVEnHelperPlacement
