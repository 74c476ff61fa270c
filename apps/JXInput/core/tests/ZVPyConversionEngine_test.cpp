// The composition object on its own, over the real engine: typing rules,
// the length limit, syllable separators, cursor moves and the requests that
// the engine answers on threads of its own.
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/core_bridge.h"
#include "common/ZVFolders.h"
#include "platform/JXFolders.h"
#include "platform/tests/JXQtTestApp.h"

#include "cell/i_scdUpdateDelegate.h"
#include "facade/i_combineSender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Records the notices of the merge and update threads.
class NoticeRecorder : public i_combineSender, public i_scdUpdateDelegate {
 public:
  std::u16string getUserDictPath() override { return {}; }
  void sendUploadFileNotification() override { record("upload"); }
  void sendResetCombinMD5Notification() override { record("reset"); }
  void sendNoNeedUploadNotification() override { record("no-upload"); }
  void sendNoNeedUploadErrorNotification() override { record("error"); }
  void sendLocalDictBackupErrorNotification() override { record("backup-error"); }
  void sendShowZcelExampleNotification() override { record("examples"); }

  // The first notice, or an empty text when none came within a minute.
  std::string waitFirst() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, std::chrono::minutes(1), [this] { return !m_notices.empty(); });
    return m_notices.empty() ? std::string() : m_notices.front();
  }

 private:
  void record(const char* notice) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notices.emplace_back(notice);
    m_cond.notify_all();
  }
  std::mutex m_mutex;
  std::condition_variable m_cond;
  std::vector<std::string> m_notices;
};

class ZVPyConversionEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    static const bool started = core_init(JXFolders::resources() + QLatin1Char('/'), GetUserImPath(), 0);
    ASSERT_TRUE(started);
    m_engine.clearInput();
    m_engine.setMaxPinyinLength(63);
  }
  // The engine is the process's: later tests find it as a client leaves it.
  void TearDown() override {
    m_engine.clearInput();
    m_engine.setMaxPinyinLength(63);
  }
  void type(const char* letters) {
    for (const char* p = letters; *p; ++p) m_engine.addInput(QString(QLatin1Char(*p)));
  }

  ZVPyConversionEngine& m_engine = *ConversionEngine::sharedConversionEngine().currentEngine();
};

TEST_F(ZVPyConversionEngineTest, ApostropheIsNeverFirstNorDoubled) {
  m_engine.addInput(QStringLiteral("'"));
  EXPECT_FALSE(m_engine.hasInput());
  type("ni''hao");
  EXPECT_EQ(m_engine.rawInput(), QStringLiteral("ni'hao"));
  // The typed separator is not doubled by the one the segmentation adds.
  EXPECT_EQ(m_engine.composingText(), QStringLiteral("ni'hao"));
  EXPECT_EQ(m_engine.candidates().value(0), QStringLiteral("你好"));
}

TEST_F(ZVPyConversionEngineTest, LettersPastTheLimitAreIgnored) {
  m_engine.setMaxPinyinLength(5);
  type("nihaoma");
  EXPECT_EQ(m_engine.rawInput(), QStringLiteral("nihao"));
  EXPECT_EQ(m_engine.cursorLocation(), 5u);
}

TEST_F(ZVPyConversionEngineTest, CursorJumpsBySyllableAndWraps) {
  type("nihao");
  EXPECT_EQ(m_engine.displayCursorLocation(), 6u);  // after "ni'hao"
  const struct {
    bool left;
    quint32 cursor, display;
  } steps[] = {
      {true, 2, 2},                                 // to the start of "hao"
      {true, 0, 0},                                 // to the start of "ni"
      {true, 5, 6},                                 // from the start it wraps to the end
      {false, 0, 0},                                // from the end right wraps to the start of the pinyin
      {false, 1, 1}, {false, 2, 2}, {false, 3, 4},  // past the separator the display cursor is one ahead
  };
  for (const auto& s : steps) {
    s.left ? m_engine.moveCursorLeft() : m_engine.moveCursorRight();
    EXPECT_EQ(m_engine.cursorLocation(), s.cursor);
    EXPECT_EQ(m_engine.displayCursorLocation(), s.display);
  }
  EXPECT_TRUE(m_engine.gotoEnd());
  EXPECT_FALSE(m_engine.gotoEnd());
  EXPECT_TRUE(m_engine.gotoHome());
  EXPECT_FALSE(m_engine.gotoHome());
  // Typing at the cursor inserts there.
  m_engine.addInput(QStringLiteral("w"));
  EXPECT_EQ(m_engine.rawInput(), QStringLiteral("wnihao"));
}

