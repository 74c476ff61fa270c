// The real program over fixture files of the earlier input method.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <map>

#include "ConverterFixture.h"
#include "apps/JXDataConvertor/AppConfig.h"
#include "apps/JXDataConvertor/InputEngine/tests/PhraseStoreFixture.h"
#include "apps/JXInputPreference/JXInputConfig.h"

namespace {

using namespace convertertest;

// Character codes of the earlier input method's table: 〇 1, 一 2, 丁 4,
// 七 9 (the characters its shipped table decodes).
const t_bytes c_cnUserWords = jxblocktest::Block({{9, 4}, {4, 9}});

// The files the import may write, relative to the run's root.
const char* const c_targets[] = {"data/JXInput/env.ini",      "data/JXInput/Fuzzy.dat",
                                 "data/JXInput/skin.plist",   "data/JXInput/symbolSubsitute.plist",
                                 "data/JXInput/Phrases.ini",  "data/JXInput/ruzu_usr_v1.bin",
                                 "data/JXInput/ruzu_eng.bin", "data/JXInput/ruzu_ext.bin",
                                 "data/JXInput/scd",          "data/JXInput/Dict/scd.ini"};

QStringList Written(const Converter& c) {
  QStringList out;
  for (const char* t : c_targets)
    if (QFileInfo::exists(c.root() + "/" + t)) out << t;
  return out;
}

QStringList ZcelFiles(const Converter& c) {
  return QDir(c.support() + "/scd").entryList({"*.zcel"}, QDir::Files, QDir::Name);
}

QVariantMap DictEntry(const QString& fileName, const QString& title) {
  return {{"fileName", fileName}, {"title", title}, {"type", "导入"}};
}

TEST(ConverterRun, WithoutAnyEarlierFileItWritesNothing) {
  Converter c("none");
  QString log;
  EXPECT_EQ(c.Run(&log), 0);
  EXPECT_EQ(Written(c), QStringList());
  EXPECT_TRUE(log.contains("      _jxSettingsPath : " + c.settingsSource())) << log.toStdString();
  // A missing source is nothing to say.
  EXPECT_FALSE(log.contains(" not read") || log.contains(" not imported")) << log.toStdString();
}

TEST(ConverterRun, ImportsEverythingInOneRun) {
  Converter c("all");
  // The default symbol list with a curly quote.
  const QVariantList shipped = {QVariantMap{{"key", "..."}, {"value", "……"}, {"isCheck", false}},
                                QVariantMap{{"key", "\u201C"}, {"value", "「"}, {"isCheck", false}}};
  WritePlist(c.resources() + "/symbolSubsitute.plist", shipped);
  const QVariantList skins = {QVariantMap{{"id", "ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457"}, {"name", "黑"}}};
  WritePlist(c.settingsSource(),
             QVariantMap{{"LToN", true},
                         {"RToL", "YES"},
                         {"CandsNum", 7},
                         {"UseFanTiSymbol", true},
                         {"Font", QVariantMap{{"fontName", "文泉驿正黑"}, {"fontSize", 15}}},
                         {"SkinArray", skins},
                         {"DictArray", QVariantList{DictEntry("one.dat", "一"), DictEntry("bad.dat", "坏"),
                                                    DictEntry("three.dat", "三")}}});
  WriteBytes(c.support() + "/Dict/one.dat", jxblocktest::Block({{2, 2}}));
  t_bytes bad = jxblocktest::Block({{4, 9}});
  bad.resize(bad.size() - 3);
  WriteBytes(c.support() + "/Dict/bad.dat", bad);
  WriteBytes(c.support() + "/Dict/three.dat", jxblocktest::Block({{9, 9}, {1, 2}}));
  WriteBytes(c.phraseSource(), phrasestoretest::Store({{u"abc", u"第一个", 2}, {u"abc", u"第二个", 1}}));
  WriteBytes(c.cnSource(), c_cnUserWords);
  WriteBytes(c.enSource(), EnglishBlock({"Hello", "iPad"}));

  QString log;
  ASSERT_EQ(c.Run(&log), 0);

  // env.ini in UTF-16 with its byte-order mark, read by the engine as
  // written.
  const QString envPath = c.support() + "/env.ini";
  ASSERT_TRUE(ReadBytes(envPath).startsWith("\xFF\xFE"));
  for (auto [key, value] : {std::pair{u"FontName", "文泉驿正黑"},
                            {u"FontSize", "15"},
                            {u"PageSize", "7"},
                            {u"MohuYin", "1"},
                            {u"KeyPageUpDown", "31"},
                            {u"keyNotiSwitch", "1"}})
    EXPECT_EQ(jxtest::EngineIniValue(envPath.toStdString(), u"Setting", key), value) << jxtest::Utf8(key);
  const QString fuzzyPath = c.support() + "/Fuzzy.dat";
  EXPECT_TRUE(ReadBytes(fuzzyPath).startsWith(QByteArray("\xFF\xFE[\0F\0", 6)));
  EXPECT_EQ(jxtest::EngineIniValue(fuzzyPath.toStdString(), u"Fuzzy", u"n"), "l");
  EXPECT_EQ(jxtest::EngineIniValue(fuzzyPath.toStdString(), u"Fuzzy", u"l"), "r");
  EXPECT_EQ(Converter::Pairs(fuzzyPath).size(), 2u);
  EXPECT_TRUE(log.contains(" NSUnicodeStringEncoding toFuzzyFilePath : " + fuzzyPath));
  EXPECT_EQ(AppConfig::readDictionary(c.support() + "/skin.plist"), QVariantMap({{"SkinArray", skins}}));
  QVariantMap on = shipped[1].toMap();
  on.insert("isCheck", "1");
  EXPECT_EQ(AppConfig::readArray(c.support() + "/symbolSubsitute.plist"), QVariantList({shipped[0], on}));

  // The phrases, one line each, as the engine's phrase reader reads them.
  const QString phrasesPath = c.support() + "/Phrases.ini";
  EXPECT_TRUE(log.contains("newPhrFilePath : " + phrasesPath));
  EXPECT_TRUE(ReadBytes(phrasesPath).startsWith("\xFF\xFE"));
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(Converter::Pairs(phrasesPath), (std::vector<Pair>{{"abc,2", "第一个"}, {"abc,1", "第二个"}}));
  EXPECT_EQ(jxtest::EnginePhrases(phrasesPath.toStdString()),
            (std::vector<jxtest::t_enginePhrase>{{"abc", "第一个", 2}, {"abc", "第二个", 1}}));

  // The user dictionaries.
  EXPECT_TRUE(QFileInfo(c.support() + "/ruzu_usr_v1.bin").isFile());
  EXPECT_TRUE(QFileInfo(c.support() + "/ruzu_eng.bin").isFile());

  // Two of the three cell dictionaries converted and installed, one build,
  // their file names mapped to the new ids; the damaged one is named.
  EXPECT_EQ(log.count(c.support() + "/Dict/bad.dat not imported: no dictionary that can be converted"), 1)
      << log.toStdString();
  const QStringList zcels = ZcelFiles(c);
  EXPECT_EQ(zcels.size(), 2);
  EXPECT_TRUE(QFileInfo(c.support() + "/ruzu_ext.bin").isFile());
  const auto ids = Converter::Pairs(c.support() + "/Dict/scd.ini");
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_FALSE(ReadBytes(c.support() + "/Dict/scd.ini").startsWith("["));
  const auto list = Converter::Pairs(c.support() + "/scdlist.ini");
  for (const auto& [name, id] : ids) {
    EXPECT_TRUE(name == "one.dat" || name == "three.dat") << name;
    EXPECT_TRUE(zcels.contains(QString::fromStdString(id) + ".zcel")) << id;
    EXPECT_NE(std::find(list.begin(), list.end(), Pair{"id", id}), list.end()) << id << " is not installed";
  }
}

// What the import writes is what the preferences program's store reads:
// env.ini in UTF-16 with a non-ASCII font name, and Phrases.ini.
TEST(ConverterRun, ThePreferencesStoreReadsTheImportBack) {
  // The store reads the per-user folder of its process's environment, found
  // once per process, on its first use: it reads in a process started with
  // the import's folder.
  static const char kImported[] = "JX_TEST_IMPORTED_DATA";
  const QString data = qEnvironmentVariable(kImported);
  if (data.isEmpty()) {
    Converter c("store");
    WritePlist(c.settingsSource(),
               QVariantMap{{"CandsNum", 7}, {"Font", QVariantMap{{"fontName", "文泉驿正黑"}, {"fontSize", 15}}}});
    WriteBytes(c.phraseSource(), phrasestoretest::Store({{u"abc", u"第一个", 2}, {u"abc", u"第二个", 1}}));
    ASSERT_EQ(c.Run(nullptr), 0);
    const std::string folder = (c.root() + "/data").toStdString();
    jxtest::RunsInANewProcessWith({{"XDG_DATA_HOME", folder}, {kImported, folder}});
    return;
  }
  ASSERT_EQ(JXInputConfig::userPath("env.ini"), data + "/JXInput/env.ini");
  const QVariantMap settings = JXInputConfig::dictionaryFromIni();
  EXPECT_EQ(settings.value("FontName").toString(), QStringLiteral("文泉驿正黑"));
  EXPECT_EQ(settings.value("FontSize").toString(), QStringLiteral("15"));
  EXPECT_EQ(settings.value("PageSize").toString(), QStringLiteral("7"));
  bool enabled = true;
  const auto phrases = JXInputConfig::phrasesArr(&enabled);
  ASSERT_TRUE(phrases.has_value());
  EXPECT_TRUE(enabled);
  const QVariantList want = {
      QVariantMap{{"phraseKey", "abc"}, {"phrasePosition", "2"}, {"phraseValue", QStringLiteral("第一个")}},
      QVariantMap{{"phraseKey", "abc"}, {"phrasePosition", "1"}, {"phraseValue", QStringLiteral("第二个")}}};
  EXPECT_EQ(*phrases, want);
}

TEST(ConverterRun, CellDictionariesOfOneFileNameAreInstalledTwice) {
  Converter c("twice");
  WritePlist(c.settingsSource(),
             QVariantMap{{"DictArray", QVariantList{DictEntry("same.dat", "甲"), DictEntry("same.dat", "乙")}}});
  WriteBytes(c.support() + "/Dict/same.dat", jxblocktest::Block({{2, 9}}));
  ASSERT_EQ(c.Run(), 0);
  const QStringList zcels = ZcelFiles(c);
  ASSERT_EQ(zcels.size(), 2);
  // The later id: the one installed last, named last in the install list.
  const auto ids = Converter::Pairs(c.support() + "/Dict/scd.ini");
  ASSERT_EQ(ids.size(), 1u);
  std::vector<std::string> installed;
  for (const auto& [key, value] : Converter::Pairs(c.support() + "/scdlist.ini"))
    if (key == "id") installed.push_back(value);
  ASSERT_EQ(installed.size(), 2u);
  EXPECT_EQ(ids[0], (std::pair<std::string, std::string>{"same.dat", installed[1]}));
}

// Every file below a folder, by its name relative to it, with its bytes.
std::map<QString, QByteArray> Files(const QString& folder) {
  std::map<QString, QByteArray> out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    out[QDir(folder).relativeFilePath(path)] = ReadBytes(path);
  }
  return out;
}

