// The input method on its main road, started in process as the program
// starts it and driven by the test client over the real bus transport:
// typing, the candidate page, committing, choosing, editing, paging, the
// mode keys and hot keys.
#include "apps/JXInput/JXInputMain.h"
#include "JXHummingTestSupport.h"
#include "JXInputSessionTest.h"
#include "JXInputTestClient.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "apps/JXInput/core/core_bridge.h"
#include "apps/JXInput/services/ZVUserDictSaver.h"
#include "apps/JXInput/windows/CandidatesWindow.h"
#include "apps/JXInput/windows/ZVCandidatesWindow.h"
#include "common/ZVFolders.h"
#include "common/ZVStatistician.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXDistributedObjectServer.h"
#include "platform/JXFolders.h"
#include "platform/JXPropertyList.h"
#include "platform/imk/IMKClientSession.h"
#include "platform/imk/tests/IMKServerCall.h"
#include "platform/tests/JXBusLoadTestSupport.h"
#include "platform/tests/JXPrivateBus.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/window/JXOverlayWindow.h"
#include "platform/window/JXScreens.h"
#include "platform/window/JXWindowLevel.h"
#include "ui/skin/data/ZVSkinPreferedFont.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "testsupport/jx_test_support.h"

// Failure messages show a font choice by its name and size.
inline void PrintTo(const ZVSkinFontChoice& choice, std::ostream* out) {
  *out << '"' << choice.name.toStdString() << "\" " << choice.pointSize;
}

namespace {

class JXInputRoadTest : public JXInputSessionTest {
 protected:
  void SetUp() override {
    // A GUI application, so that the candidate window is drawn (offscreen).
    jxqt::guiApp();
    ZevraInputController::setClockForTesting([this] { return m_now; });
    // Parallel test processes share the bus: a connection name of our own.
    ASSERT_NO_FATAL_FAILURE(start("road"));
    // Earlier tests of this process may have left a composition.
    ConversionEngine::sharedConversionEngine().currentEngine()->clearInput();
  }
  void TearDown() override {
    ZevraInputController::setClockForTesting([] { return QDateTime::currentDateTimeUtc(); });
  }

  // A lone modifier press and release, held `seconds` by the controller's
  // clock; `locked` carries the Caps Lock state.
  void tap(quint32 modifier, double seconds, quint32 locked = 0) {
    IMKKeyEvent e;
    e.type = IMKKeyEvent::kFlagsChanged;
    e.modifierFlags = modifier | locked;
    ASSERT_TRUE(client->send(e));
    m_now = m_now.addMSecs(static_cast<qint64>(seconds * 1000));
    e.modifierFlags = locked;
    ASSERT_TRUE(client->send(e));
  }

  QDateTime m_now = QDateTime::currentDateTimeUtc();  // the controller's clock
};

TEST_F(JXInputRoadTest, NihaoShowsSeparatedPinyinAndPageThenSpaceCommits) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ASSERT_TRUE(client->type("nihao"));
  EXPECT_EQ(client->markedText, QStringLiteral("ni'hao"));
  const QStringList page = client->lastPage();
  ASSERT_FALSE(page.isEmpty());
  EXPECT_EQ(page.first(), QStringLiteral("你好"));
  EXPECT_LE(page.size(), 5);
  EXPECT_TRUE(client->log.contains(QStringLiteral("marked:ni'hao@6,0")));

  ASSERT_TRUE(client->type(" "));
  EXPECT_EQ(client->committed, QStringLiteral("你好"));
  EXPECT_EQ(client->markedText, QString());
  EXPECT_TRUE(client->lastPage().isEmpty());
  // With no composition the space goes in as text.
  ASSERT_TRUE(client->type(" "));
  EXPECT_EQ(client->committed, QStringLiteral("你好 "));
}

TEST_F(JXInputRoadTest, DigitChoosesAWholeOrPartialCandidate) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ASSERT_TRUE(client->type("nihao"));
  const QStringList page = client->lastPage();
  // A single character covers part of the input: it joins the marked text
  // and the rest is converted again, nothing reaches the client yet.
  const qsizetype single = page.indexOf(QStringLiteral("你"));
  ASSERT_GE(single, 0) << page.join(QLatin1Char(' ')).toStdString();
  ASSERT_TRUE(client->type(QByteArray::number(single + 1).constData()));
  EXPECT_EQ(client->committed, QString());
  EXPECT_EQ(client->markedText, QStringLiteral("你hao"));
  ASSERT_FALSE(client->lastPage().isEmpty());
  const QString rest = client->lastPage().first();
  // The first candidate of the rest covers it all: the whole text goes in.
  ASSERT_TRUE(client->type("1"));
  EXPECT_EQ(client->committed, QStringLiteral("你") + rest);
  EXPECT_EQ(client->markedText, QString());

  // A digit past the page chooses nothing: it joins as number input.
  ASSERT_TRUE(client->type("nihao6"));
  EXPECT_EQ(client->markedText, QStringLiteral("nihao6"));
}

