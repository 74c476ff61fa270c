/*
 * Draws nine-part images, draws and measures text glyph by glyph, picks images by screen density
 * and scans image pixels. A nine-part draw clamps the centre, cuts source and target with
 * rectsOf9PartWithCenterRect, then tiles or stretches each part in drawNinePart. drawString fills
 * the three font slots in g_slots, and cleanCachedFonts empties them again. The screen scale is
 * read once and kept in g_screenScale until resetScreenScaleForTesting.
 */
#include "ZVDrawingUtils.h"

#include "platform/draw/JXImages.h"
#include "platform/window/JXScreens.h"

#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// More tiles than this in one direction are not drawn: a source part a
// fraction of a point wide would otherwise mean millions of draws.
constexpr int kMaxTiles = 4096;

// A cache entry that drawString reuses while the name matches and the font is valid.
struct FontSlot {
  QString name;
  QRawFont text;  // made at the size current when the slot was filled
};

// Slot 0 takes its name from the attributes' font family, so this first entry is never read.
const QString kFallbackNames[3] = {QString(), QStringLiteral("STHeitiSC-Light"), QStringLiteral("Arial Unicode MS")};

std::array<FontSlot, 3> g_slots;
// How many slots the last drawString filled; cleanCachedFonts resets that many.
int g_slotsUsed = 0;
QImage g_measuringContext;
// -1 means the scale has not been read yet.
double g_screenScale = -1;

// Tiles of `source` extent over `target` extent: their count and the
// extent of the last one.
int tileCount(double target, double source) {
  // The count is whole tiles plus one when a part is left over. For target 10 and source 3 that is
  // 3 + 1 = 4, and drawNinePart clips the last tile to 1. A source under 1 truncates to 0, so fmod
  // is used instead of %.
  long whole = long(target / source);
  long t = long(target), s = long(source);
  bool remainder = s > 0 ? (t % s) != 0 : std::fmod(target, source) != 0;
  return int(std::min<long>(whole + (remainder ? 1 : 0), kMaxTiles));
}

void drawNinePart(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& dst, int i, int hStyle,
                  int vStyle) {
  // Parts 3–5 form the middle column and tile across; parts 1, 4 and 7 form the middle row and
  // tile down. The centre, part 4, can tile both ways.
  bool tileAcross = i / 3 == 1 && hStyle == 1;
  bool tileDown = i % 3 == 1 && vStyle == 1;
  int nx = tileAcross ? tileCount(dst.width, src.width) : 1;
  int ny = tileDown ? tileCount(dst.height, src.height) : 1;
  for (int row = 0; row < ny; ++row) {
    double ty = dst.y + row * (tileDown ? src.height : 0);
    // The last tile is clipped to the target, and its source is cut to the same height so it shows
    // unscaled. Target 10 with source 3 gives rows at 0, 3, 6 and 9, the last one 1 high.
    double th = tileDown ? std::min(src.height, dst.maxY() - ty) : dst.height;
    double sh = tileDown ? th : src.height;
    for (int col = 0; col < nx; ++col) {
      double tx = dst.x + col * (tileAcross ? src.width : 0);
      double tw = tileAcross ? std::min(src.width, dst.maxX() - tx) : dst.width;
      double sw = tileAcross ? tw : src.width;
      // Rounding can count a tile that has nothing left. Target 10.5 and source 3.5 truncate to 10
      // % 3 ≠ 0, which gives 4 tiles, but 3 × 3.5 already fills the target.
      if (tw <= 0 || th <= 0) continue;
      canvas.drawImage(image, JXRect{tx, ty, tw, th}, JXRect{src.x, src.y, sw, sh});
    }
  }
}

// Step 1 of the nine-part drawing: the centre kept inside the image.
JXRect clampCenter(JXRect c, JXSize size, bool clampNegatives) {
  // draw9PatchImage passes true here; draw9PatchImageRep passes false.
  if (clampNegatives) {
    c.x = std::max(c.x, 0.0);
    c.y = std::max(c.y, 0.0);
    c.width = std::max(c.width, 0.0);
    c.height = std::max(c.height, 0.0);
  }
  const JXRect whole{0, 0, size.width, size.height};
  // A centre that overruns the right edge is cut to end at it. With width 20, x 15 and width 10
  // becomes width 5; x 25 becomes the whole image.
  if (size.width < c.x + c.width) {
    if (c.x < size.width) {
      c.width = size.width - c.x;
    } else {
      c = whole;
    }
  }
  if (size.height < c.y + c.height) {
    if (c.y < size.height) {
      c.height = size.height - c.y;
    } else {
      c = whole;
    }
  }
  return c;
}

struct NineParts {
  std::array<JXRect, 9> source{}, target{};
};

