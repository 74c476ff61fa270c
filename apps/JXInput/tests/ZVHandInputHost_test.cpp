// The handwriting pad host with a test pad of our own, driven through the
// input method started in process as the program starts it: the first use
// opens the pad with its animated guide, commits reach the client's document
// once per text whatever the number of opens ("delete" as one Delete
// press), the close stops the relay, and the guide's file follows the
// screen's density.
#include "JXInputSessionTest.h"
#include "JXInputTestClient.h"
#include "ZVPlugInTestSupport.h"
#include "apps/JXInput/Aids/ZVGuidedHandViewGenerator.h"
#include "apps/JXInput/Aids/ZVHandUtil.h"
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "common/ZVStatistician.h"
#include "platform/JXNotificationCenter.h"
#include "platform/draw/JXImages.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/tests/JXTestScreens.h"
#include "ui/anim/ZVAnimImageView.h"
#include "ui/anim/tests/kit/anim_writers.h"
#include "ui/draw/ZVDrawingUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ZVHandInputHost_test {
namespace {

qint64 countOf(const QString& key) {
  qint64 n = 0;
  const QVariantMap days = ZVStatistician::sharedInstance().records().value(key).toMap();
  for (const QVariant& v : days) n += v.toLongLong();
  return n;
}

const QString kPad = QStringLiteral("ZVHandInputBundle");

// An APNG of `frames` frames of `side` × `side` pixels.
void writeGuide(const QString& path, int frames, uint32_t side) {
  animkit::Apng apng;
  apng.width = apng.height = side;
  for (int i = 0; i < frames; ++i)
    apng.frames.push_back({animkit::Picture(side, side, {uint8_t(40 * i), 90, 200, 255})});
  const animkit::Bytes bytes = animkit::WriteApng(apng);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// A screen scale for the "@2x" rules, restored afterwards.
class ScopedScreenScale {
 public:
  explicit ScopedScreenScale(double scale) {
    jxqt::useScreenScale(scale);
    ZVDrawingUtils::resetScreenScaleForTesting();
  }
  ~ScopedScreenScale() {
    jxqt::useScreenScale(std::nullopt);
    ZVDrawingUtils::resetScreenScaleForTesting();
  }
};

struct PadControls {
  explicit PadControls(const ZVTestPlugInFolder& folder)
      : calls(folder.function<ZVTestHandInputCalls>(kPad, "ZVTestHandInputCalls")),
        commit(folder.function<ZVTestHandInputCommit>(kPad, "ZVTestHandInputCommit")),
        close(folder.function<ZVTestHandInputClose>(kPad, "ZVTestHandInputClose")),
        reset(folder.function<ZVTestHandInputReset>(kPad, "ZVTestHandInputReset")),
        guideView(folder.function<ZVTestHandInputGuideView>(kPad, "ZVTestHandInputGuideView")) {}
  bool loaded() const { return calls && commit && close && reset && guideView; }
  std::string log() const { return calls(); }
  ZVTestHandInputCalls calls;
  ZVTestHandInputCommit commit;
  ZVTestHandInputClose close;
  ZVTestHandInputReset reset;
  ZVTestHandInputGuideView guideView;
};

class HandInputHostTest : public JXInputSessionTest {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    ASSERT_NO_FATAL_FAILURE(start("handhost"));
    ConversionEngine::sharedConversionEngine().currentEngine()->clearInput();
    // The pad's resources: the guide at one and two times its size, told
    // apart by their frame counts.
    const QString resources = ZVHandUtil::resourcesFolder();
    ASSERT_TRUE(QDir().mkpath(resources));
    writeGuide(resources + QStringLiteral("/guide-handAnim.png"), 2, 8);
    writeGuide(resources + QStringLiteral("/guide-handAnim@2x.png"), 3, 16);
  }
  void TearDown() override {
    if (PadControls pad(m_folder); pad.loaded()) pad.reset();
    // The input method stops before the fixture's own members go.
    client.reset();
    server.reset();
  }

  // Waits until the server's calls to the client before now have arrived.
  void settle() { ASSERT_TRUE(client->sync()); }

  ZVTestPlugInFolder m_folder{{{kPad, kPad}}};
};

TEST_F(HandInputHostTest, FirstUseOpensWithThePlayingGuideAndLaterUsesPlainly) {
  ZVStatistician& stat = ZVStatistician::sharedInstance();
  stat.setValue(QStringLiteral("1"), QStringLiteral("openItem"));  // the emoji viewer's bit only
  // The menu's actions, as a controller of the client's session runs them.
  ASSERT_NE(ZevraInputController::getCurrentSender(), nullptr);
  ZevraInputController menuOwner(*server, *ZevraInputController::getCurrentSender());
  ZevraInputController* c = &menuOwner;

  c->setHandInput();
  PadControls pad(m_folder);
  ASSERT_TRUE(pad.loaded());
  EXPECT_EQ(pad.log(), "make\nopen:0,0,guide=1,view=1\n");
  EXPECT_EQ(stat.valueForKey(QStringLiteral("openItem")).toString(), QStringLiteral("9"));
  auto* guide = dynamic_cast<ZVAnimImageView*>(static_cast<QWidget*>(pad.guideView()));
  ASSERT_NE(guide, nullptr);
  ASSERT_TRUE(guide->aniFrames());
  EXPECT_EQ(guide->aniFrames()->frames().size(), 2u) << "the plain guide on a screen of scale 1";
  EXPECT_TRUE(guide->currTask()) << "the guide is playing";
  // The guided pad's commits reach the client too.
  pad.commit(1, "写");
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("写"));

