/*
 * Tests AppConfig over three temporary folders: the paths its getters derive from the resources,
 * support and preferences folders, the overrides read from JXDataConvertor/argv.plist under the
 * resources folder, and the cell dictionary list read from the settings file. Each test installs a
 * message handler that gathers every logged line into g_log, so the start-up lines and warnings
 * can be checked in order. Tests write their fixture files before calling Make, then read the
 * result through the getters.
 */
#include "apps/JXDataConvertor/AppConfig.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include "ConverterFixture.h"

namespace {

using namespace convertertest;

// Every logged message of the running test, in order; SetUp clears it so no earlier test's lines
// remain.
QStringList g_log;

void Collect(QtMsgType, const QMessageLogContext&, const QString& message) { g_log.append(message); }

class AppConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = QString::fromStdString(jxtest::MakeTempDir("config"));
    g_log.clear();
    // The previous handler is kept so TearDown can restore it; without that, output from later
    // tests would keep landing in g_log.
    m_previous = qInstallMessageHandler(Collect);
  }
  void TearDown() override { qInstallMessageHandler(m_previous); }

  QString resources() const { return m_root + "/res"; }
  QString support() const { return m_root + "/support"; }
  QString preferences() const { return m_root + "/prefs"; }
  // Builds a fresh AppConfig on each call, so a test can rewrite argv.plist and call Make again.
  AppConfig Make() const { return AppConfig(resources(), support(), preferences()); }

  QString m_root;
  QtMessageHandler m_previous = nullptr;
};

TEST_F(AppConfigTest, PathsFollowTheThreeFolders) {
  const AppConfig c = Make();
  const QString r = resources(), s = support(), p = preferences();
  const std::pair<QString, QString> expected[] = {
      {c.imeAppResourcesPath(), r},
      {c.imeAppSupportFolder(), s},
      {c.stdSymbolSubsitutePath(), r + "/symbolSubsitute.plist"},
      {c.jxCnUserDictPath(), p + "/com.kelvane.inputmethod.JXInput.cn_dict_user"},
      {c.jxEnUserDictPath(), p + "/com.kelvane.inputmethod.JXInput.en_dict_user"},
      {c.jxSettingsPath(), p + "/com.kelvane.inputmethod.JXInput.plist"},
      {c.jxCellDictsFolder(), s + "/Dict"},
      {c.jxPhrasesPath(), s + "/Dict/speccandpy.dic"},
      {c.ruzuPyPath(), r + "/ruzu_py.bin"},
      {c.aimCnUserDictPath(), s + "/ruzu_usr_v1.bin"},
      {c.aimEnUserDictPath(), s + "/ruzu_eng.bin"},
      {c.aimCellDictsFolder(), s + "/scd"},
      {c.aimPhrasesPath(), s + "/Phrases.ini"},
      {c.aimSettingsPath(), s + "/env.ini"},
      {c.aimFuzzyFilePath(), s + "/Fuzzy.dat"},
      {c.aimSkinsRecordPath(), s + "/skin.plist"},
      {c.aimSymbolSubsitutePath(), s + "/symbolSubsitute.plist"},
  };
  // The 17 names match the 17 rows above, one row per property.
  EXPECT_EQ(AppConfig::propertyNames().size(), 17);
  for (const auto& [got, want] : expected) EXPECT_EQ(got, want);
  // The five start-up lines.
  ASSERT_EQ(g_log.size(), 5);
  // Each start-up line is the member name with a leading underscore, then " : " and its value;
  // shorter names are padded with leading spaces.
  EXPECT_EQ(g_log[0], " _imeAppSupportFolder : " + s);
  EXPECT_EQ(g_log[3], "      _jxSettingsPath : " + p + "/com.kelvane.inputmethod.JXInput.plist");
  EXPECT_EQ(g_log[4], " _stdSymbolSubsitutePath : " + r + "/symbolSubsitute.plist");
}

