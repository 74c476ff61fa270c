// The input-method server driven by the test client over the real bus
// transport, with the echo controller.
#include "platform/imk/IMKServer.h"
#include "IMKEchoController.h"
#include "platform/imk/IMKDocument.h"
#include "platform/imk/IMKRecordingClient.h"
#include "platform/imk/terminal/IMKTerminalKeys.h"
#include "platform/tests/JXQtTestApp.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

namespace {

class IMKServerTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    // Parallel test processes share the bus: a connection name of our own.
    m_name = QStringLiteral("JXInput_test_%1").arg(QCoreApplication::applicationPid());
    m_server = std::make_unique<IMKServer>(m_name, QStringLiteral("com.kelvane.inputmethod.JXInput"),
                                           [this](IMKServer& s, IMKTextClient& c) {
                                             auto controller = std::make_unique<IMKEchoController>(s, c);
                                             m_controllers.push_back(controller.get());
                                             m_clients.push_back(&c);
                                             return controller;
                                           });
    ASSERT_TRUE(m_server->start());
  }

  QString m_name;
  std::unique_ptr<IMKServer> m_server;
  std::vector<IMKEchoController*> m_controllers;
  std::vector<IMKTextClient*> m_clients;
};

TEST_F(IMKServerTest, TypingGivesMarkedTextCandidatesAndInsertion) {
  IMKRecordingClient client(m_name);
  ASSERT_TRUE(client.open());
  ASSERT_TRUE(client.activate());
  EXPECT_EQ(client.typeKey(45, QStringLiteral("n")), true);
  EXPECT_EQ(client.typeKey(34, QStringLiteral("i")), true);
  EXPECT_EQ(client.log, (QStringList{QStringLiteral("marked:n@1,0"), QStringLiteral("candidates:N|[n]#0"),
                                     QStringLiteral("marked:ni@2,0"), QStringLiteral("candidates:NI|[ni]#0")}));
  client.log.clear();
  EXPECT_EQ(client.typeKey(19, QStringLiteral("2")), true);
  EXPECT_EQ(client.log, (QStringList{QStringLiteral("insert:[ni]"), QStringLiteral("marked:@0,0"),
                                     QStringLiteral("candidates:#-1")}));
  // Without a composition keys go back to the application.
  EXPECT_EQ(client.typeKey(49, QStringLiteral(" ")), false);
  EXPECT_EQ(client.typeKey(8, QStringLiteral("c"), IMKKeyEvent::kCommand), false);
  EXPECT_EQ(client.committed, QStringLiteral("[ni]"));
}

TEST_F(IMKServerTest, LoneShiftTapIsSeenAndASpoiledOneIsNot) {
  IMKRecordingClient client(m_name);
  ASSERT_TRUE(client.open());
  client.typeKey(45, QStringLiteral("n"));
  client.log.clear();
  // Press and release Shift alone: the controller commits and switches.
  EXPECT_EQ(client.tapModifier(IMKKeyEvent::kShift), false);
  EXPECT_EQ(client.log,
            (QStringList{QStringLiteral("insert:n"), QStringLiteral("marked:@0,0"), QStringLiteral("candidates:#-1")}));
  ASSERT_EQ(m_controllers.size(), 1u);
  EXPECT_TRUE(m_controllers[0]->englishMode());
  EXPECT_EQ(client.typeKey(0, QStringLiteral("a")), false);  // English: the application types

  // Shift held while a key is typed is no tap.
  IMKKeyEvent shift;
  shift.type = IMKKeyEvent::kFlagsChanged;
  shift.modifierFlags = IMKKeyEvent::kShift;
  client.send(shift);
  client.typeKey(0, QStringLiteral("A"), IMKKeyEvent::kShift);
  shift.modifierFlags = 0;
  client.send(shift);
  EXPECT_TRUE(m_controllers[0]->englishMode());
}