TEST_F(ZVPyConversionEngineTest, PartialChoiceKeepsTheRestAndBackspaceTakesItBack) {
  type("nihao");
  const qsizetype single = m_engine.candidates().indexOf(QStringLiteral("你"));
  ASSERT_GE(single, 0);
  EXPECT_FALSE(m_engine.selectCandidateAtIndex(static_cast<quint32>(single), false, false));
  EXPECT_EQ(m_engine.committedText(), QStringLiteral("你"));
  EXPECT_EQ(m_engine.composingText(), QStringLiteral("你hao"));
  EXPECT_EQ(m_engine.rawInput(), QStringLiteral("nihao"));
  EXPECT_EQ(m_engine.cursorLocation(), 4u);
  EXPECT_EQ(m_engine.usePinyinLength(), 2u);
  // Home goes to the boundary; Left there takes the choice back, like Backspace.
  EXPECT_TRUE(m_engine.gotoHome());
  EXPECT_EQ(m_engine.cursorLocation(), 1u);
  m_engine.moveCursorLeft();
  EXPECT_EQ(m_engine.committedText(), QString());
  EXPECT_EQ(m_engine.composingText(), QStringLiteral("ni'hao"));
  EXPECT_EQ(m_engine.committedCandEntrySize(), 0u);
}

// In traditional output two candidates can become one text (后 and 後 both
// give 後): the list shows it once, each shown text has its own entry behind
// it (so a digit chooses what is shown), and paging goes on past the dropped
// ones.
TEST_F(ZVPyConversionEngineTest, TraditionalOutputShowsEachTextOnce) {
  struct TraditionalOutput {
    explicit TraditionalOutput(ZVPyConversionEngine& e) : engine(e), was(e.isFanTi()) {
      if (!was) engine.setFanTiMode();
    }
    ~TraditionalOutput() {
      if (engine.isFanTi() != was) engine.setFanTiMode();
    }
    ZVPyConversionEngine& engine;
    bool was;
  } traditional(m_engine);

  // The traditional forms come late in a syllable's list: 後 after 后 under
  // hou, 臺 after 台 under tai.
  for (const char* typed : {"houlai", "hou", "tai"}) {
    SCOPED_TRACE(typed);
    m_engine.clearInput();
    type(typed);
    while (m_engine.candidates().size() < 120 && m_engine.fetchMoreCandidates(0)) {
    }
    const QStringList shown = m_engine.candidates();
    ASSERT_GE(shown.size(), 20);
    QStringList repeated;
    bool inStep = true;  // up to an inserted emoji, place i holds entry i
    for (qsizetype i = 0; i < shown.size(); ++i) {
      if (shown.indexOf(shown[i]) != i) repeated << shown[i];
      inStep = inStep && !shown[i].isEmpty() && shown[i].front().unicode() >= 0x3400 && !shown[i].front().isSurrogate();
      if (!inStep) continue;
      const QString word = m_engine.entryWordForTesting(static_cast<int32_t>(i));
      EXPECT_EQ(core_jian2fan(word, static_cast<int>(word.size())), shown[i]) << "place " << i;
    }
    EXPECT_TRUE(repeated.isEmpty()) << repeated.join(u' ').toStdString();
  }

  // 後 is on the first page once; choosing a later single character by its
  // place gives that character and leaves the rest of the input.
  m_engine.clearInput();
  type("houlai");
  const QStringList page = m_engine.candidates().mid(0, 9);
  EXPECT_EQ(page.count(QStringLiteral("後")), 1) << page.join(u' ').toStdString();
  const qsizetype thick = page.indexOf(QStringLiteral("厚"));
  ASSERT_GE(thick, 0) << page.join(u' ').toStdString();
  EXPECT_FALSE(m_engine.selectCandidateAtIndex(static_cast<quint32>(thick), false, false));
  EXPECT_EQ(m_engine.committedText(), QStringLiteral("厚"));
  EXPECT_EQ(m_engine.rawInput(), QStringLiteral("houlai"));
  EXPECT_EQ(m_engine.usePinyinLength(), 3u);
  m_engine.clearInput();
}

// Without a downloaded copy the merge only backs the local dictionary up and
// reports whether there is anything to upload; the update rebuilds the
// extension dictionary and offers the example words.
TEST_F(ZVPyConversionEngineTest, MergeAndCellUpdateRunOnTheEngineAndReportBack) {
  static NoticeRecorder merge;  // outlives the thread that calls it
  m_engine.combine_user_dict(&merge);
  const std::string notice = merge.waitFirst();
  EXPECT_TRUE(notice == "upload" || notice == "no-upload") << notice;

  static NoticeRecorder update;
  m_engine.update_scd(&update);
  EXPECT_EQ(update.waitFirst(), "examples");
}

}  // namespace
