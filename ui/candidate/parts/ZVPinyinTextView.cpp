/*
 * The composition line's code. Each setter stores its value and rebuilds the attributed text
 * through updateAttributeString, which also asks for a repaint. paintEvent wraps the widget's
 * painter in a y-up canvas of the widget's height and passes it to drawRect, which draws the text
 * and then the cursor line at cursorLineX. The data-source pulls do nothing while no source is
 * set.
 */
#include "ZVPinyinTextView.h"

#include "platform/draw/JXFonts.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

ZVPinyinTextView::ZVPinyinTextView(QWidget* parent) : QWidget(parent) {}

// Fields left unset keep the defaults of JXTextAttributes.
JXTextAttributes ZVPinyinTextView::attributes() const {
  JXTextAttributes a;
  if (m_font) a.font = *m_font;
  if (m_color) a.color = *m_color;
  return a;
}

void ZVPinyinTextView::setText(const QString& text) {
  m_str = text;
  updateAttributeString();
}

void ZVPinyinTextView::setFont(const QFont& font) {
  m_font = font;
  updateAttributeString();
}

void ZVPinyinTextView::setTextColor(const QColor& color) {
  m_color = color;
  updateAttributeString();
}

void ZVPinyinTextView::updateAttributeString() {
  // Empty text drops the attributed string. layoutRect then falls back to the font's height, and
  // the cursor line sits at x 0.5.
  if (m_str.isEmpty())
    m_attrStr.reset();
  else
    m_attrStr = ZVAttributedString(m_str, attributes());
  update();
}

JXRect ZVPinyinTextView::layoutRect() {
  m_layoutRect = {};
  if (m_attrStr) {
    const JXSize size = m_attrStr->size();
    m_layoutRect.width = size.width + 4;
    m_layoutRect.height = size.height;
  } else {
    m_layoutRect.height = m_font ? JXFontSize(*m_font) : 0;
  }
  return m_layoutRect;
}

void ZVPinyinTextView::updatePinyinText() {
  if (m_dataSource != nullptr) setText(m_dataSource->pinyinText());
}

void ZVPinyinTextView::updateCursorLocation() {
  if (m_dataSource != nullptr) m_cursorLocation = int(m_dataSource->displayCursorLocation());
}

double ZVPinyinTextView::cursorLineX() const {
  const double width = m_attrStr ? m_attrStr->prefix(m_cursorLocation).size().width : 0;
  // Flooring and then adding 0.5 centres the 1-point stroke on a pixel column. For example, a
  // prefix 17.6 wide gives floor 17, so x is 17.5.
  return std::floor(width) + 0.5;
}

void ZVPinyinTextView::drawRect(JXCanvas& canvas) const {
  const double h = canvas.height();
  if (m_attrStr) {
    // Drawn into the bounds: the line's top at the top edge.
    m_attrStr->draw(canvas, {0, h - m_attrStr->size().height});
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
