// The About window's version check with a recording web layer run in line
// (the reply still comes back through the main loop), and its opening from
// the input menu.
#include "apps/JXInput/windows/AboutController.h"
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "apps/JXInput/tests/JXInputSessionTest.h"
#include "apps/JXInput/tests/JXInputTestClient.h"
#include "apps/JXInput/windows/StatusToast.h"
#include "apps/JXInput/windows/tests/StatusToastFit.h"
#include "common/ZVBundleInfo.h"
#include "platform/JXAddresses.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "ui/link/HyperLinkButton.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// One call recorded by the test fetcher: the URL and the timeout it was handed.
struct Request {
  QString url;
  int timeoutMs = 0;
};

class AboutTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    // Runs background tasks in place, so the fetch happens during showWindow while the reply still
    // arrives through the event loop.
    AboutController::setTaskRunner([](std::function<void()> task) { task(); });
    // Reads m_reply at call time, so whatever a case sets before showWindow decides the outcome.
    AboutController::setFetcher([this](const QString& url, int timeoutMs) {
      m_requests.push_back({url, timeoutMs});
      return m_reply;
    });
    // Without this file no endpoint is configured, which the empty-endpoint test relies on.
    QFile::remove(JXAddresses::filePath());
  }
  void TearDown() override {
    AboutController::setTaskRunner(nullptr);
    AboutController::setFetcher(nullptr);
    QFile::remove(JXAddresses::filePath());
  }
  // The check URL is built from versionCheck plus "/macjxversion.php", and the new-version link
  // points at productPage.
  static void setAddresses() {
    ASSERT_TRUE(JXPropertyList::writeFile(
        JXAddresses::filePath(), QVariantMap{{QStringLiteral("versionCheck"), QStringLiteral("http://ver.test")},
                                             {QStringLiteral("productPage"), QStringLiteral("http://jx.test/")}}));
  }
  // A reply that was sent and finished, with the given status and body.
  static JXWebRequest::Reply answer(int status, const QByteArray& body) {
    JXWebRequest::Reply r;
    r.sent = true;
    r.finished = true;
    r.status = status;
    r.body = body;
    return r;
  }

  JXWebRequest::Reply m_reply;
  std::vector<Request> m_requests;
};

TEST_F(AboutTest, ShowsTheVersionThenTheOutcomeOfTheCheck) {
  setAddresses();
  // A transport failure with no status or body.
  JXWebRequest::Reply failed;
  failed.sent = true;
  failed.transportError = true;
  struct Case {
    const char* name;
    JXWebRequest::Reply reply;
    bool link;
    QString line;
  };
  // "newer by number" shows that 3.10.0 beats 3.2.0 because the parts are compared as numbers (10
  // > 2), not as text. "older" has 3.1.99 against 3.2.0, with extra items and spaces ignored. A
  // 500 status gets the network line even though its version is higher.
  const Case cases[] = {
      {"newer by number", answer(200, "version=3.10.0\nurl=x"), true, {}},
      {"equal", answer(200, "version=3.2.0"), false, QStringLiteral("已是最新版本")},
      {"older", answer(200, " build=9  version=3.1.99 "), false, QStringLiteral("已是最新版本")},
      {"no version item", answer(200, "hello world=1"), false, QStringLiteral("已是最新版本")},
      {"empty body", answer(200, ""), false, QStringLiteral("已是最新版本")},
      {"failed", failed, false, QStringLiteral("您的网络连接出现问题，请稍后再试")},
      {"server error", answer(500, "version=9.0"), false, QStringLiteral("您的网络连接出现问题，请稍后再试")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_requests.clear();
    m_reply = c.reply;
    // A fresh controller per case, each with version 3.2.0 to compare against.
    AboutController about(QStringLiteral("3.2.0"));
    about.showWindow();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.versionTF()->text(), QStringLiteral("版本号：3.2.0"));
    EXPECT_EQ(about.verCheckTF()->text(), QStringLiteral("正在检查版本..."));
    EXPECT_FALSE(about.theNewVersionTipBtn()->isVisible());
    // Before this the window shows the checking line and hides the link, whatever the reply.
    QCoreApplication::processEvents();  // the reply comes back through the main loop
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].url, QStringLiteral("http://ver.test/macjxversion.php"));
    EXPECT_EQ(m_requests[0].timeoutMs, 20000);
    EXPECT_EQ(about.theNewVersionTipBtn()->isVisible(), c.link);
    // The link and the status line are never shown together.
    EXPECT_EQ(about.verCheckTF()->isVisible(), !c.link);
    if (c.link) {
      EXPECT_EQ(about.theNewVersionTipBtn()->theURLString(), QStringLiteral("http://jx.test/"));
    } else {
      EXPECT_EQ(about.verCheckTF()->text(), c.line);
    }
  }
}

