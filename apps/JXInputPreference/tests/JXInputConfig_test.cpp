// The configuration store against small files in the per-user folder.
#include "apps/JXInputPreference/JXInputConfig.h"
#include "PreferenceTestSupport.h"
#include "apps/JXInputPreference/ZVPhrasesText.h"
#include "platform/JXPropertyList.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using preftest::readFile;
using preftest::userFile;
using preftest::utf16;
using preftest::writeFile;

namespace JXInputConfig_test {
namespace {

QVariantMap phrase(const QString& key, const QString& value, const QString& position) {
  return {{QStringLiteral("phraseKey"), key},
          {QStringLiteral("phraseValue"), value},
          {QStringLiteral("phrasePosition"), position}};
}

QString savedPhrases() {
  const QByteArray bytes = readFile(JXInputConfig::phrasesPath());
  if (!bytes.startsWith("\xFF\xFE")) return QStringLiteral("<no UTF-16 mark>");
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

class JXInputConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    QDir(GetUserImPath()).removeRecursively();
    QDir().mkpath(GetUserImPath());
  }
  // The shared configuration goes back to a user without files, so that a
  // phrase file a test left unreadable keeps no later test from saving.
  void TearDown() override {
    QDir(GetUserImPath()).removeRecursively();
    QDir().mkpath(GetUserImPath());
    m_config.loadConfig();
  }
  JXInputConfig& m_config = JXInputConfig::sharedInstance();
};

TEST_F(JXInputConfigTest, PhrasesLoadAsTheEngineWritesThemAndSaveBack) {
  // Engine-written: UTF-16 with CR LF. A negative position switches the
  // feature off; a phrase holding "=" stays whole; a key without a comma
  // (JXInput reads it at position 1) is not listed but kept as it is, and
  // so are the comment and the line after a one-line pair, which JXInput
  // reads as no part of it.
  writeFile(JXInputConfig::phrasesPath(),
            utf16(QStringLiteral("; comment\r\nyx,-3=youxiang@example.com\r\neq,1=a=b=c\r\nnocomma=只有短语\r\n"
                                 "dd,2=第一行\r\n第二行\r\nml,4=\r\n甲\r\n乙\r\n")));
  m_config.loadConfig();
  EXPECT_EQ(m_config.objectForKey(QStringLiteral("PhraseEnabled")).toString(), QStringLiteral("0"));
  const QVariantList phrases = m_config.objectForKey(QStringLiteral("phraseArray")).toList();
  ASSERT_EQ(phrases.size(), 4);
  EXPECT_EQ(phrases[0].toMap(), phrase(QStringLiteral("yx"), QStringLiteral("youxiang@example.com"), "3"));
  EXPECT_EQ(phrases[1].toMap(), phrase(QStringLiteral("eq"), QStringLiteral("a=b=c"), "1"));
  EXPECT_EQ(phrases[2].toMap(), phrase(QStringLiteral("dd"), QStringLiteral("第一行"), "2"));
  EXPECT_EQ(phrases[3].toMap(), phrase(QStringLiteral("ml"), QStringLiteral("甲\n乙"), "4"));
  EXPECT_EQ(m_config.keptPhrases(),
            (QStringList{QStringLiteral("; comment"), QStringLiteral("第二行"), QStringLiteral("nocomma=只有短语")}));

  // Enabled again, the positions are written positive; the phrase with "="
  // comes back whole, the phrase of two lines starts on a line of its own
  // (JXInput reads both lines), the lines that start no entry come first
  // (no phrase of several lines before them takes them in) and the pair
  // without a position after the others, as they were.
  m_config.setObject(QStringLiteral("1"), QStringLiteral("PhraseEnabled"));
  ASSERT_TRUE(m_config.saveConfig(QStringLiteral("phraseArray")));
  EXPECT_EQ(savedPhrases(), QStringLiteral("; comment\n第二行\nyx,3=youxiang@example.com\neq,1=a=b=c\ndd,2=第一行\n"
                                           "ml,4=\n甲\n乙\nnocomma=只有短语\n"));
  m_config.loadConfig();
  EXPECT_EQ(m_config.objectForKey(QStringLiteral("PhraseEnabled")).toString(), QStringLiteral("1"));
  EXPECT_EQ(m_config.objectForKey(QStringLiteral("phraseArray")).toList().value(1).toMap(),
            phrase(QStringLiteral("eq"), QStringLiteral("a=b=c"), "1"));
}

// A phrase file that cannot be read or decoded is an error, never an empty
// list: it is not rewritten (the next edit would otherwise replace every
// phrase with the new row), and it can be told apart from an empty file.
TEST_F(JXInputConfigTest, AnUnreadablePhraseFileIsKeptAsItIs) {
  using Failure = JXInputConfig::ReadFailure;
  QByteArray lone = utf16(QStringLiteral("a,1=甲\r\nlone,1=A"));
  lone.append("\x00\xD8", 2);  // an unpaired surrogate
  lone.append(utf16(QStringLiteral("B\r\n")).mid(2));
  const QString path = JXInputConfig::phrasesPath();
  enum Form { File, Folder, Fifo };
  const struct {
    const char* what;
    QByteArray bytes;  // written as the file, unless a folder or a FIFO
    Form form;
    Failure::Kind kind;
  } cases[] = {
      {"unpaired surrogate", lone, File, Failure::Undecodable},
      {"odd UTF-16", QByteArray("\xFF\xFE\x61\x00\x3D", 5), File, Failure::Undecodable},
      {"a folder", {}, Folder, Failure::Unreadable},
      {"a FIFO (read without blocking)", {}, Fifo, Failure::Unreadable},
  };
  for (const auto& c : cases) {
    QFile::remove(path);
    QDir(path).removeRecursively();
    QDir(JXInputConfig::userPath(QStringLiteral("Backup"))).removeRecursively();
    if (c.form == File) writeFile(path, c.bytes);
    if (c.form == Folder) QDir().mkpath(path);
    if (c.form == Fifo) {
      ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    Failure failure;
    EXPECT_FALSE(JXInputConfig::readText(path, &failure).has_value()) << c.what;
    EXPECT_EQ(failure.kind, c.kind) << c.what;
    EXPECT_FALSE(failure.reason.isEmpty()) << c.what;

    m_config.loadConfig();
    EXPECT_TRUE(m_config.phrasesError().startsWith(path)) << c.what;
    m_config.setObject(QVariantList{phrase(QStringLiteral("new"), QStringLiteral("新"), "1")},
                       QStringLiteral("phraseArray"));
    EXPECT_FALSE(m_config.saveConfig(QStringLiteral("phraseArray"))) << c.what;
    EXPECT_FALSE(m_config.saveError().isEmpty()) << c.what;
    if (c.form == File) {
      EXPECT_EQ(readFile(path), c.bytes) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(JXInputConfig::phrasesBackupPath())) << c.what;
  }
  QFile::remove(path);

  // The file turns bad after a good load: the save still leaves it alone.
  writeFile(path, utf16(QStringLiteral("a,1=甲\r\n")));
  m_config.loadConfig();
  EXPECT_TRUE(m_config.phrasesError().isEmpty());
  writeFile(path, lone);
  EXPECT_FALSE(m_config.saveConfig(QStringLiteral("phraseArray")));
  EXPECT_EQ(readFile(path), lone);

  // Empty and missing are no errors: an empty list, and a missing file is
  // written.
  writeFile(path, QByteArray());
  Failure failure;
  EXPECT_EQ(JXInputConfig::readText(path, &failure), QString());
  QFile::remove(path);
  EXPECT_FALSE(JXInputConfig::readText(path, &failure).has_value());
  EXPECT_EQ(failure.kind, Failure::Missing);
  m_config.loadConfig();
  EXPECT_TRUE(m_config.phrasesError().isEmpty());
  m_config.setObject(QVariantList{phrase(QStringLiteral("a"), QStringLiteral("甲"), "1")},
                     QStringLiteral("phraseArray"));
  EXPECT_TRUE(m_config.saveConfig(QStringLiteral("phraseArray")));

  // A list whose text would not decode again is not written either.
  m_config.setObject(QVariantList{phrase(QStringLiteral("a"), QStringLiteral("A") + QChar(0xDC00), "1")},
                     QStringLiteral("phraseArray"));
  EXPECT_FALSE(m_config.saveConfig(QStringLiteral("phraseArray")));
  EXPECT_EQ(savedPhrases(), QStringLiteral("a,1=甲\n"));
}

// The backup is the file as it was before this run's first save over it:
// the saves after it (one edit on the page makes several) replace only what
// this run wrote, and keep it. A file another writer put there
// meanwhile is kept before it is replaced. One copy, in Backup/.
TEST_F(JXInputConfigTest, TheBackupKeepsTheFileBeforeTheFirstSave) {
  const auto save = [&](const char* trigger) {
    m_config.setObject(QVariantList{phrase(QString::fromLatin1(trigger), QStringLiteral("甲"), "1")},
                       QStringLiteral("phraseArray"));
    return m_config.saveConfig(QStringLiteral("phraseArray"));
  };
  m_config.loadConfig();
  ASSERT_TRUE(save("a"));
  ASSERT_TRUE(save("b"));
  EXPECT_FALSE(QFileInfo::exists(JXInputConfig::phrasesBackupPath()));  // only its own file was replaced

  // The user's file (CR LF, which this program never writes).
  const QByteArray original = utf16(QStringLiteral("u,1=原\r\n"));
  writeFile(JXInputConfig::phrasesPath(), original);
  m_config.loadConfig();
  for (const char* trigger : {"c", "d", "e"}) {
    ASSERT_TRUE(save(trigger));
    EXPECT_EQ(readFile(JXInputConfig::phrasesBackupPath()), original) << trigger;
  }
  const QByteArray other = utf16(QStringLiteral("o,1=另\r\n"));
  writeFile(JXInputConfig::phrasesPath(), other);
  ASSERT_TRUE(save("f"));
  EXPECT_EQ(readFile(JXInputConfig::phrasesBackupPath()), other);
  ASSERT_TRUE(save("g"));
  EXPECT_EQ(readFile(JXInputConfig::phrasesBackupPath()), other);
  EXPECT_EQ(QDir(JXInputConfig::userPath(QStringLiteral("Backup"))).entryList(QDir::Files),
            QStringList{QStringLiteral("Phrases.ini")});
}

TEST_F(JXInputConfigTest, PhrasesTextRules) {
  struct Case {
    const char* what;
    QVariantList phrases;
    bool enabled;
    QString text;
    QStringList refused = {};
  } cases[] = {
      {"off: every position negative",
       {phrase("a", "甲", "1"), phrase("b", "乙", "2")},
       false,
       QStringLiteral("a,-1=甲\nb,-2=乙\n")},
      {"blank trigger or phrase not written",
       {phrase("  ", "甲", "1"), phrase("b", " \n", "2"), phrase("c", "丙", "3")},
       true,
       QStringLiteral("c,3=丙\n")},
      {"same trigger and position: one line, the later phrase",
       {phrase("a", "甲", "1"), phrase("a", "乙", "1"), phrase("a", "丙", "2")},
       true,
       QStringLiteral("a,1=乙\na,2=丙\n")},
      // JXInput skips the blanks after "=", not those of a line of its own,
      // and keeps those at the end.
      {"a phrase as it was entered: blanks at its ends kept",
       {phrase("a", "甲  ", "1"), phrase("b", " 乙", "2")},
       true,
       QStringLiteral("a,1=甲  \nb,2=\n 乙\n")},
      {"a phrase of several lines, a line starting with \";\" or holding \"=\" in it",
       {phrase("ml", "甲\n;乙\nhttps://x.cn/?a=1", "1")},
       true,
       QStringLiteral("ml,1=\n甲\n;乙\nhttps://x.cn/?a=1\n")},
      // JXInput takes 1 to 21 letters for a trigger, and a line of the form
      // "x=" or "x,1=" for the start of another pair: such phrases are not
      // written, and the writer says why.
      {"triggers JXInput does not read, lines it reads as pairs",
       {phrase(" a", "甲", "1"), phrase("\ra", "乙", "1"), phrase(";a", "丙", "1"), phrase("a1", "丁", "1"),
        phrase("a", "戊", "1"), phrase("sig", "Zhang San\nx=1\nTel 123", "2"), phrase("nl", "\n甲", "1"),
        phrase("far", "甲", "40000")},
       true,
       QStringLiteral("a,1=戊\n"),
       {QStringLiteral("缩写“ a”：缩写只能是英文字母，最多21个"),
        QStringLiteral("缩写“\ra”：缩写只能是英文字母，最多21个"),
        QStringLiteral("缩写“;a”：缩写只能是英文字母，最多21个"),
        QStringLiteral("缩写“a1”：缩写只能是英文字母，最多21个"),
        QStringLiteral("缩写“sig”：短语中的一行“x=1”会被读作另一条自定义短语"),
        QStringLiteral("缩写“nl”：自定义短语不能以换行开头"), QStringLiteral("缩写“far”：位置40000超出范围")}},
      // The alert quotes what it names cut to 24 characters (a pair kept
      // whole), so that its lines fit it; what fits is quoted whole.
      {"a long trigger or line is cut in the alert",
       {phrase(QString(300, QLatin1Char('a')), "甲", "1"),
        phrase("sig", QStringLiteral("Zhang San\nx=") + QString(200, QLatin1Char('1')), "1"),
        phrase("emo", QStringLiteral("甲\nx=") + QString(20, QLatin1Char('1')) + QStringLiteral("😀z"), "1"),
        phrase("fit", QStringLiteral("甲\nx=") + QString(22, QLatin1Char('1')), "1")},
       true,
       QStringLiteral("\n"),
       {QStringLiteral("缩写“") + QString(23, QLatin1Char('a')) + QStringLiteral("…”：缩写只能是英文字母，最多21个"),
        QStringLiteral("缩写“sig”：短语中的一行“x=") + QString(21, QLatin1Char('1')) +
            QStringLiteral("…”会被读作另一条自定义短语"),
        QStringLiteral("缩写“emo”：短语中的一行“x=") + QString(20, QLatin1Char('1')) +
            QStringLiteral("…”会被读作另一条自定义短语"),
        QStringLiteral("缩写“fit”：短语中的一行“x=") + QString(22, QLatin1Char('1')) +
            QStringLiteral("”会被读作另一条自定义短语")}},
  };
  for (const Case& c : cases) {
    QStringList refused;
    EXPECT_EQ(ZVPhrasesText(c.phrases, c.enabled, {}, &refused), c.text) << c.what;
    EXPECT_EQ(refused, c.refused) << c.what;
  }
}

// What the page reads from a phrase file it writes back so that the next
// read gives the same phrases: loading and saving again never loses one.
// What it cannot show is written back as it stands: lines that start no
// pair first, the others after the phrases.
TEST_F(JXInputConfigTest, PhrasesTextReadsBackAsWritten) {
  const struct {
    const char* what;
    QByteArray file;
    int phrases;
    QStringList kept;
  } cases[] = {
      // A trigger starting with CR became a comment once the text was
      // trimmed, then one with a space a repeat of the next.
      {"fuzz input: CR and space before triggers",
       QByteArray("\x0d\x3b\x2c\x3d\xd7\x0a\x20\xe5\x2c\x3d\x2c\x0a\xc0\x2c\x3d\x2c", 16),
       0,
       {QStringLiteral("\r;,=") + QChar(0xFFFD), QStringLiteral(" ") + QChar(0xFFFD) + QStringLiteral(",=,"),
        QChar(0xFFFD) + QStringLiteral(",=,")}},
      {"space before the first trigger", "  a,1=X\na,1=Y\nb,2=Z\n", 2, {QStringLiteral("  a,1=X")}},
      {"ideographic space before the first trigger",
       "\xe3\x80\x80"
       "a,1=X\na,1=Y\n",
       1,
       {QStringLiteral("\u3000a,1=X")}},
      {"tab and form feed before triggers",
       "\ta,1=X\n\fb,1=Y\nc,1=Z\n",
       1,
       {QStringLiteral("\fb,1=Y"), QStringLiteral("\ta,1=X")}},
      {"lines after a pair JXInput does not read are lines of their own",
       " a,1=X\nmore\n;note\n\nb,1=Y\n",
       1,
       {QStringLiteral("more"), QStringLiteral(";note"), QStringLiteral(" a,1=X")}},
      {"lines after a one-line pair are no part of it",
       "m,1=a=b\nc\nn,1=;x\ny\no,1=p\nq\n",
       3,
       {QStringLiteral("c"), QStringLiteral("y"), QStringLiteral("q")}},
      {"phrases of several lines with \"=\" inside a line or a first line starting with \";\"",
       "m,1=\nurl?a=b\nc\nn,1=\n;x\ny\n",
       2,
       {}},
      {"CR inside a trigger or a phrase, no comma, an empty trigger",
       "x\ry,1=X\nok,1=O\nm,1=A\rB\nnocomma=N\n,1=E",
       1,
       {QStringLiteral("x\ry,1=X"), QStringLiteral(",1=E"), QStringLiteral("m,1=A\rB"), QStringLiteral("nocomma=N")}},
      {"a later phrase at a trigger and position taken", "a,1=X\na,2=Y\na,1=Z\n", 2, {QStringLiteral("a,1=Z")}},
  };
  for (const auto& c : cases) {
    bool enabled = true;
    QStringList kept;
    const QVariantList read = ZVPhrasesFromText(QString::fromUtf8(c.file), &enabled, &kept);
    EXPECT_EQ(kept, c.kept) << c.what;
    const QString written = ZVPhrasesText(read, enabled, kept);
    bool again = true;
    QStringList keptAgain;
    const QVariantList reread = ZVPhrasesFromText(written, &again, &keptAgain);
    EXPECT_EQ(reread, read) << c.what;
    EXPECT_EQ(keptAgain, kept) << c.what;
    EXPECT_EQ(again, enabled) << c.what;
    EXPECT_EQ(reread.size(), c.phrases) << c.what;
    EXPECT_EQ(ZVPhrasesText(reread, again, keptAgain), written) << c.what;
  }
  EXPECT_EQ(ZVPhrasesText(ZVPhrasesFromText(QStringLiteral("m,1=\nurl?a=b\nc\nn,1=\n;x\ny"), nullptr), true),
            QStringLiteral("m,1=\nurl?a=b\nc\nn,1=\n;x\ny\n"));
  // Only kept pairs: no empty first line.
  EXPECT_EQ(ZVPhrasesText({}, true, {QStringLiteral(" a,1=X")}), QStringLiteral(" a,1=X\n"));
  EXPECT_EQ(ZVPhrasesText({}, true), QStringLiteral("\n"));
}

TEST_F(JXInputConfigTest, EngineWrittenListsGiveDictionariesAndSettings) {
  // UTF-16 with CR LF, as the engine writes them.
  writeFile(userFile(QStringLiteral("scdlist.ini")),
            utf16(QStringLiteral("[version]\r\nver=3\r\n[s1]\r\nid=101\r\nname=成语\r\ntype=1\r\n"
                                 "[s2]\r\nid=102\r\nname=地名\r\ntype=2\r\n")));
  writeFile(userFile(QStringLiteral("scdlist_version.ini")),
            utf16(QStringLiteral("[101]\r\nid=101\r\nscdcitem=2500\r\n")));
  writeFile(userFile(QStringLiteral("env.ini")),
            utf16(QStringLiteral("[Setting]\r\nCurSkinPath=ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457\r\nFuzzy=0\r\n")));
  m_config.loadConfig();

  const QVariantList dicts = m_config.objectForKey(QStringLiteral("jxDictArray")).toList();
  ASSERT_EQ(dicts.size(), 2);
  QVariantMap byId;
  for (const QVariant& d : dicts) byId.insert(d.toMap().value(QStringLiteral("id")).toString(), d);
  const QVariantMap first = byId.value(QStringLiteral("101")).toMap();
  EXPECT_EQ(first.value(QStringLiteral("name")).toString(), QStringLiteral("成语"));
  EXPECT_EQ(first.value(QStringLiteral("phraseCount")).toString(), QStringLiteral("2500"));
  EXPECT_EQ(first.value(QStringLiteral("isEnabled")).toString(), QStringLiteral("yes"));
  EXPECT_FALSE(byId.value(QStringLiteral("102")).toMap().contains(QStringLiteral("phraseCount")));

  const QVariantMap env = m_config.objectForKey(QStringLiteral("encSet")).toMap();
  EXPECT_EQ(env.value(QStringLiteral("CurSkinPath")).toString(),
            QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457"));
  EXPECT_EQ(m_config.objectForKey(QStringLiteral("SkinID")).toString(),
            QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123456"));
  // No phrase file: no list, and custom phrases count as on.
  EXPECT_FALSE(m_config.objectForKey(QStringLiteral("phraseArray")).isValid());
  EXPECT_EQ(m_config.objectForKey(QStringLiteral("PhraseEnabled")).toString(), QStringLiteral("1"));
}

TEST_F(JXInputConfigTest, TextIsReadInTheFirstEncodingThatFits) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"UTF-8", QByteArray("k=中文值\n"), QStringLiteral("k=中文值")},
      {"UTF-8 with its mark and CR LF", QByteArray("\xEF\xBB\xBFk=value\r\n"), QStringLiteral("k=value")},
      {"GB18030", QByteArray("k=\xD6\xD0\xCE\xC4\xD6\xB5\n"), QStringLiteral("k=中文值")},
      {"UTF-16", utf16(QStringLiteral("k=中文值\r\n")), QStringLiteral("k=中文值")},
  };
  for (const Case& c : cases) {
    writeFile(userFile(QStringLiteral("t.ini")), c.bytes);
    EXPECT_EQ(JXInputConfig::readText(userFile(QStringLiteral("t.ini"))).value_or(QStringLiteral("<none>")), c.text)
        << c.what;
  }
  EXPECT_FALSE(JXInputConfig::readText(userFile(QStringLiteral("missing.ini"))).has_value());
}

TEST_F(JXInputConfigTest, SkinListFollowsTheSkinFolder) {
  QVariantList listed;
  for (const char* id : {"kept", "removed", "twice", ""})
    listed << QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)},
                          {QStringLiteral("name"), QString::fromLatin1(id)}};
  ASSERT_TRUE(JXPropertyList::writeFile(userFile(QStringLiteral("skin.plist")),
                                        QVariantMap{{QStringLiteral("SkinArray"), listed}}));
  for (const char* file : {"kept.skn", "twice.skn", "twice.bak", ".hidden", "stranger.skn"})
    writeFile(userFile(QStringLiteral("Skin/") + QString::fromLatin1(file)), "x");
  m_config.loadConfig();
  QStringList ids;
  for (const QVariant& v : m_config.objectForKey(QStringLiteral("SkinArray")).toList())
    ids << v.toMap().value(QStringLiteral("id")).toString();
  ids.sort();
  // The removed skin is gone, the hidden file (empty before its ".")
  // matches nothing, two extensions give the row twice.
  EXPECT_EQ(ids, (QStringList{QStringLiteral("kept"), QStringLiteral("twice"), QStringLiteral("twice")}));

  m_config.setObject(QVariantList{listed[0]}, QStringLiteral("SkinArray"));
  ASSERT_TRUE(m_config.saveConfig(QStringLiteral("SkinArray")));
  EXPECT_EQ(JXInputConfig::skinArray().size(), 1);
}

