// The controller's key actions and input menu, driven through the test
// client: full-width quote pairs, the highlighted page of a digit choice,
// and the menu's titles, check marks and the Caps Lock switch item.
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVEngineSettings.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "apps/JXInput/tests/JXInputSessionTest.h"
#include "apps/JXInput/tests/JXInputTestClient.h"
#include "common/ZVFolders.h"
#include "common/ZVStatistician.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXQtTestApp.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class KeyActionsTest : public JXInputSessionTest {
 protected:
  void SetUp() override {
    jxqt::app();
    ASSERT_NO_FATAL_FAILURE(start("actions"));
    m_engine = ConversionEngine::sharedConversionEngine().currentEngine();
    m_engine->clearInput();
    ZevraInputController::setEnMode(false);
  }
  void TearDown() override {
    m_engine->clearInput();
    m_engine->setKeyEnCnSwitch(0);
    m_engine->setKeyQuanBanSwitch(1);
    m_engine->setKeyJianFanSwitch(1);
    ZevraInputController::setEnMode(false);
  }
  QStringList inserts() const { return client->log.filter(QRegularExpression(u"^insert:"_qs)); }

  ZVPyConversionEngine* m_engine = nullptr;
};

TEST_F(KeyActionsTest, QuotesAlternateBetweenOpeningAndClosing) {
  m_engine->setChUseCnSymbol(true);
  client->log.clear();
  ASSERT_TRUE(client->type("\"\"\"''"));
  EXPECT_EQ(inserts(), (QStringList{u"insert:“"_qs, u"insert:”"_qs, u"insert:“"_qs, u"insert:‘"_qs, u"insert:’"_qs}));
}

TEST_F(KeyActionsTest, DigitChoosesOnTheHighlightedPage) {
  m_engine->setCandPageSize(5);
  ASSERT_TRUE(client->type("shi"));
  ASSERT_GT(m_engine->candidates().size(), 7);
  ASSERT_TRUE(client->pageDown());
  const QString sixth = m_engine->candidates()[5];
  client->log.clear();
  ASSERT_TRUE(client->type("1"));
  EXPECT_EQ(inserts(), QStringList{u"insert:"_qs + sixth});
}

TEST_F(KeyActionsTest, MenuFollowsTheSwitchSettings) {
  m_engine->setKeyEnCnSwitch(3);
  m_engine->setKeyQuanBanSwitch(0);
  m_engine->setKeyJianFanSwitch(1);
  ZevraInputController::setEnMode(true);
  const auto items = client->menu();
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 7);
  EXPECT_EQ(items->at(0).title, u"英文模式⇪"_qs);
  EXPECT_TRUE(items->at(0).checked);
  EXPECT_FALSE(items->at(0).enabled) << "Caps Lock switches; the item cannot be chosen";
  EXPECT_EQ(items->at(1).title, u"繁体输出⌃⇧F"_qs);
  EXPECT_FALSE(items->at(2).title.endsWith(u"⇧空格键"_qs));
  EXPECT_TRUE(items->at(3).separator);
  EXPECT_EQ(items->at(5).title, u"版本检测"_qs);
  EXPECT_EQ(items->at(6).title, u"意见反馈"_qs);

  m_engine->setKeyEnCnSwitch(0);
  m_engine->setKeyQuanBanSwitch(1);
  const bool wasFanTi = m_engine->isFanTi();
  const auto again = client->menu();
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->at(0).enabled);
  EXPECT_TRUE(again->at(0).title.endsWith(u"⇧"_qs));
  EXPECT_TRUE(again->at(2).title.endsWith(u"⇧空格键"_qs));
  ASSERT_TRUE(client->chooseMenuItem(1));
  EXPECT_NE(m_engine->isFanTi(), wasFanTi);
  m_engine->setFanTiMode();
}

