// The composition object's settings side: the automatic space, the
// temporary symbol switch, the read-once Return flag, the punctuation
// tables by mode, and the user's symbol substitutions.
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/tests/JXInputSessionTest.h"
#include "common/ZVFolders.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXQtTestApp.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Fixture over the shared engine that every test in the process uses, which is why TearDown turns
// English mode, automatic spaces and the last commit type back to 0 and calls the two reset
// methods after each test.
class EngineSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    m_server = JXInputStartUp(JXInputTestName("settings"));
    ASSERT_TRUE(m_server);
    m_engine = ConversionEngine::sharedConversionEngine().currentEngine();
    ASSERT_NE(m_engine, nullptr);
    m_engine->setEngMode(false);
  }
  void TearDown() override {
    m_engine->setEngMode(false);
    m_engine->setKeyAutoSpaces(0);
    m_engine->setLastCommitType(0);
    m_engine->reSetFanTi();
    m_engine->reSetQuanBanJiao();
  }
  std::unique_ptr<IMKServer> m_server;
  ZVPyConversionEngine* m_engine = nullptr;
};

TEST_F(EngineSettingsTest, AutomaticSpaceSeparatesChineseAndLatinWords) {
  struct Step {
    const char16_t* text;
    bool space;
  };
  // With automatic spaces on, each call compares the text with the one before it. A space is
  // expected only where Chinese and Latin words meet: 你好 then abc gives a space, and abc then def
  // does not. Text starting with a digit or punctuation (1a, !中) gets no space, and neither does
  // the word after it.
  m_engine->setKeyAutoSpaces(1);
  m_engine->setLastCommitType(0);
  const Step steps[] = {
      {u"你好", false}, {u"abc", true},  {u"def", false}, {u"中文", true}, {u"世界", false}, {u"1a", false},
      {u"abc", false},  {u"!中", false}, {u"中", false},  {u"abc", true},  {u"中", true},
  };
  for (const Step& s : steps)
    EXPECT_EQ(m_engine->shouldInsetSpacesWithInsertStr(QString::fromUtf16(s.text)), s.space)
        << QString::fromUtf16(s.text).toStdString();

  // With automatic spaces off, the call answers false and leaves the last commit type as it was
  // set.
  m_engine->setKeyAutoSpaces(0);
  m_engine->setLastCommitType(2);
  EXPECT_FALSE(m_engine->shouldInsetSpacesWithInsertStr(u"abc"_qs));
  EXPECT_EQ(m_engine->lastCommitType(), 2) << "left alone while automatic spaces are off";
}

// A single character between 一 and U+9FA4 anywhere in the text is enough, as "abc一" shows. U+9FA5
// and the full-width comma fall outside that range.
TEST_F(EngineSettingsTest, ChineseCharacterTest) {
  EXPECT_TRUE(ZVPyConversionEngine::isZh(u"abc一"_qs));
  EXPECT_TRUE(ZVPyConversionEngine::isZh(u"龤"_qs));   // U+9FA4, the last one
  EXPECT_FALSE(ZVPyConversionEngine::isZh(u"龥"_qs));  // U+9FA5
  EXPECT_FALSE(ZVPyConversionEngine::isZh(u"，abc"_qs));
}

// Each state of 1 inverts the current answer relative to the setting (true, false, true, false). A
// state of 0 drops the temporary switch and reports the setting again.
TEST_F(EngineSettingsTest, TemporarySymbolSwitchFlipsFromTheSetting) {
  m_engine->setChUseCnSymbol(true);
  EXPECT_TRUE(m_engine->isChUseCnMode());
  m_engine->setTempCnEnSymbolState(1);
  EXPECT_FALSE(m_engine->isChUseCnMode());
  m_engine->setTempCnEnSymbolState(1);
  EXPECT_TRUE(m_engine->isChUseCnMode());
  m_engine->setTempCnEnSymbolState(1);
  EXPECT_FALSE(m_engine->isChUseCnMode());
  m_engine->setTempCnEnSymbolState(0);
  EXPECT_TRUE(m_engine->isChUseCnMode()) << "state 0 reads the setting again";
}

// The given key state is passed through for ordinary clients. An empty client name, the login
// window and the security agent always report false.
TEST_F(EngineSettingsTest, CapsLockStateIsTheKeyStateGivenExceptForTheLoginClients) {
  struct Case {
    const char16_t* client;
    bool key;
    bool state;
  };
  const Case cases[] = {
      {u"org.example.editor", true, true},     {u"org.example.editor", false, false},     {u"", true, false},
      {u"com.apple.loginwindow", true, false}, {u"com.apple.SecurityAgent", true, false},
  };
  for (const Case& c : cases) {
    m_engine->setModuleName(QString::fromUtf16(c.client));
    EXPECT_EQ(m_engine->capsLockState(c.key), c.state) << QString::fromUtf16(c.client).toStdString() << " " << c.key;
  }
}

