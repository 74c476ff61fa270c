// The base of the input method's own frameless windows (the candidate
// window, the toast, the mode-state popup): a top-level QWidget that floats
// above the client's windows, never takes the keyboard focus and never
// grabs input (it is not a Qt::Popup), so the client keeps typing into its
// own window while ours is shown.
//
// Frames are given in the system's coordinates (bottom left of the primary
// screen, y up; JXScreens converts). Levels are numbers (JXWindowLevel):
// Qt knows only "stays on top", so windows above the normal level get that
// hint, and every time one is ordered front or moved the visible overlay
// windows are raised again in level order, a higher level last, so it ends
// in front. On X11 the windows are override-redirect (the window manager
// neither decorates, moves nor focuses them) and are raised on every
// update, since other override-redirect windows may cover them.
//
// The background is clear: a subclass paints its own outline. Without a
// compositing manager a clear pixel would show black, so the window is then
// clipped (X shape mask) to the outline the subclass declares.
//
// Main thread only.
#pragma once

#include "platform/draw/JXGeometry.h"

#include <QPainterPath>
#include <QWidget>

class JXOverlayWindow : public QWidget {
  Q_OBJECT

 public:
  explicit JXOverlayWindow(long level = 0);
  ~JXOverlayWindow() override;

  // The window level (JXWindowLevel); a visible window is restacked.
  long level() const { return m_level; }
  void setLevel(long level);

  // Moves and resizes the window; `frame` is in the system's coordinates.
  // A visible window is raised to the front of its level again.
  void setFrame(const JXRect& frame);
  // The frame last set (zero until then), in the system's coordinates.
  JXRect frame() const { return m_frame; }

  // Shows the window without activating it, in front of every window of a
  // lower or the same level.
  void orderFront();
  // Hides the window (its frame is kept).
  void orderOut();
  bool isOrderedFront() const { return isVisible(); }

  // The window's opacity, 0 (invisible) to 1; values outside are clamped.
  // Subclasses paint their content with it too, so it also shows in a
  // grab and without a compositing manager.
  double alphaValue() const { return m_alpha; }
  void setAlphaValue(double alpha);

  // The drawn outline in widget coordinates (Qt's, top left); an empty path
  // means the whole window. Used as the shape mask without compositing.
  void setOutline(const QPainterPath& outline);
  const QPainterPath& outline() const { return m_outline; }
  // Whether the window is clipped to its outline (no compositing manager
  // on X11).
  bool isMasked() const { return !mask().isEmpty(); }

  // Whether the desktop composites translucent windows: true on X11 when a
  // compositing manager owns the screen's _NET_WM_CM selection, true on
  // other platforms (offscreen, Wayland) that blend on their own.
  static bool compositing();
  // Tests force an answer (or, with -1, clear the forced one).
  static void setCompositingForTesting(int compositing);

  // Whether the platform can raise a top-level window: not the headless
  // ones (offscreen, minimal), which only print a warning for each try.
  // There the overlay windows are never raised (and the warning of the
  // raise Qt makes itself when it shows a tool-tip window is dropped).
  static bool platformRaises();
  // Raises the top-level window `w` where the platform can.
  static void raiseWindow(QWidget* w);

  // Whether a window can be placed at a client's caret: on X11, not in a
  // Wayland session (there the windows of an X client under XWayland
  // cannot be put beside another program's caret, and the frameworks'
  // own panels show the page instead), never on the offscreen platform.
  static bool placesAtCaret();
  // Tests force an answer (or, with -1, clear the forced one).
  static void setPlacesAtCaretForTesting(int places);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyLevelFlags();
  void updateMask();
  void moveToEndOfLevel();
  static void restackVisible();

  long m_level = 0;
  JXRect m_frame;
  double m_alpha = 1;
  QPainterPath m_outline;
};