  c->setHandInput();
  EXPECT_EQ(pad.log(), "make\nopen:0,0,guide=1,view=1\nopen:0,0,guide=0,view=0\n");
  EXPECT_EQ(stat.valueForKey(QStringLiteral("openItem")).toString(), QStringLiteral("9"));
}

TEST_F(HandInputHostTest, CommitsCountTheirModeAndReachTheClient) {
  ZVHandUtil::openHandInput(false);
  PadControls pad(m_folder);
  ASSERT_TRUE(pad.loaded());
  ASSERT_TRUE(client->type("nihao"));
  ASSERT_FALSE(client->markedText.isEmpty());
  const qint64 hand2 = countOf(QStringLiteral("hand2")), hand3 = countOf(QStringLiteral("hand3")),
               hand4 = countOf(QStringLiteral("hand4"));

  // Mode 1: the composition is cleared and the text inserted.
  pad.commit(1, "好");
  settle();
  EXPECT_EQ(client->markedText, QString());
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("好"));
  EXPECT_EQ(countOf(QStringLiteral("hand2")), hand2 + 1);

  pad.commit(3, "的");
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("好的"));
  EXPECT_EQ(countOf(QStringLiteral("hand4")), hand4 + 1);

  // "delete" in mode 2 is counted and becomes one Delete press (down and
  // up) in the client, which removes the character before the caret.
  QStringList relayed;
  const int token = JXNotificationCenter::defaultCenter().addObserver(
      QStringLiteral("kZVNotifyCommitHandWriting"), [&relayed](const JXNotification& n) {
        relayed << n.userInfo.value(QStringLiteral("kZVCommitHandWritingKey")).toString();
      });
  EXPECT_EQ(client->document.text(), QStringLiteral("好的"));
  client->log.clear();
  pad.commit(2, "delete");
  settle();
  EXPECT_EQ(countOf(QStringLiteral("hand3")), hand3 + 1);
  EXPECT_EQ(relayed, QStringList{QStringLiteral("delete")});
  EXPECT_EQ(client->document.text(), QStringLiteral("好"));
  EXPECT_EQ(client->log.filter(QStringLiteral("posted:")),
            (QStringList{QStringLiteral("posted:down 51"), QStringLiteral("posted:up 51")}));
  EXPECT_EQ(client->committed, QStringLiteral("好的")) << "never inserted as text";

  // A mode outside 1 to 3 counts nothing; a commit without text inserts
  // nothing.
  pad.commit(7, "了");
  pad.commit(1, nullptr);
  settle();
  EXPECT_EQ(client->document.text(), QStringLiteral("好了"));
  EXPECT_EQ(countOf(QStringLiteral("hand2")), hand2 + 2);
  EXPECT_EQ(countOf(QStringLiteral("hand3")), hand3 + 1);
  EXPECT_EQ(countOf(QStringLiteral("hand4")), hand4 + 1);
  JXNotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(HandInputHostTest, TwoOpensRelayEachTextOnceAndTheCloseEndsTheRelay) {
  ZVHandUtil::openHandInput(false);
  ZVHandUtil::openHandInput(false);
  ZVHandUtil::openHandInput(true);
  PadControls pad(m_folder);
  ASSERT_TRUE(pad.loaded());
  pad.commit(1, "字");
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("字"));
  EXPECT_EQ(client->document.text(), QStringLiteral("字"));

  pad.close();
  EXPECT_FALSE(ZVHandUtil::isObserving());
  pad.commit(1, "多");
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("字"));

  // The notice that opens the pad from elsewhere opens it plainly.
  JXNotificationCenter::defaultCenter().post({QStringLiteral("kNotificationOpenZVHandInput"), QString(), {}});
  EXPECT_TRUE(pad.log().ends_with("open:0,0,guide=0,view=0\n"));
  pad.commit(1, "多");
  settle();
  EXPECT_EQ(client->committed, QStringLiteral("字多"));
}

