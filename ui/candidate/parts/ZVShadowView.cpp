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
  ZVLayerShadowEffect(const ZVShadowView* view, const ZVShadowView::LayerShadow* layer) : view_(view), layer_(layer) {}

  QRectF boundingRectFor(const QRectF& rect) const override {
    if (!casts()) return rect;
    const double room = reach();
    return rect.adjusted(-room, -room, room, room);
  }

 protected:
  void draw(QPainter* painter) override {
    // Qt hands an effect on a window no source to shadow: a view that is a
    // window of its own shows its content without the shadow.
    if (!casts() || view_->isWindow()) {
      drawSource(painter);
      return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (pixmap.isNull()) return;
    QColor color = layer_->color;
    color.setAlphaF(float(std::clamp(color.alphaF() * layer_->opacity, 0.0, 1.0)));
    const QImage shadow = JXShadowImage(pixmap.toImage(), layer_->radius, color);
    // Views' coordinates grow upward; the widget's grow downward.
    painter->drawImage(QPointF(offset) + QPointF(layer_->offset.width, -layer_->offset.height), shadow);
    painter->drawPixmap(offset, pixmap);
  }

 private:
  bool casts() const { return layer_->color.isValid() && layer_->opacity > 0 && layer_->color.alpha() > 0; }
  // How far the shadow reaches beyond the content: the blur's extent (three
  // standard deviations of radius / 2, rounded up) plus the offset.
  double reach() const {
    return std::ceil(layer_->radius * 1.5) + 1 +
           std::max(std::abs(layer_->offset.width), std::abs(layer_->offset.height));
  }

  const ZVShadowView* view_;
  const ZVShadowView::LayerShadow* layer_;
};

ZVShadowView::ZVShadowView(QWidget* parent) : QWidget(parent) {
  effect_ = new ZVLayerShadowEffect(this, &layer_);
  setGraphicsEffect(effect_);
}

ZVShadowView::~ZVShadowView() = default;

_ZVPadding ZVShadowView::shadowPaddingByRadius(double radius, JXPoint offset) {
  return {std::max(0.0, radius - offset.x), std::max(0.0, radius + offset.x), std::max(0.0, radius + offset.y),
          std::max(0.0, radius - offset.y)};
}

_ZVPadding ZVShadowView::shadowLengthPadding() const {
  return disableShadowLengthPadding_ ? _ZVPadding{} : shadowLengthPadding_;
}

void ZVShadowView::applyLayer() {
  effect_->update();
  update();
}

void ZVShadowView::setShadowRadius(double radius, JXPoint offset) {
  if (radius == 0) {
    shadowPadding_ = {};
    shadowLengthPadding_ = {};
    layer_.radius = 0;
    layer_.offset = {};
    applyLayer();
    return;
  }
  // The layer takes the new values at once (no transition is played).
  layer_.radius = radius;
  layer_.offset = {offset.x, offset.y};
  if (shadowAvailable_) {
    shadowPadding_ = shadowPaddingByRadius(radius, offset);
    shadowLengthPadding_ = shadowPaddingByRadius(2 * radius, offset);
  } else {
    shadowPadding_ = {};
    shadowLengthPadding_ = {};
  }
  applyLayer();
}

void ZVShadowView::setSkinShadow(const ZVShadowNode* node) {
  shadowR_ = node != nullptr ? double(node->radius) : 0.0;
  shadowOffset_ = node != nullptr ? node->offset : JXPoint{};
  setShadowColor(node != nullptr ? node->color : QColor());
  if (node != nullptr || shadowR_ != 0) {
    shadowAvailable_ = true;
    setShadowRadius(shadowR_, shadowOffset_);
  } else {
    shadowR_ = 0;
    shadowOffset_ = {};
    shadowAvailable_ = false;
    setShadowRadius(0, {});
  }
  layer_.masksToBounds = false;
}

void ZVShadowView::setShadowAvailable(bool available) {
  if (available == shadowAvailable_) return;
  shadowAvailable_ = available;
  if (available) {
    setShadowRadius(shadowR_, shadowOffset_);
    layer_.opacity = 1.0;
  } else {
    setShadowRadius(0, {});
    layer_.opacity = 0;
    shadowPadding_ = {};
    shadowLengthPadding_ = {};
  }
  applyLayer();
}

void ZVShadowView::setShadowColor(const QColor& color) {
  if (color.isValid()) {
    shadowColor_ = color;
    layer_.color = color;
    layer_.opacity = 1.0;
  } else {
    shadowColor_ = QColor();
    layer_.color = QColor();
    layer_.opacity = 0;
  }
  applyLayer();
}

void ZVShadowView::setShadowR(double radius) {
  shadowR_ = radius;
  setShadowRadius(shadowR_, shadowOffset_);
}

void ZVShadowView::setShadowOffset(JXPoint offset) {
  shadowOffset_ = offset;
  setShadowRadius(shadowR_, shadowOffset_);
}
