// One in-app notice: its texts, styling and button actions, its views, and
// the animations with which it enters, leaves and moves. Types: 1 banner,
// 2 alert, 3 growl-style notice. The notification centre creates, stacks
// and retires notices and is their delegate. A button is described by a
// map with "kNotifyButtonTitle", "kNotifyButtonActionType" (1 open a target,
// 2 show the update details in the preferences program) and
// "kZVNotifyButtonAdditionalInformation" (a map of the action's values).
//
// Views: `animationView` is placed in the centre's window; it holds
// `showView` (the type's view) 12 points from its right edge and 22 from its
// top. Entering and leaving animate `showView`'s layer; the type view's
// picture is drawn through that layer while an animation runs. Time is
// JXScheduler::main()'s. Main thread only.
#pragma once

#include "platform/draw/JXFonts.h"
#include "platform/draw/JXGeometry.h"
#include "platform/window/JXAnimation.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ZVNotiBannerView;
class ZVNotiAlertView;
class ZVNotiGrowView;
class ZVUserNotification;
struct ZVViewAnimation;

inline constexpr const char* kNotifyButtonTitle = "kNotifyButtonTitle";
inline constexpr const char* kNotifyButtonActionType = "kNotifyButtonActionType";
inline constexpr const char* kZVNotifyButtonAdditionalInformation = "kZVNotifyButtonAdditionalInformation";
inline constexpr const char* kZVNotifyButtonActionOpenFactor = "kZVNotifyButtonActionOpenFactor";
inline constexpr const char* kUpdateMode = "kUpdateMode";
inline constexpr const char* kUpdateVersion = "kUpdateVersion";

class ZVUserNotificationDelegate {
 public:
  virtual ~ZVUserNotificationDelegate() = default;
  // Asked before a click is acted on.
  virtual bool userNotificationWillActivate(ZVUserNotification* notice) = 0;
  // Told after: 1 the body, 2 a button.
  virtual void userNotificationDidActivateType(ZVUserNotification* notice, int activationType) = 0;
};

// What a skin offers a notice: its images by name and its numbered
// animations. Without one the built-in looks and animations apply. A null
// image leaves the view's own background; a null group makes the
// transition immediate.
class ZVNotificationSourceLoader {
 public:
  virtual ~ZVNotificationSourceLoader() = default;
  virtual QImage imageNamed(const QString& name) = 0;
  virtual JXAnimationPtr animationGroup(int number, QWidget* target, QWidget* backgroundTarget) = 0;
};

// The container of the type's view; draws the view's picture through its
// layer while an animation runs.
class ZVNotiShowView : public QWidget {
  Q_OBJECT
 public:
  explicit ZVNotiShowView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class ZVUserNotification : public QObject {
  Q_OBJECT

 public:
  // The opener of targets and the update-details launcher (tests record).
  using Opener = std::function<void(const QString& target)>;
  using UpdateLauncher = std::function<void(const QString* packagePath, const QString& mode, const QString& version)>;
  static void setOpener(Opener opener);
  static void setUpdateLauncher(UpdateLauncher launcher);

  // `screenSize`: the main screen's size, for the anchor (zero without one).
  explicit ZVUserNotification(JXSize screenSize);
  ~ZVUserNotification() override;

  static constexpr double kAnimationSeconds = 0.75;

  // Styling and texts (set before the views are built).
  bool hasNewData = false;
  QString title;
  JXTextAttributes titleAttrDict;
  JXPoint titlePos;
  QString subTitle;
  JXTextAttributes subTitleAttrDict;
  JXPoint subTitlePos;
  QString bgImgName;
  int growStat = 0;
  bool hiddenTitle = false;
  bool hasActionButton = false;
  QString actionButtonTitle;
  QString otherButtonTitle;
  int type = 0;
  QVariantMap actionButtonInfo;
  QVariantMap otherButtonInfo;
  int animIn = 1;
  int animOut = 1;
  JXPoint showViewOrigin;
  // Shared with the centre: a notice on screen keeps the skin it was styled
  // with when the skin changes.
  std::shared_ptr<ZVNotificationSourceLoader> sourceLoader;
  ZVUserNotificationDelegate* delegate = nullptr;
  // Told when `animationView` moved, appeared or went away.
  std::function<void()> frameChanged;

  // When the notice was last presented and when it finished entering.
  std::optional<double> actualDeliveryDate() const { return m_actualDeliveryDate; }
  std::optional<double> finishAniDate() const { return m_finishAniDate; }
  bool isVisible() const { return m_visible; }
  bool isAnimating() const { return m_animating; }
  int activationType() const { return m_activationType; }

  QWidget* showView() const { return m_showView; }
  QWidget* animationView() const { return m_animationView; }
  ZVNotiBannerView* bannerView() const { return m_bannerView; }
  ZVNotiAlertView* alertView() const { return m_alertView; }
  ZVNotiGrowView* growView() const { return m_growView; }

  // Builds the type's view, `showView` and `animationView` (a child of
  // `window` when given).
  void updateShowView(QWidget* window = nullptr);
  // Starts entering; a notice already animating only refreshes its date.
  void presentedNotification();
  // Starts leaving.
  void moveNotification();
  // Moves `animationView`'s origin (y up, in its parent) to `origin` over
  // 0.75 s; ignored while leaving, and done after the entrance while
  // entering (so notices delivered in a row still stack).
  void moveAnimation(JXPoint origin);
  bool isMoving() const { return m_moveTimer != 0; }
  // The built-in animation `number` (1 fade in, 2 fade out, 3 slide in from
  // the right, 4 slide out to the right); null for other numbers.
  JXAnimationPtr animationGroupByType(int number);
  // A half-second view animation of `target` (not run here): 1 fade in,
  // 2 fade out, 3 from the main screen's top edge (the target's x and size)
  // down to its frame, 4 from its frame to the middle of the main screen at
  // its own height; null for other numbers or no target. Frames are y up: a
  // window's on the screen, a view's in its parent.
  std::shared_ptr<ZVViewAnimation> animationByType(int number, QWidget* target) const;
  // A click: 0 the body, 1 the action button, 2 the other button.
  void buttonClick(int index);
  void animationFinished();

 private:
  void runTransition(int number);
  void openTarget(const QString& target);
  void setAnimationFrame(const JXRect& frame);
  void cancelMove();

  std::optional<double> m_actualDeliveryDate;
  std::optional<double> m_finishAniDate;
  bool m_visible = false;
  bool m_animating = false;
  int m_activationType = 0;
  QPointer<QWidget> m_showView;
  QPointer<QWidget> m_animationView;
  QWidget* m_typeView = nullptr;
  ZVNotiBannerView* m_bannerView = nullptr;
  ZVNotiAlertView* m_alertView = nullptr;
  ZVNotiGrowView* m_growView = nullptr;
  JXAnimationPtr m_skinAnimation;
  std::uint64_t m_moveTimer = 0;
  std::optional<JXPoint> m_pendingMove;
  std::uint64_t m_generation = 0;
};
