// The screens of the desktop in the system's coordinates: points, y growing
// upwards, y = 0 at the bottom edge of the desktop (the bottom left of the
// primary screen when it sits at the bottom, as a single screen does), the
// convention of IMKTextClient::caretRect() and of the views' JXGeometry.
// Qt reports screens with the origin at the top left of the virtual desktop
// and y growing downwards; this file is the one place that converts between
// the two, so a rectangle is never flipped twice.
//
// Placement code takes a std::vector<JXScreenInfo> as an argument, so tests
// describe one or two screens without a display; code that asks for the
// desktop's screens gets the screens a test set (setScreensForTesting), the
// one test seam of the screens.
#pragma once

#include "platform/draw/JXGeometry.h"

#include <QRect>
#include <QRectF>

#include <optional>
#include <vector>

struct JXScreenInfo {
  JXRect frame;         // the whole screen
  JXRect visibleFrame;  // without panels and docks the desktop reserves
  double scale = 1;     // device pixels per point
  friend bool operator==(const JXScreenInfo&, const JXScreenInfo&) = default;
};

namespace JXScreens {

// The desktop's screens, the primary one first, in the system's coordinates;
// empty when there is no GUI application or no screen. The test screens
// while a test set them.
std::vector<JXScreenInfo> all();

// The scale factor (device pixels per point) of each screen of all(), which
// the "@2x" image rules read; the offscreen platform reports 1.
std::vector<double> scaleFactors();
// The largest factor of scaleFactors(), 1 when there is none.
double scaleFactor();
// The factor the "@2x" rules keep for the process: walking scaleFactors(),
// the first one above 1, else the last one; a screen reporting none above 0
// ends the walk with 1. -1 while there is no screen.
double densityFactor();

// Replaces the screens all() answers (tests only); nullopt gives the
// desktop's back.
void setScreensForTesting(std::optional<std::vector<JXScreenInfo>> screens);

// The axis the flip turns around: Qt's y of the desktop's bottom edge, in
// points, the height clients report their carets against (IMKClientState);
// with one screen, its height (0 when there is no screen).
double primaryHeight();

// The first screen of `screens` whose frame holds `p` (every edge included),
// else nullptr.
const JXScreenInfo* screenContaining(JXPoint p, const std::vector<JXScreenInfo>& screens);

// Conversions between Qt's global coordinates (top left, y down) and the
// system's, around the axis `primaryHeight` (see primaryHeight()).
JXRect fromQt(const QRectF& r, double primaryHeight);
QRectF toQt(const JXRect& r, double primaryHeight);
JXPoint fromQt(QPointF p, double primaryHeight);
QPointF toQt(JXPoint p, double primaryHeight);

// The same around the running application's desktop.
inline JXRect fromQt(const QRectF& r) { return fromQt(r, primaryHeight()); }
inline QRectF toQt(const JXRect& r) { return toQt(r, primaryHeight()); }
inline JXPoint fromQt(QPointF p) { return fromQt(p, primaryHeight()); }
inline QPointF toQt(JXPoint p) { return toQt(p, primaryHeight()); }

}  // namespace JXScreens