TEST_F(JXInputRoadTest, BackspaceEditsAndTakesBackAChoice) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ASSERT_TRUE(client->type("nihao\x7f"));
  EXPECT_EQ(client->markedText.remove(QLatin1Char('\'')), QStringLiteral("niha"));
  ASSERT_TRUE(client->type("o"));
  const qsizetype single = client->lastPage().indexOf(QStringLiteral("你"));
  ASSERT_GE(single, 0);
  ASSERT_TRUE(client->type(QByteArray::number(single + 1).constData()));
  EXPECT_EQ(client->markedText, QStringLiteral("你hao"));
  // Right after a choice, Backspace gives the choice back as pinyin.
  ASSERT_TRUE(client->type("\x7f"));
  EXPECT_EQ(client->markedText, QStringLiteral("ni'hao"));
  EXPECT_EQ(client->lastPage().value(0), QStringLiteral("你好"));
  // Deleting every letter ends the composition; the next Delete is the
  // application's.
  ASSERT_TRUE(client->type("\x7f\x7f\x7f\x7f\x7f"));
  EXPECT_EQ(client->markedText, QString());
  EXPECT_EQ(client->typeKey(51, QString(QChar(0x7f))), false);
  EXPECT_EQ(client->committed, QString());
}

TEST_F(JXInputRoadTest, ReturnCommitsLettersAndEscapeClears) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ASSERT_TRUE(client->type("nihao\r"));
  EXPECT_EQ(client->committed, QStringLiteral("nihao"));
  EXPECT_EQ(client->markedText, QString());

  ASSERT_TRUE(client->type("nihao"));
  EXPECT_EQ(client->escape(), true);
  EXPECT_EQ(client->markedText, QString());
  EXPECT_TRUE(client->lastPage().isEmpty());
  EXPECT_EQ(client->committed, QStringLiteral("nihao"));
  // Without a composition Escape and Return are the application's.
  EXPECT_EQ(client->escape(), false);
  EXPECT_EQ(client->typeKey(36, QStringLiteral("\r")), false);
}

TEST_F(JXInputRoadTest, PagingMovesBetweenPages) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ASSERT_TRUE(client->type("shi"));
  const QStringList first = client->lastPage();
  ASSERT_EQ(first.size(), 5);
  EXPECT_EQ(client->pageDown(), true);
  const QStringList second = client->lastPage();
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(second, first);
  // Past the first batch of ten the engine is asked for more.
  EXPECT_EQ(client->pageDown(), true);
  const QStringList third = client->lastPage();
  ASSERT_FALSE(third.isEmpty());
  EXPECT_NE(third, second);
  // The candidate window's view asks for more on the last page fetched, and
  // the engine rebuilds the list from the start (without the first batch's
  // emoji): pages are cut from that list from now on, the client's and the
  // window's alike.
  const QStringList rebuilt = ConversionEngine::sharedConversionEngine().currentEngine()->candidates();
  ASSERT_GE(rebuilt.size(), 15);
  EXPECT_EQ(third, rebuilt.mid(10, 5));
  // "-" pages back with the default paging keys; a digit chooses on the
  // page shown.
  ASSERT_TRUE(client->type("-"));
  EXPECT_EQ(client->lastPage(), rebuilt.mid(5, 5));
  EXPECT_EQ(client->pageUp(), true);
  EXPECT_EQ(client->lastPage(), rebuilt.mid(0, 5));
  EXPECT_EQ(first.mid(0, 4), rebuilt.mid(0, 4));
  ASSERT_TRUE(client->type("=2"));
  EXPECT_EQ(client->committed, rebuilt.value(6));
}

TEST_F(JXInputRoadTest, LoneShiftTapSwitchesEnglishAndBack) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ASSERT_TRUE(client->type("ni"));
  tap(IMKKeyEvent::kShift, 0.1);
  // Switching to English commits the composition as typed.
  EXPECT_TRUE(ZevraInputController::enMode());
  EXPECT_EQ(client->committed, QStringLiteral("ni"));
  EXPECT_EQ(JXShownHummingState(), 1);
  EXPECT_EQ(client->typeKey(0, QStringLiteral("a")), false);
  EXPECT_EQ(client->markedText, QString());

  // Held 0.3 s or more it is no tap.
  tap(IMKKeyEvent::kShift, 0.3);
  EXPECT_TRUE(ZevraInputController::enMode());
  // Shift with another key in between is no tap either.
  IMKKeyEvent shift;
  shift.type = IMKKeyEvent::kFlagsChanged;
  shift.modifierFlags = IMKKeyEvent::kShift;
  ASSERT_TRUE(client->send(shift));
  ASSERT_TRUE(client->typeKey(0, QStringLiteral("A"), IMKKeyEvent::kShift));
  shift.modifierFlags = 0;
  ASSERT_TRUE(client->send(shift));
  EXPECT_TRUE(ZevraInputController::enMode());

  tap(IMKKeyEvent::kShift, 0.05);
  EXPECT_FALSE(ZevraInputController::enMode());
  EXPECT_EQ(JXShownHummingState(), 0);
  ASSERT_TRUE(client->type("a"));
  EXPECT_EQ(client->markedText, QStringLiteral("a"));
}

