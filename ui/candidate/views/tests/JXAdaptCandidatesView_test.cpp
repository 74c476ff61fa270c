#include "ui/candidate/views/JXAdaptCandidatesView.h"

#include "platform/draw/JXFonts.h"
#include "platform/draw/JXTextMeasurer.h"
#include "ui/candidate/tests/JXCandidateViewTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A data source of fixed values; fetchMoreCandidates adds `more` once.
class FakeSource : public ZVCandidateDataSourceProtocol {
 public:
  QStringList list;
  QStringList more;
  quint32 selected = 0;
  quint32 pageSize = 5;
  std::optional<Font> font;
  bool singleLine = false;
  mutable int fetches = 0, pageUps = 0, pageDowns = 0;

  explicit FakeSource(int count = 0) {
    for (int i = 0; i < count; ++i) list << QStringLiteral("c%1").arg(i);
  }
  QStringList candidates() const override { return list; }
  quint32 selectedCandIndex() const override { return selected; }
  QString pinyinText() const override { return QStringLiteral("ni'hao"); }
  quint32 displayCursorLocation() const override { return 6; }
  bool fetchMoreCandidates() const override {
    ++fetches;
    if (more.isEmpty()) return false;
    const_cast<FakeSource*>(this)->list += more;
    const_cast<FakeSource*>(this)->more.clear();
    return true;
  }
  int32_t cloudCandidateStatus() const override { return 0; }
  std::optional<Font> userPreferedFont() const override { return font; }
  quint32 candPageSize() const override { return pageSize; }
  bool urlMode() const override { return false; }
  bool numMode() const override { return false; }
  bool singleLineMod() const override { return singleLine; }
  bool pageUp() const override {
    ++pageUps;
    return false;
  }
  bool pageDown() const override {
    ++pageDowns;
    auto* self = const_cast<FakeSource*>(this);
    if (selected + pageSize >= quint32(list.size())) return false;
    self->selected += pageSize;
    return true;
  }
  QString currentSkinPath() const override { return {}; }
};

class FakeDelegate : public ZVCandidateUIDelegateProtocal {
 public:
  QList<int> commits;
  void commitCandidateAtIndex(int32_t index) override { commits << index; }
};

class AdaptViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.setDataSource(&source_);
    view_.setDelegate(&delegate_);
    view_.setJXSkinWithID(QLatin1String(JXIMCandidateView::kWhiteSkinID));
  }

  jxviewtest::GuiAppFirst app_;
  JXFixedTextMeasurer fixed_;
  JXScopedTextMeasurer scope_{fixed_};
  FakeSource source_{8};
  FakeDelegate delegate_;
  JXAdaptCandidatesView view_;
};

TEST_F(AdaptViewTest, ShowsThePageThatHoldsTheSelection) {
  source_.selected = 6;
  view_.updateView();
  EXPECT_EQ(view_.startIndex(), 5);
  EXPECT_EQ(view_.curPageSize(), 3);
  EXPECT_EQ(view_.candidates(), (QStringList{"1.c5", "2.c6", "3.c7"}));
  EXPECT_EQ(view_.getHotItemId(), 1);
  EXPECT_TRUE(view_.pageUpEnabled());
  EXPECT_FALSE(view_.pageDownEnabled());
  EXPECT_EQ(source_.fetches, 1);
  EXPECT_EQ(view_.composeString(), "ni'hao");
  EXPECT_EQ(view_.geometry().size(), QSize(int(view_.getWindowSize().width), int(view_.getWindowSize().height)));
  EXPECT_FALSE(view_.geometry().isEmpty());
}

TEST_F(AdaptViewTest, LastPageAsksForMoreAndPagesDownWhenTheListGrew) {
  source_.selected = 6;
  source_.more = {"c8", "c9", "c10", "c11"};
  view_.updateView();
  EXPECT_EQ(source_.fetches, 1);
  EXPECT_EQ(view_.curPageSize(), 5);
  EXPECT_EQ(view_.candidates().last(), "5.c9");
  EXPECT_TRUE(view_.pageDownEnabled());
}

TEST_F(AdaptViewTest, FirstPageNeverAsksForMore) {
  source_ = FakeSource(5);
  source_.more = {"x"};
  for (quint32 selected : {0u, 2u, 4u}) {
    source_.selected = selected;
    view_.updateView();
    EXPECT_EQ(view_.curPageSize(), 5);
    EXPECT_FALSE(view_.pageUpEnabled());
    EXPECT_FALSE(view_.pageDownEnabled());
  }
  EXPECT_EQ(source_.fetches, 0);
}

