// The in-app notification centre: one per process. Holds the delivered
// notices in a transparent window over the right half of the main screen at
// the screen-saver level (never focused; clicks pass through where no notice
// is drawn), stacks banners and alerts downwards from its top-right corner
// (newest first, at most ten, 6-point gaps), keeps growl-style notices in
// front, and retires notices with a one-second check: banners 5 s and
// growl-style notices 2 s after they finished entering; alerts stay until a
// button is clicked. Time is JXScheduler::main()'s. Main thread only.
#pragma once

#include "JXOverlayWindow.h"
#include "ZVNotifViewProtocol.h"
#include "ZVUserNotification.h"

#include <QPointer>

#include <memory>
#include <vector>

class ZVUserNotificationCenter : public ZVUserNotificationDelegate, public ZVNotifViewProtocol {
 public:
  // The process's centre (made on first use; needs a GUI application).
  static ZVUserNotificationCenter* defaultUserNotificationCenter();

  // `screen`: the main screen's frame, measured once.
  explicit ZVUserNotificationCenter(const JXRect& screen);
  ~ZVUserNotificationCenter() override;

  static constexpr double kBannerStay = 5;
  static constexpr double kGrowStay = 2;
  static constexpr int kMaxStacked = 10;
  static constexpr double kGap = 6;

  // Styles, de-duplicates, replaces and presents `notice`; the centre owns it.
  void deliverNotification(std::shared_ptr<ZVUserNotification> notice);
  void presentedNotification(const std::shared_ptr<ZVUserNotification>& notice);
  // The one-second check.
  void checkMethod();
  void startNotification();
  void stopNotification();
  void sortVisibleNotifications();
  // An equal visible alert (trimmed title, subtitle and action title), or
  // for a banner any visible banner.
  bool existDeliveredNotification(const ZVUserNotification& notice) const;
  static bool stringIsEqual(const QString& a, const QString& b);
  void removeDeliveredNotification(const ZVUserNotification* notice);

  const std::vector<std::shared_ptr<ZVUserNotification>>& deliveredNotifications() const { return delivered_; }
  JXOverlayWindow* showWindow() const { return window_.data(); }
  bool isTimerRunning() const { return timer_ != 0; }

  // ZVUserNotificationDelegate: clicks are refused while any notice animates.
  bool userNotificationWillActivate(ZVUserNotification* notice) override;
  void userNotificationDidActivateType(ZVUserNotification* notice, int activationType) override;

  // ZVNotifViewProtocol. The skin's styling is kept; banner and growl
  // styling need a notification source loader, which skins do not provide
  // yet, so the built-in looks and animations apply.
  void setBannerData(std::shared_ptr<ZVBannerNode> banner,
                     const std::vector<std::shared_ptr<ZVGrowlStateNode>>& growDatas,
                     ZVSkinSourceLoader* sourceLoader) override;

  // Show strings of the growl states: 1 "Abc", 2 "简体", 3 "繁体", 4 "全角",
  // 5 "半角", any other "中文".
  static QString showStringByType(int state);

 private:
  void updateInputRegion();

  JXRect screen_;
  QPointer<JXOverlayWindow> window_;
  std::vector<std::shared_ptr<ZVUserNotification>> delivered_;
  std::shared_ptr<ZVBannerNode> bannerData_;
  std::vector<std::shared_ptr<ZVGrowlStateNode>> growData_;
  ZVSkinSourceLoader* skinSourceLoader_ = nullptr;
  std::uint64_t timer_ = 0;
};
