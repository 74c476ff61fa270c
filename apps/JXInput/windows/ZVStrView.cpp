#include "ZVStrView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

JXSize ZVTextVisibleSize(const QString& text, const QFont& font) {
  const QFontMetricsF metrics(font);
  return {std::ceil(metrics.horizontalAdvance(text)), std::ceil(metrics.height())};
}

void ZVSetFrameYUp(QWidget* w, const JXRect& frame) {
  const double parentHeight = w->parentWidget() ? w->parentWidget()->height() : frame.maxY();
  w->setGeometry(JXToQt(frame, parentHeight).toAlignedRect());
}

JXRect ZVFrameYUp(const QWidget* w) {
  const double parentHeight = w->parentWidget() ? w->parentWidget()->height() : w->height();
  return JXFromQt(QRectF(w->geometry()), parentHeight);
}

ZVStrView::ZVStrView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void ZVStrView::setAttrString(const ZVAttrString& main, const std::optional<ZVAttrString>& sub) {
  if (main == main_ && sub == sub_ && changes_ > 0) return;
  main_ = main;
  sub_ = sub;
  ++changes_;
  const JXSize m = ZVTextVisibleSize(main_.text, main_.attributes.font);
  JXSize size = m;
  if (sub_) {
    const JXSize s = ZVTextVisibleSize(sub_->text, sub_->attributes.font);
    const double ox = subOffset_.x;
    const double oy = subOffset_.y;
    size.width = std::max(ox > 0 ? m.width : m.width - ox, ox > 0 ? s.width + ox : s.width);
    size.height = m.height + s.height + oy;
  }
  const JXRect old = ZVFrameYUp(this);
  JXRect frame{0, 0, size.width, size.height};
  if (width() > 0 || height() > 0) frame = {old.x, old.maxY() - size.height, size.width, size.height};
  ZVSetFrameYUp(this, frame);
  update();
}

JXPoint ZVStrView::mainTextOrigin() const {
  const double h = height();
  const double mh = ZVTextVisibleSize(main_.text, main_.attributes.font).height;
  if (sub_ && subOffset_.x <= 0) return {-subOffset_.x, h - mh};
  return {0, h - mh};
}

JXPoint ZVStrView::subTextOrigin() const {
  if (!sub_) return {};
  const double h = height();
  const double mh = ZVTextVisibleSize(main_.text, main_.attributes.font).height;
  const double sh = ZVTextVisibleSize(sub_->text, sub_->attributes.font).height;
  return {subOffset_.x > 0 ? subOffset_.x : 0, h - mh - sh - subOffset_.y};
}

void ZVStrView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const auto draw = [&](const ZVAttrString& s, JXPoint origin) {
    const QFontMetricsF metrics(s.attributes.font);
    const double lineHeight = std::ceil(metrics.height());
    // origin is the text box's bottom-left corner, y up.
    const double top = height() - origin.y - lineHeight;
    painter.setFont(s.attributes.font);
    painter.setPen(s.attributes.color);
    painter.drawText(QPointF(origin.x, top + metrics.ascent()), s.text);
  };
  draw(main_, mainTextOrigin());
  if (sub_) draw(*sub_, subTextOrigin());
}
