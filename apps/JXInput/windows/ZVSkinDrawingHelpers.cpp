/*
 * Computes aspect-preserving fit and cover sizes, renders an image into a transparent picture of a
 * target size at either size, resizes images directly, and paints the default candidate-window
 * background. Both render functions take the same path: a size from scaledSizeToFit or
 * scaledSizeToCover, a picture from blank(), then drawing through a JXCanvas built on that
 * picture's height, with rectangles given y up as in coverOrigin. The background painter draws
 * into the caller's canvas and restores its state before returning.
 */
#include "ZVSkinDrawingHelpers.h"

#include "platform/draw/JXImages.h"

#include <QLinearGradient>

#include <cmath>

namespace ZVNiceScaling {

// A source with no area gives an empty size. A square source takes the target's shorter side.
// Otherwise the height at the full target width is tried, and if it overflows, the width at the
// full height is used instead: source 100x200 into 100x100 gives h = 200 > 100, so 50x100.
JXSize scaledSizeToFit(JXSize s, JXSize t) {
  if (s.width <= 0 || s.height <= 0) return {};
  if (s.width == s.height) {
    const double side = std::min(t.width, t.height);
    return {side, side};
  }
  const double h = t.width * s.height / s.width;
  if (h > t.height) return {t.height * s.width / s.height, t.height};
  return {t.width, h};
}

// This keeps the height at the full target width unless it falls short of the target, in which
// case the full target height sets the width. Source 200x100 into 100x100: h = 50 < 100, so the
// result is 200x100, which overhangs by 100 in x.
JXSize scaledSizeToCover(JXSize s, JXSize t) {
  if (s.width <= 0 || s.height <= 0) return {};
  const double h = t.width * s.height / s.width;
  if (t.height > h) return {t.height * s.width / s.height, t.height};
  return {t.width, h};
}

// dx and dy are the overhang of the scaled size past the target. An offset of -dx or -dy pushes
// all of it out to the left or bottom, and half of it centres. Placing 200x100 over 100x100 with
// case 0 gives (-50, 0). Case 6 has no label and shares default with every other value, at (0, 0).
JXPoint coverOrigin(int align, JXSize scaled, JXSize target) {
  const double dx = scaled.width - target.width;
  const double dy = scaled.height - target.height;
  switch (align) {
    case 0:
      return {-dx / 2, -dy / 2};
    case 1:
      return {-dx / 2, -dy};
    case 2:
      return {0, -dy};
    case 3:
      return {-dx, -dy};
    case 4:
      return {0, -dy / 2};
    case 5:
      return {-dx / 2, 0};
    case 7:
      return {-dx, 0};
    case 8:
      return {-dx, -dy / 2};
    default:
      return {0, 0};
  }
}

namespace {

// The picture is the target size rounded to whole pixels, with a floor of 1x1, so a zero or
// negative target still gives a paintable picture.
QImage blank(JXSize target) {
  QImage out(std::max(1, static_cast<int>(std::lround(target.width))),
             std::max(1, static_cast<int>(std::lround(target.height))), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  return out;
}

}  // namespace

QImage scaledImageToFitSize(const QImage& image, JXSize target, bool box) {
  if (image.isNull()) return {};
  const JXSize fit = scaledSizeToFit(JXImagePointSize(image), target);
  QImage out = blank(target);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  JXCanvas canvas(painter, out.height());
  const JXRect dest{(target.width - fit.width) / 2, (target.height - fit.height) / 2, fit.width, fit.height};
  // The white fill comes before the image so its transparent parts show white, and the outline is
  // stroked after so it lies on top.
  if (box) canvas.fillRect(dest, Qt::white);
  canvas.drawImage(image, dest);
  if (box) {
    QPainterPath outline;
    outline.addRect(QRectF(dest.x, dest.y, dest.width, dest.height));
    canvas.strokePath(outline, Qt::black, 1);
  }
  return out;
}

QImage scaledImageToCoverSize(const QImage& image, JXSize target, bool box, int align) {
  if (image.isNull()) return {};
  const JXSize cover = scaledSizeToCover(JXImagePointSize(image), target);
  QImage out = blank(target);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  JXCanvas canvas(painter, out.height());
  // The cover size overhangs the target, so drawing is clipped to the target's rectangle.
  canvas.clipTo({0, 0, target.width, target.height});
  const JXPoint at = coverOrigin(align, cover, target);
  canvas.drawImage(image, {at.x, at.y, cover.width, cover.height});
  if (box) {
    QPainterPath outline;
    outline.addRect(QRectF(0, 0, target.width, target.height));
    canvas.strokePath(outline, Qt::black, 1);
  }
  return out;
}

}  // namespace ZVNiceScaling

namespace ZVImageAdditions {

QImage scaleImage(const QImage& image, JXSize target, bool proportionally) {
  if (image.isNull()) return {};
  const JXSize size = JXImagePointSize(image);
  JXSize to = target;
  // The smaller ratio keeps the result inside target: 200x100 into 100x100 gives r = min(0.5, 1) =
  // 0.5, so 100x50. A source with no area skips this and is stretched to target.
  if (proportionally && size.width > 0 && size.height > 0) {
    const double r = std::min(target.width / size.width, target.height / size.height);
    to = {size.width * r, size.height * r};
  }
  const int w = static_cast<int>(std::lround(to.width));
  const int h = static_cast<int>(std::lround(to.height));
  // A size that rounds to zero or below gives a null image.
  if (w <= 0 || h <= 0) return {};
  QImage out = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  out.setDevicePixelRatio(1);
  return out;
}

QImage scaleImageWithRatio(const QImage& image, double ratio) {
  if (image.isNull()) return {};
  const JXSize size = JXImagePointSize(image);
  return scaleImage(image, {size.width * ratio, size.height * ratio}, false);
}

}  // namespace ZVImageAdditions

void ZVDrawSkinDefaultBackgroundImage(JXCanvas& canvas, const JXRect& r, double s) {
  canvas.save();
  canvas.clipTo(r);
  // The inner area is inset 4 on both sides in x, 5 at y and 2 at the far edge, and the separator
  // divides it. With r = {0, 0, 100, 60} and s = 20: inner is {4, 5, 92, 53}, above = round(60 -
  // 20 - 1) = 39, and below = 53 - 39 = 14.
  const JXRect inner{std::floor(r.x) + 4, std::floor(r.y) + 5, std::ceil(r.width) - 8, std::ceil(r.height) - 7};
  const double above = std::round(std::ceil(r.height) - s - 1);
  const double below = std::round(inner.height) - above;
  // body grows inner by one toward the origin, and outer adds one more on every side. The shadows,
  // outline and edge lines use these rectangles.
  const JXRect body{inner.x - 1, inner.y - 1, inner.width + 1, inner.height + 1};
  const JXRect outer{body.x - 1, body.y - 1, body.width + 2, body.height + 2};

  // The body twice, its shadow a little left and a little right.
  const QColor shadow(128, 128, 128);
  for (double dx : {0.5, -0.5}) {
    canvas.beginShadow({dx, -3}, 3, shadow);
    canvas.fillRect(body, Qt::white);
    canvas.endShadow();
  }

  // Top to bottom in each area.
  QPainter& painter = canvas.painter();
  // Fills area with a grey gradient from top at its upper edge to bottom at its lower edge in Qt
  // coordinates. An empty area is skipped.
  const auto gradient = [&](const JXRect& area, int top, int bottom) {
    if (area.isEmpty()) return;
    const QRectF q = canvas.toQt(area);
    QLinearGradient g(q.topLeft(), q.bottomLeft());
    g.setColorAt(0, QColor(top, top, top));
    g.setColorAt(1, QColor(bottom, bottom, bottom));
    painter.fillRect(q, g);
  };
  gradient({inner.x, s, inner.width, above}, 250, 231);
  gradient({inner.x, inner.y, inner.width, below}, 223, 238);

  const QImage mask = JXBundleImage(QStringLiteral("skin_bg_mask.png"));
  if (!mask.isNull()) {
    canvas.save();
    canvas.clipTo(inner);
    const QRectF q = canvas.toQt(inner);
    QBrush tile(mask);
    // The brush is anchored at the inner area's bottom-left corner in Qt coordinates, so the
    // tiling starts there wherever r lies.
    tile.setTransform(QTransform::fromTranslate(q.left(), q.bottom()));
    painter.fillRect(q, tile);
    canvas.restore();
  }

  painter.save();
  // Antialiasing is off while the outline and the one-unit edge lines are stroked.
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPainterPath outline;
  outline.addRect(QRectF(body.x, body.y, body.width, body.height));
  canvas.strokePath(outline, Qt::white, 0.1);
  // This is black at alpha lround(0.08 * 255) = lround(20.4) = 20.
  const QColor edge(0, 0, 0, static_cast<int>(std::lround(0.08 * 255)));
  const auto line = [&](JXPoint a, JXPoint b) {
    QPainterPath p;
    p.moveTo(a.x, a.y);
    p.lineTo(b.x, b.y);
    canvas.strokePath(p, edge, 1);
  };
  // These are the top, left and right edges of outer; with y up, maxY is the top. The +1 on the
  // top and right lines carries both past the top-right corner point.
  line({outer.x, outer.maxY()}, {outer.maxX() + 1, outer.maxY()});
  line({outer.x, outer.maxY()}, {outer.x, outer.y});
  line({outer.maxX(), outer.maxY() + 1}, {outer.maxX(), outer.y});
  // The painter state is restored first, then the canvas state saved at the start along with its
  // clip to r.
  painter.restore();
  canvas.restore();
}
