// The custom-phrase page (list rules, import, export, the saved file as
// the engine reads it) and the abbreviation sheet's checks.
#include "PreferenceTestSupport.h"
#include "apps/JXInputPreference/JXDictPhraseViewController.h"
#include "apps/JXInputPreference/JXInputConfig.h"
#include "apps/JXInputPreference/ZVAbbrDetail.h"
#include "apps/JXInputPreference/ZVPreferenceUI.h"
#include "auxdict/t_abbrEntry.h"
#include "facade/py_api.h"
#include "testsupport/jx_engineFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ZVPhrasePage_test {
using namespace zvpref;

namespace {

using Page = JXDictPhraseViewController;

QVariantMap phrase(const QString& key, const QString& value, int position) {
  return {{QStringLiteral("phraseKey"), key},
          {QStringLiteral("phraseValue"), value},
          {QStringLiteral("phrasePosition"), QString::number(position)}};
}

// "key=position,phrase" of each entry.
QStringList lines(const QVariantList& list) {
  QStringList out;
  for (const QVariant& v : list) {
    const QVariantMap e = v.toMap();
    out << e.value(QStringLiteral("phraseKey")).toString() + QLatin1Char('=') +
               e.value(QStringLiteral("phrasePosition")).toString() + QLatin1Char(',') +
               e.value(QStringLiteral("phraseValue")).toString();
  }
  return out;
}

QByteArray utf16le(const QString& text, bool mark = true) {
  QByteArray out = mark ? QByteArray("\xFF\xFE", 2) : QByteArray();
  for (QChar c : text) out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  return out;
}

class PhrasePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    QDir(GetUserImPath()).removeRecursively();
    QDir().mkpath(GetUserImPath());
    JXInputConfig::sharedInstance().loadConfig();  // nothing left of an earlier test's files
    zvui::fileChooser() = [this](QWidget*, const QString&, const zvui::FilesDone& done) { done(m_chosen); };
    zvui::saveChooser() = [this](QWidget*, const QString&, const QString& name, const zvui::FilesDone& done) {
      m_proposed = name;
      done(m_chosen);
    };
  }
  void TearDown() override {
    zvui::fileChooser() = nullptr;
    zvui::saveChooser() = nullptr;
    // A phrase file a test left unreadable would keep every later writer of
    // the list from saving: the next test finds none, as a new user has.
    QFile::remove(JXInputConfig::phrasesPath());
    QFile::remove(JXInputConfig::phrasesBackupPath());
    JXInputConfig::sharedInstance().loadConfig();
  }
  std::unique_ptr<Page> page(const QVariantList& phrases, bool on = true) {
    JXInputConfig& config = JXInputConfig::sharedInstance();
    config.setObject(phrases, QStringLiteral("phraseArray"));
    config.setObject(on ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("PhraseEnabled"));
    auto p = std::make_unique<Page>();
    p->configPrefsUI();
    return p;
  }
  QString importFile(Page& p, const QByteArray& bytes) {
    const QString path = QDir::homePath() + QStringLiteral("/import.ini");
    preftest::writeFile(path, bytes);
    m_chosen = {path};
    p.importPhrase();
    const QStringList alerts = preftest::takeAlerts(&p);
    return alerts.size() == 1 ? alerts[0] : alerts.join(QLatin1Char('/'));
  }
  static QString result(int ok, int failed) {
    return QStringLiteral("导入完成|\n成功 %1 条，失败 %2 条").arg(ok).arg(failed);
  }
  // The line of the result that says why import.ini gave no lines.
  static QString skipped(const QString& why) {
    return QStringLiteral("\n\nimport.ini：") + why +
           QStringLiteral(
               "导入的文件须为 UTF-16 编码的文本（带字节顺序标记，本页导出的格式），"
               "每行一条“缩写=位置,短语”，以回车换行（CR LF）结尾。");
  }

  preftest::BusLock m_lock;
  QStringList m_chosen;
  QString m_proposed;
};

// Closes the table's open editor, as Escape does (nothing is committed).
void closeEditor(Page& p) {
  QCoreApplication::processEvents();
  if (QWidget* open = p.table()->indexWidget(p.table()->currentIndex())) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(open, &escape);
  }
  QCoreApplication::processEvents();
}

// The open editor of a cell, or null.
QLineEdit* editorAt(Page& p, int row, int column) {
  QAbstractItemView* view = p.table();
  return qobject_cast<QLineEdit*>(view->indexWidget(view->model()->index(row, column)));
}

