// The link buttons, offscreen, with a recording opener in place of the
// desktop's.
#include "platform/tests/JXQtGuiTestApp.h"
#include "ui/link/HyperLinkButton.h"

#include <QDeadlineTimer>
#include <QEnterEvent>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "testsupport/jx_test_support.h"

#include <memory>

#include <sys/stat.h>

namespace {

// Qt's platform without a display unless the run chose one: set before
// main, and so before any thread.
[[maybe_unused]] const bool kOffscreen =
    !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qputenv("QT_QPA_PLATFORM", "offscreen");

class LinkButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    JXLinkStyle::setOpenerForTesting([this](const QString& url) { m_opened.push_back(url); });
  }
  void TearDown() override { JXLinkStyle::setOpenerForTesting(nullptr); }

  static void send(QWidget& w, QEvent::Type type, QPointF at) {
    QMouseEvent e(type, at, w.mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
  }

  std::vector<QString> m_opened;
};

TEST_F(LinkButtonTest, ZVLinkButtonOpensOnEveryMouseUpAndTellsTheDelegate) {
  ZVLinkButton link(QStringLiteral("由某某提供"));
  link.resize(120, 20);
  link.setTheURLString(QStringLiteral("https://example.org/credit"));
  int told = 0;
  link.setDelegate([&](QMouseEvent*) { ++told; });
  send(link, QEvent::MouseButtonPress, {5, 5});
  EXPECT_TRUE(m_opened.empty()) << "a mouse-down does nothing";
  // A release whose press happened elsewhere opens all the same.
  send(link, QEvent::MouseButtonRelease, {200, 50});
  send(link, QEvent::MouseButtonRelease, {5, 5});
  EXPECT_EQ(m_opened, (std::vector<QString>{QStringLiteral("https://example.org/credit"),
                                            QStringLiteral("https://example.org/credit")}));
  EXPECT_EQ(told, 2);
  // An empty address opens nothing; the delegate still hears of it.
  link.setTheURLString(QString());
  send(link, QEvent::MouseButtonRelease, {5, 5});
  EXPECT_EQ(m_opened.size(), 2u);
  EXPECT_EQ(told, 3);
}

TEST_F(LinkButtonTest, HyperLinkButtonOpensOnAClickAndTakesTheLayoutsAddress) {
  HyperLinkButton link(QStringLiteral("新版本"));
  link.setProperty("urlstring", QStringLiteral("https://example.org/download"));
  EXPECT_EQ(link.theURLString(), QStringLiteral("https://example.org/download"));
  link.click();
  EXPECT_EQ(m_opened, std::vector<QString>{QStringLiteral("https://example.org/download")});
  link.setTheURLString(QString());
  link.click();
  EXPECT_EQ(m_opened.size(), 1u);
}

// A layout's address is opened only when it is a web link: a file, a path
// or another scheme handed to the desktop's opener would start whatever
// handles it.
TEST_F(LinkButtonTest, LinkButtonsOpenOnlyWebLinks) {
  HyperLinkButton hyper(QStringLiteral("链接"));
  ZVLinkButton grey(QStringLiteral("链接"));
  grey.resize(100, 20);
  const struct {
    const char* url;
    bool opens;
  } cases[] = {{"file:///etc/passwd", false},  {"/etc/passwd", false}, {"smb://host/share", false},
               {"javascript:alert(1)", false}, {"http:///etc", false}, {"https://example.org/a", true},
               {"HTTP://Example.org", true}};
  for (const auto& c : cases) {
    const QString url = QString::fromLatin1(c.url);
    for (JXLinkButton* b : {static_cast<JXLinkButton*>(&hyper), static_cast<JXLinkButton*>(&grey)}) {
      m_opened.clear();
      b->setTheURLString(url);
      if (b == &hyper)
        hyper.click();
      else
        send(grey, QEvent::MouseButtonRelease, {5, 5});
      EXPECT_EQ(m_opened.size(), c.opens ? 1u : 0u) << c.url << b->metaObject()->className();
    }
  }
}