TEST_F(HandInputHostTest, NoPadWithoutTheModuleAndEveryOpenLooksAgain) {
  ZVTestPlugInFolder empty;
  // The menu's actions, as a controller of the client's session runs them.
  ASSERT_NE(ZevraInputController::getCurrentSender(), nullptr);
  ZevraInputController menuOwner(*server, *ZevraInputController::getCurrentSender());
  ZevraInputController* c = &menuOwner;
  c->setHandInput();
  EXPECT_EQ(ZVHandUtil::getHandInputBundle(), nullptr);
  EXPECT_FALSE(ZVHandUtil::isObserving());
  empty.add(kPad, kPad);
  ZVHandUtil::openHandInput(false);
  EXPECT_NE(ZVHandUtil::getHandInputBundle(), nullptr);
  PadControls pad(empty);
  ASSERT_TRUE(pad.loaded());
  EXPECT_EQ(pad.log(), "make\nopen:0,0,guide=0,view=0\n");
  pad.close();
}

TEST_F(HandInputHostTest, GuideFollowsTheScreenScale) {
  {
    ScopedScreenScale retina(2);
    ZVHandUtil::openHandInput(true);
    PadControls pad(m_folder);
    ASSERT_TRUE(pad.loaded());
    auto* guide = dynamic_cast<ZVAnimImageView*>(static_cast<QWidget*>(pad.guideView()));
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(guide->aniFrames());
    EXPECT_EQ(guide->aniFrames()->frames().size(), 3u) << "the @2x guide";

    // Only the plain file: the plain one.
    QFile::remove(ZVHandUtil::resourcesFolder() + QStringLiteral("/guide-handAnim@2x.png"));
    ZVHandUtil::openHandInput(true);
    guide = dynamic_cast<ZVAnimImageView*>(static_cast<QWidget*>(pad.guideView()));
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(guide->aniFrames());
    EXPECT_EQ(guide->aniFrames()->frames().size(), 2u);

    // No guide at all: the pad gets a view with nothing to play.
    QFile::remove(ZVHandUtil::guidePath());
    ZVHandUtil::openHandInput(true);
    guide = dynamic_cast<ZVAnimImageView*>(static_cast<QWidget*>(pad.guideView()));
    ASSERT_NE(guide, nullptr);
    EXPECT_FALSE(guide->aniFrames());
  }
}

