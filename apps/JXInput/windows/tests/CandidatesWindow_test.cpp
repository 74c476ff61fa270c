// The seams around the composition object: what a candidate view is handed
// while the client types (page, composition, caret), the two notices the
// composition object gives of the changes it makes on its own, and that the
// composition object's files know neither the window nor the controller.
#include "apps/JXInput/windows/CandidatesWindow.h"
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVCompositionObserver.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/tests/JXInputSessionTest.h"
#include "apps/JXInput/tests/JXInputTestClient.h"
#include "apps/JXInput/windows/ZVPageDisplay.h"
#include "platform/tests/JXQtTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <vector>

namespace {

// Records every page it is handed and counts the hides.
class RecordingView : public ZVPageDisplay {
 public:
  struct Shown {
    ZVCandidatePage page;
    ZVComposition composition;
    IMKRect caret;
  };
  void showCandidates(const ZVCandidatePage& page, const ZVComposition& composition, const IMKRect& caret) override {
    shown.push_back({page, composition, caret});
  }
  void hideCandidates() override { ++hidden; }

  std::vector<Shown> shown;
  int hidden = 0;
};

// Counts each of the two notices separately.
class RecordingObserver : public ZVCompositionObserver {
 public:
  void compositionChanged() override { ++composition; }
  void candidatesChanged() override { ++candidates; }
  int composition = 0;
  int candidates = 0;
};

class CandidateViewTest : public JXInputSessionTest {
 protected:
  void SetUp() override {
    jxqt::app();
    ASSERT_NO_FATAL_FAILURE(startServer("view"));
    client = std::make_unique<JXInputTestClient>(name);
    // A caret 2 device pixels wide and 20 high at (100, 200) from the top
    // left of a 1000-pixel screen, at two pixels per point.
    client->session().state.caretPixels = {100, 200, 2, 20};
    client->session().state.screenHeight = 1000;
    client->session().state.devicePixelRatio = 2;
    ASSERT_TRUE(client->open());
    ASSERT_TRUE(client->activate());
    // Taken after activation so the test drives the client's current engine.
    m_engine = ConversionEngine::sharedConversionEngine().currentEngine();
    m_engine->clearInput();
    m_engine->setCandPageSize(5);
    // Pages go to this view instead of the client.
    CandidatesWindow::sharedCandidatesWindow().setCandidateView(&m_view);
  }
  void TearDown() override {
    CandidatesWindow::sharedCandidatesWindow().setCandidateView(nullptr);
    // The composition test replaces the observer, so the shared window is put back for the tests
    // that follow.
    m_engine->setObserver(&CandidatesWindow::sharedCandidatesWindow());
    m_engine->clearInput();
  }
  // Feeds letters straight to the engine, bypassing the client and its key handling.
  void type(const char* letters) {
    for (const char* p = letters; *p; ++p) m_engine->addInput(QString(QLatin1Char(*p)));
  }
  // A cloud result for the request a conversion leaves pending (hash 0).
  void cloudResultArrives() {
    // The status is set before the result arrives; hash 0 matches the request a conversion leaves
    // pending.
    m_engine->setCloudCandidateStatus(10);
    m_engine->receiveCloudResult(QByteArray("data"), 0, false);
  }