TEST_F(JXInputRoadTest, TraditionalHotKeyMakesTheNextCommitTraditional) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ASSERT_EQ(client->typeKey(3, QStringLiteral("F"), IMKKeyEvent::kControl | IMKKeyEvent::kShift), true);
  EXPECT_EQ(JXShownHummingState(), 3);
  ASSERT_TRUE(client->type("zhongguo"));
  EXPECT_EQ(client->lastPage().value(0), QStringLiteral("中國"));
  ASSERT_TRUE(client->type(" "));
  EXPECT_EQ(client->committed, QStringLiteral("中國"));
  // The same key goes back to simplified output.
  ASSERT_EQ(client->typeKey(3, QStringLiteral("F"), IMKKeyEvent::kControl | IMKKeyEvent::kShift), true);
  ASSERT_TRUE(client->type("zhongguo "));
  EXPECT_EQ(client->committed, QStringLiteral("中國中国"));
}

// The shipped substitution list, switched on as the preferences' tick does
// it, changes the quotes typed in Chinese punctuation (simplified output:
// traditional output is left as typed).
TEST_F(JXInputRoadTest, TheShippedSymbolSubstitutionsChangeTypedQuotes) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  auto shipped = JXPropertyList::readFile(JXFolders::resources() + QStringLiteral("/symbolSubsitute.plist"));
  ASSERT_TRUE(shipped && shipped->typeId() == QMetaType::QVariantList);
  QVariantList on;
  for (const QVariant& row : shipped->toList()) {
    QVariantMap entry = row.toMap();
    entry.insert(QStringLiteral("isCheck"), QStringLiteral("1"));
    on << entry;
  }
  // The copy the engine reads: the signed-in account's, else the user's.
  const QString sync = ZVStatistician::getSynUserPath();
  const QString list =
      (sync.isEmpty() ? GetUserImPath() : sync + QLatin1Char('/')) + QStringLiteral("symbolSubsitute.plist");
  const auto before = JXPropertyList::readFile(list);
  ASSERT_TRUE(JXPropertyList::writeFile(list, on));
  ZVPyConversionEngine& engine = *ConversionEngine::sharedConversionEngine().currentEngine();
  ASSERT_FALSE(engine.isFanTi());
  engine.reloadSymbolSub();
  ASSERT_TRUE(client->type("\"'\"'"));
  EXPECT_EQ(client->committed, QStringLiteral("「『」』"));
  // The list and the engine as they were (a reload seeds a missing list).
  if (before) JXPropertyList::writeFile(list, *before);
  engine.reloadSymbolSub();
  if (!before) QFile::remove(list);
}

TEST_F(JXInputRoadTest, CommandKeysPassThrough) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  EXPECT_EQ(client->typeKey(8, QStringLiteral("c"), IMKKeyEvent::kCommand), false);
  ASSERT_TRUE(client->type("ni"));
  EXPECT_EQ(client->typeKey(0, QStringLiteral("a"), IMKKeyEvent::kCommand), false);
  EXPECT_EQ(client->markedText, QStringLiteral("ni"));
  // A Shift tap spoiled by a Command key switches nothing.
  IMKKeyEvent e;
  e.type = IMKKeyEvent::kFlagsChanged;
  e.modifierFlags = IMKKeyEvent::kShift;
  ASSERT_TRUE(client->send(e));
  ASSERT_TRUE(client->typeKey(0, QStringLiteral("a"), IMKKeyEvent::kShift | IMKKeyEvent::kCommand));
  e.modifierFlags = 0;
  ASSERT_TRUE(client->send(e));
  EXPECT_FALSE(ZevraInputController::enMode());
}

TEST_F(JXInputRoadTest, CapsLockSwitchesWhenItIsTheSwitchKey) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ZVPyConversionEngine& engine = *ConversionEngine::sharedConversionEngine().currentEngine();
  engine.setKeyEnCnSwitch(3);
  ASSERT_TRUE(client->type("ni"));
  IMKKeyEvent caps;
  caps.type = IMKKeyEvent::kFlagsChanged;
  caps.modifierFlags = IMKKeyEvent::kCapsLock;
  ASSERT_TRUE(client->send(caps));
  // Caps Lock on is English; turning it on commits the composition as typed.
  EXPECT_TRUE(ZevraInputController::enMode());
  EXPECT_EQ(client->committed, QStringLiteral("ni"));
  // A lone Shift tap is not the switch now.
  tap(IMKKeyEvent::kShift, 0.05, IMKKeyEvent::kCapsLock);
  EXPECT_TRUE(ZevraInputController::enMode());
  caps.modifierFlags = 0;
  ASSERT_TRUE(client->send(caps));
  EXPECT_FALSE(ZevraInputController::enMode());
  engine.setKeyEnCnSwitch(0);
}