TEST(ZVGuidedHandViewGeneratorTest, PathChoiceFollowsTheDensityRules) {
  struct Case {
    double scale;
    QStringList files;
    const char* name;
    bool atomically;
    const char* expected;
  };
  const Case cases[] = {
      // A screen of scale 2.
      {2, {"a.png", "a@2x.png"}, "a.png", true, "a@2x.png"},
      {2, {"a.png"}, "a.png", true, "a.png"},
      {2, {}, "a.png", true, "a.png"},
      {2, {"a.png", "a@2x.png"}, "a@2x.png", true, "a@2x.png"},
      {2, {"a.png"}, "a@2x.png", true, "a.png"},
      {2, {}, "a@2x.png", true, "a.png"},
      // A screen of scale 1.
      {1, {"a.png", "a@2x.png"}, "a.png", true, "a.png"},
      {1, {"a@2x.png"}, "a.png", true, "a@2x.png"},
      {1, {}, "a.png", true, "a.png"},
      {1, {"a.png", "a@2x.png"}, "a@2x.png", true, "a@2x.png"},
      {1, {"a.png"}, "a@2x.png", true, "a.png"},
      {1, {}, "a@2x.png", true, "a@2x.png"},
      // Without the flag the name is taken as it is.
      {2, {"a.png", "a@2x.png"}, "a.png", false, "a.png"},
      {1, {"a.png", "a@2x.png"}, "a@2x.png", false, "a@2x.png"},
      {2, {"a.png"}, "a@2x.png", false, "a@2x.png"},
  };
  ZVGuidedHandViewGenerator& generator = ZVGuidedHandViewGenerator::sharedInstance();
  const QString savedFolder = generator.searchingPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", files " << c.files.join(',').toStdString() << ", name "
                                    << c.name << ", flag " << c.atomically);
    QTemporaryDir dir;
    for (const QString& f : c.files) {
      QFile file(dir.filePath(f));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ScopedScreenScale scale(c.scale);
    EXPECT_EQ(ZVGuidedHandViewGenerator::isRetina(), c.scale > 1);
    generator.setSearchingPath(dir.path());
    EXPECT_EQ(generator.pathToImageByName(QString::fromLatin1(c.name), c.atomically),
              dir.filePath(QString::fromLatin1(c.expected)));
  }
  generator.setSearchingPath(savedFolder);
}

TEST(ZVGuidedHandViewGeneratorTest, StillImagesBecomeOneFrameAndNinePartsFillTheTarget) {
  jxqt::guiApp();
  QTemporaryDir dir;
  QImage still(12, 12, QImage::Format_ARGB32);
  still.fill(QColor(200, 30, 30));
  ASSERT_TRUE(still.save(dir.filePath(QStringLiteral("still.png"))));
  ZVGuidedHandViewGenerator& generator = ZVGuidedHandViewGenerator::sharedInstance();
  generator.setSearchingPath(dir.path());
  const std::shared_ptr<AnimationFrames> frames = generator.animationFramesByName(QStringLiteral("still.png"));
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->frames().size(), 1u);
  EXPECT_FALSE(frames->loop());
  EXPECT_FALSE(generator.animationFramesByName(QString()));
  EXPECT_FALSE(generator.animationFramesByName(QStringLiteral("missing.png")));

  const QImage nine = ZVGuidedHandViewGenerator::draw9Patch(still, {4, 4, 4, 4}, {0, 0, 40, 30}, 0, 0);
  EXPECT_EQ(JXImagePointSize(nine), (JXSize{40, 30}));
  EXPECT_EQ(nine.pixelColor(nine.width() / 2, nine.height() / 2), QColor(200, 30, 30));
}

}  // namespace

}  // namespace ZVHandInputHost_test
