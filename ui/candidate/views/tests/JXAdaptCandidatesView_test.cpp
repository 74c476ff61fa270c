/*
 * Tests JXAdaptCandidatesView, which reads candidates, selection, page size, font and line style
 * from a data source and reports clicks to a delegate. FakeSource serves a fixed list, adds its
 * `more` list once on fetch, and counts fetches and page requests. The fixture wires source,
 * delegate and the white skin before each test, with a fixed text measurer held in scope for
 * layout. Each test changes the source, calls updateView, then reads back page start, page size,
 * numbered labels, hot item, paging flags and geometry.
 */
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
  // Appends `more` and empties it, so only the first call can return true; each call is counted,
  // including those that add nothing.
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
  // Only counts the request and never moves the selection, so a test can check that the view asked
  // without the page changing.
  bool pageUp() const override {
    ++pageUps;
    return false;
  }
  // Moves the selection a page forward only while the next page starts inside the list: with 12
  // candidates, 0 + 5 < 12 gives 5; with 8 and selection 5, 10 >= 8 returns false.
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
  // The source is set before the skin because setJXSkinWithID reads the font and line style from
  // it, as the font test shows.
  void SetUp() override {
    m_view.setDataSource(&m_source);
    m_view.setDelegate(&m_delegate);
    m_view.setJXSkinWithID(QLatin1String(JXIMCandidateView::kWhiteSkinID));
  }

  jxviewtest::GuiAppFirst m_app;
  JXFixedTextMeasurer m_fixed;
  JXScopedTextMeasurer m_scope{m_fixed};
  // Eight candidates c0..c7 with page size 5 give the pages c0..c4 and c5..c7.
  FakeSource m_source{8};
  FakeDelegate m_delegate;
  JXAdaptCandidatesView m_view;
};

TEST_F(AdaptViewTest, ShowsThePageThatHoldsTheSelection) {
  // Selection 6 lies in the page starting at 5, which holds three candidates, and its hot item is
  // 6 - 5 = 1; labels restart at "1." on each page.
  m_source.selected = 6;
  m_view.updateView();
  EXPECT_EQ(m_view.startIndex(), 5);
  EXPECT_EQ(m_view.curPageSize(), 3);
  EXPECT_EQ(m_view.candidates(), (QStringList{"1.c5", "2.c6", "3.c7"}));
  EXPECT_EQ(m_view.getHotItemId(), 1);
  EXPECT_TRUE(m_view.pageUpEnabled());
  EXPECT_FALSE(m_view.pageDownEnabled());
  EXPECT_EQ(m_source.fetches, 1);
  EXPECT_EQ(m_view.composeString(), "ni'hao");
  EXPECT_EQ(m_view.geometry().size(), QSize(int(m_view.getWindowSize().width), int(m_view.getWindowSize().height)));
  EXPECT_FALSE(m_view.geometry().isEmpty());
}

TEST_F(AdaptViewTest, LastPageAsksForMoreAndPagesDownWhenTheListGrew) {
  m_source.selected = 6;
  // With four more candidates the list reaches 12, so the last page fills to c5..c9 and a further
  // page exists.
  m_source.more = {"c8", "c9", "c10", "c11"};
  m_view.updateView();
  EXPECT_EQ(m_source.fetches, 1);
  EXPECT_EQ(m_view.curPageSize(), 5);
  EXPECT_EQ(m_view.candidates().last(), "5.c9");
  EXPECT_TRUE(m_view.pageDownEnabled());
}

TEST_F(AdaptViewTest, FirstPageNeverAsksForMore) {
  // Assigning in place keeps the view's pointer to m_source valid while replacing its list and
  // counters.
  m_source = FakeSource(5);
  m_source.more = {"x"};
  for (quint32 selected : {0u, 2u, 4u}) {
    m_source.selected = selected;
    m_view.updateView();
    EXPECT_EQ(m_view.curPageSize(), 5);
    EXPECT_FALSE(m_view.pageUpEnabled());
    EXPECT_FALSE(m_view.pageDownEnabled());
  }
  EXPECT_EQ(m_source.fetches, 0);
}

TEST_F(AdaptViewTest, EmptyListCollapsesTheView) {
  m_view.updateView();
  ASSERT_FALSE(m_view.geometry().isEmpty());
  m_source.list.clear();
  // An empty list makes updateCandidates return false, and the next updateView shrinks the
  // geometry to zero.
  EXPECT_FALSE(m_view.updateCandidates());
  m_view.updateView();
  EXPECT_EQ(m_view.geometry(), QRect(0, 0, 0, 0));
  EXPECT_EQ(m_view.curPageSize(), 0);
  EXPECT_FALSE(m_view.pageUpEnabled());
  EXPECT_FALSE(m_view.pageDownEnabled());
}