TEST_F(JXInputRoadTest, ShiftSpaceSwitchesWidthAndSpoilsTheShiftTap) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ZVPyConversionEngine& engine = *ConversionEngine::sharedConversionEngine().currentEngine();
  engine.setKeyQuanBanSwitch(1);
  IMKKeyEvent shift;
  shift.type = IMKKeyEvent::kFlagsChanged;
  shift.modifierFlags = IMKKeyEvent::kShift;
  ASSERT_TRUE(client->send(shift));
  EXPECT_EQ(client->typeKey(49, QStringLiteral(" "), IMKKeyEvent::kShift), true);
  shift.modifierFlags = 0;
  ASSERT_TRUE(client->send(shift));
  EXPECT_TRUE(engine.isQuanJiaoMode());
  EXPECT_EQ(JXShownHummingState(), 4);
  EXPECT_FALSE(ZevraInputController::enMode());
  // In full width a letter typed with no composition in English mode is widened.
  tap(IMKKeyEvent::kShift, 0.05);
  ASSERT_TRUE(ZevraInputController::enMode());
  EXPECT_EQ(client->typeKey(0, QStringLiteral("a")), true);
  EXPECT_EQ(client->committed, QStringLiteral("ａ"));
  tap(IMKKeyEvent::kShift, 0.05);
  engine.setQuanJiaoMode();
  engine.setKeyQuanBanSwitch(0);
}

TEST_F(JXInputRoadTest, ReturnInFullWidthWidensLettersAndQuotes) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ZVPyConversionEngine& engine = *ConversionEngine::sharedConversionEngine().currentEngine();
  engine.setQuanJiaoMode();
  ASSERT_TRUE(engine.isQuanJiaoMode());
  ASSERT_TRUE(client->type("ni'hao\r"));
  EXPECT_EQ(client->committed, QStringLiteral("ｎｉ＇ｈａｏ"));
  engine.setQuanJiaoMode();
}

TEST_F(JXInputRoadTest, TypingStatisticsCountFirstChoices) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ZVStatistician& stat = ZVStatistician::sharedInstance();
  const double x2 = stat.getFloatValueByKey(QStringLiteral("x2")), y2 = stat.getFloatValueByKey(QStringLiteral("y2"));
  // Space takes the first candidate: a first choice of two characters.
  ASSERT_TRUE(client->type("nihao "));
  EXPECT_FLOAT_EQ(stat.getFloatValueByKey(QStringLiteral("x2")), static_cast<float>(0.999 * x2 + 1000));
  EXPECT_FLOAT_EQ(stat.getFloatValueByKey(QStringLiteral("y2")), static_cast<float>(0.999 * y2 + 1000));
  // The second candidate is no first choice: only y grows.
  ASSERT_TRUE(client->type("shishi"));
  ASSERT_EQ(client->lastPage().value(1).size(), 2);
  const double x2b = stat.getFloatValueByKey(QStringLiteral("x2")), y2b = stat.getFloatValueByKey(QStringLiteral("y2"));
  ASSERT_TRUE(client->type("2"));
  EXPECT_FLOAT_EQ(stat.getFloatValueByKey(QStringLiteral("x2")), static_cast<float>(0.999 * x2b));
  EXPECT_FLOAT_EQ(stat.getFloatValueByKey(QStringLiteral("y2")), static_cast<float>(0.999 * y2b + 1000));
}

TEST_F(JXInputRoadTest, ChoosingWordsSchedulesOneSaveThatDeactivationTakesOver) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ZVUserDictSaver& saver = ZVUserDictSaver::sharedInstance();
  saver.saved();
  ASSERT_TRUE(client->type("shishi"));
  EXPECT_FALSE(saver.isScheduled()) << "typing alone learns nothing";
  ASSERT_TRUE(client->type("2"));
  ASSERT_FALSE(client->committed.isEmpty());
  EXPECT_TRUE(saver.isScheduled());
  const qint64 due = saver.dueAt();
  ASSERT_TRUE(client->type("nihao "));
  EXPECT_TRUE(saver.isScheduled());
  EXPECT_GE(saver.dueAt(), due);
  // Deactivation saves on the main loop at once: the timed save is dropped.
  ASSERT_TRUE(client->deactivate());
  EXPECT_TRUE(jxqt::spinUntil([&] { return !saver.isScheduled(); }, 2000));
}

TEST_F(JXInputRoadTest, TypedAndCommittedTextIsNeverPrinted) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Committed with space and by choice, learned, submitted by the next
  // conversion and saved.
  const bool typed = client->type("mima ") && client->type("shishi") && client->type("2") && client->type("nihao ");
  const QString committed = client->committed;
  ConversionEngine::sharedConversionEngine().currentEngine()->saveUsrDict();
  const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  ASSERT_TRUE(typed);
  ASSERT_GE(committed.size(), 6);
  for (const QString& secret : {committed.left(2), committed.mid(2, 2), QStringLiteral("你好")})
    EXPECT_EQ(printed.find(secret.toStdString()), std::string::npos) << secret.toStdString() << " in " << printed;
  for (const char* pinyin : {"mima", "shishi", "nihao"})
    EXPECT_EQ(printed.find(pinyin), std::string::npos) << pinyin << " in " << printed;
}

