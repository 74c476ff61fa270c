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

class EngineSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    server = JXInputStartUp(JXInputTestName("settings"));
    ASSERT_TRUE(server);
    e = ConversionEngine::sharedConversionEngine().currentEngine();
    ASSERT_NE(e, nullptr);
    e->setEngMode(false);
  }
  void TearDown() override {
    e->setEngMode(false);
    e->setKeyAutoSpaces(0);
    e->setLastCommitType(0);
    e->reSetFanTi();
    e->reSetQuanBanJiao();
  }
  std::unique_ptr<IMKServer> server;
  ZVPyConversionEngine* e = nullptr;
};

TEST_F(EngineSettingsTest, AutomaticSpaceSeparatesChineseAndLatinWords) {
  struct Step {
    const char16_t* text;
    bool space;
  };
  e->setKeyAutoSpaces(1);
  e->setLastCommitType(0);
  const Step steps[] = {
      {u"你好", false}, {u"abc", true},  {u"def", false}, {u"中文", true}, {u"世界", false}, {u"1a", false},
      {u"abc", false},  {u"!中", false}, {u"中", false},  {u"abc", true},  {u"中", true},
  };
  for (const Step& s : steps)
    EXPECT_EQ(e->shouldInsetSpacesWithInsertStr(QString::fromUtf16(s.text)), s.space)
        << QString::fromUtf16(s.text).toStdString();

  e->setKeyAutoSpaces(0);
  e->setLastCommitType(2);
  EXPECT_FALSE(e->shouldInsetSpacesWithInsertStr(u"abc"_qs));
  EXPECT_EQ(e->lastCommitType(), 2) << "left alone while automatic spaces are off";
}

TEST_F(EngineSettingsTest, ChineseCharacterTest) {
  EXPECT_TRUE(ZVPyConversionEngine::isZh(u"abc一"_qs));
  EXPECT_TRUE(ZVPyConversionEngine::isZh(u"龤"_qs));   // U+9FA4, the last one
  EXPECT_FALSE(ZVPyConversionEngine::isZh(u"龥"_qs));  // U+9FA5
  EXPECT_FALSE(ZVPyConversionEngine::isZh(u"，abc"_qs));
}

TEST_F(EngineSettingsTest, TemporarySymbolSwitchFlipsFromTheSetting) {
  e->setChUseCnSymbol(true);
  EXPECT_TRUE(e->isChUseCnMode());
  e->setTempCnEnSymbolState(1);
  EXPECT_FALSE(e->isChUseCnMode());
  e->setTempCnEnSymbolState(1);
  EXPECT_TRUE(e->isChUseCnMode());
  e->setTempCnEnSymbolState(1);
  EXPECT_FALSE(e->isChUseCnMode());
  e->setTempCnEnSymbolState(0);
  EXPECT_TRUE(e->isChUseCnMode()) << "state 0 reads the setting again";
}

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
    e->setModuleName(QString::fromUtf16(c.client));
    EXPECT_EQ(e->capsLockState(c.key), c.state) << QString::fromUtf16(c.client).toStdString() << " " << c.key;
  }
}

TEST_F(EngineSettingsTest, SettingsWrittenToTheSettingsObjectReachTheComposition) {
  const quint32 before = e->settings().keyPressValue();
  e->settings().setKeyPressValue(8 | 2);
  EXPECT_TRUE(e->checkCandPgInput(8));
  EXPECT_TRUE(e->checkCandPgInput(8 | 2));
  EXPECT_FALSE(e->checkCandPgInput(8 | 1));
  e->setKeyPressValue(0);
  EXPECT_EQ(e->settings().mirror().keyPressValue, 0u);
  EXPECT_FALSE(e->checkCandPgInput(8));
  e->settings().setKeyAutoSpaces(1);
  EXPECT_EQ(e->keyAutoSpaces(), 1);
  e->setKeyPressValue(before);
}

TEST_F(EngineSettingsTest, ReturnFlagIsReadOnce) {
  e->setIsCommtiByReturn(true);
  EXPECT_TRUE(e->isCommitByReturn());
  EXPECT_FALSE(e->isCommitByReturn());
}

TEST_F(EngineSettingsTest, PunctuationTableFollowsLanguageScriptAndWidth) {
  e->setEngMode(true);
  if (e->isQuanJiaoMode()) e->setQuanJiaoMode();
  EXPECT_EQ(e->currentSymbolDict(), nullptr) << "English at half width has no table";
  e->setQuanJiaoMode();
  ASSERT_NE(e->currentSymbolDict(), nullptr);
  EXPECT_EQ(e->currentSymbolDict(), &e->engSymbolDict());

  e->setEngMode(false);
  e->setQuanJiaoMode();  // back to half width
  if (e->isFanTi()) e->setFanTiMode();
  const QVariantMap* simplified = e->currentSymbolDict();
  ASSERT_NE(simplified, nullptr);
  EXPECT_EQ(simplified->value(u","_qs).toString(), u"，"_qs);
  EXPECT_EQ(simplified->value(u"\""_qs).toString().size(), 2) << "both halves of the quote pair";

  // The full-width tables carry the digits and letters as well.
  EXPECT_EQ(e->quanJiaoSymbol().value(u"5"_qs).toString(), u"５"_qs);
  EXPECT_EQ(e->engQuanJiaoSymbol().value(u"a"_qs).toString(), u"ａ"_qs);
  EXPECT_TRUE(e->engQuanJiaoChar().contains(u'a'));
}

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
  e->reloadSymbolSub();
  const QVariantMap& table = e->symbolSubDict();
  EXPECT_EQ(table.size(), 2);
  EXPECT_EQ(table.value(u"a"_qs).toString(), u"second"_qs);
  EXPECT_EQ(table.value(u"c"_qs).toString(), u"kept"_qs);
  EXPECT_TRUE(e->isSymbolSub());
  EXPECT_EQ(e->symbolSubCharSet(), (QSet<QChar>{u'a', u'c'}));

  ASSERT_TRUE(JXPropertyList::writeFile(folder + u"/symbolSubsitute.plist"_qs, QVariantList{}));
  e->reloadSymbolSub();
  EXPECT_FALSE(e->isSymbolSub());
}

}  // namespace
