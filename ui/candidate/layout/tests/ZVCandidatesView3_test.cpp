#include "ui/candidate/layout/ZVCandidatesView3.h"

#include "platform/tests/JXTestScreens.h"
#include "platform/window/JXScheduler.h"
#include "ui/anim/AnimationFrames.h"
#include "ui/anim/tests/kit/anim_writers.h"
#include "ui/candidate/parts/ZVAnimBackgroundView.h"
#include "ui/candidate/parts/ZVAnimImageBtn.h"
#include "ui/candidate/parts/ZVCandTextView.h"
#include "ui/candidate/tests/ZVCandidatePartsTestSupport.h"
#include "ui/skin/ZVSkinLoader.h"
#include "ui/skin/ZVSkinSetting.h"
#include "ui/skin/ZVSkinSourceLoader.h"
#include "ui/skin/data/ZVSkinNodes.h"
#include "ui/skin/data/tests/ZVMacSkinFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// A data source that counts the paging requests.
class PagingSource : public jxpartstest::FakeSource {
 public:
  using FakeSource::FakeSource;
  bool pageUp() const override {
    ++pageUps;
    return false;
  }
  mutable int pageUps = 0;
};

struct ZVCandidatesView3Test : ::testing::Test {
  ZVCandidatesView3Test() { view.setDataSource(&data); }
  ~ZVCandidatesView3Test() override { view.setDataSource(nullptr); }
  jxpartstest::GuiAppFirst app;
  PagingSource data{3};
  ZVCandidatesView3 view;
};

TEST_F(ZVCandidatesView3Test, BeforeAnySkinTheMacDefaultLookShows) {
  EXPECT_FALSE(view.isMacSkin());
  view.updateView();
  EXPECT_TRUE(view.isMacSkin());
  ASSERT_NE(view.bgView()->aniFrames(), nullptr);
  EXPECT_EQ(view.bgView()->aniFrames()->size(), (JXSize{16, 16}));
  EXPECT_GT(view.width(), 0);
  EXPECT_EQ(view.adorningViewAtIndex(-1), nullptr);
  EXPECT_EQ(view.adorningViewAtIndex(int(view.adorningViews().size())), nullptr);
}

TEST_F(ZVCandidatesView3Test, APcSkinThenAMacSkinReleasesThePcEngine) {
  QTemporaryDir dir;
  QImage picture(60, 40, QImage::Format_ARGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("bg.png"))));
  auto pc = std::make_unique<_ZVSkinSetting>();
  std::strcpy(pc->m_schemeH1.m_pic, "bg.png");
  pc->m_display.m_fontSize = 16;
  auto source = std::make_shared<ZVSkinSourceLoader>(dir.path());
  view.setPcSkin(*pc, source.get());
  EXPECT_FALSE(view.isMacSkin());
  // The PC engine's passport and menu buttons.
  EXPECT_EQ(view.adorningViews().size(), 2u);

  ZVCandViewNode mac;
  view.setMacSkin(&mac, source.get());
  EXPECT_TRUE(view.isMacSkin());
  EXPECT_TRUE(view.adorningViews().empty());
}

TEST_F(ZVCandidatesView3Test, CaptureShowsTheLayoutAndThePagingTheRowsReported) {
  // Nothing to show: no image, and the rows animate again.
  data.list.clear();
  view.updateView();
  EXPECT_TRUE(view.capture().isNull());
  EXPECT_FALSE(view.candisView()->withoutAnimation());

  data.list = {"a", "b", "c"};
  auto skin = std::make_shared<ZVCandViewNode>();
  skin->bgNode = std::make_shared<ZVBGLayerNode>();
  skin->bgNode->imgNode = std::make_shared<ZVImageNode>();
  skin->bgNode->imgNode->imgName = QStringLiteral("30x30.png");
  skin->bgNode->imgNode->stretchCenter = {10, 10, 10, 10};
  skin->candLayerNode = std::make_shared<ZVCandLayerNode>();
  skin->candLayerNode->padding = ZVSkinPadding::skinPaddingWithLeft(20, 20, 8, 8);
  skin->candLayerNode->style = {JXSystemFont(14), Qt::black};
  QTemporaryDir dir;
  QImage picture(30, 30, QImage::Format_ARGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("30x30.png"))));
  auto source = std::make_shared<ZVSkinSourceLoader>(dir.path());
  view.setMacSkin(skin.get(), source.get());
  const QImage shot = view.capture();
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), view.size());
  EXPECT_FALSE(view.candisView()->withoutAnimation());
  // The background's corners in the picture's colour.
  const QRect bg = view.bgView()->geometry();
  ASSERT_FALSE(bg.isEmpty());
  for (QPoint corner : {bg.topLeft() + QPoint(1, 1), bg.bottomRight() - QPoint(1, 1)})
    EXPECT_EQ(QColor(shot.pixel(corner)), QColor(Qt::darkGreen)) << corner.x() << "," << corner.y();
  // Three candidates on a page of five: neither page exists.
  EXPECT_EQ(view.pageUpBtn()->currentFrames(), view.pageUpBtn()->inactiveAniFrames());
  EXPECT_EQ(view.pageDownBtn()->currentFrames(), view.pageDownBtn()->inactiveAniFrames());
  // Eight candidates: a later page exists, and capture leaves the selection.
  data.list = {"a", "b", "c", "d", "e", "f", "g", "h"};
  ASSERT_FALSE(view.capture().isNull());
  EXPECT_EQ(view.pageUpBtn()->currentFrames(), view.pageUpBtn()->inactiveAniFrames());
  EXPECT_NE(view.pageDownBtn()->currentFrames(), view.pageDownBtn()->inactiveAniFrames());
  EXPECT_EQ(data.selected, 0u);
  EXPECT_EQ(data.pageUps, 0);
}