NineParts nineParts(JXRect center, JXSize size, const JXRect& target) {
  NineParts parts;
  double left = center.x, bottom = center.y;
  // The borders are the parts outside the centre. A 30×20 image with centre {10, 5, 10, 8} has
  // left 10, right 10, bottom 5 and top 7.
  double right = size.width - center.x - center.width, top = size.height - center.y - center.height;
  ZVDrawingUtils::rectsOf9PartWithCenterRect(center, {0, 0, size.width, size.height}, parts.source);
  double dw = target.width - left - right, dh = target.height - bottom - top;
  // The target centre keeps the borders at their image size. If the target is narrower than left +
  // right, the middle column is 0 and the right column shrinks: width 15 leaves the right column 5
  // wide. If the target is narrower than the left border, nothing is written and every target part
  // stays an empty rect.
  JXRect targetCenter{left, bottom, dw > 0 ? dw : 0, dh > 0 ? dh : 0};
  ZVDrawingUtils::rectsOf9PartWithCenterRect(targetCenter, target, parts.target);
  return parts;
}

// The font's own glyphs, without Qt's merging of other fonts.
QRawFont ownRawFont(QFont font) {
  // Without merging, a missing character maps to glyph 0 and is not substituted by Qt, which is
  // what lets drawString try the fallback slots.
  font.setStyleStrategy(QFont::NoFontMerging);
  return QRawFont::fromFont(font);
}

// A fallback slot's font: its name through the font table.
QRawFont rawFontFor(const QString& name, double size) { return ownRawFont(JXFont(name, size)); }

}  // namespace

void ZVDrawingUtils::rectsOf9PartWithCenterRect(const JXRect& c, const JXRect& r, std::array<JXRect, 9>& outRects) {
  // On this return `outRects` keeps whatever it held before.
  if (r.width < c.x + c.width || r.height < c.y + c.height) return;
  // The four column edges; the centre's x and width are offsets from `r`'s origin.
  const double xs[4] = {r.x, r.x + c.x, r.x + c.x + c.width, r.x + r.width};
  const double ys[4] = {r.y, r.y + c.y, r.y + c.y + c.height, r.y + r.height};
  for (int i = 0; i < 9; ++i) {
    int col = i / 3, row = i % 3;
    outRects[size_t(i)] = {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
  }
}

void ZVDrawingUtils::draw9PatchImage(JXCanvas& canvas, const QImage& image, JXRect withCeterRect,
                                     const JXRect& drawInRect, int hStyle, int vStyle) {
  if (image.isNull()) return;
  JXSize size = JXImagePointSize(image);
  NineParts parts = nineParts(clampCenter(withCeterRect, size, true), size, drawInRect);
  for (int i = 0; i < 9; ++i) {
    const JXRect& src = parts.source[size_t(i)];
    const JXRect& dst = parts.target[size_t(i)];
    // The empty check also keeps a zero source width from reaching tileCount's divisions.
    if (src.width == 0 || src.height == 0 || dst.width == 0 || dst.height == 0) continue;
    drawNinePart(canvas, image, src, dst, i, hStyle, vStyle);
  }
}

void ZVDrawingUtils::draw9PatchImage(JXCanvas& canvas, const QImage& image, const JXRect& withCeterRect,
                                     const JXRect& drawInRect) {
  draw9PatchImage(canvas, image, withCeterRect, drawInRect, 0, 0);
}

void ZVDrawingUtils::draw9PatchImageRep(JXCanvas& canvas, const QImage& image, JXRect withCeterRect,
                                        const JXRect& drawInRect) {
  if (image.isNull()) return;
  JXSize size = JXImagePointSize(image);
  NineParts parts = nineParts(clampCenter(withCeterRect, size, false), size, drawInRect);
  // Every part is drawn stretched, even an empty one.
  for (int i = 0; i < 9; ++i) canvas.drawImage(image, parts.target[size_t(i)], parts.source[size_t(i)]);
}

JXPoint ZVDrawingUtils::drawString(JXCanvas* canvas, const QString& text, JXPoint atPoint,
                                   const JXTextAttributes& withAttribute, bool textVisible) {
  if (textVisible && canvas == nullptr) return {};
  // Made on the first measuring call and kept until cleanCachedFonts.
  if (!textVisible && g_measuringContext.isNull()) g_measuringContext = creatGrayContextWithWidth(1, 1);
  const QFont& font = withAttribute.font;
  double size = JXFontSize(font);

  // The text's characters (a surrogate pair counts as one) and, per slot,
  // their glyphs.
  QList<uint> chars = text.toUcs4();
  std::array<QList<quint32>, 3> glyphs;
  int tried = 0;
  for (int slot = 0; slot < 3; ++slot) {
    QString name = slot == 0 ? font.family() : kFallbackNames[slot];
    FontSlot& cached = g_slots[size_t(slot)];
    // The cache is keyed by name alone; the pixel size is set again for each glyph below.
    if (cached.name != name || !cached.text.isValid()) {
      cached.name = name;
      cached.text = slot == 0 ? ownRawFont(font) : rawFontFor(name, size);
    }
    tried = slot + 1;
    bool all = true;
    glyphs[size_t(slot)].resize(chars.size());
    for (qsizetype i = 0; i < chars.size(); ++i) {
      quint32 glyph = 0;
      if (cached.text.isValid()) {
        // Each code point becomes its own string so it is looked up alone, a surrogate pair
        // included.
        QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&chars[i]), 1);
        QList<quint32> indexes = cached.text.glyphIndexesForString(one);
        glyph = indexes.isEmpty() ? 0 : indexes.front();
      }
      glyphs[size_t(slot)][i] = glyph;
      if (glyph == 0) all = false;
    }
    // The scan stops at the first slot that has every character, so later slots are neither loaded
    // nor searched. For "a中" with a Latin-only font, slot 1 is tried, and if it covers both
    // characters, tried is 2.
    if (all) break;
  }
  g_slotsUsed = tried;

  // The baseline sits the first slot's descent above atPoint.y: y 100 with descent 3 gives 103.
  double descent = g_slots[0].text.isValid() ? g_slots[0].text.descent() : 0;
  double baseline = atPoint.y + descent;
  double x = atPoint.x;
  for (qsizetype i = 0; i < chars.size(); ++i) {
    // The first slot with a nonzero glyph for a character draws it. A character missing from every
    // slot adds no width.
    for (int slot = 0; slot < tried; ++slot) {
      quint32 glyph = glyphs[size_t(slot)][i];
      if (glyph == 0) continue;
      QRawFont glyphFont = g_slots[size_t(slot)].text;
      // The size is set on a local QRawFont, so the cached slot stays unchanged.
      glyphFont.setPixelSize(size);
      QList<quint32> one{glyph};
      QList<QPointF> advances = glyphFont.advancesForGlyphIndexes(one);
      if (textVisible) {
        QGlyphRun run;
        run.setRawFont(glyphFont);
        run.setGlyphIndexes(one);
        run.setPositions({QPointF(0, 0)});
        QPainter& painter = canvas->painter();
        // Saving and restoring keeps the pen change off the canvas's painter.
        painter.save();
        painter.setPen(withAttribute.color);
        painter.drawGlyphRun(canvas->toQt(JXPoint{x, baseline}), run);
        painter.restore();
      }
      // x moves by the advance whether or not the glyph is drawn, so measuring gives the same
      // width as drawing.
      x += advances.isEmpty() ? 0 : advances.front().x();
      break;
    }
  }
  return {x, atPoint.y};
}

