/*
 * Turns a client's key events into a composition of lowercase letters, shown as marked text with
 * two candidates, and commits it on request. handleEvent watches modifier changes for a lone Shift
 * tap, which toggles English mode, and passes other key downs to handleKeyDown. Each edit calls
 * show, and commit clears the composition before calling show, so the client's display follows
 * m_composition.
 */
#include "IMKEchoController.h"

#include "platform/imk/IMKTextClient.h"

bool IMKEchoController::handleEvent(const IMKKeyEvent& event, IMKTextClient& client) {
  // Caps Lock is masked out so it neither spoils a Shift tap nor counts as another modifier.
  const quint32 flags = event.modifierFlags & ~IMKKeyEvent::kCapsLock;
  if (event.type == IMKKeyEvent::kFlagsChanged) {
    if (flags == IMKKeyEvent::kShift) {
      m_shiftHeld = true;
    } else if (flags == 0) {
      if (m_shiftHeld && !m_spoiled) {
        m_english = !m_english;
        if (!m_composition.isEmpty()) commit(client, m_composition);
      }
      m_shiftHeld = m_spoiled = false;
    } else {
      m_spoiled = true;
    }
    return false;
  }
  if (event.type != IMKKeyEvent::kKeyDown) return false;
  if (m_shiftHeld) m_spoiled = true;
  if (flags & IMKKeyEvent::kCommand) return false;
  // In English mode no key down is handled, so every key reaches the application.
  return !m_english && handleKeyDown(event, client);
}

bool IMKEchoController::handleKeyDown(const IMKKeyEvent& event, IMKTextClient& client) {
  const QString ch = event.characters.left(1);
  if (ch.size() == 1 && ch[0] >= QLatin1Char('a') && ch[0] <= QLatin1Char('z')) {
    m_composition += ch;
    show(client);
    return true;
  }
  // With nothing composed, a key that is not a lowercase letter passes through.
  if (m_composition.isEmpty()) return false;
  switch (event.keyCode) {
    case 49:  // space
    case 18:  // 1
      commit(client, m_composition.toUpper());
      return true;
    case 19:  // 2
      commit(client, QLatin1Char('[') + m_composition + QLatin1Char(']'));
      return true;
    case 36:  // Return
      commit(client, m_composition);
      return true;
    case 51:  // Delete
      m_composition.chop(1);
      show(client);
      return true;
    case 53:  // Escape
      m_composition.clear();
      show(client);
      return true;
    default:
      return true;  // other keys are swallowed while composing
  }
}

void IMKEchoController::deactivateServer(IMKTextClient& client) {
  if (!m_composition.isEmpty()) commit(client, m_composition);
}

QList<IMKMenuItem> IMKEchoController::menu() {
  IMKMenuItem english{QStringLiteral("English mode"), false, m_english, true, [this] { m_english = !m_english; }};
  IMKMenuItem separator{QString(), true, false, false, nullptr};
  IMKMenuItem about{QStringLiteral("About"), false, false, true, nullptr};
  return {english, separator, about};
}

void IMKEchoController::show(IMKTextClient& client) {
  // The range starts at the composition's length, so after "ab" it is {2, 0}.
  client.setMarkedText(m_composition, {m_composition.size(), 0});
  if (m_composition.isEmpty())
    client.setCandidatePage({}, -1);
  else
    client.setCandidatePage({m_composition.toUpper(), QLatin1Char('[') + m_composition + QLatin1Char(']')}, 0);
}

void IMKEchoController::commit(IMKTextClient& client, QString text) {
  m_composition.clear();
  // A client that refuses insertion loses the text, yet the composition is still cleared.
  if (client.acceptsInsertion()) client.insertText(text);
  show(client);
}
