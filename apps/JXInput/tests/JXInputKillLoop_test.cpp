// A long run, not part of the normal suite (run it with
// jxinput_kill_loop.sh): JXInput is killed with SIGKILL at random moments
// while a client types and chooses candidates, and started again each
// time. A word counts as learned once it came first for its pinyin in the
// same session; after each restart the words of the killed session are
// typed again and those no longer first are counted lost, split by how
// long before the kill they were learned. At the end every learned word is
// checked once more. Only counts are printed, never the words.
#include "JXInputTestClient.h"
#include "JXQtTestApp.h"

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

// Learned more than this before the kill, a lost word is a fault: the timed
// save follows continuous learning by at most its ceiling (6 s), and a
// chosen word left alone by its take-back window (5 s); a second more for
// the save itself.
constexpr qint64 kAtRiskMs = 7000;

struct Learned {
  QByteArray pinyin;
  QString word;
  qint64 at;  // ms on the run's clock
};

bool startProgram(QProcess& program, const QString& name) {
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

TEST(JXInputKillLoopTest, DISABLED_LearnedWordsSurviveRandomKills) {
  jxqt::app();
  const char* env = std::getenv("JX_KILLS");
  const int kills = env != nullptr ? std::atoi(env) : 200;
  const QString name = QStringLiteral("JXInput_killloop_%1").arg(QCoreApplication::applicationPid());
  const std::vector<QByteArray> pool = pinyinPool();
  size_t next = 0;
  QRandomGenerator random(static_cast<quint32>(QCoreApplication::applicationPid()));
  QElapsedTimer clock;
  clock.start();

  std::vector<Learned> all;
  int failedStarts = 0, lostRecent = 0, lostOld = 0, checked = 0;
  std::vector<Learned> session;
  for (int round = 0; round <= kills; ++round) {
    QProcess program;
    if (!startProgram(program, name)) {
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
    killer.start(static_cast<int>(random.bounded(300, 9000)));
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
      const std::optional<QString> first = firstFor(client, pinyin);
      if (!first) break;
      if (*first == word) learned.push_back({pinyin, word, at});
      // Now and then a pause long enough for the delayed save.
      const int pause = random.bounded(10) == 0 ? random.bounded(2000, 4000) : random.bounded(50, 300);
      jxqt::spinUntil([&] { return killed; }, pause);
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
