// The input method's distributed object, started in process as the program
// starts it and called from a second process (a call blocks its caller, so
// a call from this process would wait on its own loop).
#include "apps/JXInput/services/NotifyServer.h"
#include "apps/JXInput/EnHelper/ZVEnConversionEngine.h"
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/tests/JXInputProcessRun.h"
#include "apps/JXInput/tests/JXInputSessionTest.h"
#include "apps/JXInput/tests/JXInputTestClient.h"
#include "apps/JXInput/windows/CandidatesWindow.h"
#include "common/ZVDistributedClient.h"
#include "platform/JXFolders.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXPrivateBus.h"
#include "platform/tests/JXQtGuiTestApp.h"

#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "testsupport/jx_test_support.h"

namespace {

const QString kPeer = QStringLiteral(JX_PLATFORM_PEER);

ZVPyConversionEngine& composition() { return *ConversionEngine::sharedConversionEngine().currentEngine(); }

// Calls `selector` of the server `server` through the peer; empty optional
// when the call failed. This process's loop runs meanwhile (it may serve
// the call).
std::optional<QVariant> callThroughPeer(const QString& server, const QString& selector, const QVariantList& args = {},
                                        QString* error = nullptr) {
  QProcess peer;
  QEventLoop loop;
  QObject::connect(&peer, &QProcess::finished, &loop, &QEventLoop::quit);
  QStringList argv{QStringLiteral("call"), server, selector};
  if (!args.isEmpty()) argv << QString::fromUtf8(JXPropertyList::toXml(args));
  peer.start(kPeer, argv);
  if (!peer.waitForStarted(10000)) return std::nullopt;
  loop.exec();
  const QByteArray out = peer.readAllStandardOutput();
  if (out.startsWith("FAILED\n") && error != nullptr) *error = QString::fromUtf8(out.mid(7)).trimmed();
  if (!out.startsWith("OK\n")) return std::nullopt;
  auto answer = JXPropertyList::fromData(out.mid(3));
  if (!answer) return std::nullopt;
  const QVariantList list = answer->toList();
  return list.isEmpty() ? QVariant() : list.front();
}

class NotifyServerTest : public JXInputSessionTest {
 protected:
  void SetUp() override {
    // Notices and calls stay between this process and its peers.
    ASSERT_TRUE(jxtest::usePrivateSessionBus());
    jxqt::guiApp();
    ASSERT_NO_FATAL_FAILURE(start("notify"));
  }

  // Calls `selector` through the peer; empty optional when the call failed.
  // This process's loop runs meanwhile and serves the call.
  std::optional<QVariant> call(const QString& selector, const QVariantList& args = {}, QString* error = nullptr) {
    return callThroughPeer(JXInputNotifyServerName(name), selector, args, error);
  }
};

TEST_F(NotifyServerTest, PreferenceSetHoldsEveryKeyAsTextOrFont) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  const QString scheme = QStringLiteral("自然 码 双拼");
  auto named = call(QStringLiteral("setSpChemeNameInZevraInput:"), {scheme});
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(*named, QVariant(true));
  ASSERT_TRUE(call(QStringLiteral("setSpUseQuanPinInZevraInput:"), {1}).has_value());
  ASSERT_TRUE(call(QStringLiteral("setCandPageSizeInZevraInput:"), {7}).has_value());