// Over data folders of each length near the engine's bound of 260
// characters for the names it keeps, holding files of the user's: the
// English words and a cell dictionary are imported where their files' whole
// names fit and said not to be where they do not; nothing is written under
// a cut name, and nothing of the user's is deleted or changed (an English
// dictionary holding no word it imports once deleted the whole folder).
TEST(ConverterRun, ADataFolderNearTheBoundKeepsTheUsersFilesAndCutsNoName) {
  constexpr qsizetype c_bound = 260;
  const struct {
    int units;
    bool englishWord;  // else only a word of more than 16 letters, never imported
  } rows[] = {{229, true}, {231, true}, {232, true},  {238, true}, {239, true},  {240, true},
              {246, true}, {250, true}, {250, false}, {251, true}, {251, false}, {252, true}};
  const std::map<QString, QByteArray> mine = {{"keep.txt", "k"},
                                              {"JXInput/mine.txt", "mine"},
                                              {"JXInput/Backup/ruzu_usr_v1_20240101_000000.bin", "old"},
                                              {"JXInput/usrapp/ruzu_usr_v1.abcd.bin", "app"}};
  // The whole names of what an import writes; a cut one ("ruzu", "ruzu_ext.b",
  // ".zvbak") is none of them.
  const QRegularExpression written(
      R"(^JXInput/(env\.ini|ruzu_eng\.bin|ruzu_ext\.bin|(new_)?scdlist(_version)?\.ini|Dict/scd\.ini|scd/L\d+\.zcel)$)");
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.units << (row.englishWord ? " with a word" : " without a word"));
    Converter c("bound", row.units);
    ASSERT_EQ(c.data().size(), row.units) << "the temporary folder leaves no room for the case";
    for (const auto& [name, bytes] : mine) WriteBytes(c.data() + "/" + name, bytes);
    WritePlist(c.settingsSource(), QVariantMap{{"DictArray", QVariantList{DictEntry("one.dat", "一")}}});
    const QString cell = c.support() + "/Dict/one.dat";
    WriteBytes(cell, jxblocktest::Block({{2, 9}}));
    WriteBytes(c.enSource(), EnglishBlock({row.englishWord ? "Hello" : "Abcdefghijklmnopqrstu"}));
    const std::map<QString, QByteArray> before = Files(c.data());
    QString log;
    ASSERT_EQ(c.Run(&log), 0);
    const std::map<QString, QByteArray> after = Files(c.data());
    for (const auto& [name, bytes] : before)
      EXPECT_EQ(after.count(name) != 0 ? after.at(name) : QByteArray("(gone)"), bytes) << name.toStdString();
    for (const auto& [name, bytes] : after)
      if (before.count(name) == 0) {
        EXPECT_TRUE(written.match(name).hasMatch()) << name.toStdString() << "\n" << log.toStdString();
      }

    const QString english = c.support() + "/ruzu_eng.bin";
    if (english.size() < c_bound) {
      EXPECT_EQ(after.count("JXInput/ruzu_eng.bin"), row.englishWord ? 1u : 0u);
      EXPECT_FALSE(log.contains(c.enSource() + " not imported")) << log.toStdString();
    } else {
      EXPECT_EQ(log.count(c.enSource() + " not imported: the path " + english + " is too long"), 1)
          << log.toStdString();
    }

    // The cell dictionary's stored name carries an id of 2 to 11 characters.
    const auto ids = Converter::Pairs(c.support() + "/Dict/scd.ini");
    const QStringList zcels = ZcelFiles(c);
    if (!ids.empty()) {
      ASSERT_EQ(ids.size(), 1u);
      const QString stored = c.support() + "/scd/" + QString::fromStdString(ids[0].second) + ".zcel";
      EXPECT_LT(stored.size(), c_bound);
      EXPECT_TRUE(QFileInfo(stored).isFile());
      const auto listed = Converter::Pairs(c.support() + "/scdlist.ini");
      EXPECT_NE(std::find(listed.begin(), listed.end(), std::pair<std::string, std::string>{"id", ids[0].second}),
                listed.end());
      EXPECT_FALSE(log.contains(cell + " not imported")) << log.toStdString();
    } else {
      EXPECT_EQ(zcels, QStringList());
      EXPECT_EQ(log.count(cell + " not imported: the path " + c.support() + "/scd/L"), 1) << log.toStdString();
    }
    // Every id fits at 229, none at 240.
    if (row.units <= 229 || row.units >= 240) {
      EXPECT_EQ(zcels.size(), row.units <= 229 ? 1 : 0);
    }
  }
}

