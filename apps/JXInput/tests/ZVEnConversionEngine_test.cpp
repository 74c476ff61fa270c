// The English helper's engine over a small word list: when it looks up,
// how it spells what it lists, paging, the one selection of the typed
// letters per input, deleting, and the cloud agent's answers and failures.
#include "apps/JXInput/EnHelper/ZVEnConversionEngine.h"
#include "apps/JXInput/EnHelper/ZVEnHelperDataSource.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVStatistician.h"
#include "platform/tests/JXQtTestApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace ZVEnConversionEngine_test {
namespace {

// Sums every per-day count recorded under `key`, so tests compare a before and after total rather
// than an absolute number; a key never recorded gives an empty map and so 0.
qint64 countOf(const QString& key) {
  qint64 n = 0;
  const QVariantMap days = ZVStatistician::sharedInstance().records().value(key).toMap();
  for (const QVariant& v : days) n += v.toLongLong();
  return n;
}

// Keeps the candidates' order, so the list comparisons below also check the order in which words
// are listed.
QStringList wordsOf(const QList<QVariantMap>& list) {
  QStringList words;
  for (const QVariantMap& m : list) words << m.value(QStringLiteral("word")).toString();
  return words;
}

// Builds one cloud answer entry in the same map shape as the candidates, with a placeholder
// meaning.
QVariantMap entry(const char* word) {
  return {{QStringLiteral("word"), QString::fromUtf8(word)}, {QStringLiteral("means"), QStringLiteral("x")}};
}

class EnEngineTest : public testing::Test {
 protected:
  // Each fake callback records what the engine asked for, so tests can check when and with what
  // argument the engine calls out, not only what it ends up showing.
  void SetUp() override {
    jxqt::app();
    m_engine.setWordSource([this](const QString& lower, quint32 max) {
      m_asked << lower;
      QList<ZVEnConversionEngine::Word> found;
      for (const auto& w : m_dictionary)
        if (w.word.startsWith(lower) && found.size() < static_cast<qsizetype>(max)) found << w;
      return found;
    });
    m_engine.setCloudSender([this](const QString& letters) {
      m_sent << letters;
      return m_agentAccepts;
    });
    m_engine.setLetterSelector([this](int count) { m_selections << count; });
    m_engine.setRefreshWindow([this] { ++m_refreshes; });
  }
  void type(const char* letters) {
    // Each letter is a separate addInput call, so every letter triggers its own lookup, cloud
    // request or letter selection, just as typing would.
    for (const char* p = letters; *p; ++p) m_engine.addInput(QString(QLatin1Char(*p)));
  }
  // hel followed by n words helN, to fill pages.
  void fillWords(int n) {
    m_dictionary.clear();
    // With n = 12 this gives hel0 to hel11, all matching "hel", which fills candidate indices 0 to
    // 11: one full page of nine plus three more.
    for (int i = 0; i < n; ++i) m_dictionary << ZVEnConversionEngine::Word{QStringLiteral("hel%1").arg(i), {}};
  }

