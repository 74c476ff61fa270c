// The emoji panel host with test plug-ins of our own, driven through the
// input method started in process as the program starts it: the hot key,
// the menu's emoji item and the popup's "more" open the panel at the
// client's caret line, picks reach the client's document, and a missing
// or foreign module opens nothing.
#include "JXInputSessionTest.h"
#include "JXInputTestClient.h"
#include "ZVPlugInTestSupport.h"
#include "apps/JXInput/Aids/ZVEmojiUtil.h"
#include "apps/JXInput/Aids/ZVEmojiWindow.h"
#include "apps/JXInput/Aids/ZVPlugInLoader.h"
#include "apps/JXInput/EnHelper/ZVEnConversionEngine.h"
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "common/ZVStatistician.h"
#include "platform/JXNotificationCenter.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/window/JXScheduler.h"
#include "platform/window/JXScreens.h"

#include <QFile>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace ZVEmojiPanelHost_test {
namespace {

// The loads of the module without the interface: it writes a byte to this
// file at each (plugins/ZVNoInterfaceBundle.cpp). Named in the environment
// before main, and so before any thread.
const int kNoInterfaceLoads = [] {
  const int fd = ::memfd_create("jx-no-interface-loads", MFD_CLOEXEC);
  if (fd >= 0)
    ::setenv("JX_TEST_NO_INTERFACE_LOADS", (std::to_string(::getpid()) + ":" + std::to_string(fd)).c_str(), 1);
  return fd;
}();

off_t noInterfaceLoads() {
  struct stat st {};
  return ::fstat(kNoInterfaceLoads, &st) == 0 ? st.st_size : -1;
}

qint64 countOf(const QString& key) {
  qint64 n = 0;
  const QVariantMap days = ZVStatistician::sharedInstance().records().value(key).toMap();
  for (const QVariant& v : days) n += v.toLongLong();
  return n;
}

ZVPyConversionEngine& composition() { return *ConversionEngine::sharedConversionEngine().currentEngine(); }

const QString kPanel = QStringLiteral("ZVEmojiPanelBundle");

class EmojiPanelHostTest : public JXInputSessionTest {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    ASSERT_NO_FATAL_FAILURE(start("emojihost", /*activate=*/false));
    // The caret line at (100, 580) in the system's coordinates.
    client->session().state.caretPixels = {100, 200, 2, 20};
    client->session().state.screenHeight = 800;
    ASSERT_TRUE(client->activate());
    composition().clearInput();
    m_savedEmojiSwitch = composition().keyEmojiSwitch();
    composition().settings().setKeyEmojiSwitch(1);
  }
  void TearDown() override { composition().settings().setKeyEmojiSwitch(m_savedEmojiSwitch); }

  std::optional<bool> hotKey() {
    return client->typeKey(14, QStringLiteral("E"), IMKKeyEvent::kControl | IMKKeyEvent::kShift);
  }

  // Waits until the server's calls to the client before now have arrived.
  void settle() { ASSERT_TRUE(client->sync()); }

  quint32 m_savedEmojiSwitch = 0;
};

// The test panel's controls in a folder.
struct PanelControls {
  explicit PanelControls(const ZVTestPlugInFolder& folder)
      : calls(folder.function<ZVTestEmojiPanelCalls>(kPanel, "ZVTestEmojiPanelCalls")),
        setCanClose(folder.function<ZVTestEmojiPanelSetCanClose>(kPanel, "ZVTestEmojiPanelSetCanClose")),
        pick(folder.function<ZVTestEmojiPanelPick>(kPanel, "ZVTestEmojiPanelPick")),
        closeBySelf(folder.function<ZVTestEmojiPanelCloseBySelf>(kPanel, "ZVTestEmojiPanelCloseBySelf")) {}
  bool loaded() const { return calls && setCanClose && pick && closeBySelf; }
  std::string log() const { return calls(); }
  ZVTestEmojiPanelCalls calls;
  ZVTestEmojiPanelSetCanClose setCanClose;
  ZVTestEmojiPanelPick pick;
  ZVTestEmojiPanelCloseBySelf closeBySelf;
};