TEST_F(AppConfigTest, ArgvOverridesKeyByKey) {
  // Keys are applied in order; the unknown key and the number come first.
  WritePlist(resources() + "/JXDataConvertor/argv.plist", QVariantMap{{"aaNoSuchPath", "/x"},
                                                                      {"aimFuzzyFilePath", 42},
                                                                      {"aimPhrasesPath", QVariantList{"/y"}},
                                                                      {"aimSettingsPath", "/elsewhere/env.ini"},
                                                                      {"imeAppSupportFolder", "/other"}});
  // Expected warnings: the unknown key, the number 42 and the one-element list are each logged and
  // skipped, while the two string values replace the defaults.
  const AppConfig c = Make();
  EXPECT_EQ(c.aimSettingsPath(), "/elsewhere/env.ini");
  EXPECT_EQ(c.imeAppSupportFolder(), "/other");
  // Moving the support folder moves no target; values that are no text
  // change nothing.
  EXPECT_EQ(c.aimCnUserDictPath(), support() + "/ruzu_usr_v1.bin");
  EXPECT_EQ(c.jxPhrasesPath(), support() + "/Dict/speccandpy.dic");
  EXPECT_EQ(c.aimFuzzyFilePath(), support() + "/Fuzzy.dat");
  EXPECT_EQ(c.aimPhrasesPath(), support() + "/Phrases.ini");
  ASSERT_GE(g_log.size(), 3);
  EXPECT_EQ(g_log[0], " don't have the property named 'aaNoSuchPath'");
  EXPECT_EQ(g_log[1], " don't have the property named 'aimFuzzyFilePath'");
  EXPECT_EQ(g_log[2], " don't have the property named 'aimPhrasesPath'");
  // The start-up lines come after the three warnings, and this one already shows the overridden
  // folder.
  EXPECT_EQ(g_log[3], " _imeAppSupportFolder : /other");
}

TEST_F(AppConfigTest, ArgvThatIsNoDictionaryOverridesNothing) {
  // A property list whose root is an array, and a file cut off after "<plist", both leave every
  // default in place.
  for (const QByteArray& bytes : {JXPropertyList::toXml(QVariantList{"aimSettingsPath", "/x"}), QByteArray("<plist")}) {
    WriteBytes(resources() + "/JXDataConvertor/argv.plist", bytes);
    EXPECT_EQ(Make().aimSettingsPath(), support() + "/env.ini");
  }
}

TEST_F(AppConfigTest, CellDictionariesAreFoundInTheDictFolderOrTheResources) {
  const AppConfig c = Make();
  // With no settings file the result is no value at all, not an empty list.
  EXPECT_FALSE(c.jxCellDictInfos().has_value());  // no preferences
  WriteBytes(support() + "/Dict/mine.dat", QByteArray("x"));
  WriteBytes(support() + "/Dict/both.dat", QByteArray("x"));
  WriteBytes(resources() + "/both.dat", QByteArray("x"));
  WriteBytes(resources() + "/shipped.dat", QByteArray("x"));
  // Six entries: the missing file, the bare string and the map without fileName are dropped, and
  // the other three keep their order. A file is looked for first in the support Dict folder and
  // then in the resources folder, so both.dat resolves to Dict.
  WritePlist(
      c.jxSettingsPath(),
      QVariantMap{{"DictArray", QVariantList{QVariantMap{{"fileName", "mine.dat"}, {"title", "我的"}, {"type", "t1"}},
                                             QVariantMap{{"fileName", "gone.dat"}, {"title", "无"}},
                                             QVariantMap{{"fileName", "shipped.dat"}, {"title", "带"}},
                                             "not a dictionary", QVariantMap{{"title", "no file name"}},
                                             QVariantMap{{"fileName", "both.dat"}, {"type", "t3"}}}}});
  const auto infos = c.jxCellDictInfos();
  ASSERT_TRUE(infos.has_value());
  ASSERT_EQ(infos->size(), 3u);
  EXPECT_EQ((*infos)[0].path, support() + "/Dict/mine.dat");
  EXPECT_EQ((*infos)[0].name, "我的");
  EXPECT_EQ((*infos)[0].type, "t1");
  EXPECT_EQ((*infos)[1].path, resources() + "/shipped.dat");
  EXPECT_EQ((*infos)[2].path, support() + "/Dict/both.dat");
  EXPECT_EQ((*infos)[2].type, "t3");
  // Nothing found, an empty list, no list: no result.
  for (const QVariantMap& prefs :
       {QVariantMap{{"DictArray", QVariantList{QVariantMap{{"fileName", "gone.dat"}}}}},
        QVariantMap{{"DictArray", QVariantList{}}}, QVariantMap{{"DictArray", "mine.dat"}}, QVariantMap{}}) {
    WritePlist(c.jxSettingsPath(), prefs);
    EXPECT_FALSE(c.jxCellDictInfos().has_value());
  }
}

}  // namespace