// In a password field the hot keys are the field's: Control+Shift+F and
// E, Control+Period and Shift+Space reach it as typed and switch nothing.
TEST_F(KeyActionsTest, HotKeysInASecureClientAreTheClientsKeys) {
  ZVEngineSettings& settings = m_engine->settings();
  const quint32 emoji = settings.keyEmojiSwitch(), symbols = settings.keyTempCnEnSymbolSwitch();
  const quint32 growl = settings.keyGrowlSwitch();
  settings.setKeyGrowlSwitch(0);  // no mode badge: it would outlive the test
  settings.setKeyEmojiSwitch(1);
  settings.setKeyTempCnEnSymbolSwitch(1);
  m_engine->setKeyJianFanSwitch(1);
  m_engine->setKeyQuanBanSwitch(1);
  constexpr quint32 kCtrlShift = IMKKeyEvent::kControl | IMKKeyEvent::kShift;
  const struct {
    quint16 code;
    const char* chars;
    quint32 flags;
  } hotKeys[] = {
      {3, "F", kCtrlShift}, {14, "E", kCtrlShift}, {47, ".", IMKKeyEvent::kControl}, {49, " ", IMKKeyEvent::kShift}};
  ASSERT_TRUE(client->deactivate());
  client->session().state.secureInput = true;
  ASSERT_TRUE(client->activate());
  const bool fanTi = m_engine->isFanTi(), fullWidth = m_engine->isQuanJiaoMode();
  for (const auto& k : hotKeys)
    EXPECT_EQ(client->typeKey(k.code, QString::fromLatin1(k.chars), k.flags), false) << k.chars;
  EXPECT_EQ(m_engine->isFanTi(), fanTi);
  EXPECT_EQ(m_engine->isQuanJiaoMode(), fullWidth);
  EXPECT_EQ(client->document.text(), QStringLiteral(" "));  // the Control keys type nothing
  // An ordinary field: Control+Shift+F switches the script, and back.
  ASSERT_TRUE(client->deactivate());
  client->session().state.secureInput = false;
  ASSERT_TRUE(client->activate());
  EXPECT_EQ(client->typeKey(3, QStringLiteral("F"), kCtrlShift), true);
  EXPECT_NE(m_engine->isFanTi(), fanTi);
  EXPECT_EQ(client->typeKey(3, QStringLiteral("F"), kCtrlShift), true);
  EXPECT_EQ(m_engine->isFanTi(), fanTi);
  settings.setKeyEmojiSwitch(emoji);
  settings.setKeyTempCnEnSymbolSwitch(symbols);
  settings.setKeyGrowlSwitch(growl);
}

// The client's identifier is kept in the shared pub.dat as the last sender.
// One with control characters (XML text cannot hold them) is kept without
// them, so pub.dat stays a property list every program reads, and the
// client types as any other.
TEST_F(KeyActionsTest, AnIdentifierWithControlsKeepsPubDatReadable) {
  const QString kept = client->session().state.bundleIdentifier;
  const QString pubDat = GetUserImPath() + QStringLiteral("pub.dat");
  struct Case {
    QString identifier, stored;
  };
  const Case cases[] = {{QStringLiteral("a\x0b"
                                        "b"),
                         QStringLiteral("ab")},
                        {QStringLiteral("\x01org.example.\x1f"
                                        "editor\x7f\r\n"),
                         QStringLiteral("org.example.editor\x7f")},
                        {QStringLiteral("org.example.编辑器"), QStringLiteral("org.example.编辑器")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier.toStdString());
    ASSERT_TRUE(client->deactivate());
    client->session().state.bundleIdentifier = c.identifier;
    ASSERT_TRUE(client->activate());
    ZVStatistician::waitForBackgroundWrites();
    QFile file(pubDat);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = JXPropertyList::fromData(file.readAll());
    ASSERT_TRUE(read.has_value()) << "pub.dat is no property list";
    EXPECT_EQ(read->toMap().value(QStringLiteral("lastSender")).toString(), c.stored);
    ASSERT_TRUE(client->type("nihao"));
    EXPECT_FALSE(m_engine->candidates().isEmpty());
    ASSERT_TRUE(client->type(" "));
    EXPECT_FALSE(m_engine->hasInput());
  }
  ASSERT_TRUE(client->deactivate());
  client->session().state.bundleIdentifier = kept;
  ASSERT_TRUE(client->activate());
}

}  // namespace

// A password or PIN field forces English on activation, as the login
// window does; an ordinary field keeps the mode.
TEST(SecureInputTest, PasswordFieldsForceEnglish) {
  jxqt::app();
  const QString name = JXInputTestName("secure");
  std::unique_ptr<IMKServer> server = JXInputStartUp(name);
  ASSERT_TRUE(server);
  for (const bool secure : {false, true}) {
    JXInputTestClient client(name);
    ASSERT_TRUE(client.open());
    ZevraInputController::setEnMode(false);
    client.session().state.secureInput = secure;
    ASSERT_TRUE(client.activate());
    EXPECT_EQ(ZevraInputController::enMode(), secure) << secure;
    ASSERT_TRUE(client.deactivate());
  }
  ZevraInputController::setEnMode(false);
}