TEST_F(LinkButtonTest, HoverUnderlinesKeepsTheColourAndFollowsThePointer) {
  std::vector<std::unique_ptr<JXLinkButton>> buttons;
  buttons.push_back(std::make_unique<HyperLinkButton>(QStringLiteral("链接")));
  buttons.push_back(std::make_unique<ZVLinkButton>(QStringLiteral("链接")));
  for (auto& b : buttons) {
    SCOPED_TRACE(b->metaObject()->className());
    b->resize(100, 30);
    const QColor colour = b->palette().color(QPalette::ButtonText);
    EXPECT_FALSE(b->font().underline());
    EXPECT_EQ(b->eyeBox(), b->rect());
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
    QEnterEvent enter(QPointF(40, 12), QPointF(40, 12), QPointF(40, 12));
    QCoreApplication::sendEvent(b.get(), &enter);
    EXPECT_TRUE(b->font().underline());
    EXPECT_EQ(b->palette().color(QPalette::ButtonText), colour);
    EXPECT_EQ(b->eyeBox(), QRect(30, 2, 20, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 15), b->mapToGlobal(QPointF(60, 15)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(b.get(), &move);
    EXPECT_EQ(b->eyeBox(), QRect(50, 5, 20, 20));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(b.get(), &leave);
    EXPECT_FALSE(b->font().underline());
    EXPECT_EQ(b->palette().color(QPalette::ButtonText), colour);
    EXPECT_EQ(b->eyeBox(), b->rect());
  }
  ZVLinkButton grey;
  EXPECT_EQ(grey.comColor(), QColor(Qt::gray));
  EXPECT_EQ(grey.palette().color(QPalette::ButtonText), QColor(Qt::gray));
}

// Waits up to twenty seconds for `path` to exist.
bool appears(const QString& path) {
  QDeadlineTimer deadline(20000);
  while (!QFile::exists(path)) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(10);
  }
  return true;
}

TEST_F(LinkButtonTest, TheDesktopsOpenerIsStartedAndNotWaitedFor) {
  JXLinkStyle::setOpenerForTesting(nullptr);
  // An xdg-open of the test's own, first on the path: it records its
  // argument, then waits until the test opens its gate (at most 30 s).
  // The path is read at each start: the test goes on in a process started
  // with the opener's folder first on it.
  static const char kOpener[] = "JX_TEST_OPENER_FOLDER";
  const QString folder = qEnvironmentVariable(kOpener);
  const QString gate = folder + QStringLiteral("/gate");
  if (folder.isEmpty()) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString made = dir.path();
    ASSERT_EQ(::mkfifo(QFile::encodeName(made + QStringLiteral("/gate")).constData(), 0600), 0);
    QFile script(dir.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "printf '%s' \"$1\" > '%1/arg.part' && mv '%1/arg.part' '%1/arg'\n"
                                "timeout 30 cat '%1/gate' > /dev/null\n"
                                ": > '%1/finished'\n")
                     .arg(made)
                     .toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const std::string where = QFile::encodeName(made).toStdString();
    jxtest::RunsInANewProcessWith({{"PATH", where + ":" + jxtest::Env("PATH")}, {kOpener, where}});
    return;
  }
  const QDir dir(folder);

  ZVLinkButton link(QStringLiteral("链接"));
  link.resize(100, 20);
  const QString url = QStringLiteral("https://example.org/a b?c=1&d");
  link.setTheURLString(url);
  send(link, QEvent::MouseButtonRelease, {5, 5});
  // Back before the opener could finish: it is still at its gate.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("finished"))));
  ASSERT_TRUE(appears(dir.filePath(QStringLiteral("arg"))));
  QFile arg(dir.filePath(QStringLiteral("arg")));
  ASSERT_TRUE(arg.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(arg.readAll()), url);  // one argument, as given
  {
    QFile open(gate);
    ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    open.write("go");
  }
  EXPECT_TRUE(appears(dir.filePath(QStringLiteral("finished"))));
}

}  // namespace