TEST_F(IMKServerTest, ClientStateIsAnsweredFromThePushedCopyInPoints) {
  IMKRecordingClient client(m_name);
  ASSERT_TRUE(client.open());
  IMKClientState& st = client.session().state;
  st.bundleIdentifier = QStringLiteral("org.gnome.TextEditor");
  st.caretPixels = {200, 100, 4, 40};  // top-left origin, device pixels
  st.screenHeight = 2160;
  st.devicePixelRatio = 2;
  st.selectedRange = {7, 3};
  st.acceptsInsertion = false;
  ASSERT_TRUE(client.activate());
  ASSERT_EQ(m_clients.size(), 1u);
  EXPECT_EQ(m_clients[0]->windowLevel(), 0);  // normal unless the client reports one
  st.windowLevel = 2147483640;
  ASSERT_TRUE(client.activate());
  EXPECT_EQ(m_clients[0]->windowLevel(), 2147483640);
  EXPECT_EQ(m_clients[0]->bundleIdentifier(), QStringLiteral("org.gnome.TextEditor"));
  EXPECT_EQ(m_clients[0]->selectedRange(), (IMKRange{7, 3}));
  EXPECT_EQ(m_clients[0]->caretRect(), (IMKRect{100, 1010, 2, 20}));  // bottom-left origin, points
  EXPECT_FALSE(m_clients[0]->acceptsInsertion());
  // A client that refuses insertion gets no text.
  client.typeKey(45, QStringLiteral("n"));
  client.typeKey(36, QStringLiteral("\r"));
  EXPECT_TRUE(client.committed.isEmpty());
}

TEST_F(IMKServerTest, SessionsAreSeparateAndEndWithTheirClient) {
  auto first = std::make_unique<IMKRecordingClient>(m_name);
  IMKRecordingClient second(m_name);
  ASSERT_TRUE(first->open());
  ASSERT_TRUE(second.open());
  EXPECT_EQ(m_server->sessionCount(), 2u);
  first->typeKey(45, QStringLiteral("n"));
  EXPECT_TRUE(second.log.isEmpty());  // the other session saw nothing
  EXPECT_EQ(second.typeKey(0, QStringLiteral("a")), true);
  EXPECT_EQ(second.markedText, QStringLiteral("a"));
  EXPECT_EQ(first->markedText, QStringLiteral("n"));

  first.reset();  // closes its session and leaves the bus
  EXPECT_TRUE(jxqt::spinUntil([&] { return m_server->sessionCount() == 1; }));
}

TEST_F(IMKServerTest, MenuComesBackAndItsActionsRun) {
  IMKRecordingClient client(m_name);
  ASSERT_TRUE(client.open());
  auto items = client.menu();
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 3);
  EXPECT_EQ((*items)[0].title, QStringLiteral("English mode"));
  EXPECT_FALSE((*items)[0].checked);
  EXPECT_TRUE((*items)[1].separator);
  EXPECT_FALSE((*items)[2].enabled);  // no action
  ASSERT_TRUE(client.chooseMenuItem(0));
  EXPECT_TRUE(client.menu()->at(0).checked);
}

// Records, for each deactivation, the composition it ended.
class RecordingController : public IMKEchoController {
 public:
  RecordingController(IMKServer& s, IMKTextClient& c, std::shared_ptr<QStringList> ended)
      : IMKEchoController(s, c), m_ended(std::move(ended)) {}
  void deactivateServer(IMKTextClient& client) override {
    m_ended->append(client.markedText());
    IMKEchoController::deactivateServer(client);
  }

 private:
  std::shared_ptr<QStringList> m_ended;
};

TEST(IMKServerClientsLeaving, AnActiveSessionIsDeactivatedBeforeItEnds) {
  jxqt::app();
  const QString name = QStringLiteral("JXInput_leaving_%1").arg(QCoreApplication::applicationPid());
  auto ended = std::make_shared<QStringList>();
  IMKServer server(name, QStringLiteral("com.kelvane.inputmethod.JXInput"), [ended](IMKServer& s, IMKTextClient& c) {
    return std::make_unique<RecordingController>(s, c, ended);
  });
  ASSERT_TRUE(server.start());

  // A client that closes its session in the middle of a composition.
  auto closing = std::make_unique<IMKRecordingClient>(name);
  ASSERT_TRUE(closing->open());
  ASSERT_TRUE(closing->activate());
  closing->typeKey(0, QStringLiteral("a"));
  closing.reset();
  ASSERT_TRUE(jxqt::spinUntil([&] { return server.sessionCount() == 0; }));
  EXPECT_EQ(*ended, QStringList{QStringLiteral("a")});

  // A client whose connection drops (it crashed): it sends nothing more.
  ended->clear();
  const QString peerName = QStringLiteral("jx-imk-vanishing-peer");
  {
    QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peerName);
    auto call = [&](const QString& member, const QVariantList& args) {
      QDBusMessage m = QDBusMessage::createMethodCall(IMKServer::serviceName(name), IMKServer::objectPath(),
                                                      IMKServer::interfaceName(), member);
      m.setArguments(args);
      return peer.call(m, QDBus::BlockWithGui);
    };
    const QDBusMessage opened = call(QStringLiteral("Open"), {});
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage);
    const QVariant session = opened.arguments().value(0);
    const QVariantMap state = IMKClientState().toMap();
    call(QStringLiteral("Activate"), {session, state});
    IMKKeyEvent key{IMKKeyEvent::kKeyDown, 11, 0, QStringLiteral("b"), QStringLiteral("b")};
    call(QStringLiteral("HandleEvent"), {session, key.toMap(), state});
    ASSERT_EQ(server.sessionCount(), 1u);
  }
  QDBusConnection::disconnectFromBus(peerName);
  ASSERT_TRUE(jxqt::spinUntil([&] { return server.sessionCount() == 0; }));
  EXPECT_EQ(*ended, QStringList{QStringLiteral("b")});

  // A session that was never activated, or already deactivated, is not
  // deactivated again when it ends.
  ended->clear();
  auto quiet = std::make_unique<IMKRecordingClient>(name);
  ASSERT_TRUE(quiet->open());
  ASSERT_TRUE(quiet->activate());
  ASSERT_TRUE(quiet->deactivate());
  EXPECT_EQ(ended->size(), 1);
  quiet.reset();
  ASSERT_TRUE(jxqt::spinUntil([&] { return server.sessionCount() == 0; }));
  EXPECT_EQ(ended->size(), 1);
}

