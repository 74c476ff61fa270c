// Drawing pieces of the input method's windows: fitting and covering a
// picture into a size, plain resizing, and the default candidate-window
// background that the PC-skin view draws when its skin has no picture.
// Sizes are in points; images come back with density 1. Main thread only.
#pragma once

#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXGeometry.h"

#include <QImage>

namespace ZVNiceScaling {

// The largest size with `source`'s aspect ratio inside `target`.
JXSize scaledSizeToFit(JXSize source, JXSize target);
// The smallest size with `source`'s aspect ratio covering `target`.
JXSize scaledSizeToCover(JXSize source, JXSize target);

// A picture of `target`'s size with `image` drawn at its fit size,
// centred; `box`: on white, outlined in black. Null for a null image.
QImage scaledImageToFitSize(const QImage& image, JXSize target, bool box = false);
// A picture of `target`'s size covered by `image` at its cover size, placed
// by `align`: 0 centre, 1 top, 2 top left, 3 top right, 4 left, 5 bottom,
// 6 bottom left, 7 bottom right, 8 right; any other value as 6.
QImage scaledImageToCoverSize(const QImage& image, JXSize target, bool box = false, int align = 0);
// Where the covering picture's bottom-left corner goes (y up).
JXPoint coverOrigin(int align, JXSize scaled, JXSize target);

}  // namespace ZVNiceScaling

namespace ZVImageAdditions {

// A copy resized to `target` (rounded), or, when `proportionally`, by the
// smaller of the two ratios. Null for a null image.
QImage scaleImage(const QImage& image, JXSize target, bool proportionally);
// A copy resized by `ratio` (rounded).
QImage scaleImageWithRatio(const QImage& image, double ratio);

}  // namespace ZVImageAdditions

// The default candidate-window background in `rect` with the separator at
// height `separatorY`: a white body with a soft doubled shadow, a light
// grey gradient above the separator (250 to 231, top to bottom) and a darker
// one below it (223 to 238), the resource "skin_bg_mask.png" tiled over
// them, a hairline white outline and faint edge lines.
void ZVDrawSkinDefaultBackgroundImage(JXCanvas& canvas, const JXRect& rect, double separatorY);
