// The terminal client of the input-method server, for people: type in the
// terminal and see the marked text, the candidate page and the committed
// text. Keys the input method does not take are typed into the committed
// text, as an application would (IMKDocument: Shift with Left and Right
// selects, shown in reverse video; Delete removes the selection or the
// character before the caret). Synthetic keys the input method posts are
// typed after the keys already sent, through the input method.
//
//   JXTerminalClient [connection name] [--caret x,y,width,height]
//
// The connection name defaults to JXInput_1_Connection2. Each key carries
// the caret: the screen rectangle of the cell where the composition starts
// when the terminal names its X11 window (WINDOWID), else the rectangle of
// --caret (pixels, top-left origin), else one near the top left of the
// screen (IMKTerminalCaret).
//
// Ctrl-T stands for a lone Shift tap (a terminal cannot report Shift on its
// own); Ctrl-C or Ctrl-D quits. When no input method serves the name, the
// status line says so and keys are typed as they are; the client opens a
// new session as soon as the name has an owner again.
//
// A key the input method has not answered within the session's wait
// (JX_IMK_TIMEOUT_MS in the environment, 50 to 20,000 ms, else
// IMKClientSession's) is typed as it is. The input method begins a key
// only until a moment before that wait ends (a second, at most half the
// wait) and leaves one it reads later alone (it was stopped meanwhile): a
// key it began is answered before the client gives up on it, so no key is
// both typed and composed.
//
// The session runs on a direct connection to the input method (the address
// its PeerAddress call answers, asked once per owner of the name), so that
// what else travels on the bus does not hold the keys; on the bus when the
// input method has no such address, the connection cannot be made or the
// session cannot be opened on it (the input method refused the connection,
// holding as many as it takes). The input method is not running only when
// the session cannot be opened on the bus either.
#include "IMKTerminalCaret.h"
#include "IMKTerminalKeys.h"
#include "platform/imk/IMKClientSession.h"
#include "platform/imk/IMKDirectAddress.h"
#include "platform/imk/IMKDocument.h"
#include "platform/imk/IMKServer.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

int keyWaitMs() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("JX_IMK_TIMEOUT_MS", &ok);
  return ok && ms >= 50 && ms <= 20000 ? ms : IMKClientSession::kDefaultKeyWaitMs;
}

class Screen : public IMKClientSink {
 public:
  void setMarkedText(const QString& text, IMKRange, IMKRange) override {
    marked = text;
    draw();
  }
  // Inserted text replaces the marked text, as in any text client, and
  // the selection.
  void insertText(const QString& text, IMKRange) override {
    marked.clear();
    document.insert(text);
    draw();
  }
  void showCandidates(const QStringList& list, int highlighted) override {
    candidates = list;
    this->highlighted = highlighted;
    draw();
  }
  void showEnHelperWords(const QStringList& list, int highlighted) override {
    enWords = list;
    enHighlighted = highlighted;
    draw();
  }
  void keyPosted(const IMKKeyEvent& event) override {
    if (onPosted) onPosted(event);
  }

  // What the application does with a key the input method handed back.
  void typeIntoApplication(const IMKKeyEvent& e) {
    if (document.applyKey(e)) draw();
  }

  // The committed text with the selection in reverse video, or the caret
  // as a bar when it is not at the end.
  QString shownText() const {
    const QString& text = document.text();
    const IMKRange sel = document.selectedRange();
    QString out;
    if (sel.length > 0)
      out = text.left(sel.location) + QStringLiteral("\x1b[7m") + text.mid(sel.location, sel.length) +
            QStringLiteral("\x1b[27m") + text.mid(sel.location + sel.length);
    else if (document.caret() < text.size())
      out = text.left(document.caret()) + QLatin1Char('|') + text.mid(document.caret());
    else
      out = text;
    return out.replace(QLatin1Char('\n'), QStringLiteral("\r\n            "));
  }

  void draw() const {
    QString page;
    for (int i = 0; i < candidates.size(); ++i)
      page += QStringLiteral("%1%2.%3%4 ")
                  .arg(i == highlighted ? QStringLiteral("[") : QString())
                  .arg(i + 1)
                  .arg(candidates[i])
                  .arg(i == highlighted ? QStringLiteral("]") : QString());
    QString english;
    for (int i = 0; i < enWords.size(); ++i)
      english += QStringLiteral("%1%2.%3%4 ")
                     .arg(i == enHighlighted ? QStringLiteral("[") : QString())
                     .arg(i + 1)
                     .arg(enWords[i])
                     .arg(i == enHighlighted ? QStringLiteral("]") : QString());
    if (!english.isEmpty()) page += QStringLiteral("\r\nenglish:    ") + english;
    const QString out = QStringLiteral(
                            "\x1b[H\x1b[2JJXInput terminal client  (Ctrl-T: Shift tap, Ctrl-C: quit)%1\r\n"
                            "committed:  %2\r\ncomposing:  %3\r\ncandidates: %4\r\n")
                            .arg(status, shownText(), marked, page);
    std::fputs(out.toUtf8().constData(), stdout);
    std::fflush(stdout);
  }

