/*
 * Paints the background view: the base class first draws the current animation frame, then the
 * separator line is stroked over it on the same widget.
 */
#include "ZVAnimBackgroundView.h"

#include <QPainter>
#include <QPainterPath>

void ZVAnimBackgroundView::drawSeparator(JXCanvas& canvas) const {
  if (!m_sepLineColor.isValid()) return;
  QPainterPath line;
  line.moveTo(m_sepFP.x, m_sepFP.y);
  line.lineTo(m_sepTP.x, m_sepTP.y);
  canvas.strokePath(line, m_sepLineColor, 1.0);
}

void ZVAnimBackgroundView::paintEvent(QPaintEvent* event) {
  ZVAnimImageView::paintEvent(event);
  QPainter painter(this);
  JXCanvas canvas(painter, double(height()));
  drawSeparator(canvas);
}
