/*
 * Exercises ZVSkinSourceLoader against files written into a temporary folder. It covers how image
 * names resolve across the skin, resources and common-skin folders at either screen density, how
 * animated and still images become frames, and how animation numbers become layer groups or view
 * animations. Each test gets a fresh fixture, so each has its own temporary folder whose skin and
 * common-skin folders exist before the body runs. Every forced screen scale is followed by
 * resetScreenScaleForTesting before the loader is asked, and the fixture destructor undoes both.
 * The last test reads the installed common skin instead.
 */
#include "ui/skin/ZVSkinSourceLoader.h"

#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/tests/JXTestScreens.h"
#include "platform/window/JXAnimationGroups.h"
#include "ui/anim/AnimationFrames.h"
#include "ui/anim/tests/kit/anim_writers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using animkit::Picture;
using animkit::Rgba;

struct ZVSkinSourceLoaderTest : ::testing::Test {
  // A GUI application must exist before any widget or image work. The tests expect the common skin
  // folder derived from the resources folder at res/Skins/_common.
  ZVSkinSourceLoaderTest() {
    jxqt::guiApp();
    loader.setPathToSkin(dir.filePath(QStringLiteral("skin")));
    loader.setResourcesFolder(dir.filePath(QStringLiteral("res")));
    QDir().mkpath(loader.pathToSkin());
    QDir().mkpath(loader.commonSkinFolder());
  }
  ~ZVSkinSourceLoaderTest() override {
    // Clears the forced scale and the loader's remembered one, so a scale set by one test does not
    // reach the next.
    jxqt::useScreenScale(std::nullopt);
    ZVSkinSourceLoader::resetScreenScaleForTesting();
  }

  // Writes `bytes` at `relative` below `folder`, making its folders.
  static QString put(const QString& folder, const QString& relative, const animkit::Bytes& bytes) {
    const QString path = folder + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
  }
  // A 2x2 opaque red PNG; the content only has to decode as an image.
  QString skinFile(const QString& relative) {
    return put(loader.pathToSkin(), relative, animkit::WritePng(Picture(2, 2, Rgba{255, 0, 0, 255})));
  }
  // The path relative to the temporary folder, for readable failures.
  QString rel(const QString& path) const {
    // An empty path stays empty, so a name the loader cannot resolve compares equal to an empty
    // expected string.
    return path.isEmpty() ? QString() : QDir(dir.path()).relativeFilePath(path);
  }

  // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
  QTemporaryDir dir;
  ZVSkinSourceLoader loader;
};

TEST_F(ZVSkinSourceLoaderTest, TheDensityVariantSuitsTheScreenAndFallsBackToTheOther) {
  struct Case {
    QStringList files;  // in the skin folder
    double scale;
    QString name;
    QString expected;  // relative to the temporary folder; empty: none
  };
  const Case cases[] = {
      {{"a.png", "a@2x.png"}, 2, "a.png", "skin/a@2x.png"},
      {{"a.png", "a@2x.png"}, 1, "a.png", "skin/a.png"},
      {{"a@2x.png"}, 1, "a.png", "skin/a@2x.png"},
      {{"a.png"}, 2, "a.png", "skin/a.png"},
      {{"a.png"}, 2, "a@2x.png", "skin/a.png"},
      {{"a.png"}, 1, "a@2x.png", "skin/a.png"},
      {{"a.png", "a@2x.png"}, 2, "a@2x.png", "skin/a@2x.png"},
      {{"b.png"}, 2, "a.png", ""},
      {{"b.png"}, 1, "a.png", ""},
      // Only the last extension is the type.
      {{"a.b@2x.png"}, 2, "a.b.png", "skin/a.b@2x.png"},
  };
  for (const Case& c : cases) {
    // Emptied for each row so that files from earlier rows cannot satisfy a lookup.
    QDir(loader.pathToSkin()).removeRecursively();
    QDir().mkpath(loader.pathToSkin());
    for (const QString& f : c.files) skinFile(f);
    jxqt::useScreenScale(c.scale);
    // The remembered scale is dropped after forcing a new one, and isRetina must then be true
    // exactly for scales above 1.
    ZVSkinSourceLoader::resetScreenScaleForTesting();
    EXPECT_EQ(ZVSkinSourceLoader::isRetina(), c.scale > 1);
    EXPECT_EQ(rel(loader.pathToImageByName(c.name, true)), c.expected)
        << c.files.join(',').toStdString() << " @" << c.scale << " " << c.name.toStdString();
  }
}