  IMKDocument document;
  QString marked, status;
  // Where a synthetic key goes to be typed.
  std::function<void(const IMKKeyEvent&)> onPosted;
  QStringList candidates;
  int highlighted = -1;
  QStringList enWords;
  int enHighlighted = -1;
};

// The client's link to the input method: one session at a time, opened
// again whenever the server's bus name gets a new owner. Keys go out in the
// order typed, and those the controller hands back are typed into the
// application in that same order, whatever order the answers arrive in.
// While no input method runs, keys are typed as they are.
class Link {
 public:
  Link(const QString& connectionName, Screen& screen, std::optional<IMKRect> givenCaret)
      : m_givenCaret(givenCaret),
        m_name(connectionName),
        m_service(IMKServer::serviceName(connectionName)),
        m_screen(screen),
        m_watcher(m_service, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange) {
    QObject::connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged,
                     [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                       if (!oldOwner.isEmpty() && m_state != State::Down) lost();
                       if (!newOwner.isEmpty() && m_state == State::Down) open();
                     });
    m_screen.onPosted = [this](const IMKKeyEvent& event) { key(IMKTerminalKey{IMKTerminalKey::Event, event}); };
  }
  ~Link() {
    delete m_session;
    if (!m_direct.isEmpty()) QDBusConnection::disconnectFromPeer(m_direct);
  }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  void open() {
    m_state = State::Connecting;
    retire();
    const quint64 attempt = ++m_attempt;
    QDBusMessage ask = QDBusMessage::createMethodCall(m_service, IMKServer::objectPath(), IMKServer::interfaceName(),
                                                      QStringLiteral("PeerAddress"));
    auto* answer = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask));
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, [this, answer, attempt] {
      answer->deleteLater();
      if (attempt != m_attempt) return;  // an answer to an attempt given up
      const QDBusPendingReply<QString> address = *answer;
      openSession(address.isValid() && !address.isError() ? address.value() : QString(), attempt);
    });
  }

  // Opens the session on a direct connection to `address`, else on the
  // bus; on the bus too when it cannot be opened on the direct connection.
  void openSession(const QString& address, quint64 attempt) {
    if (IMKIsDirectAddress(address.toStdString())) {
      const QString name = QStringLiteral("jx-terminal-direct-%1").arg(attempt);
      QDBusConnection direct = QDBusConnection::connectToPeer(address, name);
      if (direct.isConnected()) {
        m_direct = name;
        m_session = new IMKClientSession(m_screen, direct);
      } else {
        QDBusConnection::disconnectFromPeer(name);
      }
    }
    if (m_session == nullptr) m_session = new IMKClientSession(m_name, m_screen);
    m_session->state.bundleIdentifier = QStringLiteral("JXTerminalClient");  // a program with no desktop id
    m_session->keyWaitMs = keyWaitMs();
    m_session->open([this, attempt, direct = !m_direct.isEmpty()](bool ok) {
      if (attempt != m_attempt) return;  // an answer to an attempt given up
      if (!ok && direct) {
        retire();
        openSession(QString(), attempt);
        return;
      }
      if (!ok) {
        lost();
        return;
      }
      m_state = State::Open;
      m_session->activate();
      m_screen.status.clear();
      m_screen.draw();
      const QList<IMKTerminalKey> keys = std::exchange(m_waiting, {});
      for (const IMKTerminalKey& key : keys) send(key);
    });
  }

  void key(const IMKTerminalKey& key) {
    if (m_state == State::Down && nameHasOwner()) open();  // the name came back unnoticed
    switch (m_state) {
      case State::Connecting:
        m_waiting << key;
        break;
      case State::Open:
        send(key);
        break;
      case State::Down:
        typeAsItIs(key);
        break;
    }
  }

  void finish() {
    if (m_state == State::Open) m_session->deactivate();
  }

 private:
  enum class State { Connecting, Open, Down };
  struct Sent {
    IMKKeyEvent event;
    std::optional<bool> handled;
  };

  bool nameHasOwner() const {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(m_service).value();
  }

  // The input method is gone: said once on the status line; keys on their
  // way are typed in order, the composition is lost with it.
  void lost() {
    if (m_state == State::Down) return;
    m_state = State::Down;
    ++m_attempt;
    retire();
    for (const auto& s : m_sent)
      if (!s->handled) s->handled = false;
    m_screen.marked.clear();
    m_screen.candidates.clear();
    m_screen.highlighted = -1;
    m_screen.status = QStringLiteral("  -- input method not running");
    typeInOrder();
    const QList<IMKTerminalKey> keys = std::exchange(m_waiting, {});
    for (const IMKTerminalKey& key : keys) typeAsItIs(key);
    m_screen.draw();
  }

  // The old session goes once its pending calls have returned to the loop;
  // its direct connection closes with it.
  void retire() {
    if (m_session) m_session->deleteLater();
    m_session = nullptr;
    if (!m_direct.isEmpty()) QDBusConnection::disconnectFromPeer(m_direct);
    m_direct.clear();
  }

  void send(const IMKTerminalKey& key) {
    if (key.kind == IMKTerminalKey::ShiftTap) {
      IMKKeyEvent e;
      e.type = IMKKeyEvent::kFlagsChanged;
      e.modifierFlags = IMKKeyEvent::kShift;
      m_session->handleEvent(e, nullptr);
      e.modifierFlags = 0;
      m_session->handleEvent(e, nullptr);
      return;
    }
    if (key.kind != IMKTerminalKey::Event) return;
    updateCaret();
    auto sent = std::make_shared<Sent>(Sent{key.event, std::nullopt});
    m_sent.push_back(sent);
    m_session->handleEvent(key.event, [this, sent](bool handled) {
      if (sent->handled) return;  // settled when the input method went away
      sent->handled = handled;
      typeInOrder();
    });
  }

  // The caret goes out with every key, as the terminal may have moved.
  void updateCaret() {
    IMKClientState& st = m_session->state;
    const IMKTerminalCaret::Cell cell =
        IMKTerminalCaret::compositionCell(m_screen.document.text().left(m_screen.document.caret()));
    double height = 0;
    bool ok = false;
    const unsigned long windowId = qEnvironmentVariable("WINDOWID").toULong(&ok);
    if (ok) {
      if (std::optional<IMKRect> rect = IMKTerminalCaret::measure(windowId, STDOUT_FILENO, cell, &height)) {
        st.caretPixels = *rect;
        st.screenHeight = height;
        return;
      }
    }
    st.caretPixels = m_givenCaret.value_or(IMKTerminalCaret::kTopLeft);
    // Without a display the height of a common screen stands in.
    st.screenHeight = IMKTerminalCaret::screenHeight().value_or(1080);
  }

  void typeAsItIs(const IMKTerminalKey& key) {
    if (key.kind != IMKTerminalKey::Event) return;
    m_sent.push_back(std::make_shared<Sent>(Sent{key.event, false}));
    typeInOrder();
  }

  void typeInOrder() {
    while (!m_sent.empty() && m_sent.front()->handled) {
      if (!*m_sent.front()->handled) m_screen.typeIntoApplication(m_sent.front()->event);
      m_sent.pop_front();
    }
  }

  const std::optional<IMKRect> m_givenCaret;
  const QString m_name, m_service;
  Screen& m_screen;
  QDBusServiceWatcher m_watcher;
  IMKClientSession* m_session = nullptr;  // deleted later, see retire
  QString m_direct;                       // the name of the session's direct connection, if any
  State m_state = State::Connecting;
  quint64 m_attempt = 0;
  QList<IMKTerminalKey> m_waiting;  // typed while a session opens
  std::deque<std::shared_ptr<Sent>> m_sent;
};

