// Painting in the views' coordinates (points, origin at the bottom left, y
// upward) onto a QPainter. A view makes one JXCanvas in its paint event
// with its height; every rectangle, point and path it hands over is turned
// into Qt's top-left coordinates here and nowhere else. Images and text come
// out upright.
#pragma once

#include "JXFonts.h"
#include "JXGeometry.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <memory>
#include <span>

class JXCanvas {
 public:
  // `height`: the height in points of the painted area (the view's);
  // y = 0 is its bottom edge. The painter must be active.
  JXCanvas(QPainter& painter, double height);
  ~JXCanvas();
  JXCanvas(const JXCanvas&) = delete;
  JXCanvas& operator=(const JXCanvas&) = delete;

  double height() const { return m_height; }
  // The painter the next draw goes to (the shadow layer while a shadow is
  // on), for what this class does not offer; it paints in Qt's coordinates.
  QPainter& painter();

  QRectF toQt(const JXRect& r) const { return JXToQt(r, m_height); }
  QPointF toQt(JXPoint p) const { return JXToQt(p, m_height); }
  // A path built in the views' coordinates, flipped.
  QPainterPath toQt(const QPainterPath& path) const;

  void save();
  void restore();
  // Narrows the clip to the rectangle or path (views' coordinates). Change
  // the clip only while no shadow is on.
  void clipTo(const JXRect& r);
  void clipTo(const QPainterPath& path);

  // Draws the part `source` of `image` (in image points, origin at the
  // image's bottom left) into `target`, scaled to fit.
  void drawImage(const QImage& image, const JXRect& target, const JXRect& source,
                 QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);
  // The whole image into `target`.
  void drawImage(const QImage& image, const JXRect& target,
                 QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);

  void fillRect(const JXRect& r, const QColor& color);
  void fillPath(const QPainterPath& path, const QColor& color);
  void strokePath(const QPainterPath& path, const QColor& color, double lineWidth);
  void fillPolygon(std::span<const JXPoint> points, const QColor& color);

  // Draws `text` on one line with the bottom-left corner of its line box at
  // `origin`: the baseline lies the font's descent above it (measured with
  // JXTextMeasurer::shared()).
  void drawText(const QString& text, JXPoint origin, const JXTextAttributes& attributes);
  // Draws `text` with its first line's box at the top left of `rect`,
  // wrapped at the rectangle's width and clipped to it.
  void drawTextInRect(const QString& text, const JXRect& rect, const JXTextAttributes& attributes);
  // Draws `text` with its baseline starting at `baseline` (no fallback
  // beyond what Qt's font merging does).
  void drawTextAtBaseline(const QString& text, JXPoint baseline, const QFont& font, const QColor& color);

  // Shadows: between beginShadow and endShadow every draw goes to a clear
  // layer; endShadow puts the layer's drop shadow (the layer's alpha blurred
  // by `blurRadius`, in `color`, moved by `offset` in the views'
  // coordinates: (0, -4) is 4 points down) and then the layer onto the
  // painter, under the painter's clip. Shadows do not nest.
  void beginShadow(JXSize offset, double blurRadius, const QColor& color);
  void endShadow();
  bool shadowOn() const { return m_layer != nullptr; }

 private:
  struct Layer;
  QPainter& m_painter;
  double m_height;
  std::unique_ptr<Layer> m_layer;
};