  ZVEnConversionEngine m_engine;
  // All three words match "hel" but only "hello" matches "hell"; "helmet" has no meaning, which is
  // checked at the end of the first test.
  QList<ZVEnConversionEngine::Word> m_dictionary = {
      {QStringLiteral("hello"), QStringLiteral("你好")},
      {QStringLiteral("help"), QStringLiteral("帮助")},
      {QStringLiteral("helmet"), {}},
  };
  QStringList m_asked;
  QStringList m_sent;
  // The value the fake cloud sender returns: false stands for a request that was not accepted.
  bool m_agentAccepts = true;
  QList<int> m_selections;
  int m_refreshes = 0;
};

TEST_F(EnEngineTest, LooksUpFromTheThirdLetterInLowerCaseAndGivesBackTheCapital) {
  struct Case {
    const char* typed;
    QStringList words;
    const char* mid;
  };
  // Traced: "HEL" is looked up as "hel", midEnStr gives "Hel", and each listed word takes only the
  // capital first letter ("Hello"); "hElL" starts lowercase, so its single match stays "hello".
  const Case cases[] = {
      {"he", {}, "he"},
      {"hel", {"hello", "help", "helmet"}, "hel"},
      {"Hel", {"Hello", "Help", "Helmet"}, "Hel"},
      {"HEL", {"Hello", "Help", "Helmet"}, "Hel"},
      {"hElL", {"hello"}, "hell"},
  };
  for (const Case& c : cases) {
    m_engine.reset();
    m_asked.clear();
    type(c.typed);
    EXPECT_EQ(wordsOf(m_engine.candidates()), c.words) << c.typed;
    EXPECT_EQ(ZVEnHelperDataSource::midEnStr(m_engine.rawInput()), QString::fromLatin1(c.mid)) << c.typed;
    EXPECT_EQ(m_engine.selectedCandIndex(), -1) << c.typed;
    // Below three letters the word source must not be called at all.
    if (qstrlen(c.typed) < 3) {
      EXPECT_TRUE(m_asked.isEmpty()) << c.typed;
    } else {
      ASSERT_FALSE(m_asked.isEmpty()) << c.typed;
      // The last lookup covers the whole input in lower case, e.g. "hElL" asks for "hell".
      EXPECT_EQ(m_asked.last(), QString::fromLatin1(c.typed).toLower()) << c.typed;
    }
  }
  m_engine.reset();
  type("hel");
  EXPECT_EQ(m_engine.candidates().at(0).value(QStringLiteral("means")).toString(), QStringLiteral("你好"));
  EXPECT_EQ(m_engine.candidates().at(2).value(QStringLiteral("means")).toString(), QString()) << "no meaning: empty";
}

TEST_F(EnEngineTest, ShortInputHidesTheKeptListAndTheSixtyFourthLetterIsNotRecorded) {
  type("hel");
  m_engine.deleteBackward();
  EXPECT_EQ(m_engine.rawInput(), QStringLiteral("he"));
  EXPECT_TRUE(m_engine.candidates().isEmpty());
  EXPECT_TRUE(m_engine.hasCandidates()) << "the stale list is kept, only hidden";
  m_engine.deleteBackward();
  m_engine.deleteBackward();
  EXPECT_FALSE(m_engine.hasInput());
  EXPECT_FALSE(m_engine.hasCandidates()) << "the last letter resets";

  // The anchor is set first so the reset caused by deleting the only letter can be seen clearing
  // it.
  m_engine.setOriginalCursorPoint(QPointF(4, 5));
  type("h");
  m_engine.deleteBackward();
  EXPECT_EQ(m_engine.originalCursorPoint(), QPointF()) << "a reset clears the anchor";

  m_dictionary.clear();
  // 63 letters fill the input; the dictionary is empty, so these lookups find nothing.
  for (int i = 0; i < 63; ++i) m_engine.addInput(QStringLiteral("a"));
  m_asked.clear();
  // The 64th letter is dropped before any lookup.
  m_engine.addInput(QStringLiteral("b"));
  EXPECT_EQ(m_engine.rawInput().size(), 63);
  EXPECT_TRUE(m_asked.isEmpty()) << "no lookup for an ignored letter";

  m_engine.reset();
  // Traced: a leading apostrophe is ignored, "a" and then one apostrophe are kept, and an
  // apostrophe right after another one is ignored, which leaves "a'".
  for (const char* s : {"'", "a", "'", "'"}) m_engine.addInput(QString::fromLatin1(s));
  EXPECT_EQ(m_engine.rawInput(), QStringLiteral("a'"));
}

TEST_F(EnEngineTest, PagesMoveTheSelectionByNine) {
  fillWords(12);
  type("hel");
  // Paging needs a selection: without one both directions fail and the selection stays at -1.
  EXPECT_FALSE(m_engine.pageDown()) << "no selection";
  EXPECT_FALSE(m_engine.pageUp()) << "no selection";
  EXPECT_EQ(m_engine.selectedCandIndex(), -1);
  m_engine.changeSelectedCandIndex(0);
  // Page down goes to the start of the next page: 0 becomes 9.
  EXPECT_TRUE(m_engine.pageDown());
  EXPECT_EQ(m_engine.selectedCandIndex(), 9);
  EXPECT_FALSE(m_engine.pageDown()) << "the last page";
  EXPECT_EQ(m_engine.selectedCandIndex(), 9);
  m_engine.changeSelectedCandIndex(10);
  // 10 lies on the second page (9 to 11); page up lands on 0, the first page's start, not 10 − 9 =
  // 1.
  EXPECT_TRUE(m_engine.pageUp());
  EXPECT_EQ(m_engine.selectedCandIndex(), 0);
  EXPECT_FALSE(m_engine.pageUp());

  // Indices outside 0 to 11 are ignored and the selection stays where it was.
  for (int bad : {-1, 12}) {
    m_engine.changeSelectedCandIndex(bad);
    EXPECT_EQ(m_engine.selectedCandIndex(), 0) << bad;
  }
  m_engine.selectPreviousCandidate();
  EXPECT_EQ(m_engine.selectedCandIndex(), 0);
  m_engine.changeSelectedCandIndex(11);
  m_engine.selectNextCandidate();
  EXPECT_EQ(m_engine.selectedCandIndex(), 11) << "stays on the last";
}

TEST_F(EnEngineTest, SelectsTheTypedLettersOncePerInput) {
  type("hel");
  // Only the first selection after an input reports the input's length (3); the second change
  // reports nothing.
  m_engine.changeSelectedCandIndex(2);
  m_engine.changeSelectedCandIndex(1);
  EXPECT_EQ(m_selections, QList<int>{3});
  // A new letter re-arms the report, which now gives the new length, 4.
  m_engine.addInput(QStringLiteral("l"));
  m_engine.changeSelectedCandIndex(0);
  EXPECT_EQ(m_selections, (QList<int>{3, 4}));
  m_engine.pageDown();
  m_engine.selectNextCandidate();
  EXPECT_EQ(m_selections.size(), 2) << "moving the selection does not select again";
}

TEST_F(EnEngineTest, ChoosingAppendsTheWordAndNeverOutOfRange) {
  type("hel");
  // Index 3 is past the three candidates: nothing is chosen or committed, and the selection stays
  // at -1.
  EXPECT_FALSE(m_engine.selectCandidateAtIndex(3, false, false));
  EXPECT_EQ(m_engine.selectedCandIndex(), -1);
  EXPECT_TRUE(m_engine.committedText().isEmpty());
  m_engine.changeSelectedCandIndex(1);
  // Commits the selected "help" and clears the selection.
  EXPECT_TRUE(m_engine.committCurrenCandidate());
  EXPECT_EQ(m_engine.committedText(), QStringLiteral("help"));
  EXPECT_EQ(m_engine.selectedCandIndex(), -1);
  // After a commit, deleting removes no letter.
  m_engine.deleteBackward();
  EXPECT_EQ(m_engine.rawInput(), QStringLiteral("hel")) << "after a choice, delete waits for the reset";
}

TEST_F(EnEngineTest, AnEmptyLookupAsksTheAgentAndKeepsTheStaleList) {
  type("hel");
  // "helx" finds no word, so the whole input goes to the cloud sender once; being accepted sets
  // status 10 while the list found for "hel" stays shown.
  type("x");
  EXPECT_EQ(m_sent, QStringList{QStringLiteral("helx")});
  EXPECT_EQ(m_engine.getEnCloudCandStatus(), 10);
  EXPECT_EQ(wordsOf(m_engine.candidates()), (QStringList{"hello", "help", "helmet"}));

  m_agentAccepts = false;
  m_engine.reset();
  // A refused request after the reset leaves the status at 0.
  type("qqq");
  EXPECT_EQ(m_engine.getEnCloudCandStatus(), 0) << "not accepted: the status stays";
}

TEST_F(EnEngineTest, CloudAnswersCountOnlyForTheCurrentInputAndKeepPlainWords) {
  struct Case {
    QVariantList answer;
    QStringList kept;
    int status;
  };
  // Entries containing an apostrophe, hyphen, accented letter, space or digit, and entries that
  // are not maps, are dropped; status 20 when any word is left and 0 when none is, with one
  // refresh and one "east1" count either way.
  const Case cases[] = {
      {{entry("don't"), entry("e-mail"), entry("café"), entry("Hello")}, {"Hello"}, 20},
      {{entry("don't"), entry("two words"), entry("x2")}, {}, 0},
      {{QVariant(QStringLiteral("not a dictionary")), entry("Help")}, {"Help"}, 20},
  };
  for (const Case& c : cases) {
    m_engine.reset();
    type("helx");
    const int before = m_refreshes;
    const qint64 east1 = countOf(QStringLiteral("east1"));
    m_engine.receiveEngCloudResult(c.answer, QStringLiteral("helx"), false);
    EXPECT_EQ(wordsOf(m_engine.candidates()), c.kept);
    EXPECT_EQ(m_engine.getEnCloudCandStatus(), c.status);
    EXPECT_EQ(m_refreshes, before + 1);
    EXPECT_EQ(countOf(QStringLiteral("east1")), east1 + 1);
  }

  m_engine.reset();
  // The input is now "helxo", so answers or failures for "helx" below are out of date: the list,
  // the status and the refresh count must not move.
  type("helxo");
  const QList<QVariantMap> stale = m_engine.candidates();
  const int status = m_engine.getEnCloudCandStatus();
  const int before = m_refreshes;
  m_engine.receiveEngCloudResult({entry("helxa")}, QStringLiteral("helx"), false);
  m_engine.receiveEngCloudResultForFail({}, QStringLiteral("helx"));
  EXPECT_EQ(m_engine.candidates(), stale);
  EXPECT_EQ(m_engine.getEnCloudCandStatus(), status);
  EXPECT_EQ(m_refreshes, before);

  const qint64 east2 = countOf(QStringLiteral("east2"));
  // A failure for the current input clears the list, sets status 0 and adds one "east2".
  m_engine.receiveEngCloudResultForFail({}, QStringLiteral("helxo"));
  EXPECT_FALSE(m_engine.hasCandidates());
  EXPECT_EQ(m_engine.getEnCloudCandStatus(), 0);
  EXPECT_EQ(countOf(QStringLiteral("east2")), east2 + 1);
}

// The cloud agent stand-in: the platform's test peer serving the agent's
// server name. The preference tests vend that name too, under their bus
// lock (the lock of the folder of the test processes' private folders),
// which this takes as well.
class CloudAgentStandIn {
 public:
  // `verb`: the peer's "serve" (accepts every request) or "serve-stuck"
  // (owns the name and never answers).
  explicit CloudAgentStandIn(const QString& verb = QStringLiteral("serve")) {
    // The lock folder is the canonical path two levels above the home folder.
    const QString base = QFileInfo(QDir::homePath() + QStringLiteral("/../..")).canonicalFilePath();
    // The exclusive flock blocks until other tests using the same server name let go; if the
    // folder cannot be opened the peer runs without the lock. O_CLOEXEC keeps the descriptor, and
    // with it the lock, from passing into the peer process.
    m_lock = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lock >= 0) ::flock(m_lock, LOCK_EX);
    m_process.start(QStringLiteral(JX_PLATFORM_PEER), {verb, kCloudServerName});
    // Ready only if the peer starts within 10 s and its first output line is "READY".
    m_ready = m_process.waitForStarted(10000) && jxqt::spinUntil([&] { return m_process.canReadLine(); }) &&
              m_process.readLine().trimmed() == "READY";
  }
  ~CloudAgentStandIn() {
    stop();
    // Closing the descriptor releases the flock, and this happens only after the peer has been
    // stopped.
    if (m_lock >= 0) ::close(m_lock);
  }
  void stop() {
    // Returns at once when no peer is running, so the destructor can follow an explicit stop.
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.closeWriteChannel();
    // The peer gets 10 s to exit after its input is closed and is then killed.
    if (!m_process.waitForFinished(10000)) m_process.kill();
  }
  bool ready() const { return m_ready; }