TEST_F(EmojiPanelHostTest, HotKeyDiscardsTheCompositionAndOpensThePanelOnceAtTheCaretLine) {
  ZVTestPlugInFolder folder({{kPanel, kPanel}});
  ASSERT_TRUE(client->type("nihao"));
  ASSERT_FALSE(client->markedText.isEmpty());
  // Letters the English helper holds go too.
  ZVEnConversionEngine* helper = ConversionEngine::sharedConversionEngine().enEngine();
  ASSERT_NE(helper, nullptr);
  helper->addInput(QStringLiteral("he"));
  ASSERT_TRUE(helper->hasInput());
  const qint64 opened = countOf(QStringLiteral("emoup7"));

  ASSERT_EQ(hotKey(), true);
  EXPECT_EQ(client->markedText, QString());
  settle();
  EXPECT_EQ(client->committed, QString()) << "discarded, not committed";
  EXPECT_TRUE(client->lastPage().isEmpty());
  EXPECT_FALSE(composition().hasInput());
  EXPECT_FALSE(helper->hasInput());
  PanelControls panel(folder);
  ASSERT_TRUE(panel.loaded());
  EXPECT_EQ(panel.log(), "make\nopen:100,580\n");
  EXPECT_EQ(countOf(QStringLiteral("emoup7")), opened + 1);
  EXPECT_EQ(ZVEmojiUtil::source(), QStringLiteral("emoup7"));

  // Open already: the second press changes nothing and is not counted.
  ASSERT_EQ(hotKey(), true);
  EXPECT_EQ(panel.log(), "make\nopen:100,580\n");
  EXPECT_EQ(countOf(QStringLiteral("emoup7")), opened + 1);

  // With emoji switched off the key is not the panel's.
  composition().settings().setKeyEmojiSwitch(0);
  ZVEmojiUtil::forgetPlugInForTesting();
  const qint64 before = countOf(QStringLiteral("emoup7"));
  hotKey();
  EXPECT_EQ(countOf(QStringLiteral("emoup7")), before);
  EXPECT_FALSE(ZVEmojiUtil::source());
}

TEST_F(EmojiPanelHostTest, PicksReachTheClientAndCloseThePanelWhenItAllows) {
  ZVTestPlugInFolder folder({{kPanel, kPanel}});
  ASSERT_EQ(hotKey(), true);
  PanelControls panel(folder);
  ASSERT_TRUE(panel.loaded());
  const qint64 picks = countOf(QStringLiteral("emoup8"));

  panel.pick("😀");
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("😀"));
  EXPECT_EQ(client->document.text(), QStringLiteral("😀"));
  EXPECT_EQ(countOf(QStringLiteral("emoup8")), picks + 1);
  EXPECT_EQ(panel.log(), "make\nopen:100,580\ncanClose\nclose\n");
  EXPECT_FALSE(ZVEmojiUtil::source());
  // Closed: the host no longer hears the panel.
  panel.pick("🙂");
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("😀"));

  // A panel that may not close now: the pick is inserted and counted, the
  // panel stays open with its tag, and its own close notice waits too.
  ASSERT_EQ(hotKey(), true);
  panel.setCanClose(false);
  panel.pick("🎉");
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("😀🎉"));
  EXPECT_EQ(countOf(QStringLiteral("emoup8")), picks + 2);
  EXPECT_EQ(ZVEmojiUtil::source(), QStringLiteral("emoup7"));
  panel.closeBySelf();
  EXPECT_EQ(ZVEmojiUtil::source(), QStringLiteral("emoup7"));
  EXPECT_FALSE(panel.log().ends_with("close\nclose\n"));
  panel.setCanClose(true);
  panel.closeBySelf();
  EXPECT_FALSE(ZVEmojiUtil::source());
  EXPECT_TRUE(panel.log().ends_with("canClose\nclose\n"));

  // A pick without an emoji is counted and inserts nothing.
  ASSERT_EQ(hotKey(), true);
  panel.pick(nullptr);
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("😀🎉"));
  EXPECT_EQ(countOf(QStringLiteral("emoup8")), picks + 3);
}

