#include "ZVAnimImageView.h"

#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXImages.h"

#include <QPainter>

ZVAnimImageView::ZVAnimImageView(QWidget* parent) : QWidget(parent) {}

ZVAnimImageView::~ZVAnimImageView() {
  if (currTask_) currTask_->stop();
}

void ZVAnimImageView::showAnimations() {
  if (aniFrames_) showFrames(aniFrames_);
}

void ZVAnimImageView::showFrames(const std::shared_ptr<AnimationFrames>& frames) {
  if (currTask_ && currTask_->frames() == frames) {
    if (currTask_->isRunning()) return;
  } else {
    if (currTask_) currTask_->stop();
    currTask_ = std::make_shared<FrameUpdateTask>(frames);
  }
  currTask_->runWithDelegate(this);
}

JXSize ZVAnimImageView::maxImageSize() const {
  if (!aniFrames_ || aniFrames_->frames().empty()) return {};
  return aniFrames_->size();
}

QImage ZVAnimImageView::firstFrame() const {
  if (!aniFrames_ || aniFrames_->frames().empty()) return {};
  return aniFrames_->frames().front()->image();
}

bool ZVAnimImageView::isVisible() const {
  const QWidget* w = window();
  return w != nullptr && w->QWidget::isVisible();
}

void ZVAnimImageView::drawCurrentFrame() { update(); }

void ZVAnimImageView::paintEvent(QPaintEvent*) {
  if (!currTask_ || !currTask_->frames()) return;
  QPainter painter(this);
  JXCanvas canvas(painter, height());
  currTask_->frames()->drawCurrentFrameInRect(canvas, JXRect{0, 0, double(width()), double(height())});
}
