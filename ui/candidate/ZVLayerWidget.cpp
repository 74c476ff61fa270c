/*
 * Places child widgets from a frame kept in bottom-left-origin coordinates and paints them at
 * their own opacity; ZVContentLayer draws its image aspect-filled into that place.
 */
#include "ZVLayerWidget.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ZVLayerWidget::ZVLayerWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void ZVLayerWidget::setFrame(const JXRect& frame) {
  frame_ = frame;
  placeInParent();
}

void ZVLayerWidget::placeInParent() {
  // Without a parent, the frame's own maxY is taken as the height.
  const double parentHeight = parentWidget() != nullptr ? double(parentWidget()->height()) : frame_.maxY();
  const QRectF r = JXToQt(frame_, parentHeight);
  // Frames are whole points in practice; round to the pixel grid.
  setGeometry(int(std::lround(r.x())), int(std::lround(r.y())), std::max(0, int(std::lround(r.width()))),
              std::max(0, int(std::lround(r.height()))));
}

void ZVLayerWidget::setOpacity(double opacity) {
  // Kept within 0 to 1: 1.5 becomes 1 and -0.2 becomes 0.
  opacity_ = std::clamp(opacity, 0.0, 1.0);
  update();
}

void ZVLayerWidget::placeLayerChildren(QWidget* parent) {
  // Only direct children are placed; layer widgets deeper down are not reached.
  for (QObject* child : parent->children())
    if (auto* layer = dynamic_cast<ZVLayerWidget*>(child)) layer->placeInParent();
}

void ZVContentLayer::setContents(const QImage& contents) {
  contents_ = contents;
  update();
}

void ZVContentLayer::paintContents(QPainter& painter) const {
  if (contents_.isNull() || width() <= 0 || height() <= 0) return;
  const QSizeF image = QSizeF(contents_.size()) / contents_.devicePixelRatio();
  if (image.isEmpty()) return;
  // Aspect fill: scale to cover the bounds, centred, overflow cut.
  const double scale = std::max(width() / image.width(), height() / image.height());
  const QSizeF drawn = image * scale;
  const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(), drawn.height());
  painter.save();
  painter.setClipRect(rect());
  painter.setOpacity(painter.opacity() * opacity());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, contents_);
  painter.restore();
}

void ZVContentLayer::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  paintContents(painter);
}
