/*
 * Holds one row's attributed string and draw offset. Each change repaints the row, and paintEvent
 * draws the string through a y-up canvas.
 */
#include "ZVTextLayer.h"

#include <QPainter>

void ZVTextLayer::setString(const ZVAttributedString& string) {
  if (string == m_string) return;
  m_string = string;
  // A new string starts from the default offset again, so an offset set for the old string is not
  // carried over.
  m_drawOffset = {0, 1};
  update();
}

void ZVTextLayer::setDrawOffset(JXPoint offset) {
  m_drawOffset = offset;
  update();
}

void ZVTextLayer::drawRect(JXCanvas& canvas) const { m_string.draw(canvas, m_drawOffset); }

void ZVTextLayer::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Paints at the layer's presentation opacity, so a running opacity animation shows.
  painter.setOpacity(layer()->presentation().opacity);
  JXCanvas canvas(painter, double(height()));
  drawRect(canvas);
}