  auto answer = call(QStringLiteral("preferencesInZevraInput"));
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->typeId(), QMetaType::QVariantMap);
  const QVariantMap set = answer->toMap();
  const QStringList& keys = NotifyServer::preferenceKeys();
  ASSERT_EQ(keys.size(), 32);
  QStringList sorted = keys;
  sorted.sort();
  EXPECT_EQ(QStringList(set.keys()), sorted);
  const QStringList fonts = {QStringLiteral("currentFontInCandidatesWindow"),
                             QStringLiteral("defaultFontInCandidatesWindow")};
  const QStringList texts = {QStringLiteral("spChemeName"), QStringLiteral("keyboardSelected")};
  for (const QString& key : keys) {
    const QVariant value = set.value(key);
    if (fonts.contains(key)) {
      const QVariantMap font = value.toMap();
      EXPECT_FALSE(font.value(QStringLiteral("fontName")).toString().isEmpty()) << key.toStdString();
      EXPECT_GT(font.value(QStringLiteral("fontSize")).toDouble(), 0) << key.toStdString();
    } else if (!texts.contains(key)) {
      // Integers and boolean settings travel as decimal text.
      ASSERT_EQ(value.typeId(), QMetaType::QString) << key.toStdString();
      bool ok = false;
      value.toString().toLongLong(&ok);
      EXPECT_TRUE(ok) << key.toStdString() << " = " << value.toString().toStdString();
    }
  }
  EXPECT_EQ(set.value(QStringLiteral("spChemeName")).toString(), scheme);
  EXPECT_EQ(set.value(QStringLiteral("spUseQuanPin")).toString(), QStringLiteral("1"));
  EXPECT_EQ(set.value(QStringLiteral("candPageSize")).toString(), QStringLiteral("7"));
  for (const QString& key : {QStringLiteral("keyCnUseCnSymbol")}) {
    const QString v = set.value(key).toString();
    EXPECT_TRUE(v == QStringLiteral("0") || v == QStringLiteral("1")) << key.toStdString();
  }
  // The in-process set is the same one, with the fonts as font values.
  QVariantMap local = NotifyServer().preferencesInZevraInput();
  for (const QString& key : fonts) {
    ASSERT_EQ(local.value(key).typeId(), QMetaType::QFont) << key.toStdString();
    local[key] = NotifyServer::fontToMap(local.value(key).value<QFont>());
  }
  EXPECT_EQ(local, set);
}

TEST_F(NotifyServerTest, PreferencesMenuItemHandsTheSetWithItsTab) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  std::vector<QVariantMap> launched;
  NotifyServer::setPreferenceLauncherForTesting([&](const QVariantMap& set) { launched.push_back(set); });
  const auto menu = client->menu();
  ASSERT_TRUE(menu);
  int item = -1;
  for (int i = 0; i < menu->size(); ++i)
    if (menu->at(i).enabled && !menu->at(i).separator && menu->at(i).title.contains(QStringLiteral("偏好"))) item = i;
  ASSERT_GE(item, 0);
  ASSERT_TRUE(client->chooseMenuItem(item));
  NotifyServer::setPreferenceLauncherForTesting({});
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].size(), 33);
  EXPECT_EQ(launched[0].value(QStringLiteral("keyPreferenceTab")).toString(), QStringLiteral("0"));
  EXPECT_EQ(launched[0].value(QStringLiteral("currentFontInCandidatesWindow")).typeId(), QMetaType::QFont);
}

TEST_F(NotifyServerTest, FullPinyinSwitchReadsBackAsOneOrZero) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  // The argument is narrowed to a byte before it becomes a boolean.
  const struct {
    int given;
    qint64 read;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {255, 1}, {256, 0}, {-1, 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(call(QStringLiteral("setSpUseQuanPinInZevraInput:"), {c.given}).has_value()) << c.given;
    auto read = call(QStringLiteral("getSpUseQuanPinInZevraInput"));
    ASSERT_TRUE(read.has_value()) << c.given;
    EXPECT_EQ(read->toLongLong(), c.read) << c.given;
  }
}

TEST_F(NotifyServerTest, ConvertsPinyinAndKeepsTheSkinSet) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  auto words = call(QStringLiteral("converPinYinForTest:withMaxCount:"), {QStringLiteral("nihao"), 5});
  ASSERT_TRUE(words.has_value());
  const QVariantList list = words->toList();
  ASSERT_FALSE(list.isEmpty());
  EXPECT_LE(list.size(), 5);
  EXPECT_EQ(list.front().toString(), QStringLiteral("你好"));

  // Setting the skin that is already current stores it again.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(call(QStringLiteral("setDefaultSkinPath:"), {QStringLiteral("skin-42")}).has_value());
    auto skin = call(QStringLiteral("currentSkinPath"));
    ASSERT_TRUE(skin.has_value());
    EXPECT_EQ(skin->toString(), QStringLiteral("skin-42"));
  }
}