// Types `text` into the open editor and presses Return, as a user does: the
// delegate commits the editor and closes it, then the events queued by the
// commit run.
void typeAndCommit(QLineEdit* editor, const QString& text) {
  editor->setText(text);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(editor, &press);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST_F(PhrasePageTest, RowsFollowTheListRules) {
  auto p = page({phrase("abc", "Hello", 1), phrase("abc", "World", 2)});
  p->addPhrase();
  ASSERT_EQ(p->pinyinPhraseArray().size(), 3);
  EXPECT_EQ(lines(p->pinyinPhraseArray())[2], QStringLiteral("=1,"));
  // An abbreviation holding 1 and 2: the row moves to 3.
  p->setObjectValue(2, Page::kKey, QStringLiteral("abc"));
  EXPECT_EQ(lines(p->pinyinPhraseArray())[2], QStringLiteral("abc=3,"));
  p->setObjectValue(2, Page::kValue, QStringLiteral("Third"));
  // The pop-up: the row's own position and the free ones, ascending.
  int own = -1;
  EXPECT_EQ(p->calcPositonArray(p->pinyinPhraseArray()[2].toMap(), &own),
            (QStringList{"3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(own, 0);
  EXPECT_EQ(p->calcPositonArray(p->pinyinPhraseArray()[1].toMap(), &own),
            (QStringList{"2", "4", "5", "6", "7", "8", "9"}));
  // The pop-up of a row, opened as a click opens it: its own position and
  // the free ones; choosing the entry at index 2 stores that position.
  p->show();
  closeEditor(*p);
  const QModelIndex second = p->model()->index(1, Page::kPosition);
  ASSERT_TRUE(p->table()->openEditor(second));
  auto* popup = qobject_cast<QComboBox*>(p->table()->indexWidget(second));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->count(), 7);
  EXPECT_EQ(popup->currentText(), QStringLiteral("2"));
  closeEditor(*p);
  const QModelIndex third = p->model()->index(2, Page::kPosition);
  emit p->table()->clicked(third);
  popup = qobject_cast<QComboBox*>(p->table()->indexWidget(third));
  ASSERT_NE(popup, nullptr);
  popup->setCurrentIndex(2);
  emit popup->activated(2);
  QCoreApplication::processEvents();
  EXPECT_EQ(p->model()->index(2, Page::kPosition).data().toString(), QStringLiteral("5"));
  EXPECT_EQ(lines(p->pinyinPhraseArray())[2], QStringLiteral("abc=5,Third"));
  // The same phrase under the same abbreviation, from either cell.
  p->setObjectValue(1, Page::kValue, QStringLiteral("Hello"));
  EXPECT_EQ(preftest::takeAlerts(p.get()), QStringList{QStringLiteral("提示|您已添加过相同内容的自定义短语！")});
  p->addPhrase();
  p->setObjectValue(3, Page::kValue, QStringLiteral("World"));
  p->setObjectValue(3, Page::kKey, QStringLiteral("ABC"));  // folded to lower case first
  EXPECT_EQ(preftest::takeAlerts(p.get()), QStringList{QStringLiteral("提示|您已添加过相同内容的自定义短语！")});
  EXPECT_EQ(lines(p->pinyinPhraseArray()), (QStringList{"abc=1,Hello", "abc=2,World", "abc=5,Third", "=1,World"}));

  // A full abbreviation leaves the row as it was.
  QVariantList full;
  for (int n = 1; n <= 9; ++n) full << phrase("xyz", QStringLiteral("p%1").arg(n), n);
  full << phrase("", "new", 1);
  p = page(full);
  p->setObjectValue(9, Page::kKey, QStringLiteral("xyz"));
  EXPECT_EQ(preftest::takeAlerts(p.get()), QStringList{QStringLiteral("提示|该缩写的自定义短语已达最大个数")});
  EXPECT_EQ(lines(p->pinyinPhraseArray())[9], QStringLiteral("=1,new"));
}

// Editing moves on through the table's own editors: after the abbreviation
// of a new row the phrase cell is open for typing; for an abbreviation
// whose nine positions are taken the alert says so, and once it is answered
// the abbreviation cell is open again (the alert took the focus, which
// closes an open editor).
TEST_F(PhrasePageTest, EnteringAnAbbreviationOpensThePhraseCell) {
  auto p = page({phrase("abc", "Hello", 1), phrase("abc", "World", 2)});
  p->show();
  p->addButton()->click();
  QLineEdit* key = editorAt(*p, 2, Page::kKey);
  ASSERT_NE(key, nullptr);
  typeAndCommit(key, QStringLiteral("abc"));
  EXPECT_EQ(lines(p->pinyinPhraseArray())[2], QStringLiteral("abc=3,"));
  EXPECT_EQ(editorAt(*p, 2, Page::kKey), nullptr);
  QLineEdit* value = editorAt(*p, 2, Page::kValue);
  ASSERT_NE(value, nullptr);
  typeAndCommit(value, QStringLiteral("Third"));
  EXPECT_EQ(lines(p->pinyinPhraseArray())[2], QStringLiteral("abc=3,Third"));
  EXPECT_EQ(editorAt(*p, 2, Page::kValue), nullptr);

  QVariantList full;
  for (int n = 1; n <= 9; ++n) full << phrase("xyz", QStringLiteral("p%1").arg(n), n);
  p = page(full);
  p->show();
  p->addButton()->click();
  key = editorAt(*p, 9, Page::kKey);
  ASSERT_NE(key, nullptr);
  typeAndCommit(key, QStringLiteral("xyz"));
  // The alert opening takes the focus from an editor the table holds.
  if (QLineEdit* open = editorAt(*p, 9, Page::kKey)) {
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(open, &out);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  EXPECT_EQ(preftest::takeAlerts(p.get()), QStringList{QStringLiteral("提示|该缩写的自定义短语已达最大个数")});
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_NE(editorAt(*p, 9, Page::kKey), nullptr);
  EXPECT_EQ(editorAt(*p, 9, Page::kValue), nullptr);
  EXPECT_EQ(lines(p->pinyinPhraseArray())[9], QStringLiteral("=1,"));
}

// A line break pasted into a cell would end the phrase file's line early
// and the rest would read as a phrase of its own: neither cell takes one.
TEST_F(PhrasePageTest, ACellTakesNoLineBreak) {
  auto p = page({phrase("abc", "Hello", 1)});
  p->show();
  for (int column : {Page::kValue, Page::kKey}) {
    ASSERT_TRUE(p->table()->openEditor(p->model()->index(0, column)));
    QLineEdit* editor = editorAt(*p, 0, column);
    ASSERT_NE(editor, nullptr);
    typeAndCommit(editor, column == Page::kKey ? QStringLiteral("ab\nzz") : QStringLiteral("x\nzz,1=forged"));
    closeEditor(*p);
    EXPECT_EQ(lines(p->pinyinPhraseArray()), QStringList{QStringLiteral("abc=1,Hello")}) << column;
  }
  // Nor the controller's own entry point.
  p->setObjectValue(0, Page::kValue, QStringLiteral("x\rzz,1=forged"));
  p->setObjectValue(0, Page::kKey, QString(QStringLiteral("ab")) + QChar(0) + QStringLiteral("c"));
  EXPECT_EQ(lines(p->pinyinPhraseArray()), QStringList{QStringLiteral("abc=1,Hello")});
  PhraseValueFormatter value;
  PhraseKeyFormatterPinyin key;
  int pos = 0;
  QString text = QStringLiteral("a\nb");
  EXPECT_EQ(value.validate(text, pos), QValidator::Invalid);
  EXPECT_EQ(key.validate(text, pos), QValidator::Invalid);
}

TEST_F(PhrasePageTest, EveryChangeWritesTheEnginesFileAndTellsTheInputMethod) {
  preftest::BusSpy spy;
  // What earlier tests posted is delivered first.
  ASSERT_TRUE(spy.settle());
  spy.clear();
  auto p = page({});
  p->addPhrase();
  p->setObjectValue(0, Page::kKey, QStringLiteral("abc"));
  p->setObjectValue(0, Page::kValue, QStringLiteral("第一个短语"));
  p->addPhrase();
  p->setObjectValue(1, Page::kKey, QStringLiteral("abc"));
  p->setObjectValue(1, Page::kValue, QStringLiteral("第二"));
  ASSERT_TRUE(spy.settle());
  const auto notes = spy.named(kAbbrChange);
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_EQ(notes.back(), (QVariantMap{{QStringLiteral("count"), QStringLiteral("2")},
                                       {QStringLiteral("maxItem"), QStringLiteral("5")},
                                       {QStringLiteral("ctmon"), QStringLiteral("1")}}));
  EXPECT_EQ(notes.front().value(QStringLiteral("maxItem")), QStringLiteral("0"));
  // One file, the engine's name, read back as the engine reads it.
  EXPECT_EQ(QDir(GetUserImPath()).entryList(QDir::Files), QStringList{QStringLiteral("Phrases.ini")});
  const auto engine = jxtest::EnginePhrases((GetUserImPath() + QStringLiteral("Phrases.ini")).toStdString());
  EXPECT_EQ(engine, (std::vector<jxtest::t_enginePhrase>{{"abc", "第一个短语", 1}, {"abc", "第二", 2}}));

  // The switch: everything off, the file says so and the notice goes out.
  spy.clear();
  p->enableButton()->click();
  for (QWidget* w : {static_cast<QWidget*>(p->addButton()), static_cast<QWidget*>(p->deleteButton()),
                     static_cast<QWidget*>(p->importButton()), static_cast<QWidget*>(p->exportButton()),
                     static_cast<QWidget*>(p->table())})
    EXPECT_FALSE(w->isEnabled());
  EXPECT_EQ(JXInputConfig::phrasesArr(nullptr).value_or(QVariantList()).size(), 2);
  bool enabled = true;
  JXInputConfig::phrasesArr(&enabled);
  EXPECT_FALSE(enabled);
  ASSERT_TRUE(spy.settle());
  EXPECT_EQ(spy.named(kAbbrChange).size(), 1u);
  p->enableButton()->click();
  EXPECT_TRUE(p->exportButton()->isEnabled());
  // Deleting the last row selects the new last one.
  p->table()->selectRow(1);
  p->deletePhrase();
  EXPECT_EQ(lines(p->pinyinPhraseArray()), QStringList{QStringLiteral("abc=1,第一个短语")});
  EXPECT_TRUE(p->deleteButton()->isEnabled());
  p->deletePhrase();
  EXPECT_FALSE(p->exportButton()->isEnabled());  // an empty list has nothing to export
}

// Pairs the page cannot show (a trigger starting with white space or
// holding a CR, a key without one comma) were once left out of the list
// with no word and lost at the next save, though JXInput offered some of
// them ("cr", "y", "nocomma"). Three rounds of load, add and save keep
// them in the file as they are, and every phrase the engine read before.
TEST_F(PhrasePageTest, PairsThePageCannotShowOutliveEverySave) {
  const QString path = JXInputConfig::phrasesPath();
  const QStringList unshown = {QStringLiteral(" sp,1=空格"),     QStringLiteral("\ttb,1=制表"),
                               QStringLiteral("\rcr,1=回车"),    QStringLiteral("x\ry,1=中间"),
                               QStringLiteral("nocomma=无逗号"), QStringLiteral("mid,1=甲\r乙")};
  // A phrase of two lines as the engine writes it: JXInput offers both.
  preftest::writeFile(path, utf16le(QStringLiteral("ok,1=好\r\nml,1=\r\n第一行\r\n第二行\r\n") +
                                    unshown.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
  using Phrases = std::vector<jxtest::t_enginePhrase>;
  const Phrases before = jxtest::EnginePhrases(path.toStdString());
  for (const jxtest::t_enginePhrase& seen : {jxtest::t_enginePhrase{"cr", "回车", 1},
                                             {"y", "中间", 1},
                                             {"nocomma", "无逗号", 1},
                                             {"ml", "第一行\r\n第二行", 1}})
    ASSERT_NE(std::find(before.begin(), before.end(), seen), before.end()) << seen.trigger;
  QStringList shown = {QStringLiteral("ok=1,好"), QStringLiteral("ml=1,第一行\n第二行")};
  Phrases added;
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    JXInputConfig::sharedInstance().loadConfig();
    Page p;
    p.configPrefsUI();
    EXPECT_EQ(lines(p.pinyinPhraseArray()), shown);
    EXPECT_TRUE(preftest::takeAlerts(&p).isEmpty());
    const QString trigger = QStringLiteral("new") + QChar(u'a' + round);
    p.addPhrase();
    closeEditor(p);
    p.setObjectValue(int(shown.size()), Page::kKey, trigger);
    closeEditor(p);
    p.setObjectValue(int(shown.size()), Page::kValue, QStringLiteral("新短语"));
    shown << trigger + QStringLiteral("=1,新短语");
    added.push_back({trigger.toStdString(), "新短语", 1});
    // Each pair not shown is in the file as it was, and the engine reads
    // all it read before and the phrases added.
    const QString text = JXInputConfig::readText(path).value_or(QString());
    for (const QString& line : unshown) EXPECT_TRUE(text.contains(line)) << line.toStdString();
    const Phrases now = jxtest::EnginePhrases(path.toStdString());
    for (const auto& expected : {before, added})
      for (const jxtest::t_enginePhrase& seen : expected)
        EXPECT_NE(std::find(now.begin(), now.end(), seen), now.end()) << seen.trigger;
  }
}

// What JXInput reads from the phrase file, through its own reader: each
// entry as "trigger,position=phrase" (the lines of a phrase joined by
// CR LF, shown as "\r\n"; a negative position for one switched off, as
// JXInput offers only those above zero), sorted.
using Reading = std::vector<std::string>;
std::string entryText(const QString& trigger, int position, const QString& phrase) {
  return (trigger + QLatin1Char(',') + QString::number(position) + QLatin1Char('=') +
          QString(phrase).replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n")))
      .toStdString();
}
Reading jxinputReads(const QString& path, bool off = false) {
  std::vector<t_abbrEntry> entries(64);
  const int n = py_read_abbr(entries.data(), int(entries.size()), reinterpret_cast<const char16_t*>(path.utf16()));
  Reading out;
  for (int i = 0; i < n; ++i) {
    const t_abbrEntry& e = entries[size_t(i)];
    const int position = off || !e.checked ? -e.position : e.position;
    out.push_back(entryText(QString::fromUtf16(e.trigger.sz()), position, QString::fromUtf16(e.phrase.sz())));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The page splits Phrases.ini where JXInput's reader splits it and writes
// what it read so that JXInput reads it back: over each file, JXInput
// reads the same after the page loads and saves it (with a phrase entered
// on the page, that phrase too, as it was entered); switched off, JXInput
// offers none of it; loaded again and switched on, all of it again; the
// backup holds the file as it was before the first of these saves. A
// phrase that JXInput would read otherwise than it was entered is not
// written, and the save says why.
TEST_F(PhrasePageTest, JXInputReadsWhatThePageSavesAsItReadItBefore) {
  const QString path = JXInputConfig::phrasesPath();
  struct Row {
    const char* what;
    QString file;                  // written UTF-16 with CR LF, as the engine writes it
    QStringList listed;            // the page's rows, "key=position,phrase"
    QStringList asTheyStand = {};  // texts the saved file holds as they stood
    QVariantMap entered = {};      // a phrase entered before the save
    QString refused = {};          // the line of the alert that names it, when it cannot be written
    QByteArray bytes = {};         // the file's bytes, in place of `file`
  };
  const Row rows[] = {
      {"a phrase of several lines with a line holding \"=\" after other text",
       "sig,1=\nZhang San\nhttps://example.com/?id=5\nTel 123\nxyz,1=other\n",
       {"sig=1,Zhang San\nhttps://example.com/?id=5\nTel 123", "xyz=1,other"}},
      {"such a phrase before the last one, of several lines",
       "sig,1=\nZhang\nhttps://x.cn/?a=1\nabc,1=\nline1\nline2\n",
       {"sig=1,Zhang\nhttps://x.cn/?a=1", "abc=1,line1\nline2"}},
      {"a line starting with \";\" inside a phrase of several lines",
       "mc,1=\n甲行\n;乙行\n丙行\n",
       {"mc=1,甲行\n;乙行\n丙行"}},
      {"a phrase entered with a line JXInput reads as a pair of its own",
       "ok,1=好\n",
       {"ok=1,好"},
       {},
       phrase("sig", "Zhang San\nx=1\nTel 123", 2),
       QStringLiteral("缩写“sig”：短语中的一行“x=1”会被读作另一条自定义短语")},
      {"a phrase entered with a first line holding \"=\" after other text",
       "ok,1=好\n",
       {"ok=1,好"},
       {},
       phrase("url", "网址 https://x.cn/?a=1\n第二行", 2)},
      {"a phrase entered with a first line starting with \";\"",
       "ok,1=好\n",
       {"ok=1,好"},
       {},
       phrase("sc", ";甲\n乙", 3)},
      {"a phrase entered with white space in front", "ok,1=好\n", {"ok=1,好"}, {}, phrase("sp", " 空格在前", 1)},
      {"pairs the page does not show, JXInput offers some of them",
       QStringLiteral("ok,1=好\n sp,1=空格\n\ttb,1=制表\n\rcr,1=前回车\nx\ry,1=中间回车\nnocomma=无逗号\n"
                      "seven=七 7\nmid,1=甲\r乙\n"),
       {"ok=1,好"},
       {QStringLiteral(" sp,1=空格"), QStringLiteral("\ttb,1=制表"), QStringLiteral("\rcr,1=前回车"),
        QStringLiteral("x\ry,1=中间回车"), QStringLiteral("nocomma=无逗号"), QStringLiteral("seven=七 7"),
        QStringLiteral("mid,1=甲\r乙")}},
      // Must stay as they were.
      {"a phrase of several lines, a pair after it, a comment after a one-line pair",
       "ml,1=\n第一行\n第二行\nnext,1=下一个\none,2=一\n;注释\n",
       {"ml=1,第一行\n第二行", "next=1,下一个", "one=2,一"}},
      // A file without a mark reads as UTF-8 when it is valid UTF-8 whole,
      // else as GBK.
      {"UTF-8 without a mark, LF",
       {},
       {"nh=1,你好", "sj=1,世界"},
       {},
       {},
       {},
       QStringLiteral("nh,1=你好\nsj,1=世界\n").toUtf8()},
      {"UTF-8 without a mark, CR LF",
       {},
       {"nh=1,你好", "sj=1,世界"},
       {},
       {},
       {},
       QStringLiteral("nh,1=你好\r\nsj,1=世界\r\n").toUtf8()},
      {"UTF-8 without a mark, odd numbers of characters",
       {},
       {"nh=1,你好啊", "sj=1,大世界"},
       {},
       {},
       {},
       QStringLiteral("nh,1=你好啊\nsj,1=大世界").toUtf8()},
      {"UTF-8 with its mark",
       {},
       {"nh=1,你好", "sj=1,世界"},
       {},
       {},
       {},
       "\xEF\xBB\xBF" + QStringLiteral("nh,1=你好\r\nsj,1=世界\r\n").toUtf8()},
      {"GBK of several phrases without a mark",
       {},
       {"nh=1,你好", "sj=1,世界"},
       {},
       {},
       {},
       QByteArray("nh,1=\xC4\xE3\xBA\xC3\r\nsj,1=\xCA\xC0\xBD\xE7\r\n")},
      // GBK ("小学", "一同") whose bytes are valid UTF-8 too reads as UTF-8.
      {"GBK without a mark, its bytes valid UTF-8 too",
       {},
       {QStringLiteral("xs=1,\u0421\u0467"), QStringLiteral("yq=1,\u04BB\u036C")},
       {},
       {},
       {},
       QByteArray("xs,1=\xD0\xA1\xD1\xA7\r\nyq,1=\xD2\xBB\xCD\xAC\r\n")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    QString file = row.file;
    file.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QByteArray original = row.bytes.isEmpty() ? utf16le(file) : row.bytes;
    preftest::writeFile(path, original);
    Reading before = jxinputReads(path);
    ASSERT_FALSE(before.empty());
    // JXInput offers each pair the page lists as the page lists it.
    for (const QString& line : row.listed) {
      const qsizetype equals = line.indexOf(QLatin1Char('='));
      const qsizetype comma = line.indexOf(QLatin1Char(','), equals);
      const std::string entry = entryText(line.left(equals), line.mid(equals + 1, comma - equals - 1).toInt(),
                                          line.mid(comma + 1).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
      EXPECT_NE(std::find(before.begin(), before.end(), entry), before.end()) << entry;
    }
    // Every entry of these files is on: switched off, each is read at its
    // negative position.
    Reading off = jxinputReads(path, true);
    JXInputConfig& config = JXInputConfig::sharedInstance();
    config.loadConfig();
    auto p = std::make_unique<Page>();
    p->configPrefsUI();
    EXPECT_EQ(lines(p->pinyinPhraseArray()), row.listed);
    EXPECT_TRUE(preftest::takeAlerts(p.get()).isEmpty());
    if (!row.entered.isEmpty()) {
      config.setObject(QVariantList(p->pinyinPhraseArray()) << row.entered, QStringLiteral("phraseArray"));
      p->configPrefsUI();
    }
    p->saveAbbrSetToFile();
    if (!row.refused.isEmpty()) {
      const QString alerts = preftest::takeAlerts(p.get()).join(QLatin1Char('/'));
      EXPECT_TRUE(alerts.startsWith(QStringLiteral("提示|自定义短语未保存。"))) << alerts.toStdString();
      EXPECT_TRUE(alerts.contains(row.refused)) << alerts.toStdString();
      EXPECT_EQ(preftest::readFile(path), original);
      continue;
    }
    EXPECT_TRUE(preftest::takeAlerts(p.get()).isEmpty());
    if (!row.entered.isEmpty()) {
      // JXInput reads the phrase entered as it was entered, its lines
      // joined by CR LF.
      const QString trigger = row.entered.value(QStringLiteral("phraseKey")).toString();
      const int position = row.entered.value(QStringLiteral("phrasePosition")).toInt();
      const QString text = row.entered.value(QStringLiteral("phraseValue"))
                               .toString()
                               .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
      before.push_back(entryText(trigger, position, text));
      off.push_back(entryText(trigger, -position, text));
      std::sort(before.begin(), before.end());
      std::sort(off.begin(), off.end());
    }
    EXPECT_EQ(jxinputReads(path), before);
    const QString saved = JXInputConfig::readText(path).value_or(QString());
    for (const QString& text : row.asTheyStand) EXPECT_TRUE(saved.contains(text)) << text.toStdString();

    p->enableButton()->click();
    EXPECT_TRUE(preftest::takeAlerts(p.get()).isEmpty());
    EXPECT_EQ(jxinputReads(path), off);

    config.loadConfig();
    p = std::make_unique<Page>();
    p->configPrefsUI();
    EXPECT_FALSE(p->enableButton()->isChecked());
    p->enableButton()->click();
    EXPECT_TRUE(preftest::takeAlerts(p.get()).isEmpty());
    EXPECT_EQ(jxinputReads(path), before);
    // Three saves, the file read again before the last: the backup is the
    // file as it was before the first.
    EXPECT_EQ(preftest::readFile(JXInputConfig::phrasesBackupPath()), original);
  }
}

// Types `text` into the editor key by key, as a user does.
void typeKeys(QLineEdit* editor, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(editor, &press);
  }
}

// A key or phrase that the save would refuse once made the page refuse
// every later save. The cells refuse it as it is typed or pasted, and the
// page's entry point ignores it; a phrase taken reads back as it was
// entered, and saves go on.
TEST_F(PhrasePageTest, TheCellsTakeOnlyWhatTheSaveWrites) {
  const QString path = JXInputConfig::phrasesPath();
  auto p = page({phrase("ok", "好", 1)});
  p->show();
  struct Entry {
    int column;
    QString text, typed;  // typed: what the cell holds after typing `text`
  };
  const Entry refused[] = {
      {Page::kKey, "a1b", "ab"}, {Page::kKey, "a b", "ab"},     {Page::kKey, "中b", "b"},
      {Page::kKey, "a-b", "ab"}, {Page::kValue, " a=b", " ab"},
  };
  for (const Entry& e : refused) {
    SCOPED_TRACE(e.text.toStdString());
    ASSERT_TRUE(p->table()->openEditor(p->model()->index(0, e.column)));
    QLineEdit* editor = editorAt(*p, 0, e.column);
    ASSERT_NE(editor, nullptr);
    // Pasted whole, into an empty cell (and into the middle of a key).
    editor->clear();
    editor->insert(e.text);
    EXPECT_EQ(editor->text(), QString());
    if (e.column == Page::kKey) {
      editor->setText(QStringLiteral("xy"));
      editor->setCursorPosition(1);
      editor->insert(e.text);
      EXPECT_EQ(editor->text(), QStringLiteral("xy"));
    }
    editor->clear();
    typeKeys(editor, e.text);
    EXPECT_EQ(editor->text(), e.typed);
    closeEditor(*p);
    p->setObjectValue(0, e.column, e.text);
    EXPECT_EQ(lines(p->pinyinPhraseArray()), QStringList{QStringLiteral("ok=1,好")});
  }
  EXPECT_TRUE(preftest::takeAlerts(p.get()).isEmpty());
  // Typed inside a key: the digit is refused there too.
  ASSERT_TRUE(p->table()->openEditor(p->model()->index(0, Page::kKey)));
  QLineEdit* key = editorAt(*p, 0, Page::kKey);
  ASSERT_NE(key, nullptr);
  key->setText(QStringLiteral("ab"));
  key->setCursorPosition(1);
  typeKeys(key, QStringLiteral("1"));
  EXPECT_EQ(key->text(), QStringLiteral("ab"));
  closeEditor(*p);

  // Phrases that start with ";" or white space, or hold "=", are taken,
  // saved and read by JXInput as they were entered.
  const QString taken[] = {QStringLiteral("x=1"), QStringLiteral(";abc"), QStringLiteral(" =x")};
  for (int i = 0; i < 3; ++i) {
    p->addPhrase();
    closeEditor(*p);
    p->setObjectValue(i + 1, Page::kKey, QStringLiteral("k"));
    closeEditor(*p);
    ASSERT_TRUE(p->table()->openEditor(p->model()->index(i + 1, Page::kValue)));
    QLineEdit* value = editorAt(*p, i + 1, Page::kValue);
    ASSERT_NE(value, nullptr);
    value->clear();
    typeKeys(value, taken[i]);
    EXPECT_EQ(value->text(), taken[i]);
    typeAndCommit(value, taken[i]);
  }
  EXPECT_TRUE(preftest::takeAlerts(p.get()).isEmpty());
  EXPECT_EQ(lines(p->pinyinPhraseArray()), (QStringList{"ok=1,好", "k=1,x=1", "k=2,;abc", "k=3, =x"}));
  std::vector<t_abbrEntry> entries(8);
  const int n = py_read_abbr(entries.data(), int(entries.size()), reinterpret_cast<const char16_t*>(path.utf16()));
  QStringList read;
  for (int i = 0; i < n; ++i)
    read << QString::fromUtf16(entries[size_t(i)].trigger.sz()) + QLatin1Char(',') +
                QString::number(entries[size_t(i)].position) + QLatin1Char('=') +
                QString::fromUtf16(entries[size_t(i)].phrase.sz());
  read.sort();
  EXPECT_EQ(read, (QStringList{"k,1=x=1", "k,2=;abc", "k,3= =x", "ok,1=好"}));
}

// A save refused anyway (here the file turned unreadable after it was
// read) leaves the file as it is; the alert says so, and then the switch
// and the list show what the file holds, not what was not saved.
TEST_F(PhrasePageTest, ARefusedSaveShowsWhatTheFileHolds) {
  const QString path = JXInputConfig::phrasesPath();
  preftest::writeFile(path, utf16le(QStringLiteral("ok,1=好\r\n")));
  JXInputConfig& config = JXInputConfig::sharedInstance();
  config.loadConfig();
  Page p;
  p.configPrefsUI();
  p.show();
  QByteArray unreadable = utf16le(QStringLiteral("ok,1=好\r\nlone,1=A"));
  unreadable.append("\x00\xD8", 2);
  preftest::writeFile(path, unreadable);
  const auto refusedOnce = [&] {
    const QStringList alerts = preftest::takeAlerts(&p);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.value(0).startsWith(QStringLiteral("提示|自定义短语未保存。"))) << alerts.value(0).toStdString();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(preftest::readFile(path), unreadable);
  };

  p.enableButton()->click();
  refusedOnce();
  EXPECT_TRUE(p.enableButton()->isChecked());
  EXPECT_TRUE(p.addButton()->isEnabled());
  EXPECT_EQ(config.objectForKey(QStringLiteral("PhraseEnabled")).toString(), QStringLiteral("1"));
  p.setObjectValue(0, Page::kValue, QStringLiteral("新"));
  refusedOnce();
  EXPECT_EQ(lines(p.pinyinPhraseArray()), QStringList{QStringLiteral("ok=1,好")});
  EXPECT_EQ(p.model()->index(0, Page::kValue).data().toString(), QStringLiteral("好"));

  // Readable again: the next change saves.
  preftest::writeFile(path, utf16le(QStringLiteral("ok,1=好\r\n")));
  p.setObjectValue(0, Page::kValue, QStringLiteral("新"));
  EXPECT_TRUE(preftest::takeAlerts(&p).isEmpty());
  EXPECT_EQ(lines(JXInputConfig::phrasesArr(nullptr).value_or(QVariantList())), QStringList{QStringLiteral("ok=1,新")});
}

// Whether there is built system data for the engine's driver.
bool haveSystemData() {
  const QString data = JX_SYSTEM_DATA_DIR;
  return !data.isEmpty() && QFileInfo::exists(data + QStringLiteral("/ruzu_core.bin"));
}

// The engine's driver in a prefix of its own beside the system data, as it
// is installed.
void makeEngineDriver(QString& driver) {
  const QString data = JX_SYSTEM_DATA_DIR;
  const QString prefix = QDir::homePath() + QStringLiteral("/prefix");
  QDir(prefix).removeRecursively();
  QDir().mkpath(prefix + QStringLiteral("/bin"));
  QDir().mkpath(prefix + QStringLiteral("/share/jxinput"));
  for (const QString& name : QDir(data).entryList(QDir::Files))
    ASSERT_TRUE(QFile::link(data + QLatin1Char('/') + name, prefix + QStringLiteral("/share/jxinput/") + name));
  driver = prefix + QStringLiteral("/bin/ConvertTestor");
  ASSERT_TRUE(QFile::copy(QStringLiteral(JX_CONVERT_TESTOR), driver));
  QFile(driver).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

// What the engine's driver offers for `trigger` over the page's user
// folder.
QString engineOffers(const QString& driver, const QString& trigger) {
  QProcess run;
  run.setStandardInputFile(QProcess::nullDevice());
  run.start(driver, {QStringLiteral("--user"), GetUserImPath(), QStringLiteral("phrases"), trigger});
  EXPECT_TRUE(run.waitForFinished(120000)) << trigger.toStdString();
  return QString::fromUtf8(run.readAllStandardOutput());
}

// The engine's driver over the folder the page wrote offers the phrase.
TEST_F(PhrasePageTest, TheEngineOffersTheSavedPhrase) {
  if (!haveSystemData()) GTEST_SKIP() << "no built system data";
  auto p = page({phrase("zvq", "保存的短语", 1)});
  p->setObjectValue(0, Page::kValue, QStringLiteral("刚保存的短语"));
  QString driver;
  ASSERT_NO_FATAL_FAILURE(makeEngineDriver(driver));
  const QString out = engineOffers(driver, QStringLiteral("zvq"));
  EXPECT_TRUE(out.contains(QStringLiteral("刚保存的短语"))) << out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(GetUserImPath() + QStringLiteral("phrases.ini")));
}

// A phrase file an ordinary editor here writes (UTF-8 without a mark): the
// engine's driver offers each phrase as it was written, the page lists it
// so, and after the page's save the driver offers the same; the original
// is kept in the backup.
TEST_F(PhrasePageTest, TheEngineAndThePageReadAnUnmarkedUtf8FileAsWritten) {
  if (!haveSystemData()) GTEST_SKIP() << "no built system data";
  QString driver;
  ASSERT_NO_FATAL_FAILURE(makeEngineDriver(driver));
  const QString path = JXInputConfig::phrasesPath();
  struct Row {
    const char* what;
    QString text;
    QString nh, sj;  // the phrases of "nh" and "sj"
  };
  const Row rows[] = {
      {"LF", QStringLiteral("nh,1=你好\nsj,1=世界\n"), QStringLiteral("你好"), QStringLiteral("世界")},
      {"CR LF", QStringLiteral("nh,1=你好\r\nsj,1=世界\r\n"), QStringLiteral("你好"), QStringLiteral("世界")},
      {"odd numbers of characters", QStringLiteral("nh,1=你好啊\r\nsj,1=大世界\r\n"), QStringLiteral("你好啊"),
       QStringLiteral("大世界")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    QFile::remove(JXInputConfig::phrasesBackupPath());
    const QByteArray original = row.text.toUtf8();
    preftest::writeFile(path, original);
    const auto offered = [&](const char* when) {
      SCOPED_TRACE(when);
      for (const auto& [trigger, text] :
           {std::pair{QStringLiteral("nh"), row.nh}, std::pair{QStringLiteral("sj"), row.sj}}) {
        const QString out = engineOffers(driver, trigger);
        EXPECT_TRUE(out.contains(QLatin1Char('\t') + text + QLatin1Char('\n'))) << out.toStdString();
      }
    };
    offered("before the save");

    JXInputConfig::sharedInstance().loadConfig();
    Page p;
    p.configPrefsUI();
    EXPECT_TRUE(preftest::takeAlerts(&p).isEmpty());
    EXPECT_EQ(lines(p.pinyinPhraseArray()),
              (QStringList{QStringLiteral("nh=1,") + row.nh, QStringLiteral("sj=1,") + row.sj}));
    p.saveAbbrSetToFile();
    EXPECT_TRUE(preftest::takeAlerts(&p).isEmpty());
    EXPECT_TRUE(preftest::readFile(path).startsWith("\xFF\xFE"));
    EXPECT_EQ(preftest::readFile(JXInputConfig::phrasesBackupPath()), original);
    offered("after the save");
  }
}

TEST_F(PhrasePageTest, ImportCountsAddedAndFailedLines) {
  struct Case {
    const char* name;
    QVariantList before;
    QByteArray file;
    int ok, failed;
    QStringList after;
    QString note = {};  // after the counts: why the file gave no lines
  };
  const QString notUtf16 = QStringLiteral("不是 UTF-16 编码。");
  const QString noLines = QStringLiteral("没有以回车换行（CR LF）结尾的行。");
  const QString seventeen(17, QLatin1Char('a'));
  const Case cases[] = {
      {"two into an empty list", {}, utf16le("abc=1,Hello\r\nabc=2,World\r\n"), 2, 0, {"abc=1,Hello", "abc=2,World"}},
      {"the same again",
       {phrase("abc", "Hello", 1), phrase("abc", "World", 2)},
       utf16le("abc=1,Hello\r\nabc=2,World\r\n"),
       0,
       2,
       {"abc=1,Hello", "abc=2,World"}},
      {"same phrase or position",
       {phrase("abc", "Hello", 1)},
       utf16le("abc=3,Hello\r\nabc=3,Other\r\nabc=1,Third\r\n"),
       1,
       2,
       {"abc=1,Hello", "abc=3,Other"}},
      {"skipped and failed lines",
       {},
       utf16le("no equals\r\nabc=1 no comma\r\nabc=0,Zero\r\nabc=x,Word\r\nabc=-2,Neg\r\nabc=10,Ten\r\n" + seventeen +
               "=1,Long\r\nabc=2,\r\n" + QString(16, QLatin1Char('b')) + "=1,Sixteen\r\n"),
       1,
       3,
       {QString(16, QLatin1Char('b')) + "=1,Sixteen"}},
      {"no CR LF at all", {}, utf16le("abc=1,Hello\nabc=2,World"), 0, 0, {}, skipped(noLines)},
      {"the text after the last CR LF", {}, utf16le("abc=1,A\r\nabc=2,B"), 1, 0, {"abc=1,A"}},
      {"no byte-order mark: little-endian", {}, utf16le("abc=1,中文\r\n", false), 1, 0, {"abc=1,中文"}},
      {"big-endian with its mark", {}, QByteArray("\xFE\xFF\0a\0=\0001\0,\0B\0\r\0\n", 16), 1, 0, {"a=1,B"}},
      {"odd length: no UTF-16",
       {},
       QByteArray("\xFF\xFE"
                  "a\0=\0",
                  7),
       0,
       0,
       {},
       skipped(notUtf16)},
      // Linux editors write UTF-8: the result says which encoding the import
      // takes.
      {"UTF-8", {}, QByteArray("abc=1,Hello\r\nabc=2,中文\r\n"), 0, 0, {}, skipped(notUtf16)},
      {"UTF-8 with its mark",
       {},
       QByteArray("\xEF\xBB\xBF"
                  "abc=1,Hello\r\n"),
       0,
       0,
       {},
       skipped(notUtf16)},
      // What the phrase file cannot hold on one line fails, and forges no
      // row: a line break or NUL in the key or phrase, an unpaired
      // surrogate, a "," in the key, a leading ";" or white space (the saved
      // text is trimmed, so a first line would lose it), a phrase whose line
      // would read as a pair of its own (" a=b").
      {"lines the file cannot hold",
       {},
       utf16le(QStringLiteral("a\nb=1,X\r\nab=1,X\rY\r\nab=2,X\nzz,1=forged\r\na,b=1,X\r\n;c=1,X\r\nn=1,A") + QChar(0) +
               QStringLiteral("B\r\nlone=1,A") + QChar(0xD800) + QStringLiteral("B\r\nl") + QChar(0xDC00) +
               QStringLiteral("=1,x\r\nok=1,fine\r\npair=1,") + QChar(0xD83D) + QChar(0xDE00) +
               QStringLiteral("\r\n ok=2,lead\r\n\tok=3,tab\r\nsp=1, a=b\r\n")),
       2,
       11,
       {"ok=1,fine", QStringLiteral("pair=1,") + QChar(0xD83D) + QChar(0xDE00)}},
  };
  for (const Case& c : cases) {
    auto p = page(c.before);
    EXPECT_EQ(importFile(*p, c.file), result(c.ok, c.failed) + c.note) << c.name;
    EXPECT_EQ(lines(p->pinyinPhraseArray()), c.after) << c.name;
    // What was saved reads back whole.
    if (c.ok > 0) {
      EXPECT_EQ(JXInputConfig::phrasesArr(nullptr).value_or(QVariantList()).size(), c.after.size()) << c.name;
    }
  }
}

// A FIFO chosen as the import file does not block the program and a
// device is not read until memory runs out (its size says 0): only regular
// files are read, and the result says why the others gave nothing.
TEST_F(PhrasePageTest, ImportReadsRegularFilesOnly) {
  const QString fifo = QDir::homePath() + QStringLiteral("/pipe.ini");
  QFile::remove(fifo);
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  auto p = page({});
  m_chosen = {fifo, QStringLiteral("/dev/zero")};
  p->importPhrase();
  EXPECT_EQ(preftest::takeAlerts(p.get()),
            QStringList{result(0, 0) + QStringLiteral("\n\npipe.ini：不是普通文件\nzero：不是普通文件")});
  EXPECT_TRUE(p->pinyinPhraseArray().isEmpty());
}

// A phrase file that cannot be decoded is shown as an error, kept as it is
// and backed by nothing the page writes; an import into the page then saves
// nothing over it.
TEST_F(PhrasePageTest, AnUnreadableStoreIsShownAndKept) {
  QByteArray bytes = utf16le(QStringLiteral("a,1=甲\r\nlone,1=A"));
  bytes.append("\x00\xD8", 2);
  bytes.append(utf16le(QStringLiteral("B\r\n"), false));
  preftest::writeFile(JXInputConfig::phrasesPath(), bytes);
  JXInputConfig::sharedInstance().loadConfig();
  auto p = std::make_unique<Page>();
  p->configPrefsUI();
  const QStringList shown = preftest::takeAlerts(p.get());
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("提示|自定义短语文件无法读取"))) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(JXInputConfig::phrasesPath()));
  p->addPhrase();
  p->setObjectValue(0, Page::kKey, QStringLiteral("new"));
  p->setObjectValue(0, Page::kValue, QStringLiteral("新"));
  const QStringList refused = preftest::takeAlerts(p.get());
  ASSERT_FALSE(refused.isEmpty());
  EXPECT_TRUE(refused[0].startsWith(QStringLiteral("提示|自定义短语未保存。"))) << refused[0].toStdString();
  EXPECT_EQ(preftest::readFile(JXInputConfig::phrasesPath()), bytes);
  EXPECT_FALSE(QFileInfo::exists(JXInputConfig::phrasesBackupPath()));
}

// An unmarked file that is neither valid UTF-8 nor GBK whole (a UTF-8 file
// a GBK line was added to): JXInput reads no more of it than the GBK
// before the first sequence that does not decode, so the page lists none.
// Its alert says how JXInput reads the file and how to save it so that
// both read it, and fits its window at the folder's length; every save is
// refused with the same advice and leaves the file byte for byte as it was.
TEST_F(PhrasePageTest, AnUnmarkedStoreOfNeitherEncodingSaysHowToSaveIt) {
  const QString path = JXInputConfig::phrasesPath();
  // "甲\r" in UTF-8 is no GBK, "乙" in GBK no UTF-8.
  const QByteArray bytes = QStringLiteral("jia,1=甲\r\n").toUtf8() + QByteArray("yi,2=\xD2\xD2\r\n");
  preftest::writeFile(path, bytes);
  JXInputConfig::sharedInstance().loadConfig();
  const auto advises = [&](const QString& alert) {
    for (const QString& part :
         {path, QStringLiteral("没有标记时，整个文件是有效的 UTF-8 就按 UTF-8 读取"),
          QStringLiteral("否则整个按 GBK 读取"), QStringLiteral("UTF-16"), QStringLiteral("带 BOM 的 UTF-8")})
      EXPECT_TRUE(alert.contains(part)) << alert.toStdString() << " lacks " << part.toStdString();
  };
  Page p;
  p.resize(520, 360);
  p.show();
  p.configPrefsUI();
  QCoreApplication::processEvents();
  EXPECT_EQ(p.model()->rowCount(), 0);

  const QList<QMessageBox*> boxes = p.window()->findChildren<QMessageBox*>();
  ASSERT_EQ(boxes.size(), 1);
  QMessageBox* box = boxes[0];
  ASSERT_TRUE(box->isVisible());
  preftest::grab(box, QStringLiteral("phrase-file-encoding-alert"));
  // Every line of the message is drawn whole inside the alert, and the
  // alert inside the screen.
  const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->isVisible());
  EXPECT_TRUE(box->rect().contains(label->geometry()));
  EXPECT_LE(label->minimumSizeHint().width(), label->width());
  EXPECT_LE(label->heightForWidth(label->width()), label->height());
  EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));

  const QStringList shown = preftest::takeAlerts(&p);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("提示|自定义短语文件无法读取"))) << shown[0].toStdString();
  advises(shown[0]);

  const auto refused = [&](const char* what) {
    SCOPED_TRACE(what);
    const QStringList alerts = preftest::takeAlerts(&p);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("提示|自定义短语未保存。"))) << alerts[0].toStdString();
    advises(alerts[0]);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(preftest::readFile(path), bytes);
    EXPECT_FALSE(QFileInfo::exists(JXInputConfig::phrasesBackupPath()));
  };
  p.addPhrase();
  refused("add");
  closeEditor(p);
  p.deletePhrase();
  refused("delete");
  p.enableButton()->click();
  refused("switch");
  EXPECT_EQ(p.model()->rowCount(), 0);
}

