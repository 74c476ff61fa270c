// The in-app notification centre: one per process. Holds the delivered
// notices in a transparent window over the right half of the main screen at
// the screen-saver level (never focused; clicks pass through where no notice
// is drawn), stacks banners and alerts downwards from its top-right corner
// (newest first, at most ten and no more than the screen holds, 6-point
// gaps; the older ones leave), keeps growl-style notices in
// front, and retires notices with a one-second check: banners 5 s and
// growl-style notices 2 s after they finished entering; alerts stay until a
// button is clicked. A Mac-protocol skin's banner and growl nodes, handed
// over by the skin loader, style banners and growl-style notices (texts,
// positions, background image, animation numbers) through the skin's
// source loader; without them the built-in looks and animations apply.
// Time is JXScheduler::main()'s. Main thread only.
#pragma once

#include "ZVUserNotification.h"
#include "platform/window/JXOverlayWindow.h"
#include "ui/skin/ZVNotifViewProtocol.h"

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
  // Empties the list (notices on screen go with it); nothing calls it.
  void removeAllDeliveredNotifications();
  // Does nothing; nothing calls it.
  void scheduleNotification(const std::shared_ptr<ZVUserNotification>& notice);

  const std::vector<std::shared_ptr<ZVUserNotification>>& deliveredNotifications() const { return m_delivered; }
  JXOverlayWindow* showWindow() const { return m_window.data(); }
  bool isTimerRunning() const { return m_timer != 0; }

  // ZVUserNotificationDelegate: clicks are refused while any notice animates.
  bool userNotificationWillActivate(ZVUserNotification* notice) override;
  void userNotificationDidActivateType(ZVUserNotification* notice, int activationType) override;

  // ZVNotifViewProtocol: the skin's banner node, its growl nodes indexed by
  // state (null entries: no styling for that state) and its source loader,
  // which must be owned by a shared pointer (the skin loader's are) and is
  // kept for the notices styled with it; nulls restore the built-in looks.
  // Notices delivered afterwards are styled.
  void setBannerData(std::shared_ptr<ZVBannerNode> banner,
                     const std::vector<std::shared_ptr<ZVGrowlStateNode>>& growDatas,
                     ZVSkinSourceLoader* sourceLoader) override;
  void setBannerData(std::shared_ptr<ZVBannerNode> banner) { m_bannerData = std::move(banner); }
  void setGrowDatas(const std::vector<std::shared_ptr<ZVGrowlStateNode>>& growDatas) { m_growData = growDatas; }
  const std::shared_ptr<ZVBannerNode>& bannerData() const { return m_bannerData; }
  const std::vector<std::shared_ptr<ZVGrowlStateNode>>& growDatas() const { return m_growData; }
  // What the notices are handed: the skin source loader seen as a
  // notification source loader; null without a skin.
  const std::shared_ptr<ZVNotificationSourceLoader>& sourceLoader() const { return m_sourceLoader; }

  // Show strings of the growl states: 1 "Abc", 2 "简体", 3 "繁体", 4 "全角",
  // 5 "半角", any other "中文".
  static QString showStringByType(int state);

 private:
  void updateInputRegion();

  JXRect m_screen;
  QPointer<JXOverlayWindow> m_window;
  std::vector<std::shared_ptr<ZVUserNotification>> m_delivered;
  std::shared_ptr<ZVBannerNode> m_bannerData;
  std::vector<std::shared_ptr<ZVGrowlStateNode>> m_growData;
  std::shared_ptr<ZVNotificationSourceLoader> m_sourceLoader;
  std::uint64_t m_timer = 0;
};
