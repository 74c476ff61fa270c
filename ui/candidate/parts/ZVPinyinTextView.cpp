#include "ZVPinyinTextView.h"

#include "platform/draw/JXFonts.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

ZVPinyinTextView::ZVPinyinTextView(QWidget* parent) : QWidget(parent) {}

JXTextAttributes ZVPinyinTextView::attributes() const {
  JXTextAttributes a;
  if (font_) a.font = *font_;
  if (color_) a.color = *color_;
  return a;
}

void ZVPinyinTextView::setText(const QString& text) {
  str_ = text;
  updateAttributeString();
}

void ZVPinyinTextView::setFont(const QFont& font) {
  font_ = font;
  updateAttributeString();
}

void ZVPinyinTextView::setTextColor(const QColor& color) {
  color_ = color;
  updateAttributeString();
}

void ZVPinyinTextView::updateAttributeString() {
  if (str_.isEmpty())
    attrStr_.reset();
  else
    attrStr_ = ZVAttributedString(str_, attributes());
  update();
}

JXRect ZVPinyinTextView::layoutRect() {
  layoutRect_ = {};
  if (attrStr_) {
    const JXSize size = attrStr_->size();
    layoutRect_.width = size.width + 4;
    layoutRect_.height = size.height;
  } else {
    layoutRect_.height = font_ ? JXFontSize(*font_) : 0;
  }
  return layoutRect_;
}

void ZVPinyinTextView::updatePinyinText() {
  if (dataSource_ != nullptr) setText(dataSource_->pinyinText());
}

void ZVPinyinTextView::updateCursorLocation() {
  if (dataSource_ != nullptr) cursorLocation_ = int(dataSource_->displayCursorLocation());
}

double ZVPinyinTextView::cursorLineX() const {
  const double width = attrStr_ ? attrStr_->prefix(cursorLocation_).size().width : 0;
  return std::floor(width) + 0.5;
}

void ZVPinyinTextView::drawRect(JXCanvas& canvas) const {
  const double h = canvas.height();
  if (attrStr_) {
    // Drawn into the bounds: the line's top at the top edge.
    attrStr_->draw(canvas, {0, h - attrStr_->size().height});
  }
  const double x = cursorLineX();
  QPainterPath line;
  line.moveTo(x, 0);
  line.lineTo(x, h);
  canvas.strokePath(line, attributes().color, 1.0);
}

void ZVPinyinTextView::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  JXCanvas canvas(painter, double(height()));
  drawRect(canvas);
}