// A hundred thousand phrases: the import takes them in one pass and the
// page makes no widget per row (before, each row had its own pop-up), so it
// stays responsive; the count of widgets is the bound shown here.
TEST_F(PhrasePageTest, AHundredThousandPhrasesMakeNoWidgetPerRow) {
  constexpr int kRows = 100000;
  QString text;
  text.reserve(kRows * 16);
  for (int i = 0; i < kRows; ++i) {
    QString key;
    for (int n = i / 9; n > 0 || key.isEmpty(); n /= 26) key += QChar(u'a' + n % 26);
    text += key + QLatin1Char('=') + QString::number(i % 9 + 1) + QStringLiteral(",短语") + QString::number(i) +
            QStringLiteral("\r\n");
  }
  auto p = page({});
  p->resize(520, 360);
  p->show();
  const int before = int(p->findChildren<QWidget*>().size());
  EXPECT_EQ(importFile(*p, utf16le(text)), result(kRows, 0));
  QCoreApplication::processEvents();
  EXPECT_EQ(p->model()->rowCount(), kRows);
  EXPECT_EQ(p->pinyinPhraseArray().size(), kRows);
  EXPECT_LE(int(p->findChildren<QWidget*>().size()), before + 2);
  // Editing a row and the pop-up of a row still work at that size.
  p->table()->scrollToBottom();
  const QModelIndex last = p->model()->index(kRows - 1, Page::kPosition);
  ASSERT_TRUE(p->table()->openEditor(last));
  EXPECT_NE(qobject_cast<QComboBox*>(p->table()->indexWidget(last)), nullptr);
  EXPECT_EQ(JXInputConfig::phrasesArr(nullptr).value_or(QVariantList()).size(), kRows);
}

