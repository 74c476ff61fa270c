#include "ZVTextLayer.h"

#include <QPainter>

void ZVTextLayer::setString(const ZVAttributedString& string) {
  if (string == string_) return;
  string_ = string;
  drawOffset_ = {0, 1};
  update();
}

void ZVTextLayer::setDrawOffset(JXPoint offset) {
  drawOffset_ = offset;
  update();
}

void ZVTextLayer::drawRect(JXCanvas& canvas) const { string_.draw(canvas, drawOffset_); }

void ZVTextLayer::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setOpacity(layer()->presentation().opacity);
  JXCanvas canvas(painter, double(height()));
  drawRect(canvas);
}
