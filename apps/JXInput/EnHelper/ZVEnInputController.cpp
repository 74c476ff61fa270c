/*
 * Decides, key by key, what the English helper does with a key-down and whether the application
 * still gets the key. handleKeyDown first handles secure clients, then tries keyStage, which acts
 * only while letters are pending, then characterStage. Every handler works on the shared English
 * engine that engine() fetches lazily, and ends through ZVEnUpdateInput, ZVEnCleanInput or
 * ZVEnCommitText. Letters are written into the client by the helper itself, so commits only add
 * what the client lacks. A selected candidate also means the typed letters are selected in the
 * client, which changes how letters, Delete and Escape act.
 */
#include "ZVEnInputController.h"

#include "apps/JXInput/EnHelper/ZVEnConversionEngine.h"
#include "apps/JXInput/EnHelper/ZVEnHelper.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/core/ZVSecureClient.h"
#include "common/ZVStatistician.h"
#include "platform/imk/IMKKeyCodes.h"
#include "platform/imk/IMKTextClient.h"
#include "platform/imk/IMKTypes.h"
#include "platform/window/JXScheduler.h"

#include <QPointer>

namespace {

using namespace IMKKeyCode;

// The first three letters show the helper after this delay unless a
// fourth letter comes first.
constexpr double kFirstShowDelay = 1.0;

// Adds one to the statistician's count for the given key.
void countInputEvent(const char* key) { ZVStatistician::sharedInstance().addCountByKey(QString::fromLatin1(key)); }

// Gives 0 when there is no pinyin engine, which letter() treats like any value other than 1.
int inputHelperViewSetting() {
  ZVPyConversionEngine* py = ConversionEngine::sharedConversionEngine().currentEngine();
  return py != nullptr ? py->settings().keyMacEngHelperView() : 0;
}

bool isAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Printable ASCII punctuation: the ranges 33–126 minus digits and letters; space (32) is not
// included.
bool isOtherPrintable(QChar c) {
  const ushort u = c.unicode();
  return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

}  // namespace

ZVEnInputController& ZVEnInputController::sharedInstance() {
  // Built on first use and never destroyed.
  static ZVEnInputController* const instance = new ZVEnInputController;  // never destroyed
  return *instance;
}

ZVEnConversionEngine& ZVEnInputController::engine() {
  // The engine is fetched once and the letter selector is installed once. Other methods use
  // m_engine directly, so entry points call engine() first.
  if (m_engine == nullptr) {
    m_engine = ConversionEngine::sharedConversionEngine().enEngine();
    m_engine->setLetterSelector(selectTypedLetters);
  }
  return *m_engine;
}

void ZVEnInputController::selectTypedLetters(int count) {
  // The helper's client: the letters sit just before its caret. The
  // Shift+Left presses come back through the input method, which passes
  // them on, and the client's document selects the letters.
  if (IMKTextClient* client = ZVEnHelper::sharedZVEnHelper().sender()) client->postSelectBackward(count);
}

QString ZVEnInputController::firstWord() const {
  // The first candidate's "word", or empty when there are no candidates; this expects engine() to
  // have run already.
  const QList<QVariantMap> list = m_engine->candidates();
  return list.isEmpty() ? QString() : list.first().value(QStringLiteral("word")).toString();
}

QString ZVEnInputController::selectedWord() const {
  const QList<QVariantMap> list = m_engine->candidates();
  const qint32 s = m_engine->selectedCandIndex();
  // No selection (−1) or an index past the list gives an empty word.
  if (s < 0 || s >= list.size()) return {};
  return list.at(s).value(QStringLiteral("word")).toString();
}

bool ZVEnInputController::handleKeyDown(const IMKKeyEvent& event, IMKTextClient* client) {
  engine();
  // A secure client's keys are never the helper's: no strip, no panel, no
  // selection of the typed letters, no cloud request.
  if (client != nullptr && ZVIsSecureClient(*client)) {
    // Any pending input is dropped through the Escape path, and the key goes to the application.
    if (m_engine->hasInput()) cleanInput(client);
    return false;
  }
  if (event.characters.isEmpty()) return false;
  // keyStage returns false at once when nothing is typed, so the character stage always gets a
  // chance.
  if (keyStage(event, client)) return true;
  return characterStage(event, client);
}

bool ZVEnInputController::keyStage(const IMKKeyEvent& event, IMKTextClient* client) {
  if (!m_engine->hasInput()) return false;
  switch (event.keyCode) {
    case kKeyHome:
      return goHome(client);
    case kKeyEnd:
      return goEnd(client);
    case kKeyForwardDelete:
      return forwardDelete(client);
    case kKeyPageUp:
      return candidatePageUp(client);
    case kKeyPageDown:
      return candidatePageDown(client);
    case kKeyLeft:
    case kKeyRight:
      // Left and Right go to the application untouched.
      return false;
    case kKeyDown:
      return downKey(client);
    case kKeyUp:
      return moveToPreviousCandidate(client);
    case kKeyReturn:
    case kKeyPadEnter:
      return returnHit(client);
    case kKeyTab:
      // Tab drops the input and still reaches the application.
      ZVEnCleanInput(client);
      return false;
    case kKeyDelete:
      return deleteKey(event, client);
    case kKeyEscape:
      return escapeHit(client);
    default:
      return false;
  }
}

bool ZVEnInputController::characterStage(const IMKKeyEvent& event, IMKTextClient* client) {
  const QChar c = event.characters.at(0);
  const bool input = m_engine->hasInput();
  if (isAsciiLetter(c)) return letter(event, client);
  // Digits '1'..'9' map to row indexes 0..8.
  if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) return digit(c.unicode() - '1', QString(c), client);
  if (c == QLatin1Char('0')) {
    // With input, the pending text is committed and the '0' is passed on; without input, the
    // helper commits "0" itself.
    if (input) return forceSendComposingText(event, client);
    ZVEnCommitText(QStringLiteral("0"), client);
    return true;
  }
  if (c == QLatin1Char(' ')) {
    // A selected word is committed before the space. The space itself is always committed by the
    // helper and the key consumed.
    if (input && m_engine->selectedCandIndex() >= 0) spaceHit(client);
    ZVEnCommitText(QStringLiteral(" "), client);
    return true;
  }
  if (isOtherPrintable(c)) {
    if (!input) return false;
    // These three keys are consumed without effect when the Function modifier is held.
    if ((c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('=')) &&
        (event.modifierFlags & IMKKeyEvent::kFunction))
      return true;
    // Other punctuation commits the pending text (returning false), so the application types the
    // punctuation itself.
    return forceSendComposingText(event, client);
  }
  return false;
}