TEST_F(AdaptViewTest, StaleSelectionOrPageSizeZeroStillShowsAPage) {
  struct Case {
    quint32 selected, pageSize;
    int start, size, hot;
  };
  // Selections 8 and 1000 lie past index 7, so the last page (start 5, hot 2) is shown; page size
  // 0 shows one candidate per page, at the selection (3) or at the last index (7).
  const Case cases[] = {{8, 5, 5, 3, 2}, {1000, 5, 5, 3, 2}, {3, 0, 3, 1, 0}, {99, 0, 7, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << " / " << c.pageSize);
    m_source.selected = c.selected;
    m_source.pageSize = c.pageSize;
    m_view.updateView();
    EXPECT_EQ(m_view.startIndex(), c.start);
    EXPECT_EQ(m_view.curPageSize(), c.size);
    EXPECT_EQ(m_view.getHotItemId(), c.hot);
    ASSERT_EQ(m_view.candidates().size(), c.size);
    EXPECT_EQ(m_view.candidates().first(), QStringLiteral("1.c%1").arg(c.start));
  }
}

TEST_F(AdaptViewTest, ClicksCommitAndPage) {
  m_source.selected = 5;
  m_view.updateView();
  // The third candidate of the second page is index 7 of the list.
  const JXRect third = m_view.candidateFrames()[2];
  EXPECT_TRUE(m_view.mouseDown({third.x + 1, third.y + 1}));
  EXPECT_EQ(m_delegate.commits, QList<int>{7});

  // Page buttons ask the data source and refresh, whatever it answers.
  m_view.PageUpClk(nullptr);
  EXPECT_EQ(m_source.pageUps, 1);
  // A fresh source with 12 candidates resets the counters and the selection to 0, so PageDownClk
  // moves the selection to 5 and the refreshed view starts there.
  m_source = FakeSource(12);
  m_view.updateView();
  EXPECT_EQ(m_view.startIndex(), 0);
  m_view.PageDownClk(nullptr);
  EXPECT_EQ(m_source.pageDowns, 1);
  EXPECT_EQ(m_view.startIndex(), 5);
  EXPECT_EQ(m_view.candidates().first(), "1.c5");
}

TEST_F(AdaptViewTest, SkinFontAndLineStyleComeFromTheDataSource) {
  // No font chosen: the 16-point system font.
  EXPECT_EQ(m_view.currentFont().family(), JXSystemFont(16).family());
  EXPECT_EQ(JXFontSize(m_view.currentFont()), 16);
  EXPECT_EQ(JXFontSize(m_view.candFont()), 16);
  // The composition font is 2 points below the candidate font: 16 gives 14, 20 gives 18, 32 gives
  // 30.
  EXPECT_EQ(JXFontSize(m_view.compFont()), 14);
  EXPECT_FALSE(m_view.singleUIMode());

  m_source.font = ZVCandidateDataSourceProtocol::Font{"Helvetica", 20};
  m_source.singleLine = true;
  m_view.setJXSkinWithID(QLatin1String(JXIMCandidateView::kBlackSkinID));
  EXPECT_EQ(m_view.skinType(), 1);
  EXPECT_TRUE(m_view.singleUIMode());
  EXPECT_EQ(m_view.currentFont().family(), JXFont("Helvetica", 20).family());
  EXPECT_EQ(JXFontSize(m_view.defaultFont()), 20);
  EXPECT_EQ(JXFontSize(m_view.compFont()), 18);

  // A font set later relays out at once.
  m_view.updateView();
  const double before = m_view.getWindowSize().height;
  m_view.setCurrentFont(JXSystemFont(32));
  EXPECT_EQ(JXFontSize(m_view.compFont()), 30);
  EXPECT_GT(m_view.getWindowSize().height, before);
}

TEST_F(AdaptViewTest, AnchorPointIsTheSkinsOffsetAndOtherSkinKindsAreIgnored) {
  EXPECT_EQ(m_view.anchorPoint(), (JXPoint{0, 0}));
  ASSERT_TRUE(jxviewtest::installSkin("good", sknkit::GoodSkin()));
  EXPECT_TRUE(m_view.setJXSkinWithID("good"));
  // The installed "good" skin carries a window offset of (5, -3), which becomes the anchor point.
  EXPECT_EQ(m_view.anchorPoint(), (JXPoint{5, -3}));
  ZVCandiViewSettingProtocol& setting = m_view;
  // The call goes through the settings interface; the view keeps the installed skin (type 2) and
  // captures nothing.
  setting.setMacSkin(nullptr, nullptr);
  EXPECT_EQ(m_view.skinType(), 2);
  EXPECT_FALSE(m_view.isMacSkin());
  EXPECT_TRUE(m_view.capture().isNull());
}

}  // namespace