TEST_F(NotifyServerTest, ConversionForTestLeavesTheCompositionWhole) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ASSERT_TRUE(client->type("zhongguo"));
  const QStringList before = client->lastPage();
  ASSERT_FALSE(before.isEmpty());
  ASSERT_TRUE(call(QStringLiteral("converPinYinForTest:withMaxCount:"), {QStringLiteral("nihao"), 3}).has_value());
  ASSERT_TRUE(client->type(" "));
  EXPECT_EQ(client->committed, before.front());
}

TEST_F(NotifyServerTest, CallThatCannotBeAnsweredFailsAndServerGoesOn) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  const struct {
    const char* selector;
    QVariantList args;
  } bad[] = {
      {"setCandPageSizeInZevraInput:", {}},
      {"setCandPageSizeInZevraInput:", {QStringLiteral("seven")}},
      {"setDefaultSkinPath:", {}},
      {"setDefaultSkinPath:", {12}},
      {"converPinYinForTest:withMaxCount:", {QStringLiteral("nihao")}},
      {"converPinYinForTest:withMaxCount:", {QStringLiteral("nihao"), -1}},
      {"setCurrentFontInCandidatesWindow:", {QVariantMap{{QStringLiteral("fontSize"), 12}}}},
      {"receiveCloudResult:withRequestHash:fromCache:", {QByteArray("x")}},
      {"noSuchOperation", {}},
  };
  for (const auto& c : bad) EXPECT_FALSE(call(QString::fromLatin1(c.selector), c.args).has_value()) << c.selector;
  auto page = call(QStringLiteral("getCandPageSizeInZevraInput"));
  ASSERT_TRUE(page.has_value());
  EXPECT_GT(page->toLongLong(), 0);
}

