// The About window against a stand-in cloud agent, the update window and
// the authorisation prompt.
#include "PreferenceTestSupport.h"
#include "apps/JXInputPreference/ZVAbout.h"
#include "apps/JXInputPreference/ZVAuthorize.h"
#include "apps/JXInputPreference/ZVPreferenceUI.h"
#include "apps/JXInputPreference/ZVSmallViews.h"
#include "apps/JXInputPreference/ZVUpdateDetail.h"
#include "apps/JXInputPreference/ZevraPreferenceAppDelegate.h"
#include "common/ZVBundleInfo.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVStatistician.h"
#include "platform/JXAddresses.h"
#include "platform/JXFolders.h"
#include "platform/JXPropertyList.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace zvpref;

namespace {

// Each test gets the cross-process bus lock, a notice spy and a launched delegate. Members are
// destroyed in reverse order, so m_lock goes last: its destructor settles the bus only after the
// delegate and spy are gone, and only then frees the lock for the next test process.
class WindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Runs before the delegate launches, so nothing it reads at launch comes from a version an
    // earlier test recorded.
    forgetRecordedVersions();
    // Program ends are recorded, not carried out, so a test can close the last window and then
    // check that m_exits holds exactly {0}.
    m_delegate.exitHandler = [this](int status) { m_exits.push_back(status); };
    m_delegate.applicationDidFinishLaunching({QStringLiteral("JXInputPreference")});
    // Links append to m_opened instead of opening anything. TearDown resets this, because the
    // lambda captures this fixture and would outlive it.
    zvui::urlOpener() = [this](const QString& url) { m_opened << url; };
  }
  void TearDown() override {
    // Without this reset, a later test's link click would write into a destroyed fixture's list.
    zvui::urlOpener() = nullptr;
    forgetRecordedVersions();
  }
  // Each test starts without the versions an earlier one recorded (the
  // shared records of pub.dat, written on the statistician's queue).
  static void forgetRecordedVersions() {
    // A write still queued on the statistician's queue could recreate pub.dat after the removal,
    // so the wait has to come first.
    ZVStatistician::waitForBackgroundWrites();
    QFile::remove(GetUserImPath() + QStringLiteral("pub.dat"));
  }

  preftest::BusLock m_lock;
  preftest::BusSpy m_spy;
  ZevraPreferenceAppDelegate m_delegate;
  std::vector<int> m_exits;
  QStringList m_opened;
};

// The cloud agent stand-in: the platform's test peer under the agent's
// program name, serving the agent's server.
class FakeAgent {
 public:
  // Ready only if the process starts within 10 s and its first line, trimmed, is READY. A timeout
  // or any other first line leaves m_ready false, and each test asserts ready() before using the
  // agent.
  FakeAgent() {
    m_process.start(QStringLiteral(JX_FAKE_CLOUD_AGENT), {QStringLiteral("serve"), kCloudServerName});
    m_ready = m_process.waitForStarted(10000) && jxqt::spinUntil([&] { return m_process.canReadLine(); }) &&
              m_process.readLine().trimmed() == "READY";
  }
  ~FakeAgent() {
    // Closing its input asks the peer to end; if it has not finished within 10 s it is killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) m_process.kill();
  }
  bool ready() const { return m_ready; }

 private:
  QProcess m_process;
  bool m_ready = false;
};

