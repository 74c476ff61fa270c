// Geometry of the views: points, origin at the bottom left, y growing
// upward. One point is one logical pixel. Views keep every layout number in
// these types; JXCanvas turns them into Qt's top-left coordinates once, where
// the view paints, so text and images are never drawn upside down.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <algorithm>

struct JXPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const JXPoint&, const JXPoint&) = default;
};

struct JXSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const JXSize&, const JXSize&) = default;
};

// (x, y) is the bottom-left corner; width and height may be zero or
// negative, which makes the rectangle empty.
struct JXRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  JXPoint origin() const { return {x, y}; }
  JXSize size() const { return {width, height}; }
  bool isEmpty() const { return !(width > 0 && height > 0); }
  // Closed at the bottom and left edges, open at the top and right edges.
  bool contains(JXPoint p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
  JXRect offset(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
  JXRect intersected(const JXRect& o) const {
    double l = std::max(x, o.x), b = std::max(y, o.y);
    double r = std::min(maxX(), o.maxX()), t = std::min(maxY(), o.maxY());
    if (r <= l || t <= b) return {};
    return {l, b, r - l, t - b};
  }
  friend bool operator==(const JXRect&, const JXRect&) = default;
};

// Conversions between the views' coordinates and Qt's, for an area
// `height` points high (the view's height): y = 0 at the bottom edge here is
// y = height there.
inline QPointF JXToQt(JXPoint p, double height) { return {p.x, height - p.y}; }
inline QRectF JXToQt(const JXRect& r, double height) { return {r.x, height - r.y - r.height, r.width, r.height}; }
inline JXPoint JXFromQt(QPointF p, double height) { return {p.x(), height - p.y()}; }
inline JXRect JXFromQt(const QRectF& r, double height) {
  return {r.x(), height - r.y() - r.height(), r.width(), r.height()};
}
// The same flip as a transform, for paths built in the views' coordinates.
inline QTransform JXFlipTransform(double height) { return QTransform(1, 0, 0, -1, 0, height); }