TEST_F(JXInputRoadTest, SkinViewsGetTheEnginesCandidateFontThroughTheHook) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  const QString savedName = core_currentFontName();
  const int savedSize = core_currentFontSize();
  core_set_currentFont(QStringLiteral("DejaVu Sans"), 18.5);
  EXPECT_EQ(ZVSkinPreferedFontChoice(), (ZVSkinFontChoice{QStringLiteral("DejaVu Sans"), 18}));
  core_set_currentFont(QStringLiteral("动态字体"), 16);
  EXPECT_EQ(ZVSkinPreferedFontChoice(), std::nullopt) << "the dynamic font is no choice";
  // Without the hook (as in the preferences program) there is no font,
  // whatever the engine holds.
  core_set_currentFont(QStringLiteral("DejaVu Sans"), 18);
  ZVSetSkinPreferedFontProvider({});
  EXPECT_EQ(ZVSkinPreferedFontChoice(), std::nullopt);
  core_set_currentFont(savedName.isEmpty() ? QStringLiteral("动态字体") : savedName, savedSize);
}

// The caret 2 x 20 pixels at (100, 200) from the top left of the primary
// screen: in the system's coordinates its line starts 220 below the top.
void setCaret(JXInputTestClient& client) {
  IMKClientState& st = client.session().state;
  st.caretPixels = {100, 200, 2, 20};
  st.screenHeight = JXScreens::primaryHeight();
  st.devicePixelRatio = 1;
}

ZVCandidatesWindow& drawnWindow() {
  ZVCandidatesWindow* w = CandidatesWindow::sharedCandidatesWindow().candidatesWindow();
  if (w == nullptr) std::abort();  // the fixture runs a QApplication
  return *w;
}

TEST_F(JXInputRoadTest, CompositionShowsTheWindowAtTheCaretAndEscapeHidesIt) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  setCaret(*client);
  ZVCandidatesWindow& window = drawnWindow();
  EXPECT_FALSE(window.isOrderedFront());
  ASSERT_TRUE(client->type("nihao"));
  // The client still gets the page.
  EXPECT_EQ(client->lastPage().value(0), QStringLiteral("你好"));
  ASSERT_TRUE(window.isOrderedFront());
  const JXAdaptCandidatesView& view = window.contentView();
  ASSERT_GT(view.width(), 0);
  EXPECT_TRUE(view.candidates().value(0).endsWith(QStringLiteral("你好")));
  ZVCandidatePlacementInput in;
  in.viewSize = {double(view.width()), double(view.height())};
  in.anchor = view.anchorPoint();
  const double H = JXScreens::primaryHeight();
  in.caretLine = {100, H - 220, 2, 20};
  in.screens = JXScreens::all();
  in.currentLevel = JXWindowLevel::kInputMethod;
  const ZVCandidatePlacement want = ZVPlaceCandidatesWindow(in);
  EXPECT_EQ(window.frame(), want.frame);
  EXPECT_EQ(window.level(), JXWindowLevel::kInputMethod);
  // Mid-screen the window hangs below the caret line, near its left end.
  const QRect g = window.geometry();
  EXPECT_EQ(g.size(), view.size());
  EXPECT_GE(g.top(), 220 - 4);
  EXPECT_LE(g.top(), 220 + 8);
  EXPECT_LE(std::abs(g.left() - 100), 20);

  // More letters on the same line: the window stays where it is.
  const JXRect before = window.frame();
  ASSERT_TRUE(client->type("m"));
  EXPECT_EQ(window.frame().x, before.x);

  EXPECT_EQ(client->escape(), true);
  EXPECT_FALSE(window.isOrderedFront());
  EXPECT_EQ(window.frame(), JXRect{});
  EXPECT_TRUE(client->lastPage().isEmpty());
}

TEST_F(JXInputRoadTest, HigherClientLevelRaisesTheWindow) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  setCaret(*client);
  client->session().state.windowLevel = JXWindowLevel::kInputMethod + 1;
  ASSERT_TRUE(client->type("ni"));
  EXPECT_EQ(drawnWindow().level(), JXWindowLevel::kInputMethod + 1);
}

