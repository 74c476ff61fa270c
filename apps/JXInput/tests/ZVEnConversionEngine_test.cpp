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

qint64 countOf(const QString& key) {
  qint64 n = 0;
  const QVariantMap days = ZVStatistician::sharedInstance().records().value(key).toMap();
  for (const QVariant& v : days) n += v.toLongLong();
  return n;
}

QStringList wordsOf(const QList<QVariantMap>& list) {
  QStringList words;
  for (const QVariantMap& m : list) words << m.value(QStringLiteral("word")).toString();
  return words;
}

QVariantMap entry(const char* word) {
  return {{QStringLiteral("word"), QString::fromUtf8(word)}, {QStringLiteral("means"), QStringLiteral("x")}};
}

class EnEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    e.setWordSource([this](const QString& lower, quint32 max) {
      asked << lower;
      QList<ZVEnConversionEngine::Word> found;
      for (const auto& w : dictionary)
        if (w.word.startsWith(lower) && found.size() < static_cast<qsizetype>(max)) found << w;
      return found;
    });
    e.setCloudSender([this](const QString& letters) {
      sent << letters;
      return agentAccepts;
    });
    e.setLetterSelector([this](int count) { selections << count; });
    e.setRefreshWindow([this] { ++refreshes; });
  }
  void type(const char* letters) {
    for (const char* p = letters; *p; ++p) e.addInput(QString(QLatin1Char(*p)));
  }
  // hel followed by n words helN, to fill pages.
  void fillWords(int n) {
    dictionary.clear();
    for (int i = 0; i < n; ++i) dictionary << ZVEnConversionEngine::Word{QStringLiteral("hel%1").arg(i), {}};
  }

  ZVEnConversionEngine e;
  QList<ZVEnConversionEngine::Word> dictionary = {
      {QStringLiteral("hello"), QStringLiteral("你好")},
      {QStringLiteral("help"), QStringLiteral("帮助")},
      {QStringLiteral("helmet"), {}},
  };
  QStringList asked;
  QStringList sent;
  bool agentAccepts = true;
  QList<int> selections;
  int refreshes = 0;
};

TEST_F(EnEngineTest, LooksUpFromTheThirdLetterInLowerCaseAndGivesBackTheCapital) {
  struct Case {
    const char* typed;
    QStringList words;
    const char* mid;
  };
  const Case cases[] = {
      {"he", {}, "he"},
      {"hel", {"hello", "help", "helmet"}, "hel"},
      {"Hel", {"Hello", "Help", "Helmet"}, "Hel"},
      {"HEL", {"Hello", "Help", "Helmet"}, "Hel"},
      {"hElL", {"hello"}, "hell"},
  };
  for (const Case& c : cases) {
    e.reset();
    asked.clear();
    type(c.typed);
    EXPECT_EQ(wordsOf(e.candidates()), c.words) << c.typed;
    EXPECT_EQ(ZVEnHelperDataSource::midEnStr(e.rawInput()), QString::fromLatin1(c.mid)) << c.typed;
    EXPECT_EQ(e.selectedCandIndex(), -1) << c.typed;
    if (qstrlen(c.typed) < 3) {
      EXPECT_TRUE(asked.isEmpty()) << c.typed;
    } else {
      ASSERT_FALSE(asked.isEmpty()) << c.typed;
      EXPECT_EQ(asked.last(), QString::fromLatin1(c.typed).toLower()) << c.typed;
    }
  }
  e.reset();
  type("hel");
  EXPECT_EQ(e.candidates().at(0).value(QStringLiteral("means")).toString(), QStringLiteral("你好"));
  EXPECT_EQ(e.candidates().at(2).value(QStringLiteral("means")).toString(), QString()) << "no meaning: empty";
}

TEST_F(EnEngineTest, ShortInputHidesTheKeptListAndTheSixtyFourthLetterIsNotRecorded) {
  type("hel");
  e.deleteBackward();
  EXPECT_EQ(e.rawInput(), QStringLiteral("he"));
  EXPECT_TRUE(e.candidates().isEmpty());
  EXPECT_TRUE(e.hasCandidates()) << "the stale list is kept, only hidden";
  e.deleteBackward();
  e.deleteBackward();
  EXPECT_FALSE(e.hasInput());
  EXPECT_FALSE(e.hasCandidates()) << "the last letter resets";

  e.setOriginalCursorPoint(QPointF(4, 5));
  type("h");
  e.deleteBackward();
  EXPECT_EQ(e.originalCursorPoint(), QPointF()) << "a reset clears the anchor";

  dictionary.clear();
  for (int i = 0; i < 63; ++i) e.addInput(QStringLiteral("a"));
  asked.clear();
  e.addInput(QStringLiteral("b"));
  EXPECT_EQ(e.rawInput().size(), 63);
  EXPECT_TRUE(asked.isEmpty()) << "no lookup for an ignored letter";

  e.reset();
  for (const char* s : {"'", "a", "'", "'"}) e.addInput(QString::fromLatin1(s));
  EXPECT_EQ(e.rawInput(), QStringLiteral("a'"));
}