TEST_F(NotifyServerTest, ValuesOutsideTheirRangeAreRefusedWithTheReason) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ASSERT_TRUE(call(QStringLiteral("setCandPageSizeInZevraInput:"), {6}).has_value());
  ASSERT_TRUE(call(QStringLiteral("setkeyEnCnSwitchValueInZevraInput:"), {1}).has_value());
  const QString scheme = QStringLiteral("自然码");
  ASSERT_TRUE(call(QStringLiteral("setSpChemeNameInZevraInput:"), {scheme}).has_value());
  const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs: ");
  const struct {
    const char* selector;
    QVariantList args;
    QString reason;
  } refused[] = {
      {"setCandPageSizeInZevraInput:", {0}, QStringLiteral("candPageSize: 0 is outside 1 to 9")},
      {"setCandPageSizeInZevraInput:",
       {qint64(4294967295)},
       QStringLiteral("candPageSize: 4294967295 is outside 1 to 9")},
      {"setkeyEnCnSwitchValueInZevraInput:", {-5}, QStringLiteral("keyEnCnSwitch: -5 is outside 0 to 3")},
      {"setkeyPressValueInZevraInput:", {64}, QStringLiteral("keyPressValue: 64 is outside 0 to 31")},
      {"setPinModeInZevraInput:", {1e300}, QStringLiteral("an integer was expected")},
      {"setSpChemeNameInZevraInput:", {QString(256, u'a')}, QStringLiteral("spChemeName: 256 characters, at most 255")},
      {"setDefaultSkinPath:", {QString(4097, u'/')}, QStringLiteral("skinPath: 4097 characters, at most 4096")},
      // No control character or line or paragraph separator in a name: the
      // engine refuses them, and the call says so.
      {"setSpChemeNameInZevraInput:",
       {QStringLiteral("Zevra\u000b")},
       QStringLiteral("spChemeName: a text without control characters or line breaks was expected")},
      {"setSpChemeNameInZevraInput:",
       {QStringLiteral("Zevra\u0085x")},
       QStringLiteral("spChemeName: a text without control characters or line breaks was expected")},
      {"setSpChemeNameInZevraInput:",
       {QStringLiteral("Zevra\u2028x")},
       QStringLiteral("spChemeName: a text without control characters or line breaks was expected")},
      // An integer setter takes no fraction and no boolean, as it takes no text.
      {"setCandPageSizeInZevraInput:", {3.7}, QStringLiteral("an integer was expected")},
      {"setCandPageSizeInZevraInput:", {true}, QStringLiteral("an integer was expected")},
      {"setkeyEnCnSwitchValueInZevraInput:", {false}, QStringLiteral("an integer was expected")},
      {"setFuzzyCodeInZevraInput:", {0.5}, QStringLiteral("an integer was expected")},
      // Past 2^63 - 1 an integer fits no setter, and is never taken for a
      // negative one.
      {"setFuzzyCodeInZevraInput:", {QVariant::fromValue(quint64(1) << 63)}, QStringLiteral("an integer was expected")},
      {"setCandPageSizeInZevraInput:", {QVariant::fromValue(~quint64(0))}, QStringLiteral("an integer was expected")},
      // The fuzzy pairs are a set of their bits; 0x40 names no pair.
      {"setFuzzyCodeInZevraInput:", {0x40}, QStringLiteral("fuzzyCode: 64 has a bit outside 0xfbf")},
      {"setFuzzyCodeInZevraInput:", {0x1000}, QStringLiteral("fuzzyCode: 4096 is outside 0 to 4031")},
      {"setFuzzyCodeInZevraInput:", {-1}, QStringLiteral("fuzzyCode: -1 is outside 0 to 4031")},
      // A skin is named by its id, never by a path.
      {"setDefaultSkinPath:",
       {QStringLiteral("/dev/zero")},
       QStringLiteral("skinPath: a skin id was expected (1 to 64 of A-Z a-z 0-9 _ { } -)")},
      {"setDefaultSkinPath:",
       {QStringLiteral("../../../../etc/passwd")},
       QStringLiteral("skinPath: a skin id was expected (1 to 64 of A-Z a-z 0-9 _ { } -)")},
      {"setDefaultSkinPath:",
       {QStringLiteral("skin-42\n")},
       QStringLiteral("skinPath: a skin id was expected (1 to 64 of A-Z a-z 0-9 _ { } -)")},
      {"converPinYinForTest:withMaxCount:",
       {QString(64, u'a'), 5},
       QStringLiteral("pinyin: 64 characters, at most 63")},
      {"converPinYinForTest:withMaxCount:",
       {QStringLiteral("ni"), 1001},
       QStringLiteral("maxCount: 1001 is outside 0 to 1000")},
  };
  for (const auto& c : refused) {
    QString error;
    EXPECT_FALSE(call(QString::fromLatin1(c.selector), c.args, &error).has_value()) << c.selector;
    EXPECT_EQ(error, invalid + c.reason) << c.selector;
  }
  // Fonts past 72 points or with an overlong name are refused as well.
  for (const QVariantMap& font :
       {QVariantMap{{QStringLiteral("fontName"), QStringLiteral("Noto Sans")}, {QStringLiteral("fontSize"), 300}},
        QVariantMap{{QStringLiteral("fontName"), QString(257, u'N')}, {QStringLiteral("fontSize"), 14}},
        QVariantMap{{QStringLiteral("fontName"), QStringLiteral("Noto\u000cSans")}, {QStringLiteral("fontSize"), 14}},
        QVariantMap{{QStringLiteral("fontName"), QStringLiteral("Noto\u2029Sans")},
                    {QStringLiteral("fontSize"), 14}}}) {
    for (const char* selector : {"setCurrentFontInCandidatesWindow:", "setCurrentFontInZevraInput:"}) {
      QString error;
      EXPECT_FALSE(call(QString::fromLatin1(selector), {font}, &error).has_value()) << selector;
      EXPECT_TRUE(error.contains(QStringLiteral("6 to 72 points"))) << error.toStdString();
    }
  }
  // Nothing refused was stored.
  EXPECT_EQ(call(QStringLiteral("getCandPageSizeInZevraInput")).value_or(0).toLongLong(), 6);
  EXPECT_EQ(call(QStringLiteral("getkeyEnCnSwitchValueInZevraInput")).value_or(-1).toLongLong(), 1);
  EXPECT_EQ(call(QStringLiteral("getSpChemeNameInZevraInput")).value_or(QString()).toString(), scheme);
  // The ends of a range are taken, and a double that holds a whole number.
  for (const QVariant& size : {QVariant(1), QVariant(9), QVariant(7.0)}) {
    ASSERT_TRUE(call(QStringLiteral("setCandPageSizeInZevraInput:"), {size}).has_value());
    EXPECT_EQ(call(QStringLiteral("getCandPageSizeInZevraInput")).value_or(0).toLongLong(), size.toLongLong());
  }
  ASSERT_TRUE(call(QStringLiteral("setCandPageSizeInZevraInput:"), {5}).has_value());
  // Every set of fuzzy pairs is taken and read back as set.
  for (const int pairs : {0xFBF, 0x5, 0x880, 0}) {
    ASSERT_TRUE(call(QStringLiteral("setFuzzyCodeInZevraInput:"), {pairs}).has_value()) << pairs;
    EXPECT_EQ(call(QStringLiteral("getFuzzyCodeInZevraInput")).value_or(-1).toLongLong(), pairs);
  }
}

