/*
 * Paints the badge at its own opacity times its window's: through its animation layer while
 * layer-backed, else by tiling bgImage over its bounds.
 */
#include "ZVInputHummingView.h"

#include "platform/window/JXAnimation.h"
#include "platform/window/JXOverlayWindow.h"

#include <QPainter>

#include <algorithm>

ZVInputHummingView::ZVInputHummingView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void ZVInputHummingView::setBgImage(const QImage& image) {
  m_bgImage = image;
  update();
}

void ZVInputHummingView::setAlphaValue(double alpha) {
  // Values out of range are held to 0 to 1, so 1.5 gives 1.
  m_alpha = std::clamp(alpha, 0.0, 1.0);
  update();
}

void ZVInputHummingView::setWantsLayer(bool wants) {
  m_wantsLayer = wants;
  update();
}

JXAnimLayer* ZVInputHummingView::layer() { return JXAnimLayer::ensureFor(this); }

void ZVInputHummingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  double opacity = m_alpha;
  if (auto* window = qobject_cast<JXOverlayWindow*>(this->window())) opacity *= window->alphaValue();
  // At zero opacity nothing is drawn, the layer included.
  if (opacity <= 0) return;
  painter.setOpacity(opacity);
  if (m_wantsLayer) {
    layer()->paint(painter);
    return;
  }
  if (!m_bgImage.isNull()) painter.fillRect(rect(), QBrush(m_bgImage));
}
