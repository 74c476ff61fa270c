// Image functions of the drawing toolbox: drawing by render modes, centred
// images, the page-arrow triangles, colour functions and small helpers.
// Coordinates are the views' (origin at the bottom left, points); source
// rectangles are in image points with the origin at the image's bottom
// left. Images are QImage (null = absent); a function that "returns the
// same image" returns a QImage sharing its data (same cacheKey()).
#pragma once

#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXGeometry.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// Render modes, one per axis.
enum ZVRenderMode { ZVRenderStretch = 0, ZVRenderTile = 1, ZVRenderFixed = 2 };

// Draws the part `src` of `image` into `dst` by the modes: horizontal mode
// 1 tiles across (ZVImageRenderTiledH), else vertical mode 1 tiles down
// (ZVImageRenderTiledV), else one copy draw where, per axis, mode 0
// stretches the source over the target and another mode draws the source
// at its natural size; with both modes non-zero each axis takes
// min(source, target). Nothing is drawn when a rectangle is empty.
void ZVImageRender(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& dst, int hMode, int vMode);
// Tiles of the source's width from the target's left edge, the last cut to
// the target; each through ZVImageRenderTiledH_.
void ZVImageRenderTiledH(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& dst, int hMode,
                         int vMode);
// One column tile by the vertical mode.
void ZVImageRenderTiledH_(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& tile, int hMode,
                          int vMode);
// The same with the axes exchanged.
void ZVImageRenderTiledV(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& dst, int hMode,
                         int vMode);
void ZVImageRenderTiledV_(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& tile, int hMode,
                          int vMode);
// The non-tiling draw of ZVImageRender with any modes; and fixed on both
// axes.
void ZVImageRenderStretched(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& dst, int hMode,
                            int vMode);
void ZVImageRenderFixed(JXCanvas& canvas, const QImage& image, const JXRect& src, const JXRect& dst, int hMode,
                        int vMode);

// The whole image centred in `rect`, no larger than the rectangle.
void ZVImageRenderInCenterOfRect(JXCanvas& canvas, const QImage& image, const JXRect& rect);

// Page-arrow triangles in `rect` (half = height / 2, mid = y + half):
// pointing left from (x, mid), pointing right from (x + w, mid), each half
// wide and half high.
void ZVFillLeftArrowTriangle(JXCanvas& canvas, const JXRect& rect, const QColor& color);
void ZVFillRightArrowTriangle(JXCanvas& canvas, const JXRect& rect, const QColor& color);

// An image with an alpha channel as it is; one without alpha with the
// pixels of exactly (red, green, blue) (0 to 255) made transparent, drawn
// into a new image of `size` points. Null for an absent image.
QImage ZVImageFilterWithTransparentColor(const QImage& image, QSizeF size, double red, double green, double blue);
// A copy in 8-bit RGB with the fourth byte unused (alpha skipped last).
QImage ZVCopyImageAndConvertTo32BitsPerPixel(const QImage& image);
// The same image for factor 1 (and for an absent one); otherwise a smooth
// copy whose point size is the image's times the factor, rounded up.
QImage ZVImageZoom(const QImage& image, double factor);
// A new image of the same size filled with `color` through the image's
// alpha as mask.
QImage ZVFilterImageWithDstColor(const QImage& image, const QColor& color);
// The colour matrix with rows (1, 0, 0, r), (0, 1, 0, g), (0, 0, 1, b),
// (0, 0, 0, 1): each colour channel gains the colour's component times the
// pixel's alpha (on unpremultiplied values, clamped).
QImage ZVCreateFilterCGImageWithDstColor(const QImage& image, const QColor& color);

// The image file `name` in `folder`.
QImage ZVImageRep(const QString& folder, const QString& name);
// The pixel size the image file at `path` claims, read without decoding;
// (0, 0) when it cannot be read.
QSize ZVImageRealSizeAtPath(const QString& path);

// The name of an alpha-info code 0 to 7 ("kCGImageAlphaNone" ...), else
// "kCGImageAlphaUnknown".
const char* ZVStringAlphaInfo(int code);
// The nearest whole number, plus 1 when it is odd.
double ZVEven(double value);