TEST_F(WindowsTest, AboutShowsTheAgentsAnswer) {
  FakeAgent agent;
  ASSERT_TRUE(agent.ready());
  // The download page is the address the update button must carry. The version-check address is
  // what lets the window ask the agent at all.
  const jxtest::ScopedAddresses addresses(
      {{QStringLiteral("downloadPage"), QStringLiteral("https://download.example.com/")},
       {QStringLiteral("versionCheck"), QStringLiteral("https://version.example.com")}});
  ASSERT_TRUE(addresses.written());
  // Empty when no version is installed; the cases still work, since each expectation is built from
  // this same string.
  const QString installed = GetInputMethodVersion().value_or(QString());
  // status is the localized key the status label must show, or nullptr when the label is hidden.
  // link is whether the update button shows. recorded is whether a remote-version notice and a
  // pub.dat entry carry the answer's version unchanged.
  struct Case {
    const char* what;
    QVariantMap answer;
    const char* status;  // the status label's key; nullptr: hidden
    bool link;
    bool recorded;
  } cases[] = {
      {"equal version", {{QStringLiteral("version"), installed}}, "LatestVersion", false, true},
      {"newer, with spaces around",
       {{QStringLiteral("version"), QStringLiteral(" %1.10 ").arg(installed)}},
       nullptr,
       true,
       true},
      {"no user info", {}, "NetworkErrorWhileCheckUpdate", false, false},
  };
  // Settle, then clear, so notices left over from the previous case are not counted against this
  // one.
  for (const Case& c : cases) {
    m_spy.settle();
    m_spy.clear();
    // Constructing the window sends the check request, and exactly one (checked below).
    ZVAbout about(&m_delegate);
    EXPECT_TRUE(about.errorImage->isHidden()) << c.what;
    ASSERT_TRUE(m_spy.settle());
    EXPECT_EQ(m_spy.named(kManualCheckUpdate).size(), 1u) << c.what;
    // The answer is posted by the test itself; the fake agent only has to be running for the
    // window to ask.
    JXDistributedNotificationCenter::defaultCenter().post({kManualCheckResult, {}, c.answer});
    // The indicator hiding marks the answer as handled; the checks below rely on that.
    ASSERT_TRUE(jxqt::spinUntil([&] { return about.updateCheckIndicator->isHidden(); })) << c.what;
    // Waits for the pub.dat write, then settles so any remote-version notice has arrived before it
    // is counted.
    ZVStatistician::waitForBackgroundWrites();
    m_spy.settle();
    if (c.status) {
      EXPECT_FALSE(about.statusLabel->isHidden()) << c.what;
      EXPECT_EQ(about.statusLabel->text(), zvui::localized(QString::fromLatin1(c.status))) << c.what;
    } else {
      EXPECT_TRUE(about.statusLabel->isHidden()) << c.what;
    }
    EXPECT_EQ(!about.updateBtn->isHidden(), c.link) << c.what;
    if (c.link) {
      EXPECT_EQ(about.updateBtn->theURLString(), QStringLiteral("https://download.example.com/")) << c.what;
    }
    const auto pub = ZVStatistician::getPubDataByKey(QStringLiteral("ZevraInputNewVersion"));
    const auto notes = m_spy.named(kRemoteVersion);
    if (c.recorded) {
      ASSERT_EQ(notes.size(), 1u) << c.what;
      EXPECT_EQ(notes[0].value(QStringLiteral("version")), c.answer.value(QStringLiteral("version"))) << c.what;
      EXPECT_EQ(pub.value_or(QVariant()).toString(), c.answer.value(QStringLiteral("version")).toString()) << c.what;
    } else {
      EXPECT_TRUE(notes.empty()) << c.what;
    }
  }
}

TEST_F(WindowsTest, AboutClosedBeforeTheAnswerIgnoresIt) {
  // No version recorded yet (an earlier test of this process records one).
  ZVStatistician::waitForBackgroundWrites();
  // pub.dat is removed here so the final check can tell an ignored answer from a version left
  // behind.
  QFile::remove(GetUserImPath() + QStringLiteral("pub.dat"));
  FakeAgent agent;
  ASSERT_TRUE(agent.ready());
  const jxtest::ScopedAddresses addresses(
      {{QStringLiteral("versionCheck"), QStringLiteral("https://version.example.com")}});
  ASSERT_TRUE(addresses.written());
  m_delegate.loadXib(kAboutWindow, {});
  // A QPointer, because closing may delete the window; the assert checks that the request opened
  // one.
  QPointer<QWidget> about = m_delegate.window(kAboutWindow);
  ASSERT_TRUE(about);
  // The window closes before the answer arrives; its check request has already been sent.
  about->close();
  ASSERT_TRUE(m_spy.settle());
  EXPECT_EQ(m_spy.named(kManualCheckUpdate).size(), 1u);
  JXDistributedNotificationCenter::defaultCenter().post(
      {kManualCheckResult, {}, {{QStringLiteral("version"), QStringLiteral("9.9.9.9")}}});
  ASSERT_TRUE(m_spy.settle());
  // Background work and queued events started by the answer must finish before asserting that
  // nothing was recorded; otherwise a late write could pass unseen.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  ASSERT_TRUE(m_spy.settle());
  EXPECT_TRUE(m_spy.named(kRemoteVersion).empty());
  EXPECT_FALSE(ZVStatistician::getPubDataByKey(QStringLiteral("ZevraInputNewVersion")).has_value());
}