TEST(ConverterRun, PreferencesWithoutDictionariesBuildNothing) {
  Converter c("nodicts");
  WritePlist(c.settingsSource(), QVariantMap{{"CandsNum", 5}});
  WriteBytes(c.support() + "/Dict/one.dat", jxblocktest::Block({{2, 2}}));
  ASSERT_EQ(c.Run(), 0);
  EXPECT_EQ(Written(c), QStringList{"data/JXInput/env.ini"});
}

TEST(ConverterRun, ArgvRedirectsTheSettingsImport) {
  Converter c("argv");
  const QString elsewhere = c.root() + "/elsewhere/settings.ini";
  const QString skins = c.root() + "/new/deeper/skin.plist";
  WritePlist(c.resources() + "/JXDataConvertor/argv.plist", QVariantMap{{"aimSettingsPath", elsewhere},
                                                                        {"aimSkinsRecordPath", skins},
                                                                        {"imeAppSupportFolder", c.root() + "/engine"}});
  WritePlist(c.settingsSource(), QVariantMap{{"CandsNum", 5}, {"SkinArray", QVariantList{QVariantMap{{"id", "x"}}}}});
  ASSERT_EQ(c.Run(), 0);
  EXPECT_EQ(jxtest::EngineIniValue(elsewhere.toStdString(), u"Setting", u"PageSize"), "5");
  EXPECT_EQ(Written(c), QStringList());
  // Folders made for the targets and the files written are the user's alone.
  const auto mode = [](const QString& path) {
    struct stat st {};
    return ::stat(path.toUtf8().constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  for (const QString& folder : {c.root() + "/new", c.root() + "/new/deeper", c.root() + "/elsewhere"})
    EXPECT_EQ(mode(folder), 0700u) << folder.toStdString();
  for (const QString& file : {skins, elsewhere}) EXPECT_EQ(mode(file), 0600u) << file.toStdString();
}

// The default list as shipped: asked for, its quote rows come out switched
// on and as shipped otherwise.
TEST(ConverterRun, TheShippedSymbolListComesOutWithItsQuotesOn) {
  Converter c("shippedsymbols");
  const QVariantList shipped = AppConfig::readArray(c.resources() + "/symbolSubsitute.plist").value_or(QVariantList());
  ASSERT_FALSE(shipped.isEmpty());
  WritePlist(c.settingsSource(), QVariantMap{{"UseFanTiSymbol", true}});
  ASSERT_EQ(c.Run(), 0);
  const QVariantList written = AppConfig::readArray(c.support() + "/symbolSubsitute.plist").value_or(QVariantList());
  ASSERT_EQ(written.size(), shipped.size());
  QStringList quotesOn;
  for (qsizetype i = 0; i < written.size(); ++i) {
    QVariantMap expected = shipped[i].toMap();
    const QString key = expected.value("key").toString();
    if (!key.isEmpty() && QStringLiteral("\u201C\u201D\u2018\u2019").contains(key)) {
      expected.insert("isCheck", "1");
      quotesOn << key;
    }
    EXPECT_EQ(written[i], QVariant(expected)) << i;
  }
  EXPECT_EQ(quotesOn, (QStringList{"\u201C", "\u201D", "\u2018", "\u2019"}));
}

TEST(ConverterRun, AMissingSymbolListIsReportedAndTheRestImported) {
  Converter c("nosymbols");
  QFile::remove(c.resources() + "/symbolSubsitute.plist");
  WritePlist(c.settingsSource(), QVariantMap{{"UseFanTiSymbol", true}, {"LToN", true}});
  // No desktop notice program on the way: nothing is shown.
  const QString noPrograms = QString::fromStdString(jxtest::MakeTempDir("nopath"));
  QString log;
  ASSERT_EQ(c.Run(&log, noPrograms), 0);
  EXPECT_TRUE(log.contains(" symbolSubsitute.plist not found !")) << log.toStdString();
  EXPECT_EQ(Written(c), (QStringList{"data/JXInput/env.ini", "data/JXInput/Fuzzy.dat"}));
  // An empty default list is missing too.
  WritePlist(c.resources() + "/symbolSubsitute.plist", QVariantList());
  ASSERT_EQ(c.Run(&log, noPrograms), 0);
  EXPECT_TRUE(log.contains(" symbolSubsitute.plist not found !"));
  EXPECT_FALSE(QFileInfo::exists(c.support() + "/symbolSubsitute.plist"));
}

// A line break in an outside value cannot forge rows: such a setting is
// left out alone (the run names it) and the other settings are written; a
// phrase of several lines is left out and the others are written.
TEST(ConverterRun, LineBreaksInOutsideTextWriteNoRows) {
  Converter c("linebreaks");
  WritePlist(c.settingsSource(),
             QVariantMap{{"CandsNum", 7},
                         {"keyBoardLayoutID", "us\nKeyEnCnSwitch=9\nPageSize=2"},
                         {"SkinID", QString(300, u'a')},
                         {"Font", QVariantMap{{"fontName", "Sans\rPageSize=2"}, {"fontSize", 14}}}});
  WriteBytes(c.phraseSource(),
             phrasestoretest::Store({{u"abc", u"一行", 1}, {u"abd", u"两\nxyz,1=行", 2}, {u"abe", u"又\r一行", 3}}));
  QString log;
  ASSERT_EQ(c.Run(&log), 0);
  std::map<std::string, std::string> env;
  for (const auto& [key, value] : Converter::Pairs(c.support() + "/env.ini")) {
    EXPECT_EQ(env.count(key), 0u) << key;  // no row forged over another
    env[key] = value;
  }
  EXPECT_EQ(env["PageSize"], "7");
  EXPECT_EQ(env["KeyEnCnSwitch"], "0");
  EXPECT_EQ(env["KeyboardName"], "com.apple.keylayout.US");
  EXPECT_EQ(env["FontSize"], "14");
  EXPECT_EQ(env.count("FontName"), 0u);
  EXPECT_EQ(env.count("CurSkinPath"), 0u);
  for (const char* why : {"setting left out: KeyboardName: holds a line break", "setting left out: FontName: holds a",
                          "setting left out: CurSkinPath: longer than 256 characters"})
    EXPECT_TRUE(log.contains(why)) << why << "\n" << log.toStdString();
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(Converter::Pairs(c.support() + "/Phrases.ini"), (std::vector<Pair>{{"abc,1", "一行"}}));
  EXPECT_EQ(log.count("phrase left out: the value of \"ab"), 2) << log.toStdString();
}

// Every earlier file is read as a regular file without blocking and within
// a cap that fits it: a FIFO in place of any of them (the user
// dictionaries' side copies included) or an oversized preferences list
// ends only its step, is named in the run's log, and the run goes on.
TEST(ConverterRun, FifosAndOversizedFilesAreRefusedAndNamed) {
  Converter c("fifos");
  const QString sources[] = {c.cnSource(), c.cnSource() + ".zvbak", c.enSource(), c.enSource() + ".zvbak",
                             c.phraseSource()};
  for (const QString& source : sources) {
    QDir().mkpath(QFileInfo(source).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(source).constData(), 0600), 0) << source.toStdString();
  }
  // Two megabytes of <true/>: far more than any preferences list.
  QByteArray many = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
  while (many.size() < (2 << 20)) many += "<true/>";
  many += "</array></plist>";
  WriteBytes(c.settingsSource(), many);
  QString log;
  ASSERT_EQ(c.Run(&log), 0);
  EXPECT_EQ(Written(c), QStringList());
  for (const QString& source : {c.cnSource(), c.enSource()})
    EXPECT_TRUE(log.contains(source + " not imported: not a regular file")) << log.toStdString();
  EXPECT_TRUE(log.contains(c.phraseSource() + " not read: not a regular file")) << log.toStdString();
  EXPECT_EQ(log.count(c.settingsSource() + " not read: larger than the limit"), 1) << log.toStdString();
  // The FIFOs are left where they were.
  for (const QString& source : sources) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(source).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << source.toStdString();
  }
}