 private:
  int m_lock = -1;
  QProcess m_process;
  bool m_ready = false;
};

TEST_F(EnEngineTest, TheCloudAgentAcceptsAnEmptyLookupAndTheStaleListStays) {
  // An empty sender makes the engine send its real request to the agent.
  m_engine.setCloudSender({});  // the real request to the agent
  CloudAgentStandIn agent;
  ASSERT_TRUE(agent.ready());
  type("hel");
  type("x");
  EXPECT_EQ(m_engine.getEnCloudCandStatus(), 10);
  EXPECT_EQ(wordsOf(m_engine.candidates()), (QStringList{"hello", "help", "helmet"}));

  // Without an agent the request fails and no status changes.
  agent.stop();
  m_engine.reset();
  type("qqq");
  // With the agent gone, requests fail and the status stays 0, both for a fresh input and for one
  // that first had local words.
  EXPECT_EQ(m_engine.getEnCloudCandStatus(), 0);
  m_engine.reset();
  type("hel");
  type("x");
  EXPECT_EQ(m_engine.getEnCloudCandStatus(), 0);
}

// An agent that owns the name and never answers holds no key: the request
// goes out and typing goes on at once; the unanswered request ends when the
// call gives up.
TEST_F(EnEngineTest, AnAgentThatNeverAnswersHoldsNoKey) {
  m_engine.setCloudSender({});
  CloudAgentStandIn agent(QStringLiteral("serve-stuck"));
  ASSERT_TRUE(agent.ready());
  type("hel");
  QElapsedTimer held;
  held.start();
  // Both keys must return well before the agent's call would give up.
  type("x");
  type("q");
  // A blocking request would hold each of these keys for the call's ten
  // seconds.
  EXPECT_LT(held.elapsed(), 3000);
  EXPECT_EQ(m_engine.rawInput(), QStringLiteral("helxq"));
  EXPECT_EQ(m_engine.getEnCloudCandStatus(), 10);
  // The agent ends without an answer: the wait for it ends too.
  agent.stop();
  // Once the agent exits, the pending request ends and the status falls back to 0 within 15 s.
  EXPECT_TRUE(jxqt::spinUntil([&] { return m_engine.getEnCloudCandStatus() == 0; }, 15000));
}

}  // namespace

}  // namespace ZVEnConversionEngine_test