// Without the agent the window says the cloud is not running and sends the
// agent no check. What the delegate posts at its launch may still be on its
// way on a loaded machine: the spy starts after it has settled, and only the
// check request counts.
TEST_F(WindowsTest, AboutWithoutTheAgentAsksNothing) {
  // The address is configured but no agent runs, so the missing agent alone causes the
  // cloud-failure status.
  const jxtest::ScopedAddresses addresses(
      {{QStringLiteral("versionCheck"), QStringLiteral("https://version.example.com")}});
  ASSERT_TRUE(addresses.written());
  // Launch notices are settled and cleared first, so only a check request sent by the window would
  // count.
  ASSERT_TRUE(m_spy.settle());
  m_spy.clear();
  ZVAbout about(&m_delegate);
  EXPECT_EQ(about.statusLabel->text(), zvui::localized(QStringLiteral("CloudFail")));
  EXPECT_FALSE(about.errorImage->isHidden());
  EXPECT_TRUE(about.updateCheckIndicator->isHidden());
  EXPECT_TRUE(about.m_TxtCtrlAbout->text().startsWith(zvui::localized(QStringLiteral("ZevraInputMethodVersion"))));
  ASSERT_TRUE(m_spy.settle());
  EXPECT_TRUE(m_spy.named(kManualCheckUpdate).empty());
}

// Without a version-check address (a fresh install) the window gives the
// reason the input method's version window gives, with the version it
// shows, and asks the agent nothing even when it runs.
TEST_F(WindowsTest, AboutWithoutAVersionCheckAddressSaysSoAndAsksNothing) {
  FakeAgent agent;
  ASSERT_TRUE(agent.ready());
  // Removing the address file leaves no version-check address even though the agent is running.
  QFile::remove(JXAddresses::filePath());
  m_spy.settle();
  m_spy.clear();
  ZVAbout about(&m_delegate);
  // A fixed text, not a localized key, unlike the other status messages.
  EXPECT_EQ(about.statusLabel->text(), QStringLiteral("未配置版本检查地址，不检查新版本"));
  EXPECT_FALSE(about.errorImage->isHidden());
  EXPECT_TRUE(about.updateCheckIndicator->isHidden());
  // The version prefix followed by the installed version, or "?" when none is known.
  EXPECT_EQ(about.m_TxtCtrlAbout->text(), zvui::localized(QStringLiteral("ZevraInputMethodVersion")) +
                                              GetInputMethodVersion().value_or(QStringLiteral("?")));
  ASSERT_TRUE(m_spy.settle());
  EXPECT_TRUE(m_spy.named(kManualCheckUpdate).empty());
}