// A skin is named by its id over the bus. The settings table's default is
// the id of the skin the system ships (the white built-in one); a folder
// path stored by an earlier version answers that id too, as the candidate
// window shows it.
TEST_F(NotifyServerTest, CurrentSkinPathAnswersTheSkinsId) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  const QString white = QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123456");
  const struct {
    QString stored;
    QString answered;
  } cases[] = {
      {QStringLiteral("/Library/Input Methods/JXInput.app/Contents/Resources/Skins/泽维输入法默认皮肤"), white},
      {JXFolders::userData() + QStringLiteral("/Skin/abc.skn"), white},
      {QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457"), QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457")},
      {QStringLiteral("{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}"),
       QStringLiteral("{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}")},
  };
  for (const auto& c : cases) {
    composition().setCurSkinPath(c.stored);
    EXPECT_EQ(call(QStringLiteral("currentSkinPath")).value_or(QString()).toString(), c.answered);
  }
  // Refused ids leave the stored one.
  ASSERT_FALSE(call(QStringLiteral("setDefaultSkinPath:"), {QStringLiteral("/dev/zero")}).has_value());
  EXPECT_EQ(composition().curSkinPath(), QStringLiteral("{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}"));
  ASSERT_TRUE(call(QStringLiteral("setDefaultSkinPath:"), {white}).has_value());
  EXPECT_EQ(composition().curSkinPath(), white);
}

TEST_F(NotifyServerTest, EnglishCloudAnswersReachTheEnglishHelper) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ZVEnConversionEngine* en = ConversionEngine::sharedConversionEngine().enEngine();
  ASSERT_NE(en, nullptr);
  en->setWordSource([](const QString&, quint32) { return QList<ZVEnConversionEngine::Word>(); });
  en->setCloudSender([](const QString&) { return true; });
  for (const char* c : {"h", "e", "l", "x"}) en->addInput(QString::fromLatin1(c));
  ASSERT_EQ(en->getEnCloudCandStatus(), 10);
  auto word = [](const char* w) { return QVariantMap{{QStringLiteral("word"), QString::fromUtf8(w)}}; };
  const QVariantList answer{word("don't"), word("café"), word("Helxo")};

  // An answer for another input changes nothing; one for this input keeps
  // the plain words.
  ASSERT_TRUE(
      call(QStringLiteral("receiveEngCloudResult:withRequestStr:fromCache:"), {answer, QStringLiteral("hel"), false})
          .has_value());
  EXPECT_EQ(en->getEnCloudCandStatus(), 10);
  ASSERT_TRUE(
      call(QStringLiteral("receiveEngCloudResult:withRequestStr:fromCache:"), {answer, QStringLiteral("helx"), true})
          .has_value());
  EXPECT_EQ(en->getEnCloudCandStatus(), 20);
  ASSERT_EQ(en->candidates().size(), 1);
  EXPECT_EQ(en->candidates().front().value(QStringLiteral("word")), QVariant(QStringLiteral("Helxo")));
  // A failure for this input empties the list.
  ASSERT_TRUE(call(QStringLiteral("receiveEngCloudResultForFail:withRequestStr:"), {QString(), QStringLiteral("helx")})
                  .has_value());
  EXPECT_EQ(en->getEnCloudCandStatus(), 0);
  EXPECT_FALSE(en->hasCandidates());
  // Mistyped arguments fail the call.
  EXPECT_FALSE(call(QStringLiteral("receiveEngCloudResult:withRequestStr:fromCache:"),
                    {QStringLiteral("Helxo"), QStringLiteral("helx"), true})
                   .has_value());
  EXPECT_FALSE(call(QStringLiteral("receiveEngCloudResultForFail:withRequestStr:"), {QString()}).has_value());
  en->clearInput();
  en->setWordSource({});
  en->setCloudSender({});
}

