// The status toast: a small borderless window near the top-right corner of
// the primary screen that shows one line of text on a speech bubble for two
// seconds and then fades out. It floats at the screen-saver level above
// normal and floating windows, never takes the focus, and runs its timer and
// its fade on JXScheduler::main(). Main thread only.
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

  // Shows `text` (with `icon` at the left when not null) for two seconds,
  // then fades out; a second show restarts the two seconds.
  void show(const QString& text, const QImage& icon = {});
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

  InputStatusView* m_tipView = nullptr;
  JXDelayedStep m_animTimer;
  JXAnimLayer* m_fade = nullptr;  // the window's alpha, animated
};
