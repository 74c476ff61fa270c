/*
 * Forwards mode-state badges to the shared popup and builds notices for the notification centre,
 * sized for the first listed screen; each entry point does nothing when its singleton is null.
 */
#include "ZVNotification.h"

#include "ZVInputHummingWindow.h"
#include "ZVUserNotificationCenter.h"
#include "platform/window/JXScreens.h"

void ZVNotification::showGrowWithType(int state) {
  if (ZVInputHummingWindow* popup = ZVInputHummingWindow::sharedInstance()) popup->showHummingWithType(state);
}

void ZVNotification::notificationWithTitle(const QString& title, const QString& subTitle,
                                           const QVariantMap& button1Info, const QVariantMap& button2Info, int type) {
  ZVUserNotificationCenter* center = ZVUserNotificationCenter::defaultUserNotificationCenter();
  if (!center) return;
  // With no screens the notice gets a zero size.
  const std::vector<JXScreenInfo> screens = JXScreens::all();
  center->deliverNotification(buildNotification(title, subTitle, button1Info, button2Info, type,
                                                screens.empty() ? JXSize{} : screens.front().frame.size()));
}

std::shared_ptr<ZVUserNotification> ZVNotification::buildNotification(const QString& title, const QString& subTitle,
                                                                      const QVariantMap& button1Info,
                                                                      const QVariantMap& button2Info, int type,
                                                                      JXSize screenSize) {
  auto notice = std::make_shared<ZVUserNotification>(screenSize);
  if (!title.isEmpty()) notice->title = title;
  if (!subTitle.isEmpty()) notice->subTitle = subTitle;
  notice->type = type;
  if (type == 2) {
    const QString titleKey = QLatin1String(kNotifyButtonTitle);
    // A key that is present with an empty value still gives an empty title, not the default.
    notice->otherButtonTitle =
        button1Info.contains(titleKey) ? button1Info.value(titleKey).toString() : QStringLiteral("关闭");
    notice->otherButtonInfo = button1Info;
    const QString action = button2Info.value(titleKey).toString();
    // An empty or missing button-2 title leaves the action button's title and info as the notice
    // was made.
    if (!action.isEmpty()) {
      notice->actionButtonTitle = action;
      notice->actionButtonInfo = button2Info;
    }
    // True when either button has a title: button 1 without the key and no button 2 still gives
    // "关闭" and true. Other types never set it here.
    notice->hasActionButton = !(notice->actionButtonTitle.isEmpty() && notice->otherButtonTitle.isEmpty());
  }
  return notice;
}
