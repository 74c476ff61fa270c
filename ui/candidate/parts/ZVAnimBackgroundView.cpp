#include "ZVAnimBackgroundView.h"

#include <QPainter>
#include <QPainterPath>

void ZVAnimBackgroundView::drawSeparator(JXCanvas& canvas) const {
  if (!sepLineColor_.isValid()) return;
  QPainterPath line;
  line.moveTo(sepFP_.x, sepFP_.y);
  line.lineTo(sepTP_.x, sepTP_.y);
  canvas.strokePath(line, sepLineColor_, 1.0);
}

void ZVAnimBackgroundView::paintEvent(QPaintEvent* event) {
  ZVAnimImageView::paintEvent(event);
  QPainter painter(this);
  JXCanvas canvas(painter, double(height()));
  drawSeparator(canvas);
}