TEST_F(PhrasePageTest, ExportWritesTheImportFormatAndReadsBack) {
  auto p = page({phrase("abc", "Hello", 1), phrase("abc", "", 2), phrase("", "orphan", 1), phrase("xy", "中,=文", 9)});
  const QString path = QDir::homePath() + QStringLiteral("/out/exported.ini");
  QDir().mkpath(QFileInfo(path).absolutePath());
  m_chosen = {path};
  p->exportPhrase();
  EXPECT_EQ(m_proposed, QStringLiteral("未命名.ini"));
  EXPECT_EQ(preftest::takeAlerts(p.get()), QStringList{QStringLiteral("信息|导出成功!")});
  EXPECT_EQ(preftest::readFile(path), utf16le("abc=1,Hello\r\nxy=9,中,=文\r\n"));
  auto fresh = page({});
  m_chosen = {path};
  fresh->importPhrase();
  EXPECT_EQ(preftest::takeAlerts(fresh.get()), QStringList{result(2, 0)});
  EXPECT_EQ(lines(fresh->pinyinPhraseArray()), (QStringList{"abc=1,Hello", "xy=9,中,=文"}));
  // A picture of the page for a person to look at.
  QDir().mkpath(QStringLiteral(JX_PREVIEW_GRABS));
  fresh->resize(520, 360);
  fresh->show();
  QCoreApplication::processEvents();
  fresh->grab().save(QStringLiteral(JX_PREVIEW_GRABS "/pane-dictionaries-phrases.png"));
  // A folder that cannot take the file.
  m_chosen = {QDir::homePath() + QStringLiteral("/missing/dir/x.ini")};
  p->exportPhrase();
  EXPECT_EQ(preftest::takeAlerts(p.get()), QStringList{QStringLiteral("信息|导出失败!")});
}