bool ZVEnInputController::letter(const IMKKeyEvent& event, IMKTextClient* client) {
  // The selection and length are read before addInput, which may change both.
  const qint32 s0 = m_engine->selectedCandIndex();
  const qsizetype before = m_engine->rawInput().size();
  m_engine->addInput(event.characters);
  if (client != nullptr) {
    if (s0 < 0) {
      client->insertText(event.characters);
    } else {
      // The typed letters are selected: the whole input replaces them. A
      // letter the engine did not record (over its limit) still follows.
      const bool recorded = m_engine->rawInput().size() != before;
      // The selection covers the typed letters, so the whole input is written over it. Example:
      // "hel" is selected and "l" is typed, so "hell" replaces "hel".
      client->insertText(recorded ? m_engine->rawInput() : m_engine->rawInput() + event.characters);
    }
  }
  // Only the third letter typed into a hidden helper waits, and only when the setting is not 1. A
  // fourth letter has size 4 and refreshes at once. The QPointer turns into null if the client
  // goes away first.
  if (inputHelperViewSetting() != 1 && m_engine->rawInput().size() == 3 &&
      ZVEnHelper::sharedZVEnHelper().curWindow() == ZVEnHelper::kHidden) {
    // Never cancelled: after a clean the refresh finds no input and only
    // cleans again.
    QPointer<IMKTextClient> target(client);
    JXScheduler::main().schedule(kFirstShowDelay, [this, target] { refreshInput(target.data()); });
  } else {
    refreshInput(client);
  }
  return true;
}

