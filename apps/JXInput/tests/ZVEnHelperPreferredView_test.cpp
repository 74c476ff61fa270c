// The English helper's compact strip: how it splits the first word, when it
// lights up and shows the cloud, and what a click and the arrow do.
#include "apps/JXInput/EnHelper/ZVEnHelperPreferredView.h"
#include "platform/tests/JXQtGuiTestApp.h"

#include <gtest/gtest.h>

namespace {

// ZVEnSplitWord takes the word, a left prefix and the typed letters; "help" with "hel" splits into
// "hel" and "p", a word not starting with the typed letters or shorter than them is all rest, and
// an empty word gives empty parts. With the prefix "pre" the typed letters are matched after it.
TEST(EnHelperCompactStrip, SplitsTheWordIntoPrefixTypedLettersAndRest) {
  struct Case {
    const char* word;
    const char* mid;
    ZVEnWordParts parts;
  };
  const Case cases[] = {
      {"Hello", "Hel", {"", "Hel", "lo"}},
      {"help", "hel", {"", "hel", "p"}},
      {"world", "hel", {"", "", "world"}},
      {"he", "hel", {"", "", "he"}},
      {"abcdefghijklmnopqrstuvwxyz", "abc", {"", "abc", "defghijklmnopqrstuv..."}},
      {"", "hel", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZVEnSplitWord(QString::fromLatin1(c.word), {}, QString::fromLatin1(c.mid)), c.parts) << c.word;
  EXPECT_EQ(ZVEnSplitWord(u"prehello"_qs, u"pre"_qs, u"hel"_qs), (ZVEnWordParts{"pre", "hel", "lo"}));
}

// Offers one candidate, "hello", with typed letters "hel"; only the selection, the cloud status
// and the recorded view change.
class FakeSource : public ZVEnHelperDataSourceProtocol {
 public:
  QList<QVariantMap> candPrompts() const override { return {{{QStringLiteral("word"), QStringLiteral("hello")}}}; }
  QString leftEnStr() const override { return {}; }
  QString midEnStr() const override { return QStringLiteral("hel"); }
  qint32 selectedCandIndex() const override { return selection; }
  void setSelectedCandIndex(qint32 index) override { selection = index; }
  bool isPlayCloud() const override { return false; }
  void setPlayCloud(bool) override {}
  bool pageUp() override { return false; }
  bool pageDown() override { return false; }
  qint32 getCloudCandidateStatus() const override { return cloud; }
  bool isPreferredView() const override { return true; }
  void setPreferredView(bool) override {}
  int viewState() const override { return 0; }
  void setViewState(int) override {}
  void setOriginalPoint(QPointF) override {}
  QPointF originalPoint() const override { return {}; }
  void setEnCurView(qint32 view) override { curView = view; }

  qint32 selection = -1;
  qint32 cloud = 0;
  qint32 curView = 0;
};

// Records commits and view changes so the test can tell which click reached the delegate.
class FakeController : public ZVEnHelperUIDelegateProtocal {
 public:
  void commitCandidateAtIndex(qint32 index) override { commits << index; }
  void changeView() override { ++changes; }
  void addChineseCount() override {}
  QList<qint32> commits;
  int changes = 0;
};

// In these cases the strip is active whenever a candidate is selected, and the cloud shows only
// for status 20, with or without a selection.
TEST(EnHelperCompactStrip, LightsUpWithTheSelectionAndCommitsOnAClick) {
  jxqt::guiApp();
  FakeSource source;
  FakeController controller;
  ZVEnHelperPreferredView strip;
  strip.setDataSource(&source);
  strip.setDelegate(&controller);

  struct Case {
    qint32 selection, cloud;
    bool active, cloudShown;
  };
  const Case cases[] = {{-1, 10, false, false}, {-1, 20, false, true}, {0, 0, true, false}, {2, 20, true, true}};
  for (const Case& c : cases) {
    source.selection = c.selection;
    source.cloud = c.cloud;
    strip.updateView();
    EXPECT_EQ(strip.isActiveState(), c.active) << c.selection << c.cloud;
    EXPECT_EQ(strip.isCloudShown(), c.cloudShown) << c.selection << c.cloud;
  }
  EXPECT_EQ(strip.parts(), (ZVEnWordParts{"", "hel", "lo"}));
  EXPECT_EQ(strip.middleRect().x, strip.leftRect().maxX());
  EXPECT_GT(strip.rightRect().x, strip.middleRect().x) << "the rest follows the typed letters";

  // The highlight fills the strip inside a one-point margin, drawn the
  // right way up.
  const QImage lit = strip.grab().toImage();
  // The highlight covers y 2 but not y 0, which lies in the one-point margin.
  EXPECT_EQ(lit.pixelColor(130, 2), QColor(181, 203, 255));
  EXPECT_NE(lit.pixelColor(130, 0), QColor(181, 203, 255)) << "the margin";

  source.selection = -1;
  strip.updateView();
  const QColor plain = strip.grab().toImage().pixelColor(200, 16);
  EXPECT_GE(plain.red(), 250) << "the white background, drawn in nine parts";
  EXPECT_NE(plain, QColor(181, 203, 255));
  // Entering the strip with nothing selected selects candidate 0 and lights it.
  strip.pointerEntered();
  EXPECT_EQ(source.selection, 0);
  EXPECT_TRUE(strip.isActiveState());

  const JXRect arrow = strip.arrowRect();
  // A click in the arrow's centre sets the current view to 1 and asks the delegate to change view
  // once without committing; a click at x 30, over the word, commits candidate 0.
  strip.clickedAt({arrow.x + arrow.width / 2, arrow.y + arrow.height / 2});
  EXPECT_EQ(source.curView, 1);
  EXPECT_EQ(controller.changes, 1);
  EXPECT_TRUE(controller.commits.isEmpty()) << "the arrow commits nothing";
  strip.clickedAt({30, 16});
  EXPECT_EQ(controller.commits, QList<qint32>{0});
}

}  // namespace