TEST(ConverterRun, DamagedSourcesEndTheirStepAndTheRunGoesOn) {
  Converter c("damaged");
  const t_bytes sound = phrasestoretest::Store({{u"abc", u"甲", 1, CPhraseLayout::c_keypadType}, {u"abd", u"乙", 2}});
  t_bytes truncatedBlock = c_cnUserWords;
  truncatedBlock.resize(truncatedBlock.size() - 5);
  WriteBytes(c.cnSource(), truncatedBlock);
  WriteBytes(c.enSource(), t_bytes(424, 0));
  // Each source that is there but cannot be read is named once, with the
  // reason (the settings file is read by two steps).
  const struct {
    QByteArray bytes;
    const char* why;
  } settings[] = {{JXPropertyList::toXml(QVariantList{"LToN"}), "the property list holds no dictionary"},
                  {QByteArray("<?xml <plist"), "not a property list"},
                  {QByteArray("bplist00\xff\xff\xff", 11), "not a property list"}};
  for (const auto& preferences : settings) {
    WriteBytes(c.settingsSource(), preferences.bytes);
    WriteBytes(c.phraseSource(), phrasestoretest::DamagedCopies(sound)[0].second);
    QString log;
    ASSERT_EQ(c.Run(&log), 0);
    EXPECT_EQ(Written(c), QStringList());
    EXPECT_EQ(log.count(c.settingsSource() + " not read: " + preferences.why), 1) << log.toStdString();
    EXPECT_EQ(log.count(c.phraseSource() + " not read: not a phrase store"), 1) << log.toStdString();
    for (const QString& source : {c.cnSource(), c.enSource()})
      EXPECT_EQ(log.count(source + " not imported: "), 1) << log.toStdString();
  }
  // The earlier input method's files are left as they were.
  EXPECT_EQ(ReadBytes(c.settingsSource()), QByteArray("bplist00\xff\xff\xff", 11));
  for (const auto& [name, bytes] : phrasestoretest::DamagedCopies(sound)) {
    WriteBytes(c.phraseSource(), bytes);
    QString log;
    ASSERT_EQ(c.Run(&log), 0) << name;
    EXPECT_FALSE(QFileInfo::exists(c.support() + "/Phrases.ini")) << name;
    EXPECT_TRUE(log.contains(c.phraseSource() + " not read: not a phrase store")) << name << "\n" << log.toStdString();
  }
}