TEST_F(AdaptViewTest, EmptyListCollapsesTheView) {
  view_.updateView();
  ASSERT_FALSE(view_.geometry().isEmpty());
  source_.list.clear();
  EXPECT_FALSE(view_.updateCandidates());
  view_.updateView();
  EXPECT_EQ(view_.geometry(), QRect(0, 0, 0, 0));
  EXPECT_EQ(view_.curPageSize(), 0);
  EXPECT_FALSE(view_.pageUpEnabled());
  EXPECT_FALSE(view_.pageDownEnabled());
}

TEST_F(AdaptViewTest, StaleSelectionOrPageSizeZeroStillShowsAPage) {
  struct Case {
    quint32 selected, pageSize;
    int start, size, hot;
  };
  const Case cases[] = {{8, 5, 5, 3, 2}, {1000, 5, 5, 3, 2}, {3, 0, 3, 1, 0}, {99, 0, 7, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << " / " << c.pageSize);
    source_.selected = c.selected;
    source_.pageSize = c.pageSize;
    view_.updateView();
    EXPECT_EQ(view_.startIndex(), c.start);
    EXPECT_EQ(view_.curPageSize(), c.size);
    EXPECT_EQ(view_.getHotItemId(), c.hot);
    ASSERT_EQ(view_.candidates().size(), c.size);
    EXPECT_EQ(view_.candidates().first(), QStringLiteral("1.c%1").arg(c.start));
  }
}

TEST_F(AdaptViewTest, ClicksCommitAndPage) {
  source_.selected = 5;
  view_.updateView();
  // The third candidate of the second page is index 7 of the list.
  const JXRect third = view_.candidateFrames()[2];
  EXPECT_TRUE(view_.mouseDown({third.x + 1, third.y + 1}));
  EXPECT_EQ(delegate_.commits, QList<int>{7});

  // Page buttons ask the data source and refresh, whatever it answers.
  view_.PageUpClk(nullptr);
  EXPECT_EQ(source_.pageUps, 1);
  source_ = FakeSource(12);
  view_.updateView();
  EXPECT_EQ(view_.startIndex(), 0);
  view_.PageDownClk(nullptr);
  EXPECT_EQ(source_.pageDowns, 1);
  EXPECT_EQ(view_.startIndex(), 5);
  EXPECT_EQ(view_.candidates().first(), "1.c5");
}

TEST_F(AdaptViewTest, SkinFontAndLineStyleComeFromTheDataSource) {
  // No font chosen: the 16-point system font.
  EXPECT_EQ(view_.currentFont().family(), JXSystemFont(16).family());
  EXPECT_EQ(JXFontSize(view_.currentFont()), 16);
  EXPECT_EQ(JXFontSize(view_.candFont()), 16);
  EXPECT_EQ(JXFontSize(view_.compFont()), 14);
  EXPECT_FALSE(view_.singleUIMode());

  source_.font = ZVCandidateDataSourceProtocol::Font{"Helvetica", 20};
  source_.singleLine = true;
  view_.setJXSkinWithID(QLatin1String(JXIMCandidateView::kBlackSkinID));
  EXPECT_EQ(view_.skinType(), 1);
  EXPECT_TRUE(view_.singleUIMode());
  EXPECT_EQ(view_.currentFont().family(), JXFont("Helvetica", 20).family());
  EXPECT_EQ(JXFontSize(view_.defaultFont()), 20);
  EXPECT_EQ(JXFontSize(view_.compFont()), 18);

  // A font set later relays out at once.
  view_.updateView();
  const double before = view_.getWindowSize().height;
  view_.setCurrentFont(JXSystemFont(32));
  EXPECT_EQ(JXFontSize(view_.compFont()), 30);
  EXPECT_GT(view_.getWindowSize().height, before);
}

TEST_F(AdaptViewTest, AnchorPointIsTheSkinsOffsetAndOtherSkinKindsAreIgnored) {
  EXPECT_EQ(view_.anchorPoint(), (JXPoint{0, 0}));
  ASSERT_TRUE(jxviewtest::installSkin("good", sknkit::GoodSkin()));
  EXPECT_TRUE(view_.setJXSkinWithID("good"));
  EXPECT_EQ(view_.anchorPoint(), (JXPoint{5, -3}));
  ZVCandiViewSettingProtocol& setting = view_;
  setting.setMacSkin(nullptr, nullptr);
  EXPECT_EQ(view_.skinType(), 2);
  EXPECT_FALSE(view_.isMacSkin());
  EXPECT_TRUE(view_.capture().isNull());
}

}  // namespace