TEST_F(NotifyServerTest, KeyEventHookDrivesAFreshControllerOnASession) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  QStringList actions;
  const quint32 session =
      server->openLocalSession([&](const QString& action, const QVariantList&) { actions << action; });
  server->activate(session, IMKClientState{});
  IMKKeyEvent n;
  n.keyCode = 45;
  n.characters = n.charactersIgnoringModifiers = QStringLiteral("n");
  auto handled = call(QStringLiteral("handleEventForTest:client:"), {n.toMap(), static_cast<qint64>(session)});
  ASSERT_TRUE(handled.has_value());
  EXPECT_EQ(*handled, QVariant(true));
  EXPECT_FALSE(actions.isEmpty());
  // No such session, or no event: a failed call.
  EXPECT_FALSE(call(QStringLiteral("handleEventForTest:client:"), {n.toMap(), 999999}).has_value());
  EXPECT_FALSE(call(QStringLiteral("handleEventForTest:client:"), {QStringLiteral("n"), static_cast<qint64>(session)})
                   .has_value());
  server->closeSession(session);
}

// The page size set through the server, or by the preferences program's
// notice, is the program's own setting: the program started again shows
// pages of that size and answers it.
TEST(NotifyServerRestart, PageSizeHoldsAfterARestart) {
  ASSERT_TRUE(jxtest::usePrivateSessionBus());
  jxqt::guiApp();
  const QString name = QStringLiteral("JXInput_pagesize_%1").arg(QCoreApplication::applicationPid());
  const QString server = JXInputNotifyServerName(name);
  auto pageSize = [&server] {
    return callThroughPeer(server, QStringLiteral("getCandPageSizeInZevraInput")).value_or(0).toLongLong();
  };
  auto restartAndExpect = [&](int size) {
    QProcess program;
    ASSERT_TRUE(jxtest::startJXInput(program, QStringLiteral(JX_INPUT_PROGRAM), name));
    EXPECT_EQ(pageSize(), size);
    JXInputTestClient client(name);
    ASSERT_TRUE(client.open() && client.activate() && client.type("shi"));
    EXPECT_EQ(client.lastPage().size(), size);
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(30000));
  };
  {
    QProcess program;
    ASSERT_TRUE(jxtest::startJXInput(program, QStringLiteral(JX_INPUT_PROGRAM), name));
    ASSERT_TRUE(callThroughPeer(server, QStringLiteral("setCandPageSizeInZevraInput:"), {4}).has_value());
    EXPECT_EQ(pageSize(), 4);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
  }
  restartAndExpect(4);
  {
    QProcess program;
    ASSERT_TRUE(jxtest::startJXInput(program, QStringLiteral(JX_INPUT_PROGRAM), name));
    // As the preferences program posts it (the peer adds a pair "n", which
    // the program ignores).
    QProcess peer;
    peer.start(kPeer, {QStringLiteral("post"), QStringLiteral("kZevraNotifySetPreferencesToJX"), QString(),
                       QStringLiteral("candPageSize"), QStringLiteral("7")});
    ASSERT_TRUE(peer.waitForFinished(10000));
    ASSERT_TRUE(jxqt::spinUntil([&] { return pageSize() == 7; }, 20000));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
  }
  restartAndExpect(7);
}

// Posts the preferences notice as the preferences program posts it: one
// pair, its value a decimal text (the peer adds a pair "n", which the
// program ignores).
bool postAsThePane(const QString& key, const QString& value) {
  QProcess peer;
  peer.start(kPeer, {QStringLiteral("post"), QStringLiteral("kZevraNotifySetPreferencesToJX"), QString(), key, value});
  return peer.waitForFinished(10000) && peer.exitCode() == 0;
}

