// A skinned button: an animation view that plays one of four frame sets
// (normal, hover, pressed, inactive), switches between them on mouse events,
// reacts only where its normal image is opaque, and runs a click action.
// The skinned candidate views make their page, passport, menu and custom
// buttons of it; the skin layout engines give it its frame sets.
//
// The mouse: only while the button is mouse-responsive (so after creation)
// and the point lies on an opaque pixel of the first normal frame does the
// button handle a press, a move or a release; anything else goes on to the
// parent. Enter, leave and move events arrive only while the button tracks
// the mouse: after setMouseResponsible(true), or once a hover set is given
// to a mouse-responsive button. An inactive button still switches frames
// and clicks. Main thread only.
#pragma once

#include "ui/anim/ZVAnimImageView.h"
#include "ui/draw/ZVBitmap.h"

#include <functional>
#include <memory>

class ZVAnimImageBtn : public ZVAnimImageView {
 public:
  using Action = std::function<void()>;

  explicit ZVAnimImageBtn(QWidget* parent = nullptr);

  // The normal set: stored, and its first frame's opaque pixels become the
  // hit-test bitmap (none without a frame).
  void setAnimationFrames(std::shared_ptr<AnimationFrames> frames);
  // The hover set; with a set, a mouse-responsive button starts tracking
  // the mouse, and without one it stops.
  void setHoverAnimationFrames(std::shared_ptr<AnimationFrames> frames);
  void setOnPressAnimationFrames(std::shared_ptr<AnimationFrames> frames) { m_pressAniFrames = std::move(frames); }
  // (The name's spelling is the one every caller uses.)
  void setInactiveAniFramesAnimationFrames(std::shared_ptr<AnimationFrames> frames) {
    m_inactiveAniFrames = std::move(frames);
  }
  // Plain stores.
  void setHoverAniFrames(std::shared_ptr<AnimationFrames> frames) { m_hoverAniFrames = std::move(frames); }
  void setPressAniFrames(std::shared_ptr<AnimationFrames> frames) { m_pressAniFrames = std::move(frames); }
  void setInactiveAniFrames(std::shared_ptr<AnimationFrames> frames) { m_inactiveAniFrames = std::move(frames); }
  const std::shared_ptr<AnimationFrames>& hoverAniFrames() const { return m_hoverAniFrames; }
  const std::shared_ptr<AnimationFrames>& pressAniFrames() const { return m_pressAniFrames; }
  const std::shared_ptr<AnimationFrames>& inactiveAniFrames() const { return m_inactiveAniFrames; }

  // Inactive (status -1) or active (0); then shows the matching set.
  void setInactive(bool inactive);
  int status() const { return m_status; }
  // Shows the inactive set while inactive, else the normal set (nothing
  // when that set is absent).
  void showAnimations();
  // The set the running task plays (null without one).
  std::shared_ptr<AnimationFrames> currentFrames() const;

  void setOnClickAction(Action action) { m_onClickAct = std::move(action); }
  // Stored only: no handler runs them.
  void setOnMouseOverAction(Action action) { m_hoverAct = std::move(action); }
  void setOnMouseExitAction(Action action) { m_onExitAct = std::move(action); }
  const Action& onMouseOverAction() const { return m_hoverAct; }
  const Action& onMouseExitAction() const { return m_onExitAct; }

  bool mouseResponsible() const { return m_mouseResponsible; }
  // On: the button tracks the mouse; off: it stops tracking and takes no
  // drops.
  void setMouseResponsible(bool responsible);
  bool tracksMouse() const { return m_tracking; }
  bool mouseEntered() const { return m_mouseEntered; }

  // Whether the opaque-pixel bitmap is set at `point` (the button's views'
  // coordinates, y upward): column (int)x, row (int)(height - y), row 0 at
  // the image's top. No for a point outside it or without a bitmap.
  bool hitCheck(JXPoint point) const;
  const ZVBitmap* touchPoints() const { return m_touchPoints.get(); }

  // The handlers, with points in the button's views' coordinates; each
  // returns true when it took the event.
  bool mouseDown(JXPoint point);
  bool mouseMoved(JXPoint point);
  bool mouseUp(JXPoint point);
  void mouseEnteredEvent();
  bool mouseExited();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool handles(JXPoint point) const { return m_mouseResponsible && hitCheck(point); }
  void setTracking(bool on);
  JXPoint viewPoint(const QPointF& qtPoint) const;

  std::shared_ptr<AnimationFrames> m_hoverAniFrames;
  std::shared_ptr<AnimationFrames> m_pressAniFrames;
  std::shared_ptr<AnimationFrames> m_inactiveAniFrames;
  int m_status = 0;
  Action m_onClickAct;
  Action m_hoverAct, m_onExitAct;
  std::unique_ptr<ZVBitmap> m_touchPoints;
  bool m_tracking = false;
  bool m_mouseResponsible = true;
  bool m_mouseEntered = false;
};
