/*
 * Draws image regions onto a JXCanvas by per-axis render modes and makes derived images.
 * ZVImageRender dispatches to horizontal tiling, vertical tiling or one stretched copy. The two
 * tilers cut the target into tiles no wider (or taller) than the source and hand each tile to a
 * per-tile function, which may call the other tiler for the second axis, so the two recurse into
 * each other when both axes tile. Every mode-based draw ends in copyDraw. The remaining functions
 * transform QImages pixel by pixel or through QPainter, carrying the device pixel ratio over to
 * the result.
 */
#include "ZVImageFunctions.h"

#include "platform/draw/JXImages.h"

#include <QDir>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Upper bound on tiles per axis, so a tiny source over a huge target cannot loop without limit;
// past it, the far part of the target stays undrawn.
constexpr int kMaxTiles = 4096;

// Source composition replaces the target pixels, alpha included, instead of blending over them;
// empty rectangles draw nothing.
void copyDraw(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& dst) {
  if (src.isEmpty() || dst.isEmpty()) return;
  canvas.drawImage(image, dst, src, QPainter::CompositionMode_Source);
}

// Only an exactly zero width or height counts here.
bool emptyExtent(const JXRect& r) { return r.width == 0 || r.height == 0; }

}  // namespace

// Horizontal tiling takes priority: with both modes 1 the horizontal tiler starts and its tiles
// are then tiled vertically.
void ZVImageRender(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& dst, int hMode, int vMode) {
  if (image.isNull() || emptyExtent(src) || emptyExtent(dst)) return;
  if (hMode == ZVRenderTile) {
    ZVImageRenderTiledH(canvas, image, src, dst, hMode, vMode);
  } else if (vMode == ZVRenderTile) {
    ZVImageRenderTiledV(canvas, image, src, dst, hMode, vMode);
  } else {
    ZVImageRenderStretched(canvas, image, src, dst, hMode, vMode);
  }
}

void ZVImageRenderStretched(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& dst, int hMode,
                            int vMode) {
  // Example: src 10 x 10, dst 40 x 20, hMode 2, vMode 0: d becomes 10 x 20, natural width and
  // stretched height. With both modes non-zero the same rectangles draw 10 x 10 unscaled at dst's
  // origin.
  JXRect s = src, d = dst;
  if (hMode != 0 && vMode != 0) {
    s.width = d.width = std::min(src.width, dst.width);
    s.height = d.height = std::min(src.height, dst.height);
  } else {
    if (hMode != 0) d.width = src.width;
    if (vMode != 0) d.height = src.height;
  }
  copyDraw(canvas, image, s, d);
}

// Ignores the modes passed in and forces fixed on both axes.
void ZVImageRenderFixed(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& dst, int, int) {
  ZVImageRenderStretched(canvas, image, src, dst, ZVRenderFixed, ZVRenderFixed);
}

void ZVImageRenderTiledH(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& dst, int hMode,
                         int vMode) {
  // Guards the division below against zero and negative source widths.
  if (src.width <= 0) return;
  if (dst.width <= src.width) {
    ZVImageRenderTiledH_(canvas, image, src, dst, hMode, vMode);
    return;
  }
  // Example: dst.x 10, width 100, source width 30: last = 3, tiles at 10, 40, 70 and 100 with
  // widths 30, 30, 30 and 10. The inclusive bound adds the remainder tile; the break drops it when
  // the width divides exactly.
  long last = std::min<long>(long(dst.width / src.width), kMaxTiles);
  for (long k = 0; k <= last; ++k) {
    double x = dst.x + k * src.width;
    double w = std::min(src.width, dst.maxX() - x);
    if (w <= 0) break;
    ZVImageRenderTiledH_(canvas, image, src, JXRect{x, dst.y, w, dst.height}, hMode, vMode);
  }
}

// Every tile that reaches here is at most the source's width, so when the vertical tiler comes
// back into ZVImageRenderTiledV_ its horizontal tile case falls through to a fixed crop instead of
// tiling again.
void ZVImageRenderTiledH_(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& tile, int hMode,
                          int vMode) {
  switch (vMode) {
    // Tiling down is needed only when the tile is taller than the source; otherwise it is the same
    // as a fixed crop.
    case ZVRenderTile:
      if (src.height < tile.height) {
        ZVImageRenderTiledV(canvas, image, src, tile, hMode, vMode);
        return;
      }
      [[fallthrough]];
    // Copies from the source's origin corner unscaled, cut to whichever of source and tile is
    // smaller on each axis.
    case ZVRenderFixed: {
      double w = std::min(src.width, tile.width), h = std::min(src.height, tile.height);
      copyDraw(canvas, image, {src.x, src.y, w, h}, {tile.x, tile.y, w, h});
      return;
    }
    // The tile height is stretched; for horizontal tiling the source is cut to the tile's width,
    // for fixed the target narrows to the source width, and for stretch both keep their full
    // sizes.
    case ZVRenderStretch: {
      JXRect s{src.x, src.y, src.width, src.height}, d = tile;
      if (hMode == ZVRenderTile) {
        s.width = tile.width;
      } else if (hMode == ZVRenderFixed) {
        d.width = src.width;
      }
      copyDraw(canvas, image, s, d);
      return;
    }
    // Mode values outside the three draw nothing.
    default:
      return;
  }
}

