/*
 * Converts colours between QColor and the float layer form, and builds paths as recorded element
 * lists. roundedRect records a closed outline of straight edges and quarter-ellipse curves.
 * newQuartzPath replays any recorded list in order into a QPainterPath.
 */
#include "ZVEnHelperDrawingCategories.h"

#include <algorithm>

namespace ZVColorCategory {

ZVLayerColor CGColor(const QColor& color) {
  ZVLayerColor out;
  // Extended RGB keeps its unclamped components; every other spec goes through toRgb first, so
  // HSV, HSL and CMYK colours arrive as RGB floats.
  if (color.spec() == QColor::ExtendedRgb) {
    out.spec = QColor::ExtendedRgb;
    out.components[0] = color.redF();
    out.components[1] = color.greenF();
    out.components[2] = color.blueF();
  } else {
    const QColor rgb = color.toRgb();
    out.components[0] = rgb.redF();
    out.components[1] = rgb.greenF();
    out.components[2] = rgb.blueF();
  }
  // Alpha is taken from the original colour, because it does not change under either conversion.
  out.components[3] = color.alphaF();
  return out;
}

QColor colorWithCGColor(const std::optional<ZVLayerColor>& color) {
  if (!color) return {};
  const float* c = color->components;
  // Only the plain branch clamps to [0, 1]: a red of 1.2 stays 1.2 for extended RGB but becomes
  // 1.0 for plain RGB.
  if (color->spec == QColor::ExtendedRgb) return QColor::fromRgbF(c[0], c[1], c[2], c[3]).toExtendedRgb();
  return QColor::fromRgbF(std::clamp(c[0], 0.f, 1.f), std::clamp(c[1], 0.f, 1.f), std::clamp(c[2], 0.f, 1.f),
                          std::clamp(c[3], 0.f, 1.f));
}

}  // namespace ZVColorCategory

ZVBezierPath ZVBezierPath::roundedRect(const JXRect& r, double xRadius, double yRadius) {
  ZVBezierPath path;
  // Width and height must not be negative, since std::clamp needs its low bound at or below its
  // high bound. For example, a 40 x 20 rectangle with both radii 15 gets rx 15 and ry 10.
  const double rx = std::clamp(xRadius, 0.0, r.width / 2), ry = std::clamp(yRadius, 0.0, r.height / 2);
  // Any zero radius, including a clamped one from a zero-sized side, gives a plain four-corner
  // outline.
  if (rx <= 0 || ry <= 0) {
    path.moveTo({r.x, r.y});
    path.lineTo({r.maxX(), r.y});
    path.lineTo({r.maxX(), r.maxY()});
    path.lineTo({r.x, r.maxY()});
    path.closePath();
    return path;
  }
  // Quarter ellipses by cubic curves (the usual 0.5523 handle length).
  constexpr double k = 0.5522847498;
  // Each handle sits k times its radius from the point where the curve meets the straight edge;
  // for example, rx 10 gives kx of about 5.52.
  const double kx = rx * k, ky = ry * k;
  path.moveTo({r.x + rx, r.y});
  path.lineTo({r.maxX() - rx, r.y});
  path.curveTo({r.maxX(), r.y + ry}, {r.maxX() - rx + kx, r.y}, {r.maxX(), r.y + ry - ky});
  path.lineTo({r.maxX(), r.maxY() - ry});
  path.curveTo({r.maxX() - rx, r.maxY()}, {r.maxX(), r.maxY() - ry + ky}, {r.maxX() - rx + kx, r.maxY()});
  path.lineTo({r.x + rx, r.maxY()});
  path.curveTo({r.x, r.maxY() - ry}, {r.x + rx - kx, r.maxY()}, {r.x, r.maxY() - ry + ky});
  path.lineTo({r.x, r.y + ry});
  path.curveTo({r.x + rx, r.y}, {r.x, r.y + ry - ky}, {r.x + rx - kx, r.y});
  path.closePath();
  return path;
}

std::optional<QPainterPath> ZVBezierPath::newQuartzPath() const {
  if (m_items.empty()) return std::nullopt;
  QPainterPath out;
  bool closed = true;
  for (const Item& item : m_items) {
    const JXPoint* p = item.points;
    switch (item.element) {
      case Element::kMoveTo:
        out.moveTo(p[0].x, p[0].y);
        break;
      case Element::kLineTo:
        out.lineTo(p[0].x, p[0].y);
        closed = false;
        break;
      case Element::kCurveTo:
        // Items store the end point first, but cubicTo takes both controls before the end, so the
        // points are passed in a different order.
        out.cubicTo(p[1].x, p[1].y, p[2].x, p[2].y, p[0].x, p[0].y);
        closed = false;
        break;
      case Element::kClosePath:
        out.closeSubpath();
        closed = true;
        break;
    }
  }
  // Only a drawing element after the last close leaves the path open; a list of moves alone is
  // never closed again.
  if (!closed) out.closeSubpath();
  return out;
}