TEST_F(JXInputRoadTest, AFrameworksSessionGetsTheWindowOnlyWhereItCanStandAtTheCaret) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  setCaret(*client);
  client->session().state.frameworkPanel = true;
  ZVCandidatesWindow& window = drawnWindow();
  struct Case {
    int placesAtCaret;
    bool windowShown;
    bool panelGetsPage;
  };
  for (const Case& c : {Case{0, false, true}, Case{1, true, false}}) {
    SCOPED_TRACE(c.placesAtCaret);
    JXOverlayWindow::setPlacesAtCaretForTesting(c.placesAtCaret);
    ASSERT_TRUE(client->type("nihao"));
    EXPECT_EQ(window.isOrderedFront(), c.windowShown);
    EXPECT_EQ(client->lastPage().value(0) == QStringLiteral("你好"), c.panelGetsPage);
    EXPECT_EQ(client->escape(), true);
    EXPECT_FALSE(window.isOrderedFront());
  }
  JXOverlayWindow::setPlacesAtCaretForTesting(-1);
  // Our own clients keep both: the window and their page display.
  client->session().state.frameworkPanel = false;
  ASSERT_TRUE(client->type("nihao"));
  EXPECT_TRUE(window.isOrderedFront());
  EXPECT_EQ(client->lastPage().value(0), QStringLiteral("你好"));
  EXPECT_EQ(client->escape(), true);
}

// Clicks the candidate at `place` of the shown page in the window's view.
void clickCandidate(ZVCandidatesWindow& window, int place) {
  JXAdaptCandidatesView& view = window.contentView();
  const JXRect f = view.candidateFrames().at(place);
  const QPointF at(f.x + f.width / 2, view.height() - (f.y + f.height / 2));
  QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &press);
}

TEST_F(JXInputRoadTest, ClickOnTheSecondCandidateChoosesIt) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  setCaret(*client);
  ZVCandidatesWindow& window = drawnWindow();
  // A candidate covering the whole input goes to the client.
  ASSERT_TRUE(client->type("nihaoma"));
  const QString whole = client->lastPage().value(1);
  ASSERT_EQ(whole.size(), 3) << whole.toStdString();
  clickCandidate(window, 1);
  ASSERT_TRUE(client->menu());  // a round trip: the commit has arrived
  EXPECT_EQ(client->committed, whole);
  EXPECT_EQ(client->markedText, QString());
  EXPECT_FALSE(window.isOrderedFront());

  // One covering part of it joins the composition; the rest stays
  // converted and the window shows it.
  client->committed.clear();
  ASSERT_TRUE(client->type("nihao"));
  const QString part = client->lastPage().value(1);
  ASSERT_EQ(part.size(), 1) << part.toStdString();
  clickCandidate(window, 1);
  ASSERT_TRUE(client->menu());
  EXPECT_EQ(client->committed, QString());
  EXPECT_EQ(client->markedText, part + QStringLiteral("hao"));
  EXPECT_TRUE(window.isOrderedFront());
  EXPECT_TRUE(window.contentView().composeString().startsWith(part));
  EXPECT_FALSE(client->lastPage().isEmpty());
}

// A hold on a bus connection of this process, in the middle of what it
// is sent. libdbus reads a connection no further while the messages it
// received and that are still alive pass a bound
// (dbus_connection_set_max_received_size, 63 MB unless set), until some
// are freed. The hold lowers that bound and keeps the calls made to it,
// each whole (a part of it, a structure, stays in wire form in the copy
// it keeps): once it keeps a call larger than the bound, libdbus reads the
// connection no further. It lives in the thread that reads the connection
// (Qt's D-Bus thread, where the connection's own objects live), so that
// the calls reach it there and libdbus's bound changes there, between two
// reads; only that thread may have Qt watch the connection's socket again
// once the calls are freed.
class ConnectionHold : public QDBusVirtualObject {
 public:
  using Owned = std::unique_ptr<ConnectionHold, void (*)(ConnectionHold*)>;
  // A hold that stops libdbus past `bound` bytes; none where the
  // process's libdbus offers no bound to set.
  static Owned on(const QDBusConnection& connection, long bound) {
    Owned none(nullptr, &destroy);
    const auto get = reinterpret_cast<long (*)(void*)>(::dlsym(RTLD_DEFAULT, "dbus_connection_get_max_received_size"));
    const auto set =
        reinterpret_cast<void (*)(void*, long)>(::dlsym(RTLD_DEFAULT, "dbus_connection_set_max_received_size"));
    if (get == nullptr || set == nullptr || connection.internalPointer() == nullptr) return none;
    Owned hold(new ConnectionHold(connection.internalPointer(), set), &destroy);
    hold->moveToThread(connection.interface()->thread());
    hold->inItsThread([&hold, get, bound] {
      hold->m_before = get(hold->m_connection);
      hold->m_set(hold->m_connection, bound);
    });
    return hold;
  }
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    m_kept.push_back(message);
    ++kept;
    return true;
  }
  // Frees the calls kept (libdbus reads on), then puts the bound back.
  void letGo() {
    inItsThread([this] {
      m_kept.clear();
      if (const long before = std::exchange(m_before, 0); before > 0) m_set(m_connection, before);
    });
  }
  std::atomic<int> kept{0};

 private:
  ConnectionHold(void* connection, void (*set)(void*, long)) : m_connection(connection), m_set(set) {}
  void inItsThread(const std::function<void()>& run) {
    QMetaObject::invokeMethod(this, run, Qt::BlockingQueuedConnection);
  }
  // Lets go and comes back to the main thread, where it is deleted: Qt's
  // D-Bus thread waits on the main thread for an object it saw registered
  // to be destroyed.
  static void destroy(ConnectionHold* hold) {
    if (hold == nullptr) return;
    QThread* main = QCoreApplication::instance()->thread();
    hold->letGo();
    hold->inItsThread([hold, main] { hold->moveToThread(main); });
    delete hold;
  }

  void* m_connection;
  void (*m_set)(void*, long);
  long m_before = 0;
  std::vector<QDBusMessage> m_kept;
};