// The settings object and the engine share one value. A write through settings() is seen by the
// engine, and the engine's setter shows up in the mirror. checkCandPgInput is true only when every
// asked bit is set: with 8|2, asking for 8 or 8|2 passes and 8|1 fails.
TEST_F(EngineSettingsTest, SettingsWrittenToTheSettingsObjectReachTheComposition) {
  const quint32 before = m_engine->settings().keyPressValue();
  m_engine->settings().setKeyPressValue(8 | 2);
  EXPECT_TRUE(m_engine->checkCandPgInput(8));
  EXPECT_TRUE(m_engine->checkCandPgInput(8 | 2));
  EXPECT_FALSE(m_engine->checkCandPgInput(8 | 1));
  m_engine->setKeyPressValue(0);
  EXPECT_EQ(m_engine->settings().mirror().keyPressValue, 0u);
  EXPECT_FALSE(m_engine->checkCandPgInput(8));
  m_engine->settings().setKeyAutoSpaces(1);
  EXPECT_EQ(m_engine->keyAutoSpaces(), 1);
  m_engine->setKeyPressValue(before);
}

// The flag is cleared by the first read, so a second call without a new set answers false.
TEST_F(EngineSettingsTest, ReturnFlagIsReadOnce) {
  m_engine->setIsCommtiByReturn(true);
  EXPECT_TRUE(m_engine->isCommitByReturn());
  EXPECT_FALSE(m_engine->isCommitByReturn());
}

// setQuanJiaoMode and setFanTiMode toggle, so each is called only when the current state differs.
// English at half width has no table, English at full width uses engSymbolDict, and simplified
// Chinese at half width maps "," to "，".
TEST_F(EngineSettingsTest, PunctuationTableFollowsLanguageScriptAndWidth) {
  m_engine->setEngMode(true);
  if (m_engine->isQuanJiaoMode()) m_engine->setQuanJiaoMode();
  EXPECT_EQ(m_engine->currentSymbolDict(), nullptr) << "English at half width has no table";
  m_engine->setQuanJiaoMode();
  ASSERT_NE(m_engine->currentSymbolDict(), nullptr);
  EXPECT_EQ(m_engine->currentSymbolDict(), &m_engine->engSymbolDict());

  m_engine->setEngMode(false);
  m_engine->setQuanJiaoMode();  // back to half width
  if (m_engine->isFanTi()) m_engine->setFanTiMode();
  const QVariantMap* simplified = m_engine->currentSymbolDict();
  ASSERT_NE(simplified, nullptr);
  EXPECT_EQ(simplified->value(u","_qs).toString(), u"，"_qs);
  EXPECT_EQ(simplified->value(u"\""_qs).toString().size(), 2) << "both halves of the quote pair";

  // The full-width tables carry the digits and letters as well.
  EXPECT_EQ(m_engine->quanJiaoSymbol().value(u"5"_qs).toString(), u"５"_qs);
  EXPECT_EQ(m_engine->engQuanJiaoSymbol().value(u"a"_qs).toString(), u"ａ"_qs);
  EXPECT_TRUE(m_engine->engQuanJiaoChar().contains(u'a'));
}

// Only checked items enter the table. For a repeated key the later checked item wins: a becomes
// second, and c becomes kept even though the unchecked third came first. The character set holds
// the table's keys, and an empty file switches substitution off.
TEST_F(EngineSettingsTest, CheckedSubstitutionsOnlyAndTheLaterOneWins) {
  auto item = [](const char16_t* key, const char16_t* value, bool checked) {
    return QVariantMap{
        {u"key"_qs, QString::fromUtf16(key)}, {u"value"_qs, QString::fromUtf16(value)}, {u"isCheck"_qs, checked}};
  };
  const QString folder = ZVGetUserLibAppSupportFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(JXPropertyList::writeFile(
      folder + u"/symbolSubsitute.plist"_qs,
      QVariantList{item(u"a", u"first", true), item(u"b", u"unused", false), item(u"a", u"second", true),
                   item(u"c", u"third", false), item(u"c", u"kept", true)}));
  m_engine->reloadSymbolSub();
  const QVariantMap& table = m_engine->symbolSubDict();
  EXPECT_EQ(table.size(), 2);
  EXPECT_EQ(table.value(u"a"_qs).toString(), u"second"_qs);
  EXPECT_EQ(table.value(u"c"_qs).toString(), u"kept"_qs);
  EXPECT_TRUE(m_engine->isSymbolSub());
  EXPECT_EQ(m_engine->symbolSubCharSet(), (QSet<QChar>{u'a', u'c'}));

  ASSERT_TRUE(JXPropertyList::writeFile(folder + u"/symbolSubsitute.plist"_qs, QVariantList{}));
  m_engine->reloadSymbolSub();
  EXPECT_FALSE(m_engine->isSymbolSub());
}

}  // namespace