TEST_F(EnEngineTest, PagesMoveTheSelectionByNine) {
  fillWords(12);
  type("hel");
  EXPECT_FALSE(e.pageDown()) << "no selection";
  EXPECT_FALSE(e.pageUp()) << "no selection";
  EXPECT_EQ(e.selectedCandIndex(), -1);
  e.changeSelectedCandIndex(0);
  EXPECT_TRUE(e.pageDown());
  EXPECT_EQ(e.selectedCandIndex(), 9);
  EXPECT_FALSE(e.pageDown()) << "the last page";
  EXPECT_EQ(e.selectedCandIndex(), 9);
  e.changeSelectedCandIndex(10);
  EXPECT_TRUE(e.pageUp());
  EXPECT_EQ(e.selectedCandIndex(), 0);
  EXPECT_FALSE(e.pageUp());

  for (int bad : {-1, 12}) {
    e.changeSelectedCandIndex(bad);
    EXPECT_EQ(e.selectedCandIndex(), 0) << bad;
  }
  e.selectPreviousCandidate();
  EXPECT_EQ(e.selectedCandIndex(), 0);
  e.changeSelectedCandIndex(11);
  e.selectNextCandidate();
  EXPECT_EQ(e.selectedCandIndex(), 11) << "stays on the last";
}

TEST_F(EnEngineTest, SelectsTheTypedLettersOncePerInput) {
  type("hel");
  e.changeSelectedCandIndex(2);
  e.changeSelectedCandIndex(1);
  EXPECT_EQ(selections, QList<int>{3});
  e.addInput(QStringLiteral("l"));
  e.changeSelectedCandIndex(0);
  EXPECT_EQ(selections, (QList<int>{3, 4}));
  e.pageDown();
  e.selectNextCandidate();
  EXPECT_EQ(selections.size(), 2) << "moving the selection does not select again";
}

TEST_F(EnEngineTest, ChoosingAppendsTheWordAndNeverOutOfRange) {
  type("hel");
  EXPECT_FALSE(e.selectCandidateAtIndex(3, false, false));
  EXPECT_EQ(e.selectedCandIndex(), -1);
  EXPECT_TRUE(e.committedText().isEmpty());
  e.changeSelectedCandIndex(1);
  EXPECT_TRUE(e.committCurrenCandidate());
  EXPECT_EQ(e.committedText(), QStringLiteral("help"));
  EXPECT_EQ(e.selectedCandIndex(), -1);
  e.deleteBackward();
  EXPECT_EQ(e.rawInput(), QStringLiteral("hel")) << "after a choice, delete waits for the reset";
}

TEST_F(EnEngineTest, AnEmptyLookupAsksTheAgentAndKeepsTheStaleList) {
  type("hel");
  type("x");
  EXPECT_EQ(sent, QStringList{QStringLiteral("helx")});
  EXPECT_EQ(e.getEnCloudCandStatus(), 10);
  EXPECT_EQ(wordsOf(e.candidates()), (QStringList{"hello", "help", "helmet"}));

  agentAccepts = false;
  e.reset();
  type("qqq");
  EXPECT_EQ(e.getEnCloudCandStatus(), 0) << "not accepted: the status stays";
}

