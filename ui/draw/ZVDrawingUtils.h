// The drawing toolbox the candidate views, the skin layout engines, the
// animation frames and the helper views share: nine-part images,
// glyph-by-glyph text with fallback fonts, images for the screen's density,
// the first opaque pixel of an image and opaque-pixel bitmaps.
//
// Coordinates are the views' (JXGeometry.h: points, origin at the bottom
// left) unless a method says otherwise; bitmaps read pixel by pixel have
// their origin at the top left. Images are QImage (null = absent); an
// image's point size is its pixel size over its devicePixelRatio. Drawing
// goes to the JXCanvas passed in. Main thread only: the font cache, the
// measuring context and the screen scale are unguarded process-wide state.
#pragma once

#include "ZVBitmap.h"
#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXFonts.h"
#include "platform/draw/JXGeometry.h"

#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <memory>

class ZVDrawingUtils {
 public:
  // The nine parts of `inRect` cut by `centerRect` (relative to the
  // rectangle's origin), numbered column by column: part i lies in column
  // i / 3 (0 left, 1 middle, 2 right) and row i mod 3 (0 bottom, 1 middle,
  // 2 top). Nothing is written when the centre does not fit the rectangle.
  static void rectsOf9PartWithCenterRect(const JXRect& centerRect, const JXRect& inRect,
                                         std::array<JXRect, 9>& outRects);

  // Draws `image` cut by its centre rectangle (image points) into
  // `drawInRect`: corners keep their size; the middle column tiles across
  // with hStyle 1, the middle row tiles down with vStyle 1, any other style
  // stretches. A centre outside the image is clamped to it (or becomes the
  // whole image); parts whose source or target is empty are skipped; every
  // draw is source over.
  static void draw9PatchImage(JXCanvas& canvas, const QImage& image, JXRect withCeterRect, const JXRect& drawInRect,
                              int hStyle, int vStyle);
  // Both styles 0 (stretch).
  static void draw9PatchImage(JXCanvas& canvas, const QImage& image, const JXRect& withCeterRect,
                              const JXRect& drawInRect);
  // All nine parts stretched, negative centre values kept, empty parts
  // not skipped.
  static void draw9PatchImageRep(JXCanvas& canvas, const QImage& image, JXRect withCeterRect, const JXRect& drawInRect);

  // Draws `text` glyph by glyph from `atPoint` (the bottom of the line box)
  // in the attributes' font and colour; a character the font lacks comes
  // from the fallbacks "STHeitiSC-Light" and then "Arial Unicode MS" (the
  // CJK font through the font table), one lacking everywhere draws nothing
  // and takes no room. Invisible (`textVisible` false), nothing is drawn
  // and the text is only measured. Answers the position after the text;
  // (0, 0) for a visible draw without a canvas.
  static JXPoint drawString(JXCanvas* canvas, const QString& text, JXPoint atPoint,
                            const JXTextAttributes& withAttribute, bool textVisible);
  // Releases the fonts the last drawString used and the measuring context.
  static void cleanCachedFonts();

  // A new 8-bit grey image of the whole-number size; null, with the line
  // "Context not created!" on standard error, when it cannot be made.
  static QImage creatGrayContextWithWidth(double width, double height);

  // The first pixel that is not fully transparent in `rect` (image points,
  // origin at the image's top left), rows scanned 5 at a time and then one
  // at a time; in image points. (0, 0) when there is none.
  static JXPoint topUntransparencePointInRect(const JXRect& rect, const QImage& fromImage);

  // Whether a screen has a scale factor above 1 (JXScreens); learnt once for
  // the life of the process. pixelScale: 2 on such a screen, else 1.
  static bool isRetina();
  static int pixelScale();
  // Forgets the learnt screen scale (tests that set screens of their own).
  static void resetScreenScaleForTesting();

  // The image for the screen: the resource `name` of the resources folder
  // (a name without extension means "name.png"), or the file at `path`. A
  // "tiff" file yields its first image, or of its first two images the
  // wider on a double-scale screen (at the density that keeps the narrower
  // one's point size) and the narrower elsewhere; any other file is
  // replaced on a double-scale screen by its "@2x" twin when that exists.
  // Null for an empty or missing path.
  static QImage imageRepAutoFitRetinaWithName(const QString& name);
  static QImage imageRepAutoFitRetinaWithPath(const QString& path);

  // A strip of `intoParts` equal images side by side, cut left to right;
  // the image itself for a count of 1 or less; none when the image is not
  // wider than high.
  static QList<QImage> cropHorizonIcon(const QImage& image, int intoParts);

  // The opaque pixels (alpha not 0) of `image`, at half the pixel size for
  // a double-density image (every second pixel); null for an absent image.
  static std::unique_ptr<ZVBitmap> transparentBitmapForImage(const QImage& image);
};
