#include "ZVShadowView.h"

#include "platform/draw/JXImages.h"
#include "ui/skin/data/ZVSkinNodes.h"

#include <QGraphicsEffect>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Paints the view's layer shadow: the view with its children is rendered
// into a pixmap with room around it, the pixmap's alpha blurred into the
// shadow colour is drawn at the offset, then the pixmap itself.
class ZVLayerShadowEffect : public QGraphicsEffect {
 public:
  ZVLayerShadowEffect(const ZVShadowView* view, const ZVShadowView::LayerShadow* layer)
      : m_view(view), m_layer(layer) {}

  QRectF boundingRectFor(const QRectF& rect) const override {
    if (!casts()) return rect;
    const double room = reach();
    return rect.adjusted(-room, -room, room, room);
  }

 protected:
  void draw(QPainter* painter) override {
    // Qt hands an effect on a window no source to shadow: a view that is a
    // window of its own shows its content without the shadow.
    if (!casts() || m_view->isWindow()) {
      drawSource(painter);
      return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (pixmap.isNull()) return;
    QColor color = m_layer->color;
    color.setAlphaF(float(std::clamp(color.alphaF() * m_layer->opacity, 0.0, 1.0)));
    const QImage shadow = JXShadowImage(pixmap.toImage(), m_layer->radius, color);
    // Views' coordinates grow upward; the widget's grow downward.
    painter->drawImage(QPointF(offset) + QPointF(m_layer->offset.width, -m_layer->offset.height), shadow);
    painter->drawPixmap(offset, pixmap);
  }

 private:
  bool casts() const { return m_layer->color.isValid() && m_layer->opacity > 0 && m_layer->color.alpha() > 0; }
  // How far the shadow reaches beyond the content: the blur's extent (three
  // standard deviations of radius / 2, rounded up) plus the offset.
  double reach() const {
    return std::ceil(m_layer->radius * 1.5) + 1 +
           std::max(std::abs(m_layer->offset.width), std::abs(m_layer->offset.height));
  }

  const ZVShadowView* m_view;
  const ZVShadowView::LayerShadow* m_layer;
};

ZVShadowView::ZVShadowView(QWidget* parent) : QWidget(parent) {
  m_effect = new ZVLayerShadowEffect(this, &m_layer);
  setGraphicsEffect(m_effect);
}

ZVShadowView::~ZVShadowView() = default;

_ZVPadding ZVShadowView::shadowPaddingByRadius(double radius, JXPoint offset) {
  return {std::max(0.0, radius - offset.x), std::max(0.0, radius + offset.x), std::max(0.0, radius + offset.y),
          std::max(0.0, radius - offset.y)};
}

_ZVPadding ZVShadowView::shadowLengthPadding() const {
  return m_disableShadowLengthPadding ? _ZVPadding{} : m_shadowLengthPadding;
}

void ZVShadowView::applyLayer() {
  m_effect->update();
  update();
}

void ZVShadowView::setShadowRadius(double radius, JXPoint offset) {
  if (radius == 0) {
    m_shadowPadding = {};
    m_shadowLengthPadding = {};
    m_layer.radius = 0;
    m_layer.offset = {};
    applyLayer();
    return;
  }
  // The layer takes the new values at once (no transition is played).
  m_layer.radius = radius;
  m_layer.offset = {offset.x, offset.y};
  if (m_shadowAvailable) {
    m_shadowPadding = shadowPaddingByRadius(radius, offset);
    m_shadowLengthPadding = shadowPaddingByRadius(2 * radius, offset);
  } else {
    m_shadowPadding = {};
    m_shadowLengthPadding = {};
  }
  applyLayer();
}

void ZVShadowView::setSkinShadow(const ZVShadowNode* node) {
  m_shadowR = node != nullptr ? double(node->radius) : 0.0;
  m_shadowOffset = node != nullptr ? node->offset : JXPoint{};
  setShadowColor(node != nullptr ? node->color : QColor());
  if (node != nullptr || m_shadowR != 0) {
    m_shadowAvailable = true;
    setShadowRadius(m_shadowR, m_shadowOffset);
  } else {
    m_shadowR = 0;
    m_shadowOffset = {};
    m_shadowAvailable = false;
    setShadowRadius(0, {});
  }
  m_layer.masksToBounds = false;
}

void ZVShadowView::setShadowAvailable(bool available) {
  if (available == m_shadowAvailable) return;
  m_shadowAvailable = available;
  if (available) {
    setShadowRadius(m_shadowR, m_shadowOffset);
    m_layer.opacity = 1.0;
  } else {
    setShadowRadius(0, {});
    m_layer.opacity = 0;
    m_shadowPadding = {};
    m_shadowLengthPadding = {};
  }
  applyLayer();
}

void ZVShadowView::setShadowColor(const QColor& color) {
  if (color.isValid()) {
    m_shadowColor = color;
    m_layer.color = color;
    m_layer.opacity = 1.0;
  } else {
    m_shadowColor = QColor();
    m_layer.color = QColor();
    m_layer.opacity = 0;
  }
  applyLayer();
}

void ZVShadowView::setShadowR(double radius) {
  m_shadowR = radius;
  setShadowRadius(m_shadowR, m_shadowOffset);
}

void ZVShadowView::setShadowOffset(JXPoint offset) {
  m_shadowOffset = offset;
  setShadowRadius(m_shadowR, m_shadowOffset);
}