// Mirror of ZVImageRenderTiledH on the vertical axis; tiles start at dst.y and advance by the
// source height.
void ZVImageRenderTiledV(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& dst, int hMode,
                         int vMode) {
  if (src.height <= 0) return;
  if (dst.height <= src.height) {
    ZVImageRenderTiledV_(canvas, image, src, dst, hMode, vMode);
    return;
  }
  long last = std::min<long>(long(dst.height / src.height), kMaxTiles);
  for (long k = 0; k <= last; ++k) {
    double y = dst.y + k * src.height;
    double h = std::min(src.height, dst.maxY() - y);
    if (h <= 0) break;
    ZVImageRenderTiledV_(canvas, image, src, JXRect{dst.x, y, dst.width, h}, hMode, vMode);
  }
}

void ZVImageRenderTiledV_(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& tile, int hMode,
                          int vMode) {
  switch (hMode) {
    case ZVRenderTile:
      if (src.width < tile.width) {
        ZVImageRenderTiledH(canvas, image, src, tile, hMode, vMode);
        return;
      }
      [[fallthrough]];
    case ZVRenderFixed: {
      double w = std::min(src.width, tile.width), h = std::min(src.height, tile.height);
      copyDraw(canvas, image, {src.x, src.y, w, h}, {tile.x, tile.y, w, h});
      return;
    }
    case ZVRenderStretch: {
      JXRect s{src.x, src.y, src.width, src.height}, d = tile;
      if (vMode == ZVRenderTile) {
        s.height = tile.height;
      } else if (vMode == ZVRenderFixed) {
        d.height = src.height;
      }
      copyDraw(canvas, image, s, d);
      return;
    }
    default:
      return;
  }
}

// Each axis is clamped separately, so a 30 x 10 image in a 20 x 20 rect is drawn 20 x 10 at (x, y
// + 5): squeezed horizontally and centred vertically.
void ZVImageRenderInCenterOfRect(JXCanvas& canvas, const QImage& image, const JXRect& rect) {
  if (image.isNull() || !(rect.width > 0 && rect.height > 0)) return;
  JXSize size = JXImagePointSize(image);
  double dw = std::min(rect.width, size.width), dh = std::min(rect.height, size.height);
  canvas.drawImage(image, JXRect{rect.x + (rect.width - dw) / 2, rect.y + (rect.height - dh) / 2, dw, dh});
}

void ZVFillLeftArrowTriangle(JXCanvas& canvas, const JXRect& r, const QColor& color) {
  if (!(r.width > 0 && r.height > 0)) return;
  // Example: r = (0, 0, 8, 10): half 5, mid 5; tip (0, 5), base from (5, 2.5) to (5, 7.5). The
  // width only has to be positive.
  double half = r.height / 2, mid = r.y + half;
  const std::array<JXPoint, 3> points{{{r.x, mid}, {r.x + half, mid + half / 2}, {r.x + half, mid - half / 2}}};
  canvas.fillPolygon(points, color);
}

void ZVFillRightArrowTriangle(JXCanvas& canvas, const JXRect& r, const QColor& color) {
  if (!(r.width > 0 && r.height > 0)) return;
  // Same shape mirrored, with the tip on the right edge and the base half to its left.
  double half = r.height / 2, mid = r.y + half;
  const std::array<JXPoint, 3> points{
      {{r.maxX(), mid}, {r.maxX() - half, mid + half / 2}, {r.maxX() - half, mid - half / 2}}};
  canvas.fillPolygon(points, color);
}

