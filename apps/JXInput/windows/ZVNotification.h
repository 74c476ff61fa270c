// In-app notices of the input method: the mode-state notice after a mode
// switch goes to the mode-state popup; banners (type 1), alerts with
// buttons (type 2) and growl-style notices (type 3) go to the notification
// centre (ZVUserNotificationCenter).
#pragma once

#include "platform/draw/JXGeometry.h"

#include <QString>
#include <QVariantMap>

#include <memory>

class ZVUserNotification;

class ZVNotification {
 public:
  // Shows the badge of mode state `state` (0 中, 1 En, 2 简, 3 繁, 4 全,
  // 5 半) at the caret; nothing without a GUI application.
  static void showGrowWithType(int state);

  // Builds a notice and delivers it to the centre. A null or empty title or
  // subtitle is left unset. For an alert, button 1 is the other button
  // (titled by its "kNotifyButtonTitle", else "关闭") and button 2, when it
  // has a non-empty title, the action button. Nothing without a GUI
  // application.
  static void notificationWithTitle(const QString& title, const QString& subTitle, const QVariantMap& button1Info,
                                    const QVariantMap& button2Info, int type);
  // The notice the facade delivers, for a main screen of `screenSize`.
  static std::shared_ptr<ZVUserNotification> buildNotification(const QString& title, const QString& subTitle,
                                                               const QVariantMap& button1Info,
                                                               const QVariantMap& button2Info, int type,
                                                               JXSize screenSize);
};
