#include "IMKRecordingClient.h"

#include "platform/tests/JXAnswerWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <algorithm>
#include <atomic>

namespace {

// Runs the event loop until the answer waited for has come (`flag`), for
// as long as the tests allow an answer (JXAnswerWait.h).
bool waitFor(const bool& flag) {
  QDeadlineTimer deadline(jxqt::kAnswerWaitMs);
  while (!flag && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  return flag;
}

QString newBusName() {
  static std::atomic<int> n{0};
  return QStringLiteral("jx-imk-test-client-%1").arg(++n);
}

}  // namespace

IMKRecordingClient::IMKRecordingClient(const QString& connectionName) : m_busName(newBusName()) {
  makeSession(connectionName, QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_busName));
}

IMKRecordingClient::IMKRecordingClient(const QString& connectionName, const QDBusConnection& bus) {
  makeSession(connectionName, bus);
}

void IMKRecordingClient::makeSession(const QString& connectionName, const QDBusConnection& bus) {
  m_session = std::make_unique<IMKClientSession>(connectionName, *this, bus);
  // A key's answer is waited for as long as any other, never less than an
  // application waits: the session gives the server the rest of that wait
  // (as far as the server takes one) as the key's deadline, and a key the
  // server comes to later is left alone.
  m_session->keyWaitMs = std::max(m_session->keyWaitMs, jxqt::kAnswerWaitMs);
}

IMKRecordingClient::~IMKRecordingClient() {
  m_session.reset();
  if (!m_busName.isEmpty()) QDBusConnection::disconnectFromBus(m_busName);
}

bool IMKRecordingClient::open() {
  bool done = false, ok = false;
  m_session->open([&](bool r) {
    ok = r;
    done = true;
  });
  return waitFor(done) && ok;
}

bool IMKRecordingClient::roundTrip() {
  // Menu is answered after every earlier call, in order; the server's
  // actions sent before the answer arrive before it.
  return menu().has_value();
}

bool IMKRecordingClient::sync() { return roundTrip(); }

bool IMKRecordingClient::activate() {
  m_session->activate();
  return roundTrip();
}

bool IMKRecordingClient::deactivate() {
  m_session->deactivate();
  return roundTrip();
}

std::optional<bool> IMKRecordingClient::sendOne(const IMKKeyEvent& event) {
  bool done = false, handled = false;
  m_session->handleEvent(event, [&](bool h) {
    handled = h;
    done = true;
  });
  if (!waitFor(done)) return std::nullopt;
  if (!handled && document.applyKey(event)) documentChanged();
  return handled;
}

std::optional<bool> IMKRecordingClient::send(const IMKKeyEvent& event) {
  const std::optional<bool> handled = sendOne(event);
  if (handled) typePostedKeys();
  return handled;
}

void IMKRecordingClient::typePostedKeys() {
  // Keys posted while posted keys are typed join the end of the queue.
  if (m_typingPosted) return;
  m_typingPosted = true;
  while (!m_posted.isEmpty())
    if (!sendOne(m_posted.takeFirst())) break;
  m_posted.clear();
  m_typingPosted = false;
}

void IMKRecordingClient::keyPosted(const IMKKeyEvent& event) {
  if (event.type == IMKKeyEvent::kFlagsChanged)
    log << QStringLiteral("posted:flags %1").arg(event.modifierFlags, 0, 16);
  else
    log << QStringLiteral("posted:%1 %2")
               .arg(event.type == IMKKeyEvent::kKeyUp ? QStringLiteral("up") : QStringLiteral("down"))
               .arg(event.keyCode);
  m_posted << event;
}

void IMKRecordingClient::documentChanged() { m_session->state.selectedRange = document.selectedRange(); }

std::optional<QList<IMKMenuItem>> IMKRecordingClient::menu() {
  bool done = false;
  QList<IMKMenuItem> items;
  m_session->menu([&](const QList<IMKMenuItem>& i) {
    items = i;
    done = true;
  });
  if (!waitFor(done)) return std::nullopt;
  typePostedKeys();
  return items;
}

bool IMKRecordingClient::chooseMenuItem(int index) {
  m_session->chooseMenuItem(index);
  return roundTrip();
}

std::optional<bool> IMKRecordingClient::typeKey(quint16 keyCode, const QString& chars, quint32 flags) {
  IMKKeyEvent e;
  e.type = IMKKeyEvent::kKeyDown;
  e.keyCode = keyCode;
  e.modifierFlags = flags;
  e.characters = chars;
  e.charactersIgnoringModifiers = chars.toLower();
  return send(e);
}

std::optional<bool> IMKRecordingClient::tapModifier(quint32 flag) {
  IMKKeyEvent e;
  e.type = IMKKeyEvent::kFlagsChanged;
  e.modifierFlags = flag;
  if (!send(e)) return std::nullopt;
  e.modifierFlags = 0;
  return send(e);
}

void IMKRecordingClient::setMarkedText(const QString& text, IMKRange selection, IMKRange) {
  markedText = text;
  log << QStringLiteral("marked:%1@%2,%3").arg(text).arg(selection.location).arg(selection.length);
}

void IMKRecordingClient::insertText(const QString& text, IMKRange) {
  markedText.clear();
  committed += text;
  log << QStringLiteral("insert:") + text;
  if (!text.isEmpty()) {
    document.insert(text);
    documentChanged();
  }
}

void IMKRecordingClient::showEnHelperWords(const QStringList& words, int highlighted) {
  log << QStringLiteral("enhelper:%1#%2").arg(words.join(QLatin1Char('|'))).arg(highlighted);
}

void IMKRecordingClient::showCandidates(const QStringList& candidates, int highlighted) {
  log << QStringLiteral("candidates:%1#%2").arg(candidates.join(QLatin1Char('|'))).arg(highlighted);
}