bool ZVEnInputController::digit(int index, const QString& chars, IMKTextClient* client) {
  if (selectCandidateAtIndex(index, client)) {
    countInputEvent("eastup4");
    return true;
  }
  // With nothing typed, the digit is committed as text by the helper.
  if (!m_engine->hasInput()) {
    ZVEnCommitText(chars, client);
    return true;
  }
  // A digit naming an existing candidate that could not be chosen goes to the application
  // unchanged. A digit past the list commits the pending text and is passed on as well.
  if (index < m_engine->candidates().size()) return false;
  IMKKeyEvent none;
  return forceSendComposingText(none, client);
}

bool ZVEnInputController::selectCandidateAtIndex(int index, IMKTextClient* client) {
  if (!m_engine->hasInput() || index >= 9 || index < 0) return false;
  const QList<QVariantMap> list = m_engine->candidates();
  const qint32 s = m_engine->selectedCandIndex();
  // C++'s remainder takes the sign of s: with no selection d is the index.
  const qint32 d = s - (s % 9) + index;
  if (d < 0 || d >= list.size()) return false;
  const qint32 s0 = s;
  // If the engine refuses the selection, the display is refreshed and the digit is consumed.
  if (!m_engine->selectCandidateAtIndex(d, false, false)) {
    ZVEnUpdateInput(client);
    return true;
  }
  countInputEvent("eastup1");
  QString text;
  if (s0 >= 0) {
    text = m_engine->committedText();
  } else {
    const QString word = list.at(d).value(QStringLiteral("word")).toString();
    const QString& raw = m_engine->rawInput();
    // The typed letters are already in the client, so only the rest of the word is sent. Example:
    // raw "hel" with word "hello" commits "lo"; a word not starting with raw is sent whole.
    text = word.startsWith(raw) ? word.mid(raw.size()) : word;
  }
  ZVEnCommitText(text, client);
  return true;
}

bool ZVEnInputController::forceSendComposingText(const IMKKeyEvent&, IMKTextClient* client) {
  if (m_engine->hasInput()) {
    // Counted only when the typed letters already spell the first candidate.
    if (m_engine->rawInput() == firstWord()) countInputEvent("eastup1");
    // Without a selection an empty commit just ends the input, and the false result lets the key
    // through.
    ZVEnCommitText(m_engine->selectedCandIndex() >= 0 ? selectedWord() : QString(), client);
  }
  return false;
}

bool ZVEnInputController::spaceHit(IMKTextClient* client) {
  if (!m_engine->hasInput()) return false;
  if (m_engine->rawInput() == firstWord()) countInputEvent("eastup1");
  ZVEnCommitText(selectedWord(), client);
  return true;
}

bool ZVEnInputController::returnHit(IMKTextClient* client) {
  if (m_engine->selectedCandIndex() >= 0) {
    ZVEnCommitText(selectedWord(), client);
    return true;
  }
  // Return with no selection drops the input and still reaches the application.
  ZVEnCleanInput(client);
  return false;
}

bool ZVEnInputController::escapeHit(IMKTextClient* client) {
  if (!engine().hasInput()) return false;
  if (m_engine->selectedCandIndex() >= 0) {
    // The selected letters in the client are removed by one posted Delete press, through the
    // installed poster or the server's own key.
    if (m_deletePoster)
      m_deletePoster(client);
    else if (client != nullptr)
      client->postDeletePress();
  }
  ZVEnCleanInput(client);
  // The empty commit follows the clean so that the input ends without writing any text.
  ZVEnCommitText(QString(), client);
  return true;
}

