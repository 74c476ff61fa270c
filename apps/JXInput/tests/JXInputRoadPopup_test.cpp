// The mode notices on the main road: the input method started in process as
// the program starts it (a GUI application, drawn offscreen), a test client
// tapping the switch keys, and the mode-state popup they show.
#include "JXHummingTestSupport.h"
#include "JXInputSessionTest.h"
#include "JXInputTestClient.h"
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "apps/JXInput/core/core_bridge.h"
#include "apps/JXInput/windows/StatusToast.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/window/JXScreens.h"
#include "platform/window/JXWindowLevel.h"

#include <gtest/gtest.h>

#include "testsupport/jx_test_support.h"

namespace {

class JXInputRoadPopupTest : public JXInputSessionTest {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    ZevraInputController::setClockForTesting([this] { return m_now; });
    ASSERT_NO_FATAL_FAILURE(start("popup"));
    engine().clearInput();
  }
  void TearDown() override {
    ZevraInputController::setClockForTesting([] { return QDateTime::currentDateTimeUtc(); });
  }
  static ZVPyConversionEngine& engine() { return *ConversionEngine::sharedConversionEngine().currentEngine(); }

  void tap(quint32 modifier) {
    IMKKeyEvent e;
    e.type = IMKKeyEvent::kFlagsChanged;
    e.modifierFlags = modifier;
    ASSERT_TRUE(client->send(e));
    m_now = m_now.addMSecs(50);
    e.modifierFlags = 0;
    ASSERT_TRUE(client->send(e));
  }
  void shiftSpace() {
    IMKKeyEvent shift;
    shift.type = IMKKeyEvent::kFlagsChanged;
    shift.modifierFlags = IMKKeyEvent::kShift;
    ASSERT_TRUE(client->send(shift));
    ASSERT_EQ(client->typeKey(49, QStringLiteral(" "), IMKKeyEvent::kShift), true);
    shift.modifierFlags = 0;
    ASSERT_TRUE(client->send(shift));
  }
  // Pushes a caret with the next call: `caret` in the system's coordinates
  // of a screen `screenHeight` points high.
  void placeCaret(JXPoint caret, double screenHeight) {
    IMKClientState& state = client->session().state;
    state.screenHeight = screenHeight;
    state.devicePixelRatio = 1;
    state.caretPixels = {caret.x, screenHeight - caret.y - 18, 2, 18};
  }

  QDateTime m_now = QDateTime::currentDateTimeUtc();
};

TEST_F(JXInputRoadPopupTest, ShiftTapsShowEnglishThenChineseBelowTheCaret) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  // The first controller made the shared toast.
  ASSERT_NE(ZevraInputController::toast(), nullptr);
  EXPECT_FALSE(ZevraInputController::toast()->isVisible());
  const std::vector<JXScreenInfo> screens = JXScreens::all();
  ASSERT_FALSE(screens.empty());
  const JXRect screen = screens.front().frame;
  const JXPoint caret{screen.width / 2, screen.height / 2};
  placeCaret(caret, screen.height);

  tap(IMKKeyEvent::kShift);
  ASSERT_TRUE(ZevraInputController::enMode());
  EXPECT_EQ(JXShownHummingState(), 1);
  ZVInputHummingWindow* popup = ZVInputHummingWindow::sharedInstance();
  // Its top-left corner 5 right of and 5 below the caret's origin.
  EXPECT_EQ(popup->frame(), (JXRect{caret.x + 5, caret.y - 32, 34, 27}));
  EXPECT_EQ(popup->level(), JXWindowLevel::kInputMethod);

  tap(IMKKeyEvent::kShift);
  EXPECT_FALSE(ZevraInputController::enMode());
  EXPECT_EQ(JXShownHummingState(), 0);
}

TEST_F(JXInputRoadPopupTest, ShiftSpaceShowsTheWidthOnlyWhileItsKeyIsOn) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  engine().setKeyQuanBanSwitch(1);
  shiftSpace();
  ASSERT_TRUE(engine().isQuanJiaoMode());
  EXPECT_EQ(JXShownHummingState(), 4);
  shiftSpace();
  ASSERT_FALSE(engine().isQuanJiaoMode());
  EXPECT_EQ(JXShownHummingState(), 5);
  // Off by default: Shift+Space is no switch, and shows nothing new.
  engine().setKeyQuanBanSwitch(0);
  ZVInputHummingWindow::sharedInstance()->showHummingWithType(-1);  // clears the last badge
  IMKKeyEvent shift;
  shift.type = IMKKeyEvent::kFlagsChanged;
  shift.modifierFlags = IMKKeyEvent::kShift;
  ASSERT_TRUE(client->send(shift));
  client->typeKey(49, QStringLiteral(" "), IMKKeyEvent::kShift);
  shift.modifierFlags = 0;
  ASSERT_TRUE(client->send(shift));
  EXPECT_FALSE(engine().isQuanJiaoMode());
  EXPECT_EQ(JXShownHummingState(), std::nullopt);
}

TEST_F(JXInputRoadPopupTest, NothingShowsWhileNoticesAreOff) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ZVInputHummingWindow::sharedInstance()->showHummingWithType(-1);
  core_set_keyGrowlSwitch(0);
  tap(IMKKeyEvent::kShift);
  EXPECT_TRUE(ZevraInputController::enMode());
  EXPECT_EQ(JXShownHummingState(), std::nullopt);
  core_set_keyGrowlSwitch(1);
  tap(IMKKeyEvent::kShift);
  EXPECT_FALSE(ZevraInputController::enMode());
  EXPECT_EQ(JXShownHummingState(), 0);
}

TEST_F(JXInputRoadPopupTest, AClientAboveTheInputMethodLevelRaisesThePopup) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  client->session().state.windowLevel = JXWindowLevel::kInputMethod + 1;
  tap(IMKKeyEvent::kShift);
  EXPECT_EQ(ZVInputHummingWindow::sharedInstance()->level(), JXWindowLevel::kInputMethod + 1);
  // A lower one changes nothing.
  client->session().state.windowLevel = JXWindowLevel::kFloating;
  tap(IMKKeyEvent::kShift);
  EXPECT_EQ(ZVInputHummingWindow::sharedInstance()->level(), JXWindowLevel::kInputMethod + 1);
}

}  // namespace
