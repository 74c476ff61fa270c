/*
 * Checks the floating overlay window: its flags keep it frameless, unfocusable and on top at a
 * raised level. Showing it leaves another window's activation and focus alone, and a headless
 * platform is never asked to raise it. Frames use the system's flipped coordinates, the outline
 * masks the window only without compositing, and alpha is clamped to 0 to 1 and painted.
 */
#include "platform/window/JXOverlayWindow.h"

#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/window/JXScreens.h"
#include "platform/window/JXWindowLevel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A window that paints a filled rounded outline with its alpha value.
class Badge : public JXOverlayWindow {
 public:
  explicit Badge(long level) : JXOverlayWindow(level) {}

 protected:
  // Paints the outline at the window's alphaValue, so grab() shows the clamped alpha.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setOpacity(alphaValue());
    p.fillPath(outline().isEmpty() ? QPainterPath() : outline(), QColor(10, 200, 30));
  }
};

TEST(JXOverlayWindowTest, FloatsWithoutFocusAndIsNoPopup) {
  jxqt::guiApp();
  Badge w(JXWindowLevel::kInputMethod);
  const Qt::WindowFlags f = w.windowFlags();
  EXPECT_NE(w.windowType(), Qt::Popup);
  EXPECT_TRUE(f.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(f.testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(f.testFlag(Qt::X11BypassWindowManagerHint));
  EXPECT_TRUE(f.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));

  // A normal-level window does not stay on top; raising its level does.
  Badge normal(JXWindowLevel::kNormal);
  EXPECT_FALSE(normal.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Raising the level afterwards must also add the stays-on-top flag.
  normal.setLevel(JXWindowLevel::kScreenSaver);
  EXPECT_TRUE(normal.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(normal.level(), JXWindowLevel::kScreenSaver);
}

TEST(JXOverlayWindowTest, OrderFrontKeepsTheFocusInTheOtherWindow) {
  jxqt::guiApp();
  QLineEdit editor;
  editor.show();
  editor.activateWindow();
  editor.setFocus();
  QApplication::processEvents();
  QWidget* active = QApplication::activeWindow();
  QWidget* focus = QApplication::focusWidget();

  Badge w(JXWindowLevel::kInputMethod);
  w.setFrame({100, 100, 40, 30});
  // orderFront shows the overlay, but the editor must stay the active window and keep focus.
  w.orderFront();
  QApplication::processEvents();
  EXPECT_TRUE(w.isOrderedFront());
  EXPECT_EQ(QApplication::activeWindow(), active);
  EXPECT_EQ(QApplication::focusWidget(), focus);
  EXPECT_FALSE(w.hasFocus());

  w.orderOut();
  EXPECT_FALSE(w.isOrderedFront());
  // orderOut hides the window, and the frame it had is kept.
  EXPECT_EQ(w.frame(), (JXRect{100, 100, 40, 30}));
}

// Without a display (the offscreen platform) nothing tries to raise a
// window: the platform would only warn about it, on every key.
TEST(JXOverlayWindowTest, HeadlessPlatformIsNotAskedToRaise) {
  jxqt::guiApp();
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  EXPECT_FALSE(JXOverlayWindow::platformRaises());
  // The message handler is a lambda with no captures, so that it converts to a plain function
  // pointer; it can therefore count only through a static variable, which is reset here for each
  // run.
  static int warnings = 0;
  warnings = 0;
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
    if (m.contains(QStringLiteral("does not support raise()"))) ++warnings;
  });
  Badge low(JXWindowLevel::kNormal);
  Badge high(JXWindowLevel::kInputMethod);
  low.orderFront();
  high.orderFront();
  // Five frame changes, as five key presses would make, must still produce no raise warning.
  for (int key = 0; key < 5; ++key) high.setFrame({100.0 + key, 100, 40, 30});
  QWidget plain;
  plain.show();
  JXOverlayWindow::raiseWindow(&plain);
  QApplication::processEvents();
  qInstallMessageHandler(previous);
  EXPECT_EQ(warnings, 0);
  EXPECT_TRUE(high.isOrderedFront());
}

TEST(JXOverlayWindowTest, FrameIsGivenInTheSystemsCoordinates) {
  jxqt::guiApp();
  const double h = JXScreens::primaryHeight();
  ASSERT_GT(h, 100);
  Badge w(JXWindowLevel::kInputMethod);
  // Bottom edge 10 points above the screen's bottom: Qt's top is h - 40.
  w.setFrame({20, 10, 50, 30});
  EXPECT_EQ(w.geometry(), QRect(20, static_cast<int>(h) - 40, 50, 30));
  EXPECT_EQ(w.frame(), (JXRect{20, 10, 50, 30}));
}

TEST(JXOverlayWindowTest, ClippedToItsOutlineOnlyWithoutCompositing) {
  jxqt::guiApp();
  QPainterPath outline;
  outline.addRoundedRect(QRectF(0, 0, 40, 30), 8, 8);
  struct Case {
    int compositing;
    bool masked;
  };
  // Without compositing, the window is masked to its rounded outline, so the corner at (0, 0),
  // inside the 8-point radius, is cut off. With compositing, there is no mask.
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    JXOverlayWindow::setCompositingForTesting(c.compositing);
    Badge w(JXWindowLevel::kInputMethod);
    w.setFrame({0, 0, 40, 30});
    w.setOutline(outline);
    EXPECT_EQ(w.isMasked(), c.masked) << c.compositing;
    if (c.masked) {
      EXPECT_TRUE(w.mask().contains(QPoint(20, 15)));
      EXPECT_FALSE(w.mask().contains(QPoint(0, 0)));  // the rounded corner is cut off
    }
  }
  // Leaves -1 set after the loop, not the last case's forced value of 1.
  JXOverlayWindow::setCompositingForTesting(-1);
}

TEST(JXOverlayWindowTest, AlphaIsClampedAndPaintedIntoTheGrab) {
  jxqt::guiApp();
  Badge w(JXWindowLevel::kInputMethod);
  w.setFrame({0, 0, 20, 20});
  QPainterPath outline;
  outline.addRect(QRectF(0, 0, 20, 20));
  w.setOutline(outline);
  // The value 2 is clamped to 1, so the fill shows at its exact colour; -1 is clamped to 0, which
  // leaves the pixel fully transparent.
  w.setAlphaValue(2);
  EXPECT_EQ(w.alphaValue(), 1);
  EXPECT_EQ(w.grab().toImage().pixelColor(10, 10), QColor(10, 200, 30));
  w.setAlphaValue(-1);
  EXPECT_EQ(w.alphaValue(), 0);
  EXPECT_EQ(w.grab().toImage().pixelColor(10, 10).alpha(), 0);
}

}  // namespace