void ZVDrawingUtils::cleanCachedFonts() {
  // Only the first g_slotsUsed slots are reset, and the next drawString loads them again.
  for (int slot = 0; slot < g_slotsUsed && slot < 3; ++slot) g_slots[size_t(slot)] = FontSlot();
  g_slotsUsed = 0;
  g_measuringContext = QImage();
}

QImage ZVDrawingUtils::creatGrayContextWithWidth(double width, double height) {
  // The size is truncated: 2.9 × 3.7 gives a 2 × 3 image.
  double w = std::trunc(width), h = std::trunc(height);
  QImage context;
  if (w >= 1 && h >= 1 && w <= kJXMaxImageSide && h <= kJXMaxImageSide) {
    context = QImage(int(w), int(h), QImage::Format_Grayscale8);
  }
  if (context.isNull()) {
    std::fputs("Context not created!\n", stderr);
    return {};
  }
  // A new QImage is not initialised, so it is filled with 0 (black).
  context.fill(0);
  return context;
}

JXPoint ZVDrawingUtils::topUntransparencePointInRect(const JXRect& rect, const QImage& fromImage) {
  if (fromImage.isNull()) return {};
  QImage bitmap = fromImage.convertToFormat(QImage::Format_ARGB32);
  int pw = bitmap.width(), ph = bitmap.height();
  double pointWidth = JXImagePointSize(fromImage).width;
  // Pixels per point: a 200-pixel image 100 points wide gives 2. The rect is scaled to pixels only
  // when this is above 1.
  double s = pointWidth > 0 ? pw / pointWidth : 1;
  JXRect r = rect;
  if (s > 1) r = {rect.x * s, rect.y * s, rect.width * s, rect.height * s};
  long y0 = long(r.y), x0 = long(r.x);
  long yEnd = y0 + long(std::min<double>(r.height, ph));
  long xEnd = x0 + long(std::min<double>(r.width, pw));
  auto opaqueColumn = [&](long y) -> long {
    if (y < 0 || y >= ph) return -1;
    const auto* line = reinterpret_cast<const QRgb*>(bitmap.constScanLine(int(y)));
    // The row scan starts at x 0 or later and includes xEnd, stopping at the image width.
    for (long x = std::max(x0, 0L); x <= xEnd && x < pw; ++x) {
      if (qAlpha(line[x]) != 0) return x;
    }
    return -1;
  };
  long step = 5, previous = y0;
  for (long y = y0; y <= yEnd;) {
    long column = opaqueColumn(y);
    if (column >= 0) {
      // A hit on the first row is returned at once, since the rect has no earlier row.
      if (step == 5 && y != y0) {
        // Found by the coarse scan: go back and walk row by row.
        step = 1;
        y = previous + 4;
        continue;
      }
      JXPoint found{double(column), double(y)};
      // The result is converted back from pixels to points.
      if (s > 1) found = {found.x / s, found.y / s};
      return found;
    }
    previous = y;
    y += step;
  }
  // No opaque pixel gives (0, 0), the same value as a hit at the origin.
  return {};
}