// Synthetic keys the server posts into a session: typed by the client
// after the call they arrived in, through the controller first, then into
// the client's document when not consumed.
TEST_F(IMKServerTest, PostedKeysGoThroughTheControllerThenIntoTheDocument) {
  IMKRecordingClient client(m_name);
  ASSERT_TRUE(client.open());
  ASSERT_TRUE(client.activate());
  ASSERT_EQ(client.tapModifier(IMKKeyEvent::kShift), false);  // English: keys reach the document
  ASSERT_TRUE(m_controllers[0]->englishMode());
  for (const char* c : {"a", "b", "c"}) client.typeKey(0, QString::fromLatin1(c));
  EXPECT_EQ(client.document.text(), QStringLiteral("abc"));

  // Two Shift+Left select "bc"; the Shift they hold is no tap, so the mode
  // stays; the selection reaches the server with the next call.
  client.log.clear();
  m_clients[0]->postSelectBackward(2);
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(client.log, (QStringList{QStringLiteral("posted:flags 20000"), QStringLiteral("posted:down 123"),
                                     QStringLiteral("posted:up 123"), QStringLiteral("posted:down 123"),
                                     QStringLiteral("posted:up 123"), QStringLiteral("posted:flags 0")}));
  EXPECT_EQ(client.document.selectedText(), QStringLiteral("bc"));
  EXPECT_TRUE(m_controllers[0]->englishMode());
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(m_clients[0]->selectedRange(), (IMKRange{1, 2}));
  // A typed "x" replaces the selection.
  EXPECT_EQ(client.typeKey(7, QStringLiteral("x")), false);
  EXPECT_EQ(client.document.text(), QStringLiteral("ax"));

  // One Delete press removes the character before the caret.
  m_clients[0]->postDeletePress();
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(client.document.text(), QStringLiteral("a"));

  // A key the controller consumes never reaches the document: in Chinese
  // mode a posted Delete edits the composition.
  ASSERT_EQ(client.tapModifier(IMKKeyEvent::kShift), false);
  ASSERT_FALSE(m_controllers[0]->englishMode());
  client.typeKey(45, QStringLiteral("n"));
  client.typeKey(34, QStringLiteral("i"));
  m_clients[0]->postDeletePress();
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(client.markedText, QStringLiteral("n"));
  EXPECT_EQ(client.document.text(), QStringLiteral("a"));

  // Posted keys are typed in the order posted, before the client's later keys.
  client.typeKey(53, QStringLiteral("\x1b"));
  ASSERT_EQ(client.tapModifier(IMKKeyEvent::kShift), false);
  m_clients[0]->postKeyPress(11, QStringLiteral("b"));
  m_clients[0]->postKeyPress(8, QStringLiteral("c"));
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(client.typeKey(0, QStringLiteral("!")), false);
  EXPECT_EQ(client.document.text(), QStringLiteral("abc!"));
}

