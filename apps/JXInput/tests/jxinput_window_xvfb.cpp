// The candidate window on a real X server (run by jxinput_xvfb_check.sh
// under its own Xvfb, with QT_QPA_PLATFORM=xcb): typing into a client whose
// window covers the caret shows the candidate page above that window, where
// placement puts it, while the client's window keeps the keyboard focus.
#include "JXInputSessionTest.h"
#include "JXInputTestClient.h"
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/windows/CandidatesWindow.h"
#include "apps/JXInput/windows/ZVCandidatesWindow.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/window/JXScreens.h"
#include "platform/window/JXWindowLevel.h"

#include <QtGui/qguiapplication_platform.h>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Runs the event loop until `done` holds, for at most two minutes by the
// clock (a busy loop may return at once many times over): a bound on how
// slow a loaded machine may make the windows, never a measure of their
// speed. True when it held.
bool pumpUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(120'000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

// The X window that has the keyboard focus.
xcb_window_t inputFocus() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return 0;
  xcb_connection_t* c = x11->connection();
  xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  if (reply == nullptr) return 0;
  const xcb_window_t w = reply->focus;
  std::free(reply);
  return w;
}

TEST(JXInputXvfbTest, CandidateWindowShowsAboveTheClientWhichKeepsTheFocus) {
  jxqt::guiApp();
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under Xvfb with QT_QPA_PLATFORM=xcb";

  // Another program's window over the caret area, with the focus.
  QLineEdit editor;
  editor.setWindowTitle(QStringLiteral("client"));
  editor.setGeometry(0, 0, 700, 500);
  editor.setStyleSheet(QStringLiteral("QLineEdit { background: rgb(200, 30, 30); }"));
  editor.show();
  editor.activateWindow();
  editor.setFocus();
  ASSERT_TRUE(pumpUntil([&] { return editor.windowHandle()->isExposed() && inputFocus() == editor.winId(); }))
      << "the editor never got the focus";

  const QString name = JXInputTestName("xvfb");
  std::unique_ptr<IMKServer> server = JXInputStartUp(name);
  ASSERT_TRUE(server);
  JXInputTestClient client(name);
  IMKClientState& st = client.session().state;
  st.caretPixels = {120, 200, 2, 20};
  st.screenHeight = QGuiApplication::primaryScreen()->geometry().height();
  ASSERT_TRUE(client.open());
  ASSERT_TRUE(client.activate());
  ASSERT_TRUE(client.type("nihao"));
  EXPECT_EQ(client.lastPage().value(0), QStringLiteral("你好"));

  ZVCandidatesWindow* window = CandidatesWindow::sharedCandidatesWindow().candidatesWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));

  // Where placement put it, in X's coordinates.
  const QRect g = window->geometry();
  // Let the window paint before the screen is read (a loaded machine may
  // take a while).
  const QPoint inside(g.left() + g.width() / 2, g.bottom() - 15);
  pumpUntil([&] {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(inside) == QColor(245, 245, 245);
  });
  EXPECT_EQ(g, JXScreens::toQt(window->frame()).toRect());
  EXPECT_GE(g.top(), 200);
  EXPECT_LE(std::abs(g.left() - 120), 20);

  // The root window shows the page's fill there, not the editor's red.
  const QImage root = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QColor seen = root.pixelColor(inside);
  EXPECT_EQ(seen, QColor(245, 245, 245)) << seen.name().toStdString();
  // Xvfb composites nothing: the window is clipped to its rounded outline,
  // so its corner shows the editor beneath, not black.
  EXPECT_FALSE(JXOverlayWindow::compositing());
  const QColor corner = root.pixelColor(g.topLeft());
  EXPECT_EQ(corner, QColor(200, 30, 30)) << corner.name().toStdString();

  // The editor kept the keyboard focus, in Qt and in X.
  EXPECT_EQ(QGuiApplication::focusWindow(), editor.windowHandle());
  EXPECT_EQ(inputFocus(), editor.winId());
  EXPECT_FALSE(window->isActiveWindow());

  // Escape takes it away.
  EXPECT_EQ(client.escape(), true);
  EXPECT_FALSE(window->isVisible());
}

// A window that fills itself with one colour.
class Swatch : public JXOverlayWindow {
 public:
  Swatch(long level, QColor colour) : JXOverlayWindow(level), m_colour(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_colour); }

 private:
  QColor m_colour;
};

TEST(JXInputXvfbTest, HigherLevelStaysInFrontWhateverOrderTheyCameIn) {
  jxqt::guiApp();
  Swatch high(JXWindowLevel::kInputMethod, QColor(0, 0, 255));
  Swatch low(JXWindowLevel::kScreenSaver, QColor(0, 255, 0));
  const double H = JXScreens::primaryHeight();
  high.setFrame({100, H - 200, 100, 100});
  low.setFrame({150, H - 250, 100, 100});
  high.orderFront();
  low.orderFront();  // shown last, yet below the higher level
  ASSERT_TRUE(pumpUntil([&] { return high.windowHandle()->isExposed() && low.windowHandle()->isExposed(); }));
  // Painted and stacked (a loaded machine may take a while).
  pumpUntil([] {
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return shown.pixelColor(175, 175) == QColor(0, 0, 255) && shown.pixelColor(225, 225) == QColor(0, 255, 0);
  });
  const QImage root = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  EXPECT_EQ(root.pixelColor(175, 175), QColor(0, 0, 255));  // the overlap
  EXPECT_EQ(root.pixelColor(225, 225), QColor(0, 255, 0));  // the low one alone
}

}  // namespace
