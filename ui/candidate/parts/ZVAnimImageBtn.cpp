#include "ZVAnimImageBtn.h"

#include "ui/draw/ZVDrawingUtils.h"

#include <QEnterEvent>
#include <QMouseEvent>

ZVAnimImageBtn::ZVAnimImageBtn(QWidget* parent) : ZVAnimImageView(parent) {}

JXPoint ZVAnimImageBtn::viewPoint(const QPointF& qtPoint) const { return JXFromQt(qtPoint, double(height())); }

void ZVAnimImageBtn::setAnimationFrames(std::shared_ptr<AnimationFrames> frames) {
  ZVAnimImageView::setAnimationFrames(std::move(frames));
  const std::shared_ptr<AnimationFrames>& normal = aniFrames();
  if (normal && !normal->frames().empty())
    touchPoints_ = ZVDrawingUtils::transparentBitmapForImage(normal->frames().front()->image());
  else
    touchPoints_.reset();
}

void ZVAnimImageBtn::setHoverAnimationFrames(std::shared_ptr<AnimationFrames> frames) {
  hoverAniFrames_ = std::move(frames);
  if (hoverAniFrames_ && mouseResponsible_ && !tracking_)
    setTracking(true);
  else if (!hoverAniFrames_ && tracking_)
    setTracking(false);
}

void ZVAnimImageBtn::setTracking(bool on) {
  tracking_ = on;
  setMouseTracking(on);
}

void ZVAnimImageBtn::setInactive(bool inactive) {
  m_status_ = inactive ? -1 : 0;
  showAnimations();
}

void ZVAnimImageBtn::showAnimations() {
  const std::shared_ptr<AnimationFrames>& set = m_status_ == -1 ? inactiveAniFrames_ : aniFrames();
  if (set) showFrames(set);
}

std::shared_ptr<AnimationFrames> ZVAnimImageBtn::currentFrames() const {
  return currTask() ? currTask()->frames() : nullptr;
}

void ZVAnimImageBtn::setMouseResponsible(bool responsible) {
  mouseResponsible_ = responsible;
  if (responsible) {
    setTracking(true);
  } else {
    setAcceptDrops(false);
    setTracking(false);
  }
}

bool ZVAnimImageBtn::hitCheck(JXPoint point) const {
  if (!touchPoints_) return false;
  return touchPoints_->bitAtX(int(point.x), int(double(height()) - point.y));
}

bool ZVAnimImageBtn::mouseDown(JXPoint point) {
  if (!handles(point)) return false;
  if (!pressAniFrames_) return true;
  const auto current = currentFrames();
  if (current && (current == aniFrames() || current == hoverAniFrames_)) showFrames(pressAniFrames_);
  return true;
}

bool ZVAnimImageBtn::mouseMoved(JXPoint point) {
  if (!handles(point)) return false;
  if (!hoverAniFrames_) return true;
  const auto current = currentFrames();
  if (current && current == aniFrames()) showFrames(hoverAniFrames_);
  return true;
}

bool ZVAnimImageBtn::mouseUp(JXPoint point) {
  if (!handles(point)) return false;
  if (pressAniFrames_ && currentFrames() == pressAniFrames_) {
    const std::shared_ptr<AnimationFrames>& next = mouseEntered_ ? hoverAniFrames_ : aniFrames();
    if (next) showFrames(next);
  }
  if (!onClickAct_) return false;
  // The action may drop the button's owner; hold a copy while it runs.
  const Action action = onClickAct_;
  action();
  return true;
}

void ZVAnimImageBtn::mouseEnteredEvent() { mouseEntered_ = true; }

bool ZVAnimImageBtn::mouseExited() {
  mouseEntered_ = false;
  if (mouseResponsible_ && hoverAniFrames_ && currentFrames() == hoverAniFrames_) {
    if (aniFrames()) showFrames(aniFrames());
    return true;
  }
  return false;
}

void ZVAnimImageBtn::mousePressEvent(QMouseEvent* event) {
  event->setAccepted(mouseDown(viewPoint(event->position())));
}

void ZVAnimImageBtn::mouseMoveEvent(QMouseEvent* event) {
  // Moves with a button held are drags, which the button leaves alone.
  const bool taken = tracking_ && event->buttons() == Qt::NoButton && mouseMoved(viewPoint(event->position()));
  event->setAccepted(taken);
}

void ZVAnimImageBtn::mouseReleaseEvent(QMouseEvent* event) {
  event->setAccepted(mouseUp(viewPoint(event->position())));
}

void ZVAnimImageBtn::enterEvent(QEnterEvent* event) {
  if (tracking_) mouseEnteredEvent();
  ZVAnimImageView::enterEvent(event);
}

void ZVAnimImageBtn::leaveEvent(QEvent* event) {
  if (tracking_) mouseExited();
  ZVAnimImageView::leaveEvent(event);
}