TEST(IMKDocument, KeysAndInsertionsActAsATextField) {
  auto key = [](quint16 code, const char* chars, quint32 flags = 0) {
    IMKKeyEvent e;
    e.keyCode = code;
    e.characters = QString::fromUtf8(chars);
    e.modifierFlags = flags;
    return e;
  };
  const quint32 shift = IMKKeyEvent::kShift, fn = IMKKeyEvent::kFunction;
  const IMKKeyEvent left = key(123, "\uF702", fn), right = key(124, "\uF703", fn);
  const IMKKeyEvent shiftLeft = key(123, "\uF702", fn | shift), shiftRight = key(124, "\uF703", fn | shift);
  const IMKKeyEvent del = key(51, "\x7f");
  struct Case {
    const char* what;
    std::vector<IMKKeyEvent> keys;
    const char* inserted;  // inserted after the keys ("" inserts nothing)
    const char* text;
    IMKRange selection;
  };
  const Case cases[] = {
      {"typing", {key(0, "a"), key(11, "b")}, "", "ab", {2, 0}},
      {"two Shift+Left select", {key(0, "a"), key(11, "b"), key(8, "c"), shiftLeft, shiftLeft}, "", "abc", {1, 2}},
      {"insertion replaces the selection",
       {key(0, "a"), key(11, "b"), key(8, "c"), shiftLeft, shiftLeft},
       "x",
       "ax",
       {2, 0}},
      {"an empty insertion changes nothing", {key(0, "a"), shiftLeft}, "", "a", {0, 1}},
      {"Delete removes the selection", {key(0, "a"), key(11, "b"), shiftLeft, del}, "", "a", {1, 0}},
      {"Delete removes the character before the caret", {key(0, "a"), key(11, "b"), left, del}, "", "b", {0, 0}},
      {"Delete at the start does nothing", {key(0, "a"), left, del}, "", "a", {0, 0}},
      {"Left collapses a selection to its start",
       {key(0, "a"), key(11, "b"), shiftLeft, shiftLeft, left},
       "",
       "ab",
       {0, 0}},
      {"Shift+Right shrinks it again", {key(0, "a"), key(11, "b"), shiftLeft, shiftLeft, shiftRight}, "", "ab", {1, 1}},
      {"Right stops at the end", {key(0, "a"), right, right}, "", "a", {1, 0}},
      {"a character outside the basic plane goes as a whole",
       {key(0, "a"), key(0, "\U0001F600"), shiftLeft},
       "",
       "a\U0001F600",
       {1, 2}},
      {"Return inserts a line", {key(0, "a"), key(36, "\r")}, "", "a\n", {2, 0}},
      {"control and function keys insert nothing",
       {key(8, "c", IMKKeyEvent::kCommand), key(53, "\x1b"), key(48, "\t"), key(126, "\uF700", fn)},
       "",
       "",
       {0, 0}},
  };
  for (const Case& c : cases) {
    IMKDocument doc;
    for (const IMKKeyEvent& e : c.keys) doc.applyKey(e);
    doc.insert(QString::fromUtf8(c.inserted));
    EXPECT_EQ(doc.text(), QString::fromUtf8(c.text)) << c.what;
    EXPECT_EQ(doc.selectedRange(), c.selection) << c.what;
  }
  IMKDocument doc;
  IMKKeyEvent up = key(0, "a");
  up.type = IMKKeyEvent::kKeyUp;
  EXPECT_FALSE(doc.applyKey(up)) << "key-up events type nothing";
}