// Over the real system data (when a build has made it): the engine's
// driver, started on the per-user folder the import filled, offers the
// imported user words and custom phrases.
TEST(ConverterRun, TheEngineOffersTheImportedWordsAndPhrases) {
  const QString data = JX_SYSTEM_DATA_DIR;
  if (data.isEmpty() || !QFileInfo::exists(data + "/ruzu_core.bin")) GTEST_SKIP() << "no built system data";
  Converter c("engine");
  // The real resources in place of the fixture's, and the engine's driver
  // beside the program so that it finds them too.
  for (const QString& name : QDir(data).entryList(QDir::Files)) {
    QFile::remove(c.resources() + "/" + name);
    ASSERT_TRUE(QFile::link(data + "/" + name, c.resources() + "/" + name)) << name.toStdString();
  }
  const QString driver = c.root() + "/prefix/bin/ConvertTestor";
  ASSERT_TRUE(QFile::copy(JX_CONVERT_TESTOR, driver));
  QFile(driver).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  WriteBytes(c.cnSource(), c_cnUserWords);  // 七丁, 丁七
  WriteBytes(c.phraseSource(), phrasestoretest::Store({{u"abc", u"第一个", 2}, {u"abc", u"第二个", 1}}));
  WriteBytes(c.enSource(), EnglishBlock({"Zyxwvut"}));
  ASSERT_EQ(c.Run(), 0);
  EXPECT_TRUE(QFileInfo(c.support() + "/ruzu_eng.bin").isFile());

  const auto offers = [&](const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", c.root() + "/home");
    env.insert("XDG_DATA_HOME", c.root() + "/data");
    env.insert("XDG_RUNTIME_DIR", c.root() + "/runtime");
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());  // the driver reads more input from a terminal
    p.start(driver, QStringList{"--user", c.support()} + arguments);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  const QString qiding = offers({"show", "qiding"});
  EXPECT_TRUE(qiding.contains("七丁")) << qiding.toStdString();
  const QString dingqi = offers({"show", "dingqi"});
  EXPECT_TRUE(dingqi.contains("丁七")) << dingqi.toStdString();
  const QString phrases = offers({"phrases", "abc"});
  EXPECT_TRUE(phrases.contains("第一个") && phrases.contains("第二个")) << phrases.toStdString();
}

}  // namespace
