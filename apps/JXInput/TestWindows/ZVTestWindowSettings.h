// The window settings both developer test windows share.
#pragma once

#include "platform/draw/JXGeometry.h"

class QWidget;

// A titled top-level window that is not opaque, has a clear background,
// stands at the input method's level (on top of normal windows), follows
// the mouse, and whose content rectangle is `contentRect` (the system's
// coordinates).
void ZVApplyTestWindowSettings(QWidget* window, const JXRect& contentRect);