TEST_F(EmojiPanelHostTest, MenuItemOpensWithItsOwnTagAndCountsItsPicks) {
  ZVTestPlugInFolder folder({{kPanel, kPanel}});
  // The menu's actions, as a controller of the client's session runs them.
  ASSERT_NE(ZevraInputController::getCurrentSender(), nullptr);
  ZevraInputController menuOwner(*server, *ZevraInputController::getCurrentSender());
  ZevraInputController* c = &menuOwner;
  ASSERT_TRUE(client->type("ni"));
  const qint64 opened = countOf(QStringLiteral("emoup5"));
  const qint64 picked = countOf(QStringLiteral("emoup6"));
  const qint64 hotKeyPicks = countOf(QStringLiteral("emoup8"));

  c->ItemZevraCharacterViewer_ActionForApp();
  settle();
  EXPECT_EQ(client->markedText, QString());
  PanelControls panel(folder);
  ASSERT_TRUE(panel.loaded());
  EXPECT_EQ(panel.log(), "make\nopen:100,580\n");
  EXPECT_EQ(ZVEmojiUtil::source(), QStringLiteral("emoup5"));
  EXPECT_EQ(countOf(QStringLiteral("emoup5")), opened + 1);
  EXPECT_EQ(ZVStatistician::sharedInstance().valueForKey(QStringLiteral("openItem")).toString().toInt() & 1, 1);

  panel.pick("🐼");
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("🐼"));
  EXPECT_EQ(countOf(QStringLiteral("emoup6")), picked + 1);
  EXPECT_EQ(countOf(QStringLiteral("emoup8")), hotKeyPicks) << "only the menu's counter";
}

TEST_F(EmojiPanelHostTest, WithoutAClientThePanelOpensAtTheOrigin) {
  ZVTestPlugInFolder folder({{kPanel, kPanel}});
  // Ending the sessions leaves no current client.
  client.reset();
  server.reset();
  ASSERT_EQ(ZevraInputController::getCurrentSender(), nullptr);
  ZVEmojiUtil::openEmojiPanel(QStringLiteral("emoup5"));
  PanelControls panel(folder);
  ASSERT_TRUE(panel.loaded());
  EXPECT_EQ(panel.log(), "make\nopen:0,0\n");
}

TEST_F(EmojiPanelHostTest, PopupMoreOpensThePanelAndItsPicksCountEmoup4) {
  ZVTestPlugInFolder folder({{kPanel, kPanel}});
  const qint64 more = countOf(QStringLiteral("emoup3"));
  const qint64 picked = countOf(QStringLiteral("emoup4"));
  JXNotificationCenter::defaultCenter().post(
      {QStringLiteral("kZVNotifyCommitEmoji"), QString(), {{QStringLiteral("kZVCommitEmojiKey"), QString()}}});
  PanelControls panel(folder);
  ASSERT_TRUE(panel.loaded());
  EXPECT_EQ(panel.log(), "make\nopen:100,580\n");
  EXPECT_EQ(ZVEmojiUtil::source(), QStringLiteral("emoup3"));
  // The listener counts the "more" and the host counts the opening.
  EXPECT_EQ(countOf(QStringLiteral("emoup3")), more + 2);
  panel.pick("🌙");
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("🌙"));
  EXPECT_EQ(countOf(QStringLiteral("emoup4")), picked + 1);
}