bool ZVDrawingUtils::isRetina() {
  if (g_screenScale == -1) g_screenScale = JXScreens::densityFactor();
  return g_screenScale > 1;
}

// Any scale above 1 counts as 2.
int ZVDrawingUtils::pixelScale() { return isRetina() ? 2 : 1; }

void ZVDrawingUtils::resetScreenScaleForTesting() { g_screenScale = -1; }

QImage ZVDrawingUtils::imageRepAutoFitRetinaWithName(const QString& name) {
  return imageRepAutoFitRetinaWithPath(JXBundleImagePath(name));
}

QImage ZVDrawingUtils::imageRepAutoFitRetinaWithPath(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
  // The suffix is lowercased, so "TIFF" matches but "tif" does not.
  if (QFileInfo(path).suffix().toLower() == u"tiff") {
    QList<QImage> reps = JXImagesFromFile(path);
    if (reps.isEmpty()) return {};
    if (reps.size() < 2) return reps.front();
    const QImage& a = reps[0];
    const QImage& b = reps[1];
    // With equal widths `a` is the narrower one, and `b` serves a double-scale screen.
    bool aWider = a.width() > b.width();
    if (!isRetina()) return aWider ? b : a;
    QImage wider = aWider ? a : b;
    const QImage& narrower = aWider ? b : a;
    if (narrower.width() > 0 && wider.width() > narrower.width()) {
      // This keeps the narrower image's point size: 64 pixels over 32 gives ratio 2, and 64 / 2 is
      // 32 points.
      wider.setDevicePixelRatio(double(wider.width()) / narrower.width());
    }
    return wider;
  }
  if (isRetina()) {
    QString twin = JXDoubleDensityPath(path);
    if (QFileInfo(twin).isFile()) return JXImageFromFile(twin);
  }
  return JXImageFromFile(path);
}

QList<QImage> ZVDrawingUtils::cropHorizonIcon(const QImage& image, int intoParts) {
  // A count of 1 or less returns the image as it is, even a null one.
  if (intoParts <= 1) return {image};
  if (image.isNull() || image.width() <= image.height()) return {};
  QList<QImage> parts;
  // The width is divided in whole pixels, so the rest is dropped: 100 pixels in 3 parts gives
  // three slices of 33.
  int sliceWidth = image.width() / intoParts;
  for (int i = 0; i < intoParts; ++i) {
    QImage slice = image.copy(i * sliceWidth, 0, sliceWidth, image.height());
    // Each slice keeps the strip's density, so its point size stays proportional.
    slice.setDevicePixelRatio(image.devicePixelRatio());
    parts.append(slice);
  }
  return parts;
}

std::unique_ptr<ZVBitmap> ZVDrawingUtils::transparentBitmapForImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  QImage bitmap = image.convertToFormat(QImage::Format_ARGB32);
  // Any image with more pixels than points is sampled at step 2, whatever its ratio.
  bool doubleDensity = JXImagePointSize(image).width < bitmap.width();
  int step = doubleDensity ? 2 : 1;
  // Odd sizes lose their last pixel: 101 / 2 = 50.
  auto matrix = std::make_unique<ZVBitmap>(bitmap.width() / step, bitmap.height() / step);
  for (int y = 0; y < matrix->bitRows(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y * step));
    for (int x = 0; x < matrix->bitCols(); ++x) {
      // The matrix starts zeroed, so only opaque pixels need setting.
      if (qAlpha(line[x * step]) != 0) matrix->setBit(true, x, y);
    }
  }
  return matrix;
}