// A client's bundle identifier is stored and logged, a key's text may be
// committed: past 255 bytes and 64 UTF-16 units the call gets a bus error
// and the controller sees nothing of it. The terminal client's keys, even
// of a long paste, are within the limits.
TEST_F(IMKServerTest, OverlongBundleIdentifiersAndKeyTextsAreRefused) {
  const QString peerName = QStringLiteral("jx-imk-limits-peer-%1").arg(QCoreApplication::applicationPid());
  QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peerName);
  auto call = [&](const QString& member, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(IMKServer::serviceName(m_name), IMKServer::objectPath(),
                                                    IMKServer::interfaceName(), member);
    m.setArguments(args);
    const QDBusMessage r = peer.call(m, QDBus::BlockWithGui);
    return r.type() == QDBusMessage::ErrorMessage ? r.errorName() : QStringLiteral("ok");
  };
  const QDBusMessage opened =
      peer.call(QDBusMessage::createMethodCall(IMKServer::serviceName(m_name), IMKServer::objectPath(),
                                               IMKServer::interfaceName(), QStringLiteral("Open")),
                QDBus::BlockWithGui);
  ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage);
  const QVariant session = opened.arguments().value(0);
  ASSERT_EQ(m_clients.size(), 1u);
  const QString refused = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");

  auto stateOf = [](const QString& id) {
    IMKClientState s;
    s.bundleIdentifier = id;
    return s.toMap();
  };
  const QString atLimit(255, QLatin1Char('a'));
  const struct {
    QString id;
    bool ok;
  } ids[] = {{atLimit, true},
             {QString(256, QLatin1Char('b')), false},
             {QString(85, QChar(u'拼')) + QLatin1Char('c'), false},  // 256 bytes of UTF-8 in 86 units
             {QString(5000000, QLatin1Char('d')), false}};
  for (const auto& c : ids) {
    for (const QString& member : {QStringLiteral("Activate"), QStringLiteral("Deactivate")})
      EXPECT_EQ(call(member, {session, stateOf(c.id)}), c.ok ? QStringLiteral("ok") : refused) << c.id.size();
    EXPECT_EQ(m_clients[0]->bundleIdentifier(), atLimit);
  }

  const IMKKeyEvent key{IMKKeyEvent::kKeyDown, 0, 0, QStringLiteral("a"), QStringLiteral("a")};
  const QVariantMap state = stateOf(QStringLiteral("org.example.Editor"));
  auto withText = [&](const QString& chars, const QString& ignoring) {
    IMKKeyEvent e = key;
    e.characters = chars;
    e.charactersIgnoringModifiers = ignoring;
    return e.toMap();
  };
  const QString sixtyFour(64, QLatin1Char('x')), sixtyFive(65, QLatin1Char('x'));
  EXPECT_EQ(call(QStringLiteral("HandleEvent"), {session, withText(sixtyFour, sixtyFour), state}),
            QStringLiteral("ok"));
  EXPECT_EQ(call(QStringLiteral("HandleEvent"), {session, withText(sixtyFive, QStringLiteral("x")), state}), refused);
  EXPECT_EQ(call(QStringLiteral("HandleEvent"), {session, withText(QStringLiteral("x"), sixtyFive), state}), refused);
  EXPECT_EQ(call(QStringLiteral("HandleEvent"), {session, withText(QString(5000000, QLatin1Char('x')), {}), state}),
            refused);
  EXPECT_EQ(call(QStringLiteral("HandleEvent"), {session, key.toMap(), stateOf(QString(256, QLatin1Char('e')))}),
            refused);

  // What the terminal client sends for a paste of text, emoji and keys.
  QByteArray paste = QByteArray("nihao 你好 😀👨\u200d👩 \x1b[A\x1b[5~\t\r").repeated(50);
  int sent = 0;
  for (const IMKTerminalKey& k : IMKTerminalKeys::flush(paste)) {
    if (k.kind != IMKTerminalKey::Event) continue;
    EXPECT_EQ(
        call(QStringLiteral("HandleEvent"), {session, k.event.toMap(), stateOf(QStringLiteral("JXTerminalClient"))}),
        QStringLiteral("ok"));
    ++sent;
  }
  EXPECT_GT(sent, 500);

  // A front door inside the process is held to the same limits.
  const quint32 local = m_server->openLocalSession([](const QString&, const QVariantList&) {});
  IMKClientState longState;
  longState.bundleIdentifier = QString(256, QLatin1Char('f'));
  m_server->activate(local, longState);
  EXPECT_NE(m_server->textClient(local)->bundleIdentifier(), longState.bundleIdentifier);
  EXPECT_FALSE(m_server->handleEvent(local, key, longState));
  IMKKeyEvent longKey = key;
  longKey.characters = sixtyFive;
  EXPECT_FALSE(m_server->handleEvent(local, longKey, IMKClientState()));
  m_server->closeSession(local);
  QDBusConnection::disconnectFromBus(peerName);
}

TEST(IMKServer, AbsentServerAnswersNothing) {
  jxqt::app();
  IMKRecordingClient client(QStringLiteral("JXInput_nobody_%1").arg(QCoreApplication::applicationPid()));
  EXPECT_FALSE(client.open());
}

TEST(IMKKeyEvent, TravelsThroughItsMapUnchanged) {
  IMKKeyEvent e{IMKKeyEvent::kKeyDown, 41, IMKKeyEvent::kShift | IMKKeyEvent::kCapsLock, QStringLiteral(":"),
                QStringLiteral(";")};
  const IMKKeyEvent back = IMKKeyEvent::fromMap(e.toMap());
  EXPECT_EQ(back.type, e.type);
  EXPECT_EQ(back.keyCode, e.keyCode);
  EXPECT_EQ(back.modifierFlags, e.modifierFlags);
  EXPECT_EQ(back.characters, e.characters);
  EXPECT_EQ(back.charactersIgnoringModifiers, e.charactersIgnoringModifiers);
}

}  // namespace
