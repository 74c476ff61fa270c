// The mode-state popup: after a mode switch a small rounded badge pops up
// just below the caret of the focused client, shows the new state for one
// second and fades out. States: 0 中 (Chinese input), 1 En (English input),
// 2 简 (simplified output), 3 繁 (traditional output), 4 全 (full width,
// a full disc), 5 半 (half width, a crescent). The badge is white, or dark
// for the built-in black skin (the skin loader sets the style).
//
// One popup per process (sharedInstance), at the input method's window
// level, raised to a client's higher level. The show cycle: fade in (group
// 201) → hold one second → fade out (group 202); a show during a show skips
// the fade-in and restarts the hold. Its timers and animations run on
// JXScheduler::main(). Geometry is in the system's coordinates (bottom left
// of the primary screen, y up). Main thread only.
#pragma once

#include "ZVInputHummingView.h"
#include "platform/window/JXAnimation.h"
#include "platform/window/JXOverlayWindow.h"
#include "platform/window/JXScreens.h"
#include "ui/skin/ZVHummingViewSettingProtocol.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ZVHummingStateNode;
class ZVSkinSourceLoader;

class ZVInputHummingWindow : public JXOverlayWindow, public ZVHummingViewSettingProtocol {
  Q_OBJECT

 public:
  static constexpr int kStateCount = 6;
  static constexpr double kBadgeWidth = 34;
  static constexpr double kBadgeHeight = 27;
  // How long a badge stays at full opacity.
  static constexpr double kHoldSeconds = 1.0;

  // The popup, made on first use; null while the process has no GUI
  // application (no window can be made then).
  static ZVInputHummingWindow* sharedInstance();

  // The six default nodes, made once, in the order of states 0, 1, 4, 5,
  // 2, 3; every node has the cursor offset (5, 5).
  static const std::vector<std::shared_ptr<ZVHummingStateNode>>& sharedDefaultNodes();
  // "中", "En", "简", "繁", "全", "半"; any other number gives "中".
  static QString getShowStringByType(int state);

  // ---- what the skin loader sets ----------------------------------------------
  void setHummingNodes(const std::vector<std::shared_ptr<ZVHummingStateNode>>& nodes,
                       ZVSkinSourceLoader* sourceLoader) override;
  void setIsWhiteGrow(bool white) override { m_isWhiteGrow = white; }
  bool isWhiteGrow() const { return m_isWhiteGrow; }
  const std::vector<std::shared_ptr<ZVHummingStateNode>>& hummingNodes() const { return m_hummingNodes; }

  // ---- showing ----------------------------------------------------------------
  // Shows the badge of `state` below the caret; a state outside 0 to 5
  // shows nothing (after cancelling what runs).
  void showHummingWithType(int state);
  // Where the caret puts a badge of `size` with `offset`: the caret of the
  // current client, clamped so that the badge stays on the screen holding
  // it. Raises the window to a client's higher level.
  JXPoint calculateHummingPoint(JXSize size, JXPoint offset);
  // The same as a pure function: `screens` primary first, `mouse` used for a
  // caret at exactly (0, 0) that lies outside the allowed area.
  static JXPoint calculateHummingPoint(JXSize size, JXPoint offset, JXPoint caret,
                                       const std::vector<JXScreenInfo>& screens, JXPoint mouse);

  // ---- images -----------------------------------------------------------------
  // The badge's rounded outline in its 34 × 27 box; the window is clipped to
  // it where no compositor runs.
  static QPainterPath badgeOutline();
  // The 34 × 27 badge of `state` in the white or the dark style.
  static QImage generateJXIMHummingImage(int state, bool white);
  QImage generateJXIMHummingImage(int state) const { return generateJXIMHummingImage(state, m_isWhiteGrow); }
  // The generated badge (isJX) or the skin-node image.
  QImage getImagebyType(int state, bool isJX);
  // The skin node's image with the show string drawn on it, cached by show
  // string.
  QImage getImageByType(int state);
  // The skin's image `name`, else a shared 24 × 24 default.
  QImage getImageByName(const QString& name);
  // A plain rounded image of `size`, dark grey.
  static QImage createImageWithSize(JXSize size);

  // ---- animations ---------------------------------------------------------------
  JXAnimationPtr getJXAnimationIn(int number);
  JXAnimationPtr getJXAnimationOut(int number);
  void setGroupIn(const JXAnimationPtr& group);
  void setGroupOut(const JXAnimationPtr& group);
  JXAnimationPtr groupIn() const { return m_groupIn; }
  JXAnimationPtr groupOut() const { return m_groupOut; }

  // ---- the show cycle -------------------------------------------------------------
  // showAnimation, then orders the window front.
  void orderFrontShowing();
  void showAnimation();
  void addTimer();
  void removeTimer();
  void disappearAnimation();
  void stopAnimation();
  void clearAllAnimation();
  void animationDidStop(JXAnimation* animation, bool finished);
  bool isShowing() const { return m_isShowing; }

  ZVInputHummingView* customView() const { return m_customView; }

  // Tests describe the mouse location (the screens through JXScreens);
  // nullopt restores the desktop's.
  static void setMouseLocationForTesting(std::optional<JXPoint> mouse);

 private:
  ZVInputHummingWindow();

  std::vector<std::shared_ptr<ZVHummingStateNode>> m_hummingNodes;
  QHash<QString, QImage> m_imageDict;
  ZVInputHummingView* m_customView = nullptr;
  JXDelayedStep m_timer;
  bool m_isShowing = false;
  bool m_isWhiteGrow = false;
  ZVSkinSourceLoader* m_srcLoader = nullptr;
  JXAnimationPtr m_groupIn;
  JXAnimationPtr m_groupOut;
};