  ZVPyConversionEngine* m_engine = nullptr;
  RecordingView m_view;
};

TEST_F(CandidateViewTest, TypingHandsTheViewThePageTheCompositionAndTheCaret) {
  ASSERT_TRUE(client->type("nihao"));
  ASSERT_FALSE(m_view.shown.empty());
  const RecordingView::Shown& first = m_view.shown.back();
  ASSERT_EQ(first.page.candidates.size(), 5);
  EXPECT_EQ(first.page.candidates.first(), QStringLiteral("你好"));
  EXPECT_EQ(first.page.labels, QStringList({u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}));
  EXPECT_EQ(first.page.highlighted, 0);
  EXPECT_EQ(first.page.firstIndex, 0u);
  EXPECT_FALSE(first.page.hasPrevious);
  EXPECT_TRUE(first.page.hasMore);
  EXPECT_EQ(first.composition, (ZVComposition{QStringLiteral("ni'hao"), 6}));
  // The caret is halved to points and flipped to a bottom-left origin: x 100/2 = 50, width 1,
  // height 10, y (1000 − 200 − 20)/2 = 390.
  EXPECT_EQ(first.caret, (IMKRect{50, 390, 1, 10}));
  // The composition still goes to the client as marked text; the page went
  // to the view instead of the client.
  EXPECT_EQ(client->markedText, QStringLiteral("ni'hao"));
  EXPECT_TRUE(client->lastPage().isEmpty());

  // Paging down moves the first index to 5 with the highlight reset, and the composition is
  // unchanged.
  ASSERT_TRUE(client->pageDown().value_or(false));
  const RecordingView::Shown& second = m_view.shown.back();
  EXPECT_EQ(second.page.firstIndex, 5u);
  EXPECT_TRUE(second.page.hasPrevious);
  EXPECT_EQ(second.page.highlighted, 0);
  EXPECT_EQ(second.page.candidates, m_engine->candidates().mid(5, 5));
  EXPECT_EQ(second.composition, first.composition);

  EXPECT_EQ(m_view.hidden, 0);
  // Escape hides the view once and clears the marked text.
  ASSERT_TRUE(client->escape().value_or(false));
  EXPECT_EQ(m_view.hidden, 1);
  EXPECT_EQ(client->markedText, QString());
}

TEST_F(CandidateViewTest, CompositionObjectAnnouncesOnlyTheChangesItMakesOnItsOwn) {
  RecordingObserver observer;
  m_engine->setObserver(&observer);
  type("nihao");
  // Cursor moves made directly on the engine count as key handling, so neither notice fires.
  m_engine->moveCursorLeft();
  EXPECT_EQ(observer.composition, 0) << "key handling shows its own changes";
  EXPECT_EQ(observer.candidates, 0);

  // Setting the same style still counts as a composition change.
  m_engine->setCompStyle(m_engine->compStyle());
  EXPECT_EQ(observer.composition, 1);

  cloudResultArrives();
  EXPECT_EQ(observer.candidates, 1);
  m_engine->setCloudCandidateStatus(10);
  // A failed cloud result also announces a candidates change.
  m_engine->receiveCloudResultForFail(QByteArray(), 0);
  EXPECT_EQ(observer.candidates, 2);
  // A result for no pending request changes nothing and says nothing.
  m_engine->receiveCloudResult(QByteArray("data"), 1234, false);
  EXPECT_EQ(observer.candidates, 2);
  EXPECT_EQ(observer.composition, 1);
}

TEST_F(CandidateViewTest, TheWindowRedrawsTheShownPageOnTheNotices) {
  m_engine->setCompStyle(m_engine->compStyle());
  // The notices redraw only a page that is already shown.
  EXPECT_TRUE(m_view.shown.empty()) << "no page is shown, none is drawn";

  ASSERT_TRUE(client->type("nihao"));
  const size_t shown = m_view.shown.size();
  cloudResultArrives();
  ASSERT_EQ(m_view.shown.size(), shown + 1);
  m_engine->setCompStyle(m_engine->compStyle());
  ASSERT_EQ(m_view.shown.size(), shown + 2);
  // The redraw hands the view the same page it last showed before the notices.
  EXPECT_EQ(m_view.shown.back().page, m_view.shown[shown - 1].page);
}

TEST(CompositionObjectFilesTest, NameNeitherTheWindowNorTheController) {
  const QDir dir(QStringLiteral(JX_INPUT_SOURCE_DIR "/core"));
  const QStringList files = dir.entryList({QStringLiteral("ZVPyConversionEngine*")}, QDir::Files);
  // The scan covers every file in core whose name starts with ZVPyConversionEngine.
  ASSERT_GE(files.size(), 7) << "the header and its six source files";
  for (const QString& name : files) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("CandidatesWindow")) << name.toStdString();
    EXPECT_FALSE(text.contains("ZevraInputController")) << name.toStdString();
  }
}

}  // namespace