bool ZVEnInputController::deleteKey(const IMKKeyEvent& event, IMKTextClient* client) {
  // With a selection, Escape's posted Delete removes the selected letters;
  // the pressed Delete is consumed so that it deletes nothing more.
  if (m_engine->selectedCandIndex() >= 0) {
    escapeHit(client);
    return true;
  }
  // Option+Delete drops the whole input the way Escape does.
  if (event.modifierFlags & IMKKeyEvent::kOption) return escapeHit(client);
  return backwardDelete(client);
}

bool ZVEnInputController::backwardDelete(IMKTextClient* client) {
  if (!m_engine->hasInput()) return false;
  const qint32 s0 = m_engine->selectedCandIndex();
  m_engine->deleteBackward();
  // After a selection, the shortened input is written back over the selected letters.
  if (s0 >= 0 && client != nullptr) client->insertText(m_engine->rawInput());
  refreshInput(client);
  // Returning false lets the application apply the pressed Delete to its own text.
  return false;
}

// The helper's cursor always stays at the end of the typed letters: Home,
// End and forward delete have nothing to move or delete, and are consumed.
bool ZVEnInputController::forwardDelete(IMKTextClient*) { return true; }
bool ZVEnInputController::goHome(IMKTextClient*) { return true; }
bool ZVEnInputController::goEnd(IMKTextClient*) { return true; }

bool ZVEnInputController::candidatePageUp(IMKTextClient* client) {
  // The key is consumed even when there is no page to move to.
  if (m_engine->pageUp()) ZVEnUpdateInput(client);
  return true;
}

bool ZVEnInputController::candidatePageDown(IMKTextClient* client) {
  if (m_engine->pageDown()) ZVEnUpdateInput(client);
  return true;
}

bool ZVEnInputController::moveToPreviousCandidate(IMKTextClient* client) {
  // Up is consumed even when there is no candidate to move to.
  if (m_engine->hasCandidates()) {
    m_engine->selectPreviousCandidate();
    ZVEnUpdateInput(client);
  }
  return true;
}

bool ZVEnInputController::moveToNextCandidate(IMKTextClient* client) {
  // With the helper hidden, Down goes to the application.
  if (ZVEnHelper::sharedZVEnHelper().curWindow() == ZVEnHelper::kHidden) return false;
  if (!m_engine->hasCandidates()) return true;
  m_engine->selectNextCandidate();
  ZVEnUpdateInput(client);
  // setInsertText runs after the display has been updated for the new selection.
  m_engine->setInsertText();
  return true;
}

bool ZVEnInputController::downKey(IMKTextClient* client) {
  ZVEnHelper& helper = ZVEnHelper::sharedZVEnHelper();
  const qint32 s = m_engine->selectedCandIndex();
  // In the compact strip, the first Down selects candidate 0.
  if (helper.curWindow() == ZVEnHelper::kCompact && s == -1) {
    m_engine->changeSelectedCandIndex(0);
    ZVEnUpdateInput(client);
    return true;
  }
  // A second Down on candidate 0 keeps it selected and sets the engine's helper view to 1.
  if (helper.curWindow() == ZVEnHelper::kCompact && s == 0) {
    m_engine->changeSelectedCandIndex(0);
    m_engine->setEngHelperCurView(1);
    ZVEnUpdateInput(client);
    return true;
  }
  return moveToNextCandidate(client);
}

void ZVEnInputController::refreshInput(IMKTextClient* client) {
  engine();
  // An empty input, or composing text that is only whitespace, ends the input instead of
  // refreshing it.
  if (m_engine->rawInput().isEmpty() || m_engine->realComposingText().trimmed().isEmpty())
    ZVEnCleanInput(client);
  else
    ZVEnUpdateInput(client);
}

void ZVEnInputController::deactiveServer(IMKTextClient* client) { escapeHit(client); }

bool ZVEnInputController::cleanInput(IMKTextClient* client) {
  // Without a client, pending input is ended on the helper's last sender; escapeHit does nothing
  // when no input is pending.
  if (engine().hasInput() && client == nullptr) client = ZVEnHelper::sharedZVEnHelper().sender();
  escapeHit(client);
  return false;
}