TEST_F(JXInputConfigTest, SwitchingSymbolsOffNeedsTheList) {
  EXPECT_FALSE(m_config.saveConfig(QStringLiteral("symbolSubsituteArray")));
  EXPECT_FALSE(QFile::exists(userFile(QStringLiteral("symbolSubsitute.plist"))));
  const QVariantList list = {
      QVariantMap{{QStringLiteral("key"), "."}, {QStringLiteral("value"), "。"}, {QStringLiteral("isCheck"), "1"}},
      QVariantMap{{QStringLiteral("key"), ","}, {QStringLiteral("value"), "，"}, {QStringLiteral("isCheck"), true}}};
  ASSERT_TRUE(JXPropertyList::writeFile(userFile(QStringLiteral("symbolSubsitute.plist")), list));
  ASSERT_TRUE(m_config.saveConfig(QStringLiteral("symbolSubsituteArray")));
  const QVariantList saved = JXPropertyList::readArray(userFile(QStringLiteral("symbolSubsitute.plist"))).value();
  ASSERT_EQ(saved.size(), 2);
  for (const QVariant& v : saved) {
    EXPECT_EQ(v.toMap().value(QStringLiteral("isCheck")).toString(), QStringLiteral("0"));
    EXPECT_FALSE(v.toMap().value(QStringLiteral("value")).toString().isEmpty());
  }
  EXPECT_FALSE(m_config.saveConfig(QStringLiteral("encSet")));
}

}  // namespace

}  // namespace JXInputConfig_test