TEST_F(ZVSkinSourceLoaderTest, FoldersOfANameCountOnlyWithoutTheDensityFlag) {
  skinFile(QStringLiteral("sub/x.png"));
  skinFile(QStringLiteral("x.png"));
  for (double scale : {1.0, 2.0}) {
    jxqt::useScreenScale(scale);
    ZVSkinSourceLoader::resetScreenScaleForTesting();
    // With the flag false, the folder part of the name is kept at both scales, and imagePathByName
    // gives the same answer.
    EXPECT_EQ(rel(loader.pathToImageByName(QStringLiteral("sub/x.png"), false)), QStringLiteral("skin/sub/x.png"));
    EXPECT_EQ(rel(loader.imagePathByName(QStringLiteral("sub/x.png"))), QStringLiteral("skin/sub/x.png"));
  }
  // A high-density screen looks the file name up alone.
  jxqt::useScreenScale(2);
  ZVSkinSourceLoader::resetScreenScaleForTesting();
  // skin/sub/x.png exists, yet the top-level skin/x.png is returned.
  EXPECT_EQ(rel(loader.pathToImageByName(QStringLiteral("sub/x.png"), true)), QStringLiteral("skin/x.png"));
}

TEST_F(ZVSkinSourceLoaderTest, NamesResolveInTheSkinThenTheResourcesThenTheCommonSkin) {
  const animkit::Bytes png = animkit::WritePng(Picture(1, 1));
  put(loader.resourcesFolder(), QStringLiteral("both.png"), png);
  skinFile(QStringLiteral("both.png"));
  put(loader.resourcesFolder(), QStringLiteral("res.png"), png);
  put(loader.commonSkinFolder(), QStringLiteral("res.png"), png);
  put(loader.commonSkinFolder(), QStringLiteral("deep/common.png"), png);
  struct Case {
    QString name, expected;
  };
  // both.png is in the skin and the resources, so the skin wins. res.png is in the resources and
  // the common skin, so the resources win. The common skin keeps the folder part of the name.
  const Case cases[] = {
      {"both.png", "skin/both.png"},
      {"res.png", "res/res.png"},
      // The resources are asked by file name, whatever folder the name has.
      {"any/res.png", "res/res.png"},
      {"deep/common.png", "res/Skins/_common/deep/common.png"},
      {"missing.png", ""},
      {"", ""},
      // A skin names files inside its folders only.
      {"../res/res.png", ""},
      {"sub/../../res/both.png", ""},
      {dir.filePath("skin/both.png"), ""},
  };
  // Names climbing out with .. or given as absolute paths resolve to nothing, even though their
  // target files exist.
  for (const Case& c : cases) EXPECT_EQ(rel(loader.imagePathByName(c.name)), c.expected) << c.name.toStdString();

  // Only the skin folder counts: res.png exists elsewhere but is reported absent.
  EXPECT_TRUE(loader.fileExistInSkin(QStringLiteral("both.png")));
  EXPECT_FALSE(loader.fileExistInSkin(QStringLiteral("res.png")));
  // A loader with no skin path set finds nothing, though the file is on disk.
  EXPECT_FALSE(ZVSkinSourceLoader().fileExistInSkin(QStringLiteral("both.png")));
}

