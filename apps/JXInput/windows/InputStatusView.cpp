#include "InputStatusView.h"

#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXImages.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/window/JXOverlayWindow.h"

#include <QPainter>

#include <cmath>

InputStatusView::InputStatusView(JXSize size, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  resize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
  initRes();
}

void InputStatusView::initRes() {
  m_titFont = JXFont(QStringLiteral("Lucida Grande"), 27);
  // The title is opaque white.
  m_titAttr = {m_titFont, QColor(255, 255, 255)};
  setTitle(QStringLiteral("泽维输入法"));
  m_bgImg = JXBundleImage(QStringLiteral("bubble"));
  if (m_bgImg.isNull()) {
    m_imgRec = {};
  } else {
    JXSize size = JXImagePointSize(m_bgImg);
    m_imgRec = {0, 0, size.width, size.height};
  }
  m_iconPoi = {14, 9};
}

void InputStatusView::setTitle(const QString& title) {
  m_title = title;
  const double textHeight = getTextVisibleSize(m_title, m_titFont).height;
  m_titPoi = {16, std::trunc(static_cast<double>(height())) - textHeight - 7};
}

JXPoint InputStatusView::drawnTitlePoint() const {
  return m_iconImg.isNull() ? m_titPoi : JXPoint{m_titPoi.x + 40, m_titPoi.y};
}

JXSize InputStatusView::getTextVisibleSize(const QString& text, const QFont& font) {
  return JXTextMeasurer::shared().sizeOfString(text, font);
}

void InputStatusView::paintEvent(QPaintEvent*) {
  if (m_title.isEmpty()) initRes();
  QPainter painter(this);
  // The toast fades through its window's alpha; it shows in a grab too.
  if (auto* window = qobject_cast<JXOverlayWindow*>(this->window())) painter.setOpacity(window->alphaValue());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  JXCanvas canvas(painter, height());
  if (!m_bgImg.isNull()) canvas.drawImage(m_bgImg, m_imgRec, m_imgRec);
  if (!m_iconImg.isNull()) {
    JXSize size = JXImagePointSize(m_iconImg);
    canvas.drawImage(m_iconImg, {m_iconPoi.x, m_iconPoi.y, size.width, size.height});
  }
  canvas.drawText(m_title, drawnTitlePoint(), m_titAttr);
}
