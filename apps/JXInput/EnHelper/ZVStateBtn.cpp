/*
 * A three-image button: it shows the disabled image when disabled, the pressed image while held
 * down if one was set, and otherwise the normal image.
 */
#include "ZVStateBtn.h"

#include <QPainter>

ZVStateBtn::ZVStateBtn(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void ZVStateBtn::setImageCom(const QImage& com, const QImage& active, const QImage& noable) {
  m_comImg = com;
  m_activeImg = active;
  m_noableImg = noable;
  update();
}

void ZVStateBtn::setEnabled(bool enabled) {
  QAbstractButton::setEnabled(enabled);
  // Repaints so the disabled or normal image appears at once.
  update();
}

const QImage& ZVStateBtn::currentImage() const {
  if (!isEnabled()) return m_noableImg;
  // Without a pressed image, a held button keeps showing the normal one.
  if (isDown() && !m_activeImg.isNull()) return m_activeImg;
  return m_comImg;
}

void ZVStateBtn::paintEvent(QPaintEvent*) {
  const QImage& image = currentImage();
  if (image.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(rect()), image);
}
