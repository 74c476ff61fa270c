/*
 * Every draw goes to painter(), which is the caller's QPainter or, while a shadow is on, a Layer's
 * painter on an offscreen image. Coordinates are flipped by toQt on the way. beginShadow makes the
 * Layer, and endShadow takes it back, composites its shadow and the layer onto the caller's
 * painter, and frees it. The destructor ends a shadow left on.
 */
#include "JXCanvas.h"

#include "JXImages.h"
#include "JXTextMeasurer.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPolygonF>

// The offscreen target of a shadow: the image and its painter, plus the offset, blur and color
// that endShadow needs.
struct JXCanvas::Layer {
  QImage image;
  QPainter painter;
  JXSize offset;
  double blurRadius = 0;
  QColor color;
};

JXCanvas::JXCanvas(QPainter& painter, double height) : m_painter(painter), m_height(height) {}

JXCanvas::~JXCanvas() {
  if (m_layer) endShadow();
}

QPainter& JXCanvas::painter() { return m_layer ? m_layer->painter : m_painter; }

QPainterPath JXCanvas::toQt(const QPainterPath& path) const { return JXFlipTransform(m_height).map(path); }

void JXCanvas::save() { painter().save(); }
void JXCanvas::restore() { painter().restore(); }

void JXCanvas::clipTo(const JXRect& r) { painter().setClipRect(toQt(r), Qt::IntersectClip); }
void JXCanvas::clipTo(const QPainterPath& path) { painter().setClipPath(toQt(path), Qt::IntersectClip); }

void JXCanvas::drawImage(const QImage& image, const JXRect& target, const JXRect& source,
                         QPainter::CompositionMode mode) {
  if (image.isNull()) return;
  double ratio = image.devicePixelRatio();
  double pointHeight = image.height() / ratio;
  // Source points count from the image's bottom, but pixels count from its top. For a
  // 200-pixel-high image at ratio 2, source y 10 and height 20 start at (100 - 10 - 20) * 2 = 140
  // pixels and span 40.
  QRectF pixels(source.x * ratio, (pointHeight - source.y - source.height) * ratio, source.width * ratio,
                source.height * ratio);
  QPainter& p = painter();
  // Restoring the mode keeps it from leaking into later draws.
  QPainter::CompositionMode old = p.compositionMode();
  p.setCompositionMode(mode);
  p.drawImage(toQt(target), image, pixels);
  p.setCompositionMode(old);
}

void JXCanvas::drawImage(const QImage& image, const JXRect& target, QPainter::CompositionMode mode) {
  JXSize size = JXImagePointSize(image);
  drawImage(image, target, JXRect{0, 0, size.width, size.height}, mode);
}

void JXCanvas::fillRect(const JXRect& r, const QColor& color) { painter().fillRect(toQt(r), color); }

void JXCanvas::fillPath(const QPainterPath& path, const QColor& color) { painter().fillPath(toQt(path), color); }

void JXCanvas::strokePath(const QPainterPath& path, const QColor& color, double lineWidth) {
  QPen pen(color);
  pen.setWidthF(lineWidth);
  painter().strokePath(toQt(path), pen);
}

void JXCanvas::fillPolygon(std::span<const JXPoint> points, const QColor& color) {
  QPolygonF polygon;
  for (JXPoint p : points) polygon << toQt(p);
  QPainterPath path;
  path.addPolygon(polygon);
  path.closeSubpath();
  painter().fillPath(path, color);
}

void JXCanvas::drawText(const QString& text, JXPoint origin, const JXTextAttributes& attributes) {
  double descent = JXTextMeasurer::shared().descent(attributes.font);
  // y grows upward, so the baseline lies the descent above the origin: a descent of 3 at y 10 puts
  // it at 13.
  drawTextAtBaseline(text, {origin.x, origin.y + descent}, attributes.font, attributes.color);
}

void JXCanvas::drawTextInRect(const QString& text, const JXRect& rect, const JXTextAttributes& attributes) {
  QPainter& p = painter();
  p.save();
  p.setFont(attributes.font);
  p.setPen(attributes.color);
  p.drawText(toQt(rect), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  p.restore();
}

void JXCanvas::drawTextAtBaseline(const QString& text, JXPoint baseline, const QFont& font, const QColor& color) {
  QPainter& p = painter();
  p.save();
  p.setFont(font);
  p.setPen(color);
  p.drawText(toQt(baseline), text);
  p.restore();
}

void JXCanvas::beginShadow(JXSize offset, double blurRadius, const QColor& color) {
  // A second beginShadow while one is on, or a painter without a device, leaves drawing on the
  // caller's painter.
  if (m_layer) return;
  QPaintDevice* device = m_painter.device();
  if (device == nullptr) return;
  auto layer = std::make_unique<Layer>();
  double ratio = device->devicePixelRatioF();
  layer->image = QImage(QSize(int(std::ceil(device->width() * ratio)), int(std::ceil(device->height() * ratio))),
                        QImage::Format_ARGB32_Premultiplied);
  layer->image.setDevicePixelRatio(ratio);
  layer->image.fill(Qt::transparent);
  layer->offset = offset;
  layer->blurRadius = blurRadius;
  layer->color = color;
  layer->painter.begin(&layer->image);
  layer->painter.setRenderHints(m_painter.renderHints());
  // Copying the world transform and hints makes draws land on the same pixels as without a shadow;
  // the clip is not copied.
  layer->painter.setTransform(m_painter.worldTransform());
  m_layer = std::move(layer);
}

void JXCanvas::endShadow() {
  if (!m_layer) return;
  // Moving the layer out first makes painter() return the caller's painter again, and the layer's
  // painter must end before its image is read.
  std::unique_ptr<Layer> layer = std::move(m_layer);
  layer->painter.end();
  QImage shadow = JXShadowImage(layer->image, layer->blurRadius, layer->color);
  m_painter.save();
  // The layer already holds the world transform's effect, so it is drawn without one. The offset's
  // y is negated because the views' y points up.
  m_painter.resetTransform();
  m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  m_painter.drawImage(QPointF(layer->offset.width, -layer->offset.height), shadow);
  m_painter.drawImage(QPointF(0, 0), layer->image);
  m_painter.restore();
}