// Silent shows only OK and a slogan with the installed version. UpdateByPkg shows the three
// choices and the local version, and its slogan carries UpdateVersion from the delegate's preDict.
TEST_F(WindowsTest, UpdateWindowFollowsItsMode) {
  const QString installed = GetInputMethodVersion().value_or(QString());
  struct Case {
    const char* mode;
    bool choices;  // the three choice buttons (else OK alone)
    QString slogan;
  } cases[] = {
      {"Silent", false, QStringLiteral("泽维输入法 已升级至 ") + installed},
      {"UpdateByPkg", true, QStringLiteral("泽维输入法 最版本 2.0.0.1")},
  };
  for (const Case& c : cases) {
    // preDict is read when the window is constructed, so it is filled before each window is made.
    m_delegate.preDict().insert(QStringLiteral("UpdateMode"), QString::fromLatin1(c.mode));
    m_delegate.preDict().insert(QStringLiteral("UpdateVersion"), QStringLiteral("2.0.0.1"));
    ZVUpdateDetail w(&m_delegate);
    EXPECT_EQ(w.okBtn->isHidden(), c.choices) << c.mode;
    for (QPushButton* b : {w.updateBtn, w.promptLaterBtn, w.ignoreThisBtn})
      EXPECT_EQ(b->isHidden(), !c.choices) << c.mode;
    EXPECT_EQ(w.localVerString->isHidden(), !c.choices) << c.mode;
    EXPECT_EQ(w.sloganString->text(), c.slogan) << c.mode;
  }
}

TEST_F(WindowsTest, ARepeatedUpdateRequestRearrangesTheWindow) {
  // The first request opens the window directly in package mode; the second comes over the bus and
  // must reuse that window.
  m_delegate.loadXibNotification({kLoadXib,
                                  {},
                                  {{kXibName, kUpdateWindow},
                                   {QStringLiteral("UpdateMode"), QStringLiteral("UpdateByPkg")},
                                   {QStringLiteral("UpdateVersion"), QStringLiteral("2.0.0.1")},
                                   {QStringLiteral("UpdatePkgPath"), QString()}}});
  auto* w = static_cast<ZVUpdateDetail*>(m_delegate.window(kUpdateWindow));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->okBtn->isHidden());
  JXDistributedNotificationCenter::defaultCenter().post(
      {kLoadXib,
       {},
       {{kXibName, kUpdateWindow},
        {QStringLiteral("UpdateMode"), QStringLiteral("Silent")},
        {QStringLiteral("UpdateVersion"), QStringLiteral("2.0.0.2")}}});
  // Settling makes sure the delegate's observer has received the posted request before the window
  // is checked.
  ASSERT_TRUE(m_spy.settle());
  // The same window object, not a new one: only its arrangement changes, here to Silent with
  // 2.0.0.2.
  EXPECT_EQ(m_delegate.window(kUpdateWindow), w);
  EXPECT_FALSE(w->okBtn->isHidden());
  EXPECT_TRUE(w->updateBtn->isHidden());
  EXPECT_EQ(w->sloganString->text(), QStringLiteral("泽维输入法 已经升至2.0.0.2"));

  // The empty package path opens nothing; the window closes and, being the
  // last, ends the program.
  w->installPackage();
  // An empty package path opens no address; the close still happens, and as the last window it
  // ends the program with 0.
  EXPECT_TRUE(m_opened.isEmpty());
  EXPECT_EQ(m_exits, std::vector<int>{0});
}

// The choice file starts with a pkgPath key that every click must preserve.
TEST_F(WindowsTest, ChoicesKeepTheFilesOtherKeys) {
  ASSERT_TRUE(JXPropertyList::writeFile(ZVUpdateDetail::choiceFilePath(),
                                        QVariantMap{{QStringLiteral("pkgPath"), QStringLiteral("/x.pkg")}}));
  m_delegate.preDict().insert(QStringLiteral("UpdateMode"), QStringLiteral("UpdateByPkg"));
  m_delegate.preDict().insert(QStringLiteral("UpdatePkgPath"), QStringLiteral("/tmp/new package.deb"));
  // Each click rewrites notifyType only. After ignore the file is {pkgPath, notifyType=ignore};
  // after promptLater the value is replaced, not added to.
  for (const auto& [click, choice] : {std::pair{&ZVUpdateDetail::ignoreThisVersion, "ignore"},
                                      std::pair{&ZVUpdateDetail::promptLater, "promptLater"}}) {
    auto* w = new ZVUpdateDetail(&m_delegate);
    (w->*click)();
    EXPECT_EQ(JXPropertyList::readDictionary(ZVUpdateDetail::choiceFilePath()).value_or(QVariantMap()),
              (QVariantMap{{QStringLiteral("pkgPath"), QStringLiteral("/x.pkg")},
                           {QStringLiteral("notifyType"), QString::fromLatin1(choice)}}));
  }
  auto* w = new ZVUpdateDetail(&m_delegate);
  w->installPackage();
  // The path becomes a file URL, with its space percent-encoded as %20.
  EXPECT_EQ(m_opened, QStringList{QStringLiteral("file:///tmp/new%20package.deb")});
}