TEST_F(ZVCandidatesView3Test, PageButtonsActOnlyAsTheWindowsContentView) {
  view.updateView();
  view.pageUpClicked();
  EXPECT_EQ(data.pageUps, 0);
  QWidget window;
  view.setParent(&window);
  ASSERT_TRUE(view.isContentViewOfWindow());
  view.pageUpClicked();
  EXPECT_EQ(data.pageUps, 1);
  EXPECT_EQ(window.size(), view.size());
  view.setParent(nullptr);
}

TEST_F(ZVCandidatesView3Test, TipsOpenOnHoverUnlessTheInfoAsksForClicks) {
  struct Case {
    std::optional<QVariantMap> info;
    int style;
  };
  const Case cases[] = {
      {std::nullopt, 0},
      {QVariantMap{}, 0},
      {QVariantMap{{"ZVCandiTipClick", true}}, 1},
      {QVariantMap{{"ZVCandiTipClick", false}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ZVCandidatesView3::tipStyleFromInfo(c.info), c.style);
  // The installed Info.plist has no such key: hover.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(view.fetchMoreActionStyle(), 0);
  EXPECT_EQ(view.candisView()->fetchMoreActionStyle(), 0);
}

// A picture of `size` whose four corner blocks (`left` or `right` wide,
// `top` or `bottom` high) are red, whose edges between them are blue and
// whose middle is green: stretched, the corners keep their size.
QImage cornerPicture(QSize size, int left, int right, int top, int bottom) {
  QImage picture(size, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const bool inX = x >= left && x < size.width() - right;
      const bool inY = y >= top && y < size.height() - bottom;
      if (inX && inY) picture.setPixelColor(x, y, Qt::green);
      if (!inX && !inY) picture.setPixelColor(x, y, Qt::red);
    }
  return picture;
}

// The background of a loaded skin folder, grabbed: at each corner the
// corner block keeps its size (red up to its inner edge, blue just past
// it), and the middle shows the stretched centre's colour.
void ExpectStretchedBackground(const QImage& shot, const QRect& bg, int left, int right, int top, int bottom) {
  ASSERT_FALSE(shot.isNull());
  const auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)); };
  const QColor red(Qt::red), blue(Qt::blue), green(Qt::green);
  const int l = bg.left(), r = bg.right(), t = bg.top(), b = bg.bottom();
  // Along the top and bottom rows, near the outer edge.
  EXPECT_EQ(at(l + 1, t + 1), red);
  EXPECT_EQ(at(l + left - 1, t + 1), red);
  EXPECT_EQ(at(l + left + 1, t + 1), blue);
  EXPECT_EQ(at(r - right + 1, t + 1), red);
  EXPECT_EQ(at(r - right - 1, t + 1), blue);
  EXPECT_EQ(at(l + 1, b - 1), red);
  EXPECT_EQ(at(l + 1, b - bottom - 1), blue);
  EXPECT_EQ(at(r - 1, b - bottom + 1), red);
  EXPECT_EQ(at(l + left + (bg.width() - left - right) / 2, t + top / 2), blue);
  // The middle of the left edge band, and of the centre away from text.
  EXPECT_EQ(at(l + 1, t + top + (bg.height() - top - bottom) / 2), blue);
  EXPECT_EQ(at(l + left + 1, t + top + 1), green);
}