// Each fuzzy box of the preferences pane changes its own pair in what the
// program offers, at once and after a restart, and the program answers the
// set it holds (what the pane shows). The pane sends the set of pairs as
// the decimal text of their bits: z/zh 1, s/sh 4.
TEST(NotifyServerRestart, FuzzyPairsOfThePaneApplyAtOnceAndAfterARestart) {
  ASSERT_TRUE(jxtest::usePrivateSessionBus());
  jxqt::guiApp();
  const QString name = QStringLiteral("JXInput_fuzzy_%1").arg(QCoreApplication::applicationPid());
  const QString server = JXInputNotifyServerName(name);
  auto held = [&server] {
    return callThroughPeer(server, QStringLiteral("getFuzzyCodeInZevraInput")).value_or(-1).toLongLong();
  };
  // Whether zongguo gives 中国 first and sanghai 上海 first, as "zh|sh".
  auto offered = [&name] {
    JXInputTestClient client(name);
    if (!client.open() || !client.activate()) return std::string("no client");
    std::string out;
    for (const auto& [typed, word] : {std::pair{"zongguo", "中国"}, std::pair{"sanghai", "上海"}}) {
      if (!client.type(typed)) return std::string("no page");
      // A word found through a fuzzy pair shows the syllable typed for it:
      // 中(zhong)国.
      QString first = client.lastPage().value(0);
      first.remove(QRegularExpression(QStringLiteral("\\([a-z]+\\)")));
      out += first == QString::fromUtf8(word) ? "on|" : "off|";
      if (!client.escape()) return std::string("no escape");
    }
    return out;
  };
  const struct {
    const char* sent;  // the pane's text
    const char* expected;
  } steps[] = {
      {"4", "off|on|"},   // s=sh ticked
      {"5", "on|on|"},    // z=zh ticked too
      {"4", "off|on|"},   // z=zh unticked while s=sh stays
      {"1", "on|off|"},   // s=sh unticked, z=zh ticked
      {"0", "off|off|"},  // none
      {"5", "on|on|"},
  };
  {
    QProcess program;
    ASSERT_TRUE(jxtest::startJXInput(program, QStringLiteral(JX_INPUT_PROGRAM), name));
    for (const auto& step : steps) {
      SCOPED_TRACE(step.sent);
      ASSERT_TRUE(postAsThePane(QStringLiteral("fuzzyCode"), QString::fromLatin1(step.sent)));
      const qint64 mask = QByteArray(step.sent).toLongLong();
      ASSERT_TRUE(jxqt::spinUntil([&] { return held() == mask; }, 20000)) << held();
      EXPECT_EQ(offered(), step.expected);
    }
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
  }
  {
    QProcess program;
    QByteArray printed;
    program.setProcessChannelMode(QProcess::MergedChannels);
    ASSERT_TRUE(jxtest::startJXInput(program, QStringLiteral(JX_INPUT_PROGRAM), name, &printed));
    EXPECT_EQ(held(), 5);
    const QVariantMap set =
        callThroughPeer(server, QStringLiteral("preferencesInZevraInput")).value_or(QVariant()).toMap();
    EXPECT_EQ(set.value(QStringLiteral("fuzzyCode")).toString(), QStringLiteral("5"));
    EXPECT_EQ(offered(), "on|on|");
    // Every pair at once, then none again: the next test finds no pair.
    for (const char* sent : {"4031", "0"}) {
      ASSERT_TRUE(postAsThePane(QStringLiteral("fuzzyCode"), QString::fromLatin1(sent)));
      const qint64 mask = QByteArray(sent).toLongLong();
      ASSERT_TRUE(jxqt::spinUntil([&] { return held() == mask; }, 20000)) << sent;
    }
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    printed += program.readAll();
    EXPECT_FALSE(printed.contains("fuzzyCode")) << printed.toStdString();
  }
}

// A page size of 0 stored by another version (the settings read it as 5;
// the bus refuses 0): pages of five, and a digit chooses on them.
TEST_F(NotifyServerTest, AStoredPageSizeOfZeroReadsAsFive) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  composition().settings().setCandPageSize(0);
  ASSERT_TRUE(client->type("shi"));
  const QStringList page = client->lastPage();
  EXPECT_EQ(page.size(), 5);
  ASSERT_TRUE(client->type("2"));
  EXPECT_EQ(client->committed, page.value(1));
  composition().settings().setCandPageSize(5);
}

}  // namespace
