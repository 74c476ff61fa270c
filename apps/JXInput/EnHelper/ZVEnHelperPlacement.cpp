/*
 * Computes the helper window's origin from the caret in y-up screen points. estimatePoint fits the
 * window into one area. fixCaretPosition chooses which screen's area to use. clampHorizontally
 * then adjusts the left edge for the window's width.
 */
#include "ZVEnHelperPlacement.h"

#include <algorithm>
#include <cmath>

namespace ZVEnHelperPlacement {

JXPoint estimatePoint(JXPoint p, const JXRect& area, double height, double lineHeight, double contentY) {
  double y;
  // For example, with an area from 0 to 800, height 100 and line height 20: a caret at y 750 gives
  // y 650, while a caret at y 50 gives -50, which is too low, so y becomes 70.
  if (p.y < area.minY()) {
    y = area.minY();
  } else {
    y = p.y - height;                           // hang below the caret's line
    if (y < area.minY()) y = p.y + lineHeight;  // no room: stand on it
  }
  // Only the origin is clamped here, so a wide window can still run past maxX.
  const double x = std::min(std::max(p.x, area.minX()), area.maxX());
  if (y + contentY + height > area.maxY()) y = area.maxY() - height - contentY;
  return {x, y};
}

JXPoint fixCaretPosition(JXPoint p, const std::vector<JXScreenInfo>& screens, double height, double lineHeight) {
  // With zero or one screen there is nothing to choose; no screens gives an empty area.
  if (screens.size() < 2)
    return estimatePoint(p, screens.empty() ? JXRect{} : screens.front().visibleFrame, height, lineHeight);
  JXPoint best = p;
  for (const JXScreenInfo& s : screens) {
    const bool holds =
        p.x >= s.visibleFrame.minX() && p.x <= s.frame.maxX() && p.y >= s.frame.minY() && p.y <= s.frame.maxY();
    const JXPoint e = estimatePoint(p, s.visibleFrame, height, lineHeight);
    if (holds) return e;
    // While best still equals p (its starting value), any estimate replaces it; after that, only a
    // strictly nearer one does.
    if (distance(best, p) == 0 || distance(e, p) < distance(best, p)) best = e;
  }
  return best;
}

double clampHorizontally(double x, double width, JXPoint p, const std::vector<JXScreenInfo>& screens) {
  if (screens.empty()) return x;
  const JXScreenInfo* holding = JXScreens::screenContaining(p, screens);
  const JXRect range = holding != nullptr ? holding->visibleFrame : screens.back().frame;
  if (x < range.minX()) return range.minX();
  // A window wider than the range is aligned to the range's left edge.
  if (x + width > range.maxX()) return std::max(range.minX(), range.maxX() - width);
  return x;
}

double distance(JXPoint a, JXPoint b) {
  return static_cast<float>(std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)));
}

}  // namespace ZVEnHelperPlacement
