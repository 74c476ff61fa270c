/*
 * Runs the skinned button's mouse handling. The Qt mouse events are turned into y-upward view
 * points, and each handler works only where the normal image is opaque. Hover, press and inactive
 * sets are swapped in only from particular current sets, so one handler never cuts across another.
 * The hit bitmap is rebuilt whenever the normal set changes, and tracking follows the hover set
 * and the mouse-responsive flag.
 */
#include "ZVAnimImageBtn.h"

#include "ui/draw/ZVDrawingUtils.h"

#include <QEnterEvent>
#include <QMouseEvent>

ZVAnimImageBtn::ZVAnimImageBtn(QWidget* parent) : ZVAnimImageView(parent) {}

// The view's height flips y, so a point at the widget's top maps to y = height.
JXPoint ZVAnimImageBtn::viewPoint(const QPointF& qtPoint) const { return JXFromQt(qtPoint, double(height())); }

void ZVAnimImageBtn::setAnimationFrames(std::shared_ptr<AnimationFrames> frames) {
  ZVAnimImageView::setAnimationFrames(std::move(frames));
  const std::shared_ptr<AnimationFrames>& normal = aniFrames();
  // Only the first normal frame's image decides the hit area; a null set or an empty one leaves no
  // bitmap, and then handles() refuses every point.
  if (normal && !normal->frames().empty())
    m_touchPoints = ZVDrawingUtils::transparentBitmapForImage(normal->frames().front()->image());
  else
    m_touchPoints.reset();
}

void ZVAnimImageBtn::setHoverAnimationFrames(std::shared_ptr<AnimationFrames> frames) {
  m_hoverAniFrames = std::move(frames);
  // Tracking is switched on only for a mouse-responsive button. Clearing the hover set stops
  // tracking whatever the flag says.
  if (m_hoverAniFrames && m_mouseResponsible && !m_tracking)
    setTracking(true);
  else if (!m_hoverAniFrames && m_tracking)
    setTracking(false);
}

void ZVAnimImageBtn::setTracking(bool on) {
  m_tracking = on;
  setMouseTracking(on);
}

void ZVAnimImageBtn::setInactive(bool inactive) {
  // A status of -1 makes showAnimations pick the inactive set.
  m_status = inactive ? -1 : 0;
  showAnimations();
}

void ZVAnimImageBtn::showAnimations() {
  // A missing set leaves whatever is playing in place.
  const std::shared_ptr<AnimationFrames>& set = m_status == -1 ? m_inactiveAniFrames : aniFrames();
  if (set) showFrames(set);
}

std::shared_ptr<AnimationFrames> ZVAnimImageBtn::currentFrames() const {
  return currTask() ? currTask()->frames() : nullptr;
}

void ZVAnimImageBtn::setMouseResponsible(bool responsible) {
  m_mouseResponsible = responsible;
  if (responsible) {
    setTracking(true);
  } else {
    setAcceptDrops(false);
    setTracking(false);
  }
}

bool ZVAnimImageBtn::hitCheck(JXPoint point) const {
  if (!m_touchPoints) return false;
  // Undoes the view flip. With height 20, a point at y 15 reads row 5, counted from the image's
  // top.
  return m_touchPoints->bitAtX(int(point.x), int(double(height()) - point.y));
}

bool ZVAnimImageBtn::mouseDown(JXPoint point) {
  if (!handles(point)) return false;
  if (!m_pressAniFrames) return true;
  const auto current = currentFrames();
  // Pressed frames replace only the normal or hover set, so a press over the inactive set keeps it
  // showing.
  if (current && (current == aniFrames() || current == m_hoverAniFrames)) showFrames(m_pressAniFrames);
  return true;
}

bool ZVAnimImageBtn::mouseMoved(JXPoint point) {
  if (!handles(point)) return false;
  if (!m_hoverAniFrames) return true;
  const auto current = currentFrames();
  // Hover frames replace only the normal set, so a move during a press keeps the pressed frames.
  if (current && current == aniFrames()) showFrames(m_hoverAniFrames);
  return true;
}

bool ZVAnimImageBtn::mouseUp(JXPoint point) {
  if (!handles(point)) return false;
  if (m_pressAniFrames && currentFrames() == m_pressAniFrames) {
    // A release ends the pressed look: back to hover while the pointer is still inside, else back
    // to normal.
    const std::shared_ptr<AnimationFrames>& next = m_mouseEntered ? m_hoverAniFrames : aniFrames();
    if (next) showFrames(next);
  }
  // Without an action the release goes on to the parent, even though the frames have already
  // switched.
  if (!m_onClickAct) return false;
  // The action may drop the button's owner; hold a copy while it runs.
  const Action action = m_onClickAct;
  action();
  return true;
}

void ZVAnimImageBtn::mouseEnteredEvent() { m_mouseEntered = true; }

bool ZVAnimImageBtn::mouseExited() {
  m_mouseEntered = false;
  // Normal frames come back only when hover frames were playing.
  if (m_mouseResponsible && m_hoverAniFrames && currentFrames() == m_hoverAniFrames) {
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
  const bool taken = m_tracking && event->buttons() == Qt::NoButton && mouseMoved(viewPoint(event->position()));
  event->setAccepted(taken);
}

void ZVAnimImageBtn::mouseReleaseEvent(QMouseEvent* event) {
  event->setAccepted(mouseUp(viewPoint(event->position())));
}

void ZVAnimImageBtn::enterEvent(QEnterEvent* event) {
  if (m_tracking) mouseEnteredEvent();
  ZVAnimImageView::enterEvent(event);
}

void ZVAnimImageBtn::leaveEvent(QEvent* event) {
  if (m_tracking) mouseExited();
  ZVAnimImageView::leaveEvent(event);
}