TEST_F(EnEngineTest, CloudAnswersCountOnlyForTheCurrentInputAndKeepPlainWords) {
  struct Case {
    QVariantList answer;
    QStringList kept;
    int status;
  };
  const Case cases[] = {
      {{entry("don't"), entry("e-mail"), entry("café"), entry("Hello")}, {"Hello"}, 20},
      {{entry("don't"), entry("two words"), entry("x2")}, {}, 0},
      {{QVariant(QStringLiteral("not a dictionary")), entry("Help")}, {"Help"}, 20},
  };
  for (const Case& c : cases) {
    e.reset();
    type("helx");
    const int before = refreshes;
    const qint64 east1 = countOf(QStringLiteral("east1"));
    e.receiveEngCloudResult(c.answer, QStringLiteral("helx"), false);
    EXPECT_EQ(wordsOf(e.candidates()), c.kept);
    EXPECT_EQ(e.getEnCloudCandStatus(), c.status);
    EXPECT_EQ(refreshes, before + 1);
    EXPECT_EQ(countOf(QStringLiteral("east1")), east1 + 1);
  }

  e.reset();
  type("helxo");
  const QList<QVariantMap> stale = e.candidates();
  const int status = e.getEnCloudCandStatus();
  const int before = refreshes;
  e.receiveEngCloudResult({entry("helxa")}, QStringLiteral("helx"), false);
  e.receiveEngCloudResultForFail({}, QStringLiteral("helx"));
  EXPECT_EQ(e.candidates(), stale);
  EXPECT_EQ(e.getEnCloudCandStatus(), status);
  EXPECT_EQ(refreshes, before);

  const qint64 east2 = countOf(QStringLiteral("east2"));
  e.receiveEngCloudResultForFail({}, QStringLiteral("helxo"));
  EXPECT_FALSE(e.hasCandidates());
  EXPECT_EQ(e.getEnCloudCandStatus(), 0);
  EXPECT_EQ(countOf(QStringLiteral("east2")), east2 + 1);
}

// The cloud agent stand-in: the platform's test peer serving the agent's
// server name. The preference tests vend that name too, under their bus
// lock, which this takes as well.
class CloudAgentStandIn {
 public:
  // `verb`: the peer's "serve" (accepts every request) or "serve-stuck"
  // (owns the name and never answers).
  explicit CloudAgentStandIn(const QString& verb = QStringLiteral("serve")) {
    const QString base = QFileInfo(QDir::homePath() + QStringLiteral("/../..")).canonicalFilePath();
    m_lock = ::open(QFile::encodeName(base + QStringLiteral("/jxinputpreference-bus.lock")).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock >= 0) ::flock(m_lock, LOCK_EX);
    m_process.start(QStringLiteral(JX_PLATFORM_PEER), {verb, kCloudServerName});
    m_ready = m_process.waitForStarted(10000) && jxqt::spinUntil([&] { return m_process.canReadLine(); }) &&
              m_process.readLine().trimmed() == "READY";
  }
  ~CloudAgentStandIn() {
    stop();
    if (m_lock >= 0) ::close(m_lock);
  }
  void stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) m_process.kill();
  }
  bool ready() const { return m_ready; }

 private:
  int m_lock = -1;
  QProcess m_process;
  bool m_ready = false;
};

TEST_F(EnEngineTest, TheCloudAgentAcceptsAnEmptyLookupAndTheStaleListStays) {
  e.setCloudSender({});  // the real request to the agent
  CloudAgentStandIn agent;
  ASSERT_TRUE(agent.ready());
  type("hel");
  type("x");
  EXPECT_EQ(e.getEnCloudCandStatus(), 10);
  EXPECT_EQ(wordsOf(e.candidates()), (QStringList{"hello", "help", "helmet"}));

  // Without an agent the request fails and no status changes.
  agent.stop();
  e.reset();
  type("qqq");
  EXPECT_EQ(e.getEnCloudCandStatus(), 0);
  e.reset();
  type("hel");
  type("x");
  EXPECT_EQ(e.getEnCloudCandStatus(), 0);
}

// An agent that owns the name and never answers holds no key: the request
// goes out and typing goes on at once; the unanswered request ends when the
// call gives up.
TEST_F(EnEngineTest, AnAgentThatNeverAnswersHoldsNoKey) {
  e.setCloudSender({});
  CloudAgentStandIn agent(QStringLiteral("serve-stuck"));
  ASSERT_TRUE(agent.ready());
  type("hel");
  QElapsedTimer held;
  held.start();
  type("x");
  type("q");
  // A blocking request would hold each of these keys for the call's ten
  // seconds.
  EXPECT_LT(held.elapsed(), 3000);
  EXPECT_EQ(e.rawInput(), QStringLiteral("helxq"));
  EXPECT_EQ(e.getEnCloudCandStatus(), 10);
  // The agent ends without an answer: the wait for it ends too.
  agent.stop();
  EXPECT_TRUE(jxqt::spinUntil([&] { return e.getEnCloudCandStatus() == 0; }, 15000));
}

}  // namespace

}  // namespace ZVEnConversionEngine_test