TEST_F(EmojiPanelHostTest, PopupCellsAndMoreReachTheClientAndThePanel) {
  ZVTestPlugInFolder folder({{kPanel, kPanel}});
  JXScopedManualScheduler scheduler;
  JXScreens::setScreensForTesting(std::vector<JXScreenInfo>{{{0, 0, 1440, 900}, {0, 0, 1440, 900}, 1}});
  ZVEmojiWindow* popup = ZVEmojiWindow::sharedInstance();
  ASSERT_NE(popup, nullptr);
  popup->showAtRect({700, 500, 2, 20}, {QStringLiteral("😀"), QStringLiteral("😃"), QStringLiteral("😄")});
  ASSERT_TRUE(popup->isOrderedFront());
  ZVEmojiView* view = popup->emojiView();
  ASSERT_EQ(view->cells().size(), 2u);
  view->grab();  // lays out the "more" area as it is drawn

  // A click, as Qt delivers it (top-left coordinates), on the second cell.
  const JXRect cell = view->cells()[1]->frame();
  const QPointF at(cell.x + cell.width / 2, view->height() - (cell.y + cell.height / 2));
  QMouseEvent up(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &up);
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("😄"));
  EXPECT_TRUE(popup->isOrderedFront()) << "the popup stays open after a pick";

  // "More" opens the panel through the listener.
  const JXRect more = view->emojiMoreRect();
  ASSERT_FALSE(more.isEmpty());
  view->mouseUpAt({more.x + more.width / 2, more.y + more.height / 2});
  PanelControls panel(folder);
  ASSERT_TRUE(panel.loaded());
  EXPECT_EQ(ZVEmojiUtil::source(), QStringLiteral("emoup3"));
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("😄"));
  popup->closeEmojiWindow(true);
  JXScreens::setScreensForTesting(std::nullopt);
}

// No usable plug-in: nothing opens, the opening is counted each time, and
// nothing fails.
TEST_F(EmojiPanelHostTest, NoPanelWithoutAModuleOfTheInterfaceAndNothingElseIsLoaded) {
  struct Case {
    const char* what;
    std::vector<std::pair<QString, QString>> modules;
    bool garbage;
  };
  const Case cases[] = {
      {"empty folder", {}, false},
      {"module without the interface", {{QStringLiteral("ZVNoInterfaceBundle"), kPanel}}, false},
      {"module of the other interface", {{QStringLiteral("ZVHandInputBundle"), kPanel}}, false},
      {"file that is no module", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZVTestPlugInFolder folder(c.modules);
    if (c.garbage) {
      QFile bad(ZVPlugInPath(kPanel));
      ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
      bad.write("not a module");
    }
    const qint64 opened = countOf(QStringLiteral("emoup7"));
    ASSERT_EQ(hotKey(), true);
    ASSERT_EQ(hotKey(), true);
    EXPECT_EQ(countOf(QStringLiteral("emoup7")), opened + 2) << "every opening looks again and counts";
    EXPECT_EQ(ZVEmojiUtil::getEmojiPanelBundle(), nullptr);
    EXPECT_FALSE(ZVEmojiUtil::source());
  }

  // Only the named module of the plug-in folder is loaded: not a stray
  // module beside it, not a module a link there leads to elsewhere.
  const off_t loads = noInterfaceLoads();
  ASSERT_GE(loads, 0);
  ZVTestPlugInFolder stray({{QStringLiteral("ZVNoInterfaceBundle"), QStringLiteral("ZVStrayBundle")}});
  ASSERT_TRUE(QFile::link(QStringLiteral(JX_TEST_PLUGINS_DIR "/ZVEmojiPanelBundle.so"), ZVPlugInPath(kPanel)));
  ASSERT_EQ(hotKey(), true);
  EXPECT_EQ(ZVEmojiUtil::getEmojiPanelBundle(), nullptr);
  EXPECT_EQ(noInterfaceLoads(), loads);
  // The real module in the folder is found beside the stray one.
  QFile::remove(ZVPlugInPath(kPanel));
  stray.add(kPanel, kPanel);
  ASSERT_EQ(hotKey(), true);
  EXPECT_NE(ZVEmojiUtil::getEmojiPanelBundle(), nullptr);
  EXPECT_EQ(noInterfaceLoads(), loads);
}

}  // namespace

}  // namespace ZVEmojiPanelHost_test