// No setAddresses call, so the address file SetUp removed stays absent.
TEST_F(AboutTest, EmptyEndpointSendsNothingAndSaysNoCheckIsConfigured) {
  AboutController about(QStringLiteral("3.2.0"));
  about.showWindow();
  QCoreApplication::processEvents();
  EXPECT_TRUE(m_requests.empty());
  EXPECT_EQ(about.requestCount(), 0);
  EXPECT_EQ(about.verCheckTF()->text(), QStringLiteral("未配置版本检查地址，不检查新版本"));
  EXPECT_TRUE(about.verCheckTF()->isVisibleTo(&about));
  EXPECT_FALSE(about.theNewVersionTipBtn()->isVisibleTo(&about));
  EXPECT_EQ(about.level(), 2147483629L);
}

TEST_F(AboutTest, ReplyItemsSplitAtEqualsSigns) {
  struct Case {
    QByteArray body;
    QMap<QString, QString> items;
  };
  const Case cases[] = {
      {"a=b=c", {{QStringLiteral("a"), QStringLiteral("b")}}},
      {"version=3.1\r\nbuild=7\tx",
       {{QStringLiteral("version"), QStringLiteral("3.1")}, {QStringLiteral("build"), QStringLiteral("7")}}},
      {"k= v=", {{QStringLiteral("k"), QString()}, {QStringLiteral("v"), QString()}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    const auto items = AboutController::parseReply(c.body);
    // QMap keys come back sorted, so this checks the set and count of keys; each value is then
    // checked by key.
    EXPECT_EQ(items.keys(), c.items.keys());
    for (auto it = c.items.begin(); it != c.items.end(); ++it) EXPECT_EQ(items.value(it.key()), it.value());
  }
}

// The menu item is found by title, and the last match wins.
TEST_F(AboutTest, TheInputMenuOpensOneWindowAndReusesIt) {
  JXInputSession session;
  ASSERT_NO_FATAL_FAILURE(session.start("about"));
  JXInputTestClient& client = *session.client;
  const auto menu = client.menu();
  ASSERT_TRUE(menu);
  int item = -1;
  for (int i = 0; i < menu->size(); ++i)
    if (menu->at(i).title == QStringLiteral("版本检测")) item = i;
  ASSERT_GE(item, 0);
  ASSERT_TRUE(client.chooseMenuItem(item));
  AboutController* about = AboutController::sharedController();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  // The version the preferences' About window shows and the check compares.
  EXPECT_EQ(about->versionTF()->text(),
            QStringLiteral("版本号：") + GetInputMethodVersion().value_or(QStringLiteral("?")));
  about->hide();
  // A second choice must reuse the shared controller and show it again.
  ASSERT_TRUE(client.chooseMenuItem(item));
  EXPECT_EQ(AboutController::sharedController(), about);
  EXPECT_TRUE(about->isVisible());
  about->hide();
}

// Without the maker's web address the feedback item opens nothing and the
// toast says so.
TEST_F(AboutTest, TheFeedbackItemWithoutAnAddressSaysSo) {
  JXInputSession session;
  ASSERT_NO_FATAL_FAILURE(session.start("feedback"));
  JXInputTestClient& client = *session.client;
  const auto menu = client.menu();
  ASSERT_TRUE(menu);
  int item = -1;
  for (int i = 0; i < menu->size(); ++i)
    if (menu->at(i).title == QStringLiteral("意见反馈")) item = i;
  ASSERT_GE(item, 0);
  // Hides any toast left from earlier tests, so the visibility check reflects this choice alone.
  if (StatusToast* toast = ZevraInputController::toast()) toast->hideTips();
  ASSERT_TRUE(client.chooseMenuItem(item));
  StatusToast* toast = ZevraInputController::toast();
  ASSERT_NE(toast, nullptr);
  EXPECT_TRUE(toast->isVisible());
  EXPECT_EQ(toast->tipView()->title(), QStringLiteral("未配置意见反馈地址，不打开反馈页面"));
  // Checks that the toast shows the whole message inside the screen.
  EXPECT_TRUE(toastShowsWholeText(*toast));
  toast->hideTips();
}

}  // namespace