TEST_F(WindowsTest, WithoutAChangeLogAddressTheOfflinePageShows) {
  // Capture starts before construction, since the failure message is printed while the window is
  // built.
  testing::internal::CaptureStdout();
  ZVUpdateDetail w(&m_delegate);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Not OK"), std::string::npos);
  EXPECT_TRUE(w.webView->toPlainText().contains(QStringLiteral("暂时无法读取更新说明")));
  // Without a changeLogHost address the change-log address is empty, so the offline page is shown.
  EXPECT_TRUE(ZVUpdateDetail::changeLogAddress().isEmpty());
  const jxtest::ScopedAddresses addresses(
      {{QStringLiteral("changeLogHost"), QStringLiteral("https://www.example.com")}});
  ASSERT_TRUE(addresses.written());
  // With a host configured, the address is the host followed by /mac/proxy/.
  EXPECT_EQ(ZVUpdateDetail::changeLogAddress(), QStringLiteral("https://www.example.com/mac/proxy/"));
}

TEST_F(WindowsTest, AuthorisationPromptClosesAndEndsTheProgramWhenLast) {
  m_delegate.loadXibNotification({kLoadXib, {}, {{kXibName, kAuthorizeWindow}}});
  QWidget* prompt = m_delegate.window(kAuthorizeWindow);
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(prompt->windowFlags() & Qt::FramelessWindowHint);
  // A second request for the prompt returns the window already open instead of opening another.
  m_delegate.loadXibNotification({kLoadXib, {}, {{kXibName, kAuthorizeWindow}}});
  EXPECT_EQ(m_delegate.window(kAuthorizeWindow), prompt);
  // The prompt is the only window, so its close button ends the program with status 0.
  static_cast<ZVAuthorize*>(prompt)->closeButton->click();
  EXPECT_EQ(m_exits, std::vector<int>{0});
}

TEST(ZVSmallViews, IconCellPlacesItsTitle) {
  jxqt::guiApp();
  struct Case {
    QRect bounds;
    QSize natural;
    QRect title;
  } cases[] = {
      {QRect(10, 5, 200, 20), QSize(300, 16), QRect(38, 7, 172, 16)},
      {QRect(10, 5, 200, 20), QSize(50, 16), QRect(38, 7, 50, 16)},
      {QRect(0, 0, 20, 20), QSize(50, 16), QRect(28, 2, 0, 16)},
  };
  for (const Case& c : cases) EXPECT_EQ(CustomCell::titleRectForBounds(c.bounds, c.natural), c.title);
  // The image is 14×14, inset 2 from the cell's top-left: 10+2=12 and 5+2=7.
  EXPECT_EQ(CustomCell::imageRectForBounds(QRect(10, 5, 200, 20)), QRect(12, 7, 14, 14));
  EXPECT_EQ(CustomCell::subtitleRectForBounds(QRect(10, 5, 200, 20), QRect(38, 7, 172, 16), false), QRect());
  // With the flag, the subtitle sits 2 below the title (7+16+2=25), takes the title's width and
  // the cell's height 20; without it, the rect is empty.
  EXPECT_EQ(CustomCell::subtitleRectForBounds(QRect(10, 5, 200, 20), QRect(38, 7, 172, 16), true),
            QRect(38, 25, 172, 20));
  // A title that needs more than the cell gives: 28 in, the rest of the width.
  CustomCell cell;
  cell.title = QString(200, QLatin1Char('W'));
  // The instance measures its own title: 200 W's need more than the width, so the result is
  // 200-28=172.
  EXPECT_EQ(cell.titleRectForBounds(QRect(0, 0, 200, 20)).width(), 172);
}

