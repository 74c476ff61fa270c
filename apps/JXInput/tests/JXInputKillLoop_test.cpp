// JXInput is killed with SIGKILL at random moments while a client types and
// chooses candidates at a person's pace, and started again each time. After
// each choice the client pauses (0.3 to 1.5 s) with the chosen word still
// pending, as a person reads what was written, then types the same pinyin
// again: the word counts as learned when it now comes first. After each
// restart the words of the killed session are typed again and those no
// longer first are counted lost, split by how long before the kill they
// were chosen; none chosen well before the kill may be lost. Most sessions
// are short and every fifth runs past the save's ceiling. At the end every
// learned word is checked once more. Only counts are printed, never the
// words. 20 kills by default, about a minute and a half;
// jxinput_kill_loop.sh runs a longer loop.
#include "JXInputTestClient.h"
#include "platform/tests/JXQtTestApp.h"
#include "testsupport/jx_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace JXInputKillLoop_test {
namespace {

// Chosen more than this before the kill, a lost word is a fault: the timed
// save writes a word at most its ceiling (6 s) after it was chosen, even
// while the next word is pending; two seconds more for the timer and the
// save itself on a busy machine.
constexpr qint64 kAtRiskMs = 8000;

struct Learned {
  QByteArray pinyin;
  QString word;
  qint64 at;  // ms on the run's clock
};

// Folders of the loop's own, so that what it learns (a few dozen words)
// stays out of the other tests of the program and out of its next run. The
// runtime folder, where each program it kills leaves its socket, is one
// whose path leaves room for the socket whatever TMPDIR is.
QProcessEnvironment privateFolders() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString root = QString::fromStdString(jxtest::MakeTempDir("kill_loop"));
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"}) {
    const QString folder = root + QLatin1Char('/') + QLatin1String(name);
    QDir().mkpath(folder);
    env.insert(QLatin1String(name), folder);
  }
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(jxtest::MakeRuntimeDir("kill_loop")));
  return env;
}

bool startProgram(QProcess& program, const QString& name, const QProcessEnvironment& env) {
  program.setProcessEnvironment(env);
  program.setProgram(QStringLiteral(JX_INPUT_PROGRAM));
  program.setArguments({name});
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start();
  if (!program.waitForStarted(10000)) return false;
  QByteArray out;
  const bool ready = jxqt::spinUntil(
      [&] {
        out += program.readAllStandardOutput();
        return out.contains("ready\n") || program.state() != QProcess::Running;
      },
      30000);
  return ready && program.state() == QProcess::Running;
}

// Two-syllable inputs, each used once in the run.
std::vector<QByteArray> pinyinPool() {
  static const char* const syllables[] = {
      "ba",   "bai",  "ban",   "bao",   "bei",   "ben",  "bi",    "bian",  "biao",  "bu",   "ca",    "cai",   "can",
      "cao",  "ce",   "cha",   "chan",  "chang", "chao", "che",   "chen",  "cheng", "chi",  "chu",   "chuan", "ci",
      "cong", "cun",  "da",    "dai",   "dan",   "dang", "dao",   "de",    "deng",  "di",   "dian",  "diao",  "ding",
      "dong", "du",   "duan",  "fa",    "fan",   "fang", "fei",   "fen",   "feng",  "fu",   "gai",   "gan",   "gang",
      "gao",  "ge",   "gong",  "gu",    "guan",  "gui",  "guo",   "hai",   "han",   "hao",  "he",    "hong",  "hu",
      "hua",  "huan", "hui",   "ji",    "jia",   "jian", "jiang", "jiao",  "jie",   "jin",  "jing",  "ju",    "kai",
      "kan",  "ke",   "kong",  "kou",   "la",    "lai",  "lan",   "lao",   "li",    "lian", "liang", "lin",   "ling",
      "liu",  "long", "lu",    "ma",    "mai",   "man",  "mao",   "mei",   "men",   "mi",   "mian",  "min",   "ming",
      "mu",   "na",   "nan",   "nei",   "neng",  "ni",   "nian",  "nong",  "pai",   "pan",  "pei",   "pi",    "pian",
      "pin",  "ping", "qi",    "qian",  "qiang", "qing", "qu",    "quan",  "ran",   "ren",  "ri",    "rong",  "ru",
      "san",  "se",   "shan",  "shang", "shao",  "she",  "shen",  "sheng", "shi",   "shou", "shu",   "shui",  "si",
      "song", "su",   "suo",   "ta",    "tai",   "tan",  "tang",  "ti",    "tian",  "tiao", "ting",  "tong",  "tou",
      "tu",   "wai",  "wan",   "wang",  "wei",   "wen",  "wo",    "wu",    "xi",    "xia",  "xian",  "xiang", "xiao",
      "xie",  "xin",  "xing",  "xiu",   "xu",    "xue",  "ya",    "yan",   "yang",  "yao",  "ye",    "yi",    "yin",
      "ying", "yong", "you",   "yu",    "yuan",  "yue",  "yun",   "zai",   "zao",   "ze",   "zhan",  "zhang", "zhao",
      "zhe",  "zhen", "zheng", "zhi",   "zhong", "zhou", "zhu",   "zhuan", "zi",    "zong", "zou",   "zu",    "zui",
      "zuo"};
  std::vector<QByteArray> pool;
  for (const char* a : syllables)
    for (const char* b : syllables) pool.push_back(QByteArray(a) + b);
  // A fixed order, so that a run can be repeated.
  QRandomGenerator shuffle(20261213);
  for (size_t i = pool.size() - 1; i > 0; --i) std::swap(pool[i], pool[shuffle.bounded(static_cast<quint32>(i + 1))]);
  return pool;
}