TEST_F(ZVSkinSourceLoaderTest, FramesOfAnimatedAndStillImages) {
  // Forced to 1 so the lookups do not depend on the machine's screen.
  jxqt::useScreenScale(1);
  ZVSkinSourceLoader::resetScreenScaleForTesting();
  animkit::Gif g;
  g.width = g.height = 2;
  g.globalMap = {Rgba{255, 0, 0, 255}, Rgba{0, 255, 0, 255}, Rgba{0, 0, 255, 255}};
  // Frame i fills all four pixels with palette entry i.
  for (uint8_t i = 0; i < 3; ++i) {
    animkit::GifFrame f;
    f.width = f.height = 2;
    f.indices.assign(4, i);
    f.delay = 5;
    g.frames.push_back(f);
  }
  put(loader.pathToSkin(), QStringLiteral("spin.gif"), animkit::WriteGif(g));
  animkit::Apng a;
  a.width = a.height = 2;
  a.frames = {{Picture(2, 2, Rgba{255, 0, 0, 255})}, {Picture(2, 2, Rgba{0, 255, 0, 255})}};
  put(loader.pathToSkin(), QStringLiteral("blink.png"), animkit::WriteApng(a));
  skinFile(QStringLiteral("still.png"));
  // Four bytes that decode as no image must give null frames, not an empty set.
  put(loader.pathToSkin(), QStringLiteral("broken.png"), animkit::Bytes{'n', 'o', 'p', 'e'});

  struct Case {
    QString name;
    int frames;  // -1: null
  };
  for (const Case& c : {Case{"spin.gif", 3}, Case{"blink.png", 2}, Case{"still.png", 1}, Case{"broken.png", -1},
                        Case{"missing.png", -1}, Case{"", -1}}) {
    std::shared_ptr<AnimationFrames> frames = loader.animationFramesByName(c.name);
    if (c.frames < 0) {
      EXPECT_EQ(frames, nullptr) << c.name.toStdString();
      continue;
    }
    ASSERT_NE(frames, nullptr) << c.name.toStdString();
    EXPECT_EQ(int(frames->frames().size()), c.frames) << c.name.toStdString();
    // Looping is checked only for the still image, which must not loop.
    if (c.frames == 1) {
      EXPECT_FALSE(frames->loop());
    }
  }
  EXPECT_FALSE(loader.imageByName(QStringLiteral("still.png")).isNull());
  EXPECT_TRUE(loader.imageByName(QString()).isNull());
}

// The first basic animation of a group, looked for depth first.
const JXAnimation* firstBasic(const JXAnimation* a) {
  if (a == nullptr) return nullptr;
  if (a->kind != JXAnimation::Kind::kGroup) return a;
  for (const JXAnimationPtr& child : a->animations)
    if (const JXAnimation* b = firstBasic(child.get())) return b;
  // Reached when a group has no children or only groups with no basic animation below them.
  return nullptr;
}

TEST_F(ZVSkinSourceLoaderTest, SkinAnimationsByNumber) {
  QWidget target;
  target.resize(40, 20);
  QWidget background;
  background.resize(300, 50);

  struct Case {
    int type;
    double duration;
    JXAnimKeyPath path;
  };
  // For each number, the group's duration equals its first basic animation's duration. 201
  // animates opacity; the other three animate scale.
  for (const Case& c : {Case{205, 0.75, JXAnimKeyPath::kScale}, Case{305, 0.5, JXAnimKeyPath::kScale},
                        Case{105, 0.5, JXAnimKeyPath::kScale}, Case{201, 0.75, JXAnimKeyPath::kOpacity}}) {
    JXAnimationPtr g = loader.animationGroupByType(c.type, &target, &background);
    ASSERT_NE(g, nullptr) << c.type;
    EXPECT_DOUBLE_EQ(g->duration, c.duration) << c.type;
    const JXAnimation* first = firstBasic(g.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->keyPath, c.path) << c.type;
    EXPECT_DOUBLE_EQ(first->duration, c.duration) << c.type;
  }

  // A number without a group still prepares the target's layer.
  QWidget plain;
  plain.resize(10, 10);
  // The layer is checked for the shared perspective constant in m34 and centred contents.
  EXPECT_EQ(loader.animationGroupByType(101, &plain, nullptr), nullptr);
  JXAnimLayer* layer = JXAnimLayer::layerOf(&plain);
  ASSERT_NE(layer, nullptr);
  EXPECT_DOUBLE_EQ(layer->transform().m34, kJXAnimationGroupPerspective);
  EXPECT_EQ(layer->contentsGravity(), JXContentsGravity::kCenter);
  // Without a target, even 201, which does have a group, returns null.
  EXPECT_EQ(loader.animationGroupByType(201, nullptr, nullptr), nullptr);

  // A slide without a background crosses no width.
  JXAnimationPtr slide = loader.animationGroupByType(103, &target, nullptr);
  ASSERT_NE(slide, nullptr);
  const JXAnimation* move = firstBasic(slide.get());
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->keyPath, JXAnimKeyPath::kTranslation);
  // With no background, the translation goes from and to the origin. With the 300-wide background
  // it starts at {300, 0, 0}, the background's width.
  EXPECT_EQ(move->from, (JXAnimVector{0, 0, 0}));
  EXPECT_EQ(move->to, (JXAnimVector{0, 0, 0}));
  slide = loader.animationGroupByType(103, &target, &background);
  EXPECT_EQ(firstBasic(slide.get())->from, (JXAnimVector{300, 0, 0}));
}