TEST(PhraseFormatters, KeyCellFoldsAndLimits) {
  PhraseKeyFormatterPinyin key;
  struct Case {
    const char* in;
    const char* shown;
    QValidator::State state;
  };
  const Case cases[] = {
      {"abc", "abc", QValidator::Acceptable},
      {"", "", QValidator::Acceptable},
      {"AB'c", "abc", QValidator::Acceptable},
      {"ab1", "ab1", QValidator::Invalid},
      {"abcdefghijklmnop", "abcdefghijklmnop", QValidator::Acceptable},
      {"abcdefghijklmnopq", "abcdefghijklmnopq", QValidator::Invalid},
      {"ni'hao", "nihao", QValidator::Acceptable},
      // Anywhere in the key, not only at its end: what the save refuses.
      {"a1b", "a1b", QValidator::Invalid},
      {"a b", "a b", QValidator::Invalid},
      {"中b", "中b", QValidator::Invalid},
      {"a-b", "a-b", QValidator::Invalid},
  };
  for (const Case& c : cases) {
    QString text = QString::fromUtf8(c.in);
    int pos = int(text.size());
    EXPECT_EQ(key.validate(text, pos), c.state) << c.in;
    EXPECT_EQ(text, QString::fromUtf8(c.shown)) << c.in;
  }
  // The phrase cell: what the save writes as it stands, up to 60
  // characters; a first line that starts an entry of its own is refused.
  PhraseValueFormatter value;
  const struct {
    QString in;
    QValidator::State state;
  } phrases[] = {
      {QString(60, QLatin1Char('x')), QValidator::Acceptable},
      {QString(61, QLatin1Char('x')), QValidator::Invalid},
      {"", QValidator::Acceptable},
      {"x=1", QValidator::Acceptable},
      {";abc", QValidator::Acceptable},
      {" =x", QValidator::Acceptable},
      {" a=b", QValidator::Invalid},
      {" a=", QValidator::Invalid},
      {"\tab,2=c", QValidator::Invalid},
      {" a,b", QValidator::Acceptable},
  };
  for (const auto& c : phrases) {
    QString text = c.in;
    int pos = int(text.size());
    EXPECT_EQ(value.validate(text, pos), c.state) << c.in.toStdString();
    EXPECT_EQ(text, c.in);
  }
}