// The keys come in on a bus connection of their own, apart from the one
// that serves the distributed object and hears the notices. A connection
// hands over its messages in order: on a shared one a key sent behind
// megabytes of a notice waits until all of them have been read. Here the
// notices' connection is held in the middle of what it is sent, whatever
// the machine's speed (ConnectionHold), and an 8 MB notice and a small one
// wait behind the call that holds it. The key sent then is answered within
// its bound (the test client's wait) while they wait; they arrive once the
// connection is let go.
TEST_F(JXInputRoadTest, AKeyIsAnsweredBeforeANoticeSentAheadOfIt) {
  QDBusConnection notices = QDBusConnection::sessionBus();
  QDBusConnectionInterface* daemon = notices.interface();
  const std::string door = daemon->serviceOwner(IMKServer::serviceName(name)).value().toStdString();
  ASSERT_FALSE(door.empty());
  const QString notifyServer = JXDistributedObjectServer::busName(JXInputNotifyServerName(name));
  EXPECT_NE(door, daemon->serviceOwner(notifyServer).value().toStdString());
  EXPECT_NE(door, notices.baseService().toStdString());

  auto& center = JXDistributedNotificationCenter::defaultCenter();
  const QString notice = name + QStringLiteral("_ahead");
  int arrived = 0;
  const int token = center.addObserver(notice, [&arrived](const JXNotification&) { ++arrived; });
  const QString peerName = QStringLiteral("jx-notice-ahead-%1").arg(QCoreApplication::applicationPid());
  QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peerName);
  auto posted = [&](const QByteArray& payload) {
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/com/zevra/inputmethod/jx/Notifications"),
                                   QStringLiteral("com.zevra.inputmethod.jx.Notifications"), QStringLiteral("Posted"));
    signal << notice << QString() << payload;
    return signal;
  };
  // A megabyte: no message of the connection but the test's own comes
  // near it, so the bound stops libdbus at the test's call alone.
  constexpr long kBound = 1 << 20;
  const ConnectionHold::Owned hold = ConnectionHold::on(notices, kBound);
  ASSERT_TRUE(hold) << "libdbus offers no bound on a connection's live messages";
  const QString keeper =
      QStringLiteral("/com/zevra/inputmethod/jx/tests/Hold%1").arg(QCoreApplication::applicationPid());
  ASSERT_TRUE(notices.registerVirtualObject(keeper, hold.get()));
  QDBusMessage holding = QDBusMessage::createMethodCall(
      notices.baseService(), keeper, QStringLiteral("com.zevra.inputmethod.jx.tests"), QStringLiteral("Hold"));
  QDBusArgument bulk;
  bulk.beginStructure();
  bulk << QByteArray(int(kBound) + 1, 'h');
  bulk.endStructure();
  holding << QVariant::fromValue(bulk);
  ASSERT_TRUE(peer.send(holding));
  EXPECT_TRUE(jxqt::spinUntil([&] { return hold->kept == 1; }, 60000));
  // Eight megabytes, dropped unparsed once read, then one that arrives.
  ASSERT_TRUE(peer.send(posted(QByteArray(8 << 20, 'x'))));
  ASSERT_TRUE(peer.send(posted(QByteArray())));
  // When the bus answers this, it has sent both on their way to the
  // notices' connection; the key goes to the bus after them.
  const QDBusMessage ping =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
  ASSERT_EQ(peer.call(ping, QDBus::Block, 30000).type(), QDBusMessage::ReplyMessage);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(client->escape()) << "no answer to a key while the notices' connection read no further";
  std::printf("[ measured ] the key waited %lld ms beside the held connection\n",
              static_cast<long long>(clock.elapsed()));
  EXPECT_EQ(arrived, 0);
  hold->letGo();
  EXPECT_TRUE(jxqt::spinUntil([&] { return arrived == 1; }, 60000));
  notices.unregisterObject(keeper);
  center.removeObserver(token);
  QDBusConnection::disconnectFromBus(peerName);
}