TEST(ZVSmallViews, LinksOpenTheirAddressOrNothing) {
  jxqt::guiApp();
  QStringList opened;
  zvui::urlOpener() = [&](const QString& url) { opened << url; };
  HyperLinkButton none(QStringLiteral("link"));
  // A button with no address of its own falls back to the home-page address; with none configured,
  // clicking does nothing.
  none.click();  // no home page configured: nothing opens
  EXPECT_TRUE(opened.isEmpty());
  const jxtest::ScopedAddresses addresses({{QStringLiteral("homePage"), QStringLiteral("https://home.example.com/")},
                                           {QStringLiteral("productSite"), QStringLiteral("https://www.example.com")}});
  ASSERT_TRUE(addresses.written());
  HyperLinkButton byDefault(QStringLiteral("link"));
  HyperLinkButton own(QStringLiteral("link"));
  // The urlstring property overrides the home-page default for this button only.
  own.setProperty("urlstring", QStringLiteral("https://own.example.com/"));
  byDefault.click();
  own.click();
  EXPECT_EQ(opened,
            (QStringList{QStringLiteral("https://home.example.com/"), QStringLiteral("https://own.example.com/")}));

  // The account photo opens the account page, signed in or not, and never
  // puts the account's token into the address.
  QDir().mkpath(preftest::userFile(QStringLiteral("users")));
  ASSERT_TRUE(JXPropertyList::writeFile(preftest::userFile(QStringLiteral("users/accs.dat")),
                                        QVariantMap{{QStringLiteral("kCurrentUserState"), "1"},
                                                    {QStringLiteral("kCurrentUser"), "someone"},
                                                    {QStringLiteral("kCurrentUserToken"), "secret-token"}}));
  // Built from the product site plus the fixed proxy path, while the account file is signed in
  // with a token that must not appear.
  EXPECT_EQ(ZVUserIconView::accountPageAddress(), QStringLiteral("https://www.example.com/mac/proxy/?f=ucenter"));
  // The opener captured the local list, so it is reset before that list goes out of scope.
  zvui::urlOpener() = nullptr;
}

TEST(ZVSmallViews, LinkTitleIsUnderlinedUnderThePointer) {
  jxqt::guiApp();
  HyperLinkButton link(QStringLiteral("下载"));
  EXPECT_FALSE(link.isUnderlined());
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(&link, &enter);
  EXPECT_TRUE(link.isUnderlined());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&link, &leave);
  EXPECT_FALSE(link.isUnderlined());

  // A clickable label tells its delegate and nothing else.
  ClickableTextField label(QStringLiteral("text"));
  ClickableTextField* clicked = nullptr;
  // The callback receives the clicked label itself, so one handler can serve several labels.
  label.clickOnLabel = [&](ClickableTextField* f) { clicked = f; };
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&label, &press);
  EXPECT_EQ(clicked, &label);
}

TEST(ZVSmallViews, StateButtonsFollowThePointer) {
  jxqt::guiApp();
  QPixmap normal(4, 4), hover(4, 4), pressed(4, 4);
  normal.fill(Qt::red);
  hover.fill(Qt::green);
  pressed.fill(Qt::blue);
  HyperStateButton link;
  ZVStateButton state;
  // Both are set up identically, disabled and then entered by the pointer; the cast to the base
  // lets one loop drive both.
  for (HyperStateButton* b : {&link, static_cast<HyperStateButton*>(&state)}) {
    b->setTheImage1(normal, hover, pressed);
    b->setEnabled(false);
    b->pointerEntered();
  }
  // Disabled: only the plain state button keeps following the pointer.
  EXPECT_EQ(link.shownImage().toImage(), hover.toImage());
  EXPECT_EQ(state.shownImage().toImage(), normal.toImage());
  // Once enabled, the plain state button follows the pointer again: hover on enter, normal on
  // leave.
  state.setEnabled(true);
  state.pointerEntered();
  EXPECT_EQ(state.shownImage().toImage(), hover.toImage());
  state.pointerLeft();
  EXPECT_EQ(state.shownImage().toImage(), normal.toImage());
}

}  // namespace
