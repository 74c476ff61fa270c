// Two small drawing conversions the helper's cloud circle uses.
//
// Colours: a layer colour is the colour's components as floats in its own
// colour space, the form the layer paints with; converting back gives the
// same colour. Paths: ZVBezierPath is a list of drawing elements (move, line,
// curve, close) as a path builder records them; newQuartzPath turns it into
// the QPainterPath the layer draws, closing an open last subpath.
#pragma once

#include "platform/draw/JXGeometry.h"

#include <QColor>
#include <QPainterPath>

#include <optional>
#include <vector>

struct ZVLayerColor {
  QColor::Spec spec = QColor::Rgb;
  float components[4] = {0, 0, 0, 1};  // in the order of the colour model `spec`, alpha last
  friend bool operator==(const ZVLayerColor&, const ZVLayerColor&) = default;
};

namespace ZVColorCategory {

// The colour's components in its own colour space (HSV, HSL and CMYK
// colours are kept as RGB, the layer's colour space).
ZVLayerColor CGColor(const QColor& color);
// The colour of a layer colour; an invalid colour for none.
QColor colorWithCGColor(const std::optional<ZVLayerColor>& color);

}  // namespace ZVColorCategory

class ZVBezierPath {
 public:
  enum class Element { kMoveTo, kLineTo, kCurveTo, kClosePath };
  struct Item {
    Element element;
    JXPoint points[3];  // the end point first; a curve's two controls follow
  };

  void moveTo(JXPoint p) { m_items.push_back({Element::kMoveTo, {p, {}, {}}}); }
  void lineTo(JXPoint p) { m_items.push_back({Element::kLineTo, {p, {}, {}}}); }
  void curveTo(JXPoint end, JXPoint control1, JXPoint control2) {
    m_items.push_back({Element::kCurveTo, {end, control1, control2}});
  }
  void closePath() { m_items.push_back({Element::kClosePath, {}}); }
  const std::vector<Item>& items() const { return m_items; }
  bool isEmpty() const { return m_items.empty(); }

  // A rounded rectangle; each radius is clamped to half the side it rounds,
  // so radii of the width make a square into a circle.
  static ZVBezierPath roundedRect(const JXRect& rect, double xRadius, double yRadius);

  // The path for drawing, elements in order; nothing for a path without
  // elements. When the last subpath was left open (its last drawing element
  // came after the last close), it is closed.
  std::optional<QPainterPath> newQuartzPath() const;

 private:
  std::vector<Item> m_items;
};
