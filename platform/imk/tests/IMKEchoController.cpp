#include "IMKEchoController.h"

#include "platform/imk/IMKTextClient.h"

bool IMKEchoController::handleEvent(const IMKKeyEvent& event, IMKTextClient& client) {
  const quint32 flags = event.modifierFlags & ~IMKKeyEvent::kCapsLock;
  if (event.type == IMKKeyEvent::kFlagsChanged) {
    if (flags == IMKKeyEvent::kShift) {
      shiftHeld_ = true;
    } else if (flags == 0) {
      if (shiftHeld_ && !spoiled_) {
        english_ = !english_;
        if (!composition_.isEmpty()) commit(client, composition_);
      }
      shiftHeld_ = spoiled_ = false;
    } else {
      spoiled_ = true;
    }
    return false;
  }
  if (event.type != IMKKeyEvent::kKeyDown) return false;
  if (shiftHeld_) spoiled_ = true;
  if (flags & IMKKeyEvent::kCommand) return false;
  return !english_ && handleKeyDown(event, client);
}

bool IMKEchoController::handleKeyDown(const IMKKeyEvent& event, IMKTextClient& client) {
  const QString ch = event.characters.left(1);
  if (ch.size() == 1 && ch[0] >= QLatin1Char('a') && ch[0] <= QLatin1Char('z')) {
    composition_ += ch;
    show(client);
    return true;
  }
  if (composition_.isEmpty()) return false;
  switch (event.keyCode) {
    case 49:  // space
    case 18:  // 1
      commit(client, composition_.toUpper());
      return true;
    case 19:  // 2
      commit(client, QLatin1Char('[') + composition_ + QLatin1Char(']'));
      return true;
    case 36:  // Return
      commit(client, composition_);
      return true;
    case 51:  // Delete
      composition_.chop(1);
      show(client);
      return true;
    case 53:  // Escape
      composition_.clear();
      show(client);
      return true;
    default:
      return true;  // other keys are swallowed while composing
  }
}

void IMKEchoController::deactivateServer(IMKTextClient& client) {
  if (!composition_.isEmpty()) commit(client, composition_);
}

QList<IMKMenuItem> IMKEchoController::menu() {
  IMKMenuItem english{QStringLiteral("English mode"), false, english_, true, [this] { english_ = !english_; }};
  IMKMenuItem separator{QString(), true, false, false, nullptr};
  IMKMenuItem about{QStringLiteral("About"), false, false, true, nullptr};
  return {english, separator, about};
}

void IMKEchoController::show(IMKTextClient& client) {
  client.setMarkedText(composition_, {composition_.size(), 0});
  if (composition_.isEmpty())
    client.setCandidatePage({}, -1);
  else
    client.setCandidatePage({composition_.toUpper(), QLatin1Char('[') + composition_ + QLatin1Char(']')}, 0);
}

void IMKEchoController::commit(IMKTextClient& client, QString text) {
  composition_.clear();
  if (client.acceptsInsertion()) client.insertText(text);
  show(client);
}