TEST(AbbrDetail, ChecksRunInOrderAndThePhraseIsCapped) {
  jxqt::guiApp();
  struct Case {
    QString abbreviation, phrase;
    const char* message;  // "" when it passes
    bool onAbbreviation;
  };
  const Case cases[] = {
      {"", "x", "缩写不能为空", true},
      {"a1", "", "缩写只能是英文小写字符", true},
      {QString(22, QLatin1Char('a')) + "1", "x", "缩写只能是英文小写字符", true},
      {QString(21, QLatin1Char('a')), "x", "", true},
      {QString(22, QLatin1Char('a')), "x", "缩写长度不能大于21", true},
      {"ab", "", "自定义短语不能为空", false},
      {"ab", " x", "自定义短语不能以空格开头", false},
      {"ab", "\nx", "自定义短语不能以换行开头", false},
      {"ab", "\tx", "自定义短语不能以制表符开头", false},
      {"ab", QString(1000, QChar(0x4E2D)), "", false},
      {"ab", QString(1001, QLatin1Char('x')), "自定义短语过长", false},
  };
  for (const Case& c : cases) {
    const auto failure = ZVAbbrDetail::check(c.abbreviation, c.phrase);
    EXPECT_EQ(failure ? failure->message : QString(), QString::fromUtf8(c.message)) << c.abbreviation.toStdString();
    if (failure) {
      EXPECT_EQ(failure->abbreviation, c.onAbbreviation) << c.message;
    }
  }
  // The sheet: the error beside its field, and a save that passes closes it.
  ZVAbbrDetail sheet;
  sheet.show();
  sheet.abbrPy->setText(QStringLiteral("a1"));
  sheet.abbrContent->setPlainText(QStringLiteral("x"));
  EXPECT_FALSE(sheet.saveAbbr());
  EXPECT_EQ(sheet.tipsLabel->text(), QStringLiteral("缩写只能是英文小写字符"));
  EXPECT_TRUE(sheet.isVisible());
  // Pasting 1,200 characters keeps 1,000 and says so.
  sheet.abbrContent->clear();
  sheet.abbrContent->insertPlainText(QString(1200, QLatin1Char('y')));
  EXPECT_EQ(sheet.abbrContent->toPlainText().size(), 1000);
  EXPECT_EQ(sheet.contentsTipsLabel->text(), QStringLiteral("字数太多啦…...请控制在1000个字符以内"));
  sheet.abbrPy->setText(QStringLiteral("ab"));
  EXPECT_TRUE(sheet.saveAbbr());
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_TRUE(sheet.tipsLabel->text().isEmpty());
  EXPECT_TRUE(sheet.contentsTipsLabel->text().isEmpty());
}

}  // namespace

}  // namespace ZVPhrasePage_test