TEST_F(ZVCandidatesView3Test, SkinFoldersDrawCornersUnscaledAndTheMiddleStretched) {
  jxqt::useScreenScale(1);
  ZVSkinSourceLoader::resetScreenScaleForTesting();
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  loader.setCandiView(&view);
  struct Reset {
    ZVSkinLoader& loader;
    ~Reset() {
      loader.setCandiView(nullptr);
      jxqt::useScreenScale(std::nullopt);
      ZVSkinSourceLoader::resetScreenScaleForTesting();
    }
  } reset{loader};
  data.list = {"候选一", "候选二", "候选三"};
  ZVSkinError error;

  // The Mac fixture, its 60 x 40 background (centre 20, 10, 20, 20) drawn
  // with coloured corners.
  QTemporaryDir mac;
  const QString skin = jxskinfixture::WriteMacSkin(mac.path());
  ASSERT_FALSE(skin.isEmpty());
  ASSERT_TRUE(cornerPicture({60, 40}, 20, 20, 10, 10).save(skin + QStringLiteral("/skin.png")));
  ASSERT_TRUE(loader.loadSkinAtPath(mac.path(), &error, false)) << error.reason().toStdString();
  ASSERT_TRUE(view.isMacSkin());
  QImage shot = view.capture();
  QRect bg = view.bgView()->geometry();
  ASSERT_GT(bg.width(), 60);
  ExpectStretchedBackground(shot, bg, 20, 20, 10, 10);

  // The candidates are drawn inside the background, nothing opaque outside.
  int inside = 0, outside = 0;
  const QRect cands = view.candisView()->geometry();
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c(QColor::fromRgba(shot.pixel(x, y)));
      if (!bg.contains(x, y)) outside += c.alpha() > 200;
      if (cands.contains(x, y) && c != QColor(Qt::green) && c != QColor(Qt::blue) && c != QColor(Qt::red)) ++inside;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 20);
  // As its window's content view it also shows the skin's shadow (black at
  // 40 %, 4 points down) below the background.
  {
    QWidget window;
    view.setParent(&window);
    const QImage inWindow = view.capture();
    view.setParent(nullptr);
    ExpectStretchedBackground(inWindow, bg, 20, 20, 10, 10);
    const QColor under = QColor::fromRgba(inWindow.pixel(bg.center().x(), bg.bottom() + 3));
    EXPECT_GT(under.alpha(), 20);
    EXPECT_LT(under.alpha(), 110);
    EXPECT_EQ(QColor::fromRgba(shot.pixel(bg.center().x(), bg.bottom() + 3)).alpha(), 0);  // a window casts none
  }

  // A PC skin on a 60 x 40 picture with insets 20 and 10, its page buttons
  // hidden: drawn arrows in the candidate colour (red; colours are written
  // blue first) at the right end of the candidates, page down active.
  data.list = {"一", "二", "三", "四", "五", "六", "七", "八"};
  QTemporaryDir pc;
  const QByteArray ini =
      "[General]\r\nskin_id=corners\r\n[Display]\r\nfont_size=18\r\nzhongwen_color=0000FF\r\n"
      "zhongwen_first_color=00FF00\r\npinyin_color=000000\r\n[Scheme_H1]\r\npic=bg.png\r\n"
      "layout_horizontal=1,20,20\r\nlayout_vertical=1,10,10\r\npinyin_marge=4,4,24,24\r\n"
      "zhongwen_marge=4,4,24,24\r\npageup_display=0\r\npagedown_display=0\r\n";
  QFile iniFile(pc.filePath(QStringLiteral("skin.ini")));
  ASSERT_TRUE(iniFile.open(QIODevice::WriteOnly));
  ASSERT_EQ(iniFile.write(ini), ini.size());
  iniFile.close();
  ASSERT_TRUE(cornerPicture({60, 40}, 20, 20, 10, 10).save(pc.filePath(QStringLiteral("bg.png"))));
  ASSERT_TRUE(loader.loadSkinAtPath(pc.path(), &error));
  ASSERT_FALSE(view.isMacSkin());
  shot = view.capture();
  bg = view.bgView()->geometry();
  ASSERT_GT(bg.width(), 60);
  ExpectStretchedBackground(shot, bg, 20, 20, 10, 10);
  const QRect pcCands = view.candisView()->geometry();
  const QRect up = view.pageUpBtn()->geometry();
  const QRect down = view.pageDownBtn()->geometry();
  ASSERT_FALSE(up.isEmpty());
  EXPECT_EQ(down.left(), up.right() + 1);
  EXPECT_GT(up.left(), pcCands.center().x());
  EXPECT_LE(down.right(), pcCands.right());
  EXPECT_EQ(QColor(shot.pixel(down.center())), QColor(Qt::red));
  // Page up is inactive: the same red at 38 % over the green middle.
  const QColor faded(shot.pixel(up.center()));
  EXPECT_NEAR(faded.red(), 97, 3);
  EXPECT_NEAR(faded.green(), 158, 3);

  // As its window's content view it captures alike.
  QWidget window;
  view.setParent(&window);
  const QImage inWindow = view.capture();
  view.setParent(nullptr);
  ExpectStretchedBackground(inWindow, view.bgView()->geometry(), 20, 20, 10, 10);
  EXPECT_EQ(QColor(inWindow.pixel(down.center())), QColor(Qt::red));
}

