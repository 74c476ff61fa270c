/*
 * Measures one-line text and converts widget frames between Qt's top-left geometry and y-up frames
 * relative to the parent's bottom-left corner. A two-line text view is built on those helpers.
 * setAttrString stores the texts and sets the frame from their measured sizes. The origin methods
 * derive each text's bottom-left corner from the current height, and paintEvent turns those
 * origins back into Qt baselines.
 */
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
  // Without a parent, frame.maxY() serves as the reference height.
  const double parentHeight = w->parentWidget() ? w->parentWidget()->height() : frame.maxY();
  w->setGeometry(JXToQt(frame, parentHeight).toAlignedRect());
}

JXRect ZVFrameYUp(const QWidget* w) {
  const double parentHeight = w->parentWidget() ? w->parentWidget()->height() : w->height();
  return JXFromQt(QRectF(w->geometry()), parentHeight);
}

ZVStrView::ZVStrView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void ZVStrView::setAttrString(const ZVAttrString& main, const std::optional<ZVAttrString>& sub) {
  // Because of m_changes > 0, the first call always applies, even with texts equal to the
  // defaults.
  if (main == m_main && sub == m_sub && m_changes > 0) return;
  m_main = main;
  m_sub = sub;
  ++m_changes;
  const JXSize m = ZVTextVisibleSize(m_main.text, m_main.attributes.font);
  JXSize size = m;
  if (m_sub) {
    const JXSize s = ZVTextVisibleSize(m_sub->text, m_sub->attributes.font);
    const double ox = m_subOffset.x;
    const double oy = m_subOffset.y;
    // The width covers both lines plus the offset. With main 100 wide, sub 80 and offset x 30:
    // max(100, 110) = 110. With x -10 the main line shifts instead: max(110, 80) = 110. The height
    // is main + sub + gap: 20 + 15 + 3 = 38.
    size.width = std::max(ox > 0 ? m.width : m.width - ox, ox > 0 ? s.width + ox : s.width);
    size.height = m.height + s.height + oy;
  }
  const JXRect old = ZVFrameYUp(this);
  JXRect frame{0, 0, size.width, size.height};
  // A view that already has a size keeps its x and its top edge, old.maxY(), so a height change
  // moves only its bottom.
  if (width() > 0 || height() > 0) frame = {old.x, old.maxY() - size.height, size.width, size.height};
  ZVSetFrameYUp(this, frame);
  update();
}

JXPoint ZVStrView::mainTextOrigin() const {
  const double h = height();
  const double mh = ZVTextVisibleSize(m_main.text, m_main.attributes.font).height;
  if (m_sub && m_subOffset.x <= 0) return {-m_subOffset.x, h - mh};
  return {0, h - mh};
}

JXPoint ZVStrView::subTextOrigin() const {
  if (!m_sub) return {};
  const double h = height();
  const double mh = ZVTextVisibleSize(m_main.text, m_main.attributes.font).height;
  const double sh = ZVTextVisibleSize(m_sub->text, m_sub->attributes.font).height;
  // With height 38, main 20, sub 15 and gap 3, the main text sits at y 18 and the sub text at 38 -
  // 20 - 15 - 3 = 0.
  return {m_subOffset.x > 0 ? m_subOffset.x : 0, h - mh - sh - m_subOffset.y};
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
    // The baseline is the box's Qt top plus the ascent. Origin y 18 in a 38-high view with line
    // height 20 gives top 0.
    painter.drawText(QPointF(origin.x, top + metrics.ascent()), s.text);
  };
  draw(m_main, mainTextOrigin());
  if (m_sub) draw(*m_sub, subTextOrigin());
}