QImage ZVImageFilterWithTransparentColor(const QImage& image, QSizeF size, double red, double green, double blue) {
  if (image.isNull()) return {};
  // An image that already has alpha is returned unchanged, without any resizing to `size`.
  if (image.hasAlphaChannel()) return image;
  QImage rgb = image.format() == QImage::Format_RGBX8888 ? image : ZVCopyImageAndConvertTo32BitsPerPixel(image);
  QImage masked = rgb.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < masked.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
    for (int x = 0; x < masked.width(); ++x) {
      // Channels are compared as doubles, so only whole-number arguments can match; matching
      // pixels become 0, fully transparent black.
      if (qRed(line[x]) == red && qGreen(line[x]) == green && qBlue(line[x]) == blue) line[x] = 0;
    }
  }
  double ratio = image.devicePixelRatio();
  // Example: size 10.2 x 5 points at ratio 2 gives ceil(20.4) x 10 = 21 x 10 pixels.
  QSize pixels(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
  // An empty or oversized pixel size yields a null image.
  if (pixels.isEmpty() || pixels.width() > kJXMaxImageSide || pixels.height() > kJXMaxImageSide) return {};
  QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), masked);
  painter.end();
  result.setDevicePixelRatio(ratio);
  return result;
}

QImage ZVCopyImageAndConvertTo32BitsPerPixel(const QImage& image) {
  if (image.isNull()) return {};
  QImage copy(image.size(), QImage::Format_RGBX8888);
  // Black backing: transparent areas of the source come out black, since the target format keeps
  // no alpha.
  copy.fill(Qt::black);
  QPainter painter(&copy);
  QImage source = image;
  // QPainter draws an image at its device-independent size, so a ratio of 1 makes the draw copy
  // pixel for pixel; the original ratio is put back on the copy afterwards.
  source.setDevicePixelRatio(1);
  painter.drawImage(0, 0, source);
  painter.end();
  copy.setDevicePixelRatio(image.devicePixelRatio());
  return copy;
}

QImage ZVImageZoom(const QImage& image, double factor) {
  if (factor == 1 || image.isNull()) return image;
  JXSize size = JXImagePointSize(image);
  double ratio = image.devicePixelRatio();
  // Example: 10 x 7 points, factor 1.5, ratio 2: w 15, h ceil(10.5) = 11, scaled to 30 x 22
  // pixels.
  double w = std::ceil(size.width * factor), h = std::ceil(size.height * factor);
  // The negated test also rejects NaN and a result below one point; too large a result gives null.
  if (!(w >= 1 && h >= 1) || w * ratio > kJXMaxImageSide || h * ratio > kJXMaxImageSide) return {};
  QImage zoomed = image.scaled(int(w * ratio), int(h * ratio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  zoomed.setDevicePixelRatio(ratio);
  return zoomed;
}

QImage ZVFilterImageWithDstColor(const QImage& image, const QColor& color) { return JXTintedImage(image, color); }

QImage ZVCreateFilterCGImageWithDstColor(const QImage& image, const QColor& color) {
  if (image.isNull()) return {};
  QImage result = image.convertToFormat(QImage::Format_ARGB32);
  QColor rgb = color.toRgb();
  const double add[3] = {rgb.redF(), rgb.greenF(), rgb.blueF()};
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      QRgb p = line[x];
      int a = qAlpha(p);
      // The gain multiplies alpha on the 0 to 255 scale, so an opaque pixel with component 0.5
      // gains lround(127.5) = 128; red 100 at alpha 200 with a red component of 1.0 becomes 300,
      // clamped to 255. Alpha itself is kept.
      auto channel = [&](int value, double gain) { return std::clamp(int(std::lround(value + gain * a)), 0, 255); };
      line[x] = qRgba(channel(qRed(p), add[0]), channel(qGreen(p), add[1]), channel(qBlue(p), add[2]), a);
    }
  }
  result.setDevicePixelRatio(image.devicePixelRatio());
  return result;
}

QImage ZVImageRep(const QString& folder, const QString& name) { return JXImageFromFile(QDir(folder).filePath(name)); }

QSize ZVImageRealSizeAtPath(const QString& path) {
  QImageReader reader(path);
  QSize size = reader.size();
  return size.isValid() ? size : QSize(0, 0);
}

const char* ZVStringAlphaInfo(int code) {
  static const char* const kNames[] = {
      "kCGImageAlphaNone",  "kCGImageAlphaPremultipliedLast", "kCGImageAlphaPremultipliedFirst", "kCGImageAlphaLast",
      "kCGImageAlphaFirst", "kCGImageAlphaNoneSkipLast",      "kCGImageAlphaNoneSkipFirst",      "kCGImageAlphaOnly",
  };
  // Codes outside the eight table entries fall back to the unknown name.
  return code >= 0 && code < 8 ? kNames[code] : "kCGImageAlphaUnknown";
}

double ZVEven(double value) {
  // std::round rounds halves away from zero: 2.5 gives 3 then 4, 2.4 gives 2, and -3 has fmod -1,
  // so it becomes -2.
  double nearest = std::round(value);
  return std::fmod(nearest, 2) != 0 ? nearest + 1 : nearest;
}
