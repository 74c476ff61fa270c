// The status toast: a small borderless window near the top-right corner of
// the primary screen that shows a text on a speech bubble for two seconds
// and then fades out. A text longer than the toast's line is shown whole:
// the toast grows to the left and, past the screen's width, downward with
// the text wrapped. It floats at the screen-saver level above normal and
// floating windows, never takes the focus, and runs its timer and its fade
// on JXScheduler::main(). Main thread only.
#pragma once

#include "InputStatusView.h"
#include "platform/window/JXAnimation.h"
#include "platform/window/JXOverlayWindow.h"

#include <QImage>
#include <QString>

class StatusToast : public JXOverlayWindow {
  Q_OBJECT

 public:
  // The fade's length: the window animator's default duration.
  static constexpr double kFadeSeconds = 0.25;
  // How long a shown text stays before the fade.
  static constexpr double kShowSeconds = 2.0;

  // initWithContentRect: a toast with the content rectangle `contentRect`
  // (system coordinates), ordered out.
  explicit StatusToast(const JXRect& contentRect);
  ~StatusToast() override;

  // initAsRightTopCorner: a toast of 168 × 48 at (W − 180, H − 81) of the
  // primary screen of size W × H (both 0 without a screen).
  static StatusToast* initAsRightTopCorner();
  // The right-top-corner frame for a primary screen of `screenSize`.
  static JXRect rightTopCornerFrame(JXSize screenSize);

  // Room a grown toast keeps to the screen's edges.
  static constexpr double kScreenMargin = 12;

  // Shows `text` (with `icon` at the left when not null) for two seconds,
  // then fades out; a second show restarts the two seconds. The toast takes
  // its own size (the content rectangle's) with its origin at the primary
  // screen's (W − 180, H − 81) when the text fits on its line; else it
  // keeps that frame's right and top edges and grows to the left as far as
  // the text's line needs, then, with the text wrapped, downward (both
  // within kScreenMargin of the screen's edges; a grown toast holds each
  // of its lines whole, also in a font whose lines are taller than the
  // toast's own size holds).
  void show(const QString& text, const QImage& icon = {});
  // The frame show gives the toast for `text`.
  JXRect frameToShow(const QString& text, bool withIcon) const;
  // Timer step: fades the window out; ordered out when the fade ends.
  void animHide();
  // Shows `text` until hideTips, with no timer.
  void showTips(const QString& text);
  // Orders the window out at once.
  void hideTips();

  InputStatusView* tipView() const { return m_tipView; }
  bool hasPendingHide() const { return m_animTimer.isPending(); }

 private:
  void initSetting();
  void fadeDidStop(bool finished);

  JXSize m_naturalSize;  // the content rectangle's size
  InputStatusView* m_tipView = nullptr;
  JXDelayedStep m_animTimer;
  JXAnimLayer* m_fade = nullptr;  // the window's alpha, animated
};