TEST_F(ZVCandidatesView3Test, AnAnimatedDecorationPlaysEveryFrameOfItsPicture) {
  JXScopedManualScheduler clock;
  jxqt::useScreenScale(1);
  ZVSkinSourceLoader::resetScreenScaleForTesting();
  // The fixture's star decoration (8 x 8, centred) becomes an animated PNG
  // of a red and a blue frame, a tenth of a second each.
  QTemporaryDir dir;
  const QString skin = jxskinfixture::WriteMacSkin(dir.path());
  ASSERT_FALSE(skin.isEmpty());
  animkit::Apng star;
  star.width = star.height = 8;
  star.frames = {{animkit::Picture(8, 8, animkit::Rgba{255, 0, 0, 255})},
                 {animkit::Picture(8, 8, animkit::Rgba{0, 0, 255, 255})}};
  const animkit::Bytes bytes = animkit::WriteApng(star);
  QFile file(skin + QStringLiteral("/star.png"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())), qint64(bytes.size()));
  file.close();

  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  loader.setCandiView(&view);
  ZVSkinError error;
  const bool loaded = loader.loadSkinAtPath(dir.path(), &error, false);
  loader.setCandiView(nullptr);
  ASSERT_TRUE(loaded) << error.reason().toStdString();
  ZVAnimImageView* decoration = view.adorningViewAtIndex(0);
  ASSERT_NE(decoration, nullptr);
  ASSERT_NE(decoration->aniFrames(), nullptr);
  EXPECT_EQ(decoration->aniFrames()->frames().size(), 2u);

  // Shown in a window, the decoration steps through both pictures.
  QWidget window;
  view.setParent(&window);
  window.show();
  view.updateView();
  std::set<QRgb> seen;
  for (int step = 0; step < 6; ++step) {
    const QImage shot = view.capture();
    ASSERT_FALSE(shot.isNull());
    seen.insert(shot.pixel(decoration->geometry().center()) & 0xffffffu);
    clock->advance(0.1);
  }
  view.setParent(nullptr);
  EXPECT_TRUE(seen.count(0xff0000u) == 1 && seen.count(0x0000ffu) == 1) << seen.size();
  jxqt::useScreenScale(std::nullopt);
  ZVSkinSourceLoader::resetScreenScaleForTesting();
}

TEST_F(ZVCandidatesView3Test, TheMacFixtureLoadedFromItsFolderShowsItsBackground) {
  QTemporaryDir dir;
  ASSERT_FALSE(jxskinfixture::WriteMacSkin(dir.path()).isEmpty());
  jxqt::useScreenScale(1);
  ZVSkinSourceLoader::resetScreenScaleForTesting();
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  loader.setCandiView(&view);
  ZVSkinError error;
  const bool loaded = loader.loadSkinAtPath(dir.path(), &error, false);
  loader.setCandiView(nullptr);
  ASSERT_TRUE(loaded) << error.reason().toStdString();
  EXPECT_TRUE(view.isMacSkin());
  // One decoration has its image, the other names a missing default.
  EXPECT_EQ(view.adorningViews().size(), 2u);

  const QImage shot = view.capture();
  ASSERT_FALSE(shot.isNull());
  const QRect bg = view.bgView()->geometry();
  ASSERT_GE(bg.width(), 60);
  ASSERT_GE(bg.height(), 40);
  // The skin's background colour at its corners, unscaled.
  for (QPoint p : {bg.topLeft() + QPoint(2, 2), bg.bottomLeft() + QPoint(2, -2), bg.bottomRight() - QPoint(2, 2)})
    EXPECT_EQ(QColor(shot.pixel(p)), QColor(240, 240, 240)) << p.x() << "," << p.y();
  jxqt::useScreenScale(std::nullopt);
  ZVSkinSourceLoader::resetScreenScaleForTesting();
}

}  // namespace