// The first candidate for `pinyin`, leaving the composition empty; null when
// the program did not answer.
std::optional<QString> firstFor(JXInputTestClient& client, const QByteArray& pinyin) {
  if (!client.type(pinyin.constData())) return std::nullopt;
  const QString first = client.lastPage().value(0);
  if (client.escape() != true) return std::nullopt;
  return first;
}

TEST(JXInputKillLoopTest, LearnedWordsSurviveRandomKills) {
  jxqt::app();
  const char* env = std::getenv("JX_KILLS");
  const int kills = env != nullptr ? std::atoi(env) : 20;
  const QString name = QStringLiteral("JXInput_killloop_%1").arg(QCoreApplication::applicationPid());
  const QProcessEnvironment folders = privateFolders();
  const std::vector<QByteArray> pool = pinyinPool();
  size_t next = 0;
  // A fixed seed: the same kill moments and pauses on every run.
  QRandomGenerator random(20261213);
  QElapsedTimer clock;
  clock.start();

  std::vector<Learned> all;
  int failedStarts = 0, lostRecent = 0, lostOld = 0, checked = 0;
  std::vector<Learned> session;
  for (int round = 0; round <= kills; ++round) {
    QProcess program;
    if (!startProgram(program, name, folders)) {
      ++failedStarts;
      program.kill();
      program.waitForFinished(10000);
      ADD_FAILURE() << "start " << round << " did not load";
      continue;
    }
    JXInputTestClient client(name);
    if (!client.open() || !client.activate()) {
      ++failedStarts;
      ADD_FAILURE() << "start " << round << " did not serve";
      program.kill();
      program.waitForFinished(10000);
      continue;
    }
    // The words of the killed session.
    for (const Learned& w : session) {
      const std::optional<QString> first = firstFor(client, w.pinyin);
      if (!first) {
        ++failedStarts;
        ADD_FAILURE() << "start " << round << " stopped answering";
        break;
      }
      ++checked;
      if (*first != w.word) (w.at >= 0 ? lostOld : lostRecent) += 1;
    }
    session.clear();
    if (round == kills) {
      // Every word learned in the run, once more.
      int lostAtEnd = 0;
      for (const Learned& w : all)
        if (firstFor(client, w.pinyin).value_or(QString()) != w.word) ++lostAtEnd;
      std::printf(
          "kills %d, words learned %zu, checked after a restart %d, lost learned shortly before a kill %d, "
          "lost learned earlier %d, lost at the end %d of %zu, failed starts %d\n",
          kills, all.size(), checked, lostRecent, lostOld, lostAtEnd, all.size(), failedStarts);
      EXPECT_EQ(lostOld, 0);
      EXPECT_EQ(lostAtEnd, lostRecent);
      program.terminate();
      program.waitForFinished(30000);
      break;
    }

    // Type and choose until the kill lands at a random moment.
    bool killed = false;
    qint64 killedAt = 0;
    QTimer killer;
    killer.setSingleShot(true);
    QObject::connect(&killer, &QTimer::timeout, [&] {
      killedAt = clock.elapsed();
      program.kill();
      killed = true;
    });
    // Mostly short sessions; every fifth runs past the ceiling of the save.
    killer.start(round % 5 == 2 ? random.bounded(9000, 12000) : random.bounded(800, 3500));
    std::vector<Learned> learned;
    while (!killed && next < pool.size()) {
      const QByteArray pinyin = pool[next++];
      client.log.clear();
      if (!client.type(pinyin.constData())) break;
      const QStringList page = client.lastPage();
      qsizetype pick = -1;
      for (qsizetype i = 1; i < page.size() && pick < 0; ++i)
        if (page[i].size() == 2) pick = i;
      if (pick < 0) {
        if (client.escape() != true) break;
        continue;
      }
      const QString word = page[pick];
      const qsizetype before = client.committed.size();
      if (!client.type(QByteArray::number(pick + 1).constData())) break;
      if (client.committed.mid(before) != word) {
        if (!client.escape()) break;
        continue;
      }
      const qint64 at = clock.elapsed();
      // A person's pause after the choice, the word pending all the while;
      // typing again makes it final.
      jxqt::spinUntil([&] { return killed; }, random.bounded(300, 1500));
      if (killed) break;
      const std::optional<QString> first = firstFor(client, pinyin);
      if (!first) break;
      if (*first == word) learned.push_back({pinyin, word, at});
    }
    killer.stop();
    if (!killed) {
      program.kill();
      killedAt = clock.elapsed();
    }
    program.waitForFinished(30000);
    for (Learned& w : learned) {
      // Kept as the age class: >= 0 learned well before the kill, -1 at risk.
      const Learned kept = w;
      all.push_back(kept);
      w.at = killedAt - w.at > kAtRiskMs ? 0 : -1;
    }
    session = std::move(learned);
    if (next >= pool.size()) {
      ADD_FAILURE() << "the inputs ran out after " << round << " kills";
      break;
    }
  }
}

}  // namespace

}  // namespace JXInputKillLoop_test