// The door's direct connection does not go through the bus daemon. The
// daemon (this process's bus is its own) is stopped, then sent a call of 32
// megabytes to a name nobody holds and a small one behind it: it reads and
// routes nothing, whatever the machine's speed or load. A key sent on the
// direct connection after both is answered all the same, within a bound
// far below the bus's waits, and before the small call. (The first key of
// a composition may load the user dictionary, and a failed load posts a
// notice, which waits for its round trip to the daemon: the key sent
// beside the stopped daemon is one after it.)
TEST_F(JXInputRoadTest, AKeyOnTheDirectConnectionIsAnsweredBeforeACallBehindALargeOne) {
  // The daemon stopped is this process's own, no other's (checked again,
  // against the bus, as it is stopped).
  ASSERT_TRUE(jxtest::usePrivateSessionBus());
  const pid_t daemon = jxtest::privateSessionBusPid();
  ASSERT_GT(daemon, 0);
  QVariant asked;
  ASSERT_EQ(
      callOn(QDBusConnection::sessionBus(), IMKServer::serviceName(name), QStringLiteral("PeerAddress"), {}, &asked),
      QStringLiteral("ok"));
  const QString address = asked.toString();
  ASSERT_FALSE(address.isEmpty());
  const QString tag = QString::number(QCoreApplication::applicationPid());
  const QString directName = QStringLiteral("jx-road-direct-") + tag, peerName = QStringLiteral("jx-road-large-") + tag;
  {
    struct Sink : IMKClientSink {
      void setMarkedText(const QString& text, IMKRange, IMKRange) override { marked = text; }
      void insertText(const QString&, IMKRange) override {}
      void showCandidates(const QStringList&, int) override {}
      QString marked;
    } sink;
    IMKClientSession direct(sink, QDBusConnection::connectToPeer(address, directName));
    std::optional<bool> opened;
    direct.open([&](bool ok) { opened = ok; });
    ASSERT_TRUE(jxqt::spinUntil([&] { return opened.has_value(); }));
    ASSERT_TRUE(*opened);
    direct.activate();
    const IMKKeyEvent n{IMKKeyEvent::kKeyDown, 45, 0, QStringLiteral("n"), QStringLiteral("n")};
    const IMKKeyEvent escape{IMKKeyEvent::kKeyDown, 53, 0, QStringLiteral("\x1b"), QStringLiteral("\x1b")};
    // Sends a key and waits for its answer.
    const auto press = [&](const IMKKeyEvent& key, int timeoutMs) {
      std::optional<bool> answer;
      direct.handleEvent(key, [&](bool handled) { answer = handled; });
      jxqt::spinUntil([&] { return answer.has_value(); }, timeoutMs);
      return answer;
    };
    EXPECT_EQ(press(n, 30000), std::optional<bool>(true));
    EXPECT_EQ(press(escape, 30000), std::optional<bool>(true));

    // Connected (its greeting answered) while the daemon still runs.
    QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peerName);
    ASSERT_TRUE(peer.isConnected());
    // Seconds: the key's answer on the direct connection takes milliseconds,
    // and one that went through the stopped daemon would never come.
    constexpr int kKeyBoundMs = 2000;
    std::optional<bool> answer;
    std::optional<jxqt::LargeCallAndMarker> load;
    {
      const jxqt::StoppedBusDaemon held(peer, daemon);
      ASSERT_TRUE(held.stopped()) << "the bus daemon " << daemon << " is not this process's, or did not stop";
      load = jxqt::sendLargeCallAndMarker(peer, 32 << 20, 120000);
      QElapsedTimer clock;
      clock.start();
      answer = press(n, kKeyBoundMs);
      EXPECT_TRUE(answer.has_value()) << "no answer within " << kKeyBoundMs
                                      << " ms to a key on the direct connection while the bus daemon routes nothing";
      std::printf("[ measured ] the key was answered in %lld ms beside the stopped daemon\n",
                  static_cast<long long>(clock.elapsed()));
      EXPECT_FALSE(load->marker.isFinished());
    }
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_EQ(sink.marked, QStringLiteral("n"));
    EXPECT_TRUE(jxqt::spinUntil([&] { return load->marker.isFinished() && load->large.isFinished(); }, 120000));
    // The composition ends as a user ends it, and the candidate window (the
    // process's) goes with it.
    EXPECT_TRUE(press(escape, 30000).has_value());
    EXPECT_EQ(sink.marked, QString());
    EXPECT_FALSE(drawnWindow().isOrderedFront());
    direct.deactivate();
    ConversionEngine::sharedConversionEngine().currentEngine()->clearInput();
  }
  QDBusConnection::disconnectFromPeer(directName);
  QDBusConnection::disconnectFromBus(peerName);
}

TEST(JXInputStartUpTest, UserIdIsTheLastFolderNameInHexadecimal) {
  const struct {
    const char* path;
    quint32 id;
  } cases[] = {{"", 0}, {"/home/u/.local/share/JXInput/users/0000ab12", 0xAB12}, {"/x/users/zz", 0}, {"abc", 0xABC}};
  for (const auto& c : cases) EXPECT_EQ(JXInputUserIdFromPath(QString::fromLatin1(c.path)), c.id) << c.path;
}

}  // namespace