termios g_saved;

void restoreTerminal() { ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString name = QStringLiteral("JXInput_1_Connection2");
  std::optional<IMKRect> givenCaret;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--caret") && i + 1 < argc) {
      givenCaret = IMKTerminalCaret::parseRect(QString::fromLocal8Bit(argv[++i]));
      if (!givenCaret) {
        std::fputs("JXTerminalClient: --caret takes x,y,width,height\n", stderr);
        return 2;
      }
    } else {
      name = arg;
    }
  }

  if (::tcgetattr(STDIN_FILENO, &g_saved) == 0) {
    termios raw = g_saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    std::atexit(restoreTerminal);
  }

  Screen screen;
  Link link(name, screen, givenCaret);
  link.open();

  QByteArray pending;
  auto handle = [&](const QList<IMKTerminalKey>& keys) {
    for (const IMKTerminalKey& key : keys) {
      if (key.kind == IMKTerminalKey::Quit) {
        QCoreApplication::quit();
        return;
      }
      link.key(key);
    }
  };
  // A lone ESC is the Escape key once nothing follows it for a moment.
  QTimer escape;
  escape.setSingleShot(true);
  escape.setInterval(IMKTerminalKeys::kEscapeWaitMs);
  QObject::connect(&escape, &QTimer::timeout, [&] { handle(IMKTerminalKeys::flush(pending)); });
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      QCoreApplication::quit();
      return;
    }
    pending.append(buf, n);
    handle(IMKTerminalKeys::decode(pending));
    if (IMKTerminalKeys::waitsForEscapeSequence(pending))
      escape.start();
    else
      escape.stop();
  });
  screen.draw();
  const int rc = app.exec();
  link.finish();
  std::fputs("\r\n", stdout);
  return rc;
}