TEST_F(ZVSkinSourceLoaderTest, AWindowTargetAnimatesItsContentView) {
  QWidget window;
  window.resize(60, 30);
  auto* content = new QWidget(&window);
  content->resize(60, 30);
  ASSERT_TRUE(window.isWindow());
  // The window maps to its child widget, and that child maps to itself.
  EXPECT_EQ(ZVSkinSourceLoader::animatedViewOf(&window), content);
  EXPECT_EQ(ZVSkinSourceLoader::animatedViewOf(content), content);
  ASSERT_NE(loader.animationGroupByType(205, &window, nullptr), nullptr);
  EXPECT_NE(JXAnimLayer::layerOf(content), nullptr);
  // The layer goes on the content widget; the window gets none.
  EXPECT_EQ(JXAnimLayer::layerOf(&window), nullptr);
}

TEST_F(ZVSkinSourceLoaderTest, ViewAnimationsFadeOrSlide) {
  QWidget parent;
  parent.resize(400, 200);
  auto* view = new QWidget(&parent);
  view->setGeometry(10, 20, 30, 40);
  using E = ZVViewAnimation::Effect;
  struct Case {
    int type;
    E effect;
    bool frames;
  };
  // In these rows the last digit 1 gives a fade in and 2 a fade out, whatever the leading digit.
  for (const Case& c : {Case{101, E::kFadeIn, false}, Case{201, E::kFadeIn, false}, Case{301, E::kFadeIn, false},
                        Case{102, E::kFadeOut, false}, Case{302, E::kFadeOut, false}, Case{204, E::kNone, true}}) {
    std::shared_ptr<ZVViewAnimation> a = loader.animationByType(c.type, view);
    ASSERT_NE(a, nullptr) << c.type;
    ASSERT_EQ(a->entries.size(), 1u);
    EXPECT_EQ(a->entries[0].effect, c.effect) << c.type;
    EXPECT_EQ(a->entries[0].hasFrames, c.frames) << c.type;
    EXPECT_DOUBLE_EQ(a->duration, 0.5);
    EXPECT_FALSE(a->blocking);
  }
  // 105 and 205 have layer groups, yet they give no view animation here, and neither do 0 and 303.
  for (int type : {0, 105, 303, 205}) EXPECT_EQ(loader.animationByType(type, view), nullptr) << type;
  EXPECT_EQ(loader.animationByType(101, nullptr), nullptr);

  // A slide in puts a view at its start frame at once and ends where it was.
  std::shared_ptr<ZVViewAnimation> in = loader.animationByType(103, view);
  ASSERT_NE(in, nullptr);
  // Only x is compared with the start frame, since QWidget geometry holds whole pixels.
  EXPECT_EQ(in->entries[0].endFrame, (JXRect{10, 20, 30, 40}));
  EXPECT_EQ(view->geometry().x(), int(in->entries[0].startFrame.x));
  EXPECT_EQ(view->geometry().size(), QSize(30, 40));
}

// Runs without the fixture, against the common skin installed with the program.
TEST(ZVSkinSourceLoaderCommonTest, TheInstalledCommonSkinHoldsTheDefaultImages) {
  jxqt::guiApp();
  // A skin path that does not exist makes every name fall through to the common skin.
  ZVSkinSourceLoader loader(QStringLiteral("/nonexistent-skin"));
  jxqt::useScreenScale(1);
  ZVSkinSourceLoader::resetScreenScaleForTesting();
  struct Case {
    const char* name;
    QSize size;
  };
  for (const Case& c : {Case{"skin_def.png", {16, 16}}, Case{"chars_def.png", {8, 8}}, Case{"growl_def.png", {120, 40}},
                        Case{"humming_def.png", {40, 20}}}) {
    const QString path = loader.pathToImageByName(QString::fromLatin1(c.name), true);
    // For example, skin_def.png resolves into the common skin and decodes at 16x16 at scale 1.
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Skins/_common/") + QString::fromLatin1(c.name))) << path.toStdString();
    EXPECT_EQ(loader.imageByName(QString::fromLatin1(c.name)).size(), c.size) << c.name;
  }
  // A high-density screen takes the double-size twins.
  jxqt::useScreenScale(2);
  ZVSkinSourceLoader::resetScreenScaleForTesting();
  EXPECT_TRUE(
      loader.pathToImageByName(QStringLiteral("skin_def.png"), true).endsWith(QStringLiteral("skin_def@2x.png")));
  // Undone here because no fixture destructor runs for this test.
  jxqt::useScreenScale(std::nullopt);
  ZVSkinSourceLoader::resetScreenScaleForTesting();
}

}  // namespace
