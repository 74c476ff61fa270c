// The dispatch of every key-down that is not a mode key or a hot key:
// editing, paging and selecting in the composition, punctuation and symbols
// committed at once, and letters for the pinyin composition.
#include "ZevraInputController.h"

#include "ConversionEngine.h"
#include "ZVCommitText.h"
#include "ZVPyConversionEngine.h"
#include "ZVSecureClient.h"
#include "apps/JXInput/EnHelper/ZVEnConversionEngine.h"
#include "apps/JXInput/EnHelper/ZVEnInputController.h"
#include "common/ZVStatistician.h"
#include "platform/imk/IMKKeyCodes.h"
#include "platform/imk/IMKTextClient.h"

namespace {

using namespace IMKKeyCode;

// Paging-key groups of the paging setting.
enum PagingBits : quint32 {
  // Bits tested through checkCandPgInput: a set bit makes its key group page the candidates
  // instead of committing the composition.
  kPageBrackets = 1,
  kPageMinusEquals = 2,
  kPageCommaPeriod = 4,
  kPageTab = 8,
  kPageArrows = 0x10
};

// The number logged for a key with no composition (usage-event log).
constexpr int kLogDigit = 29;

// Keypad 1 through 9; keypad 0 is tested by itself in the '0' branch.
bool isKeypadDigit(quint16 code) {
  return (code >= kKeyPad1 && code <= kKeyPad7) || code == kKeyPad8 || code == kKeyPad9;
}

}  // namespace

// All must hold: not secure, not a known address bar, not a forbidden client, English mode
// (global, or the auto-English app's own), helper setting 3, and helper set 0, or 1 outside
// auto-English apps; with set 1 inside such an app the pinyin side keeps the key.
bool ZevraInputController::englishHelperTakesKeys(IMKTextClient& client) {
  ZVPyConversionEngine& e = *engine();
  const QString id = client.bundleIdentifier();
  return !ZVIsSecureClient(client) && !inAddressFieldWithBundleIdentifier(id, client) &&
         !e.forbidEnHelperArray().contains(id) && (g_enMode || (g_isInAutoEngApp && g_enModeInAutoEngApp)) &&
         e.keyEngHelper() == 3 &&
         (e.settings().keyEngHelperSet() == 0 || (e.settings().keyEngHelperSet() == 1 && !g_isInAutoEngApp));
}

// The selection and secure-client checks come before anything is recorded or logged, and keys by
// code are tried before the character, so a key they consume never reaches the character rules.
bool ZevraInputController::handleKeyDown(const IMKKeyEvent& event, IMKTextClient& client) {
  ZVPyConversionEngine& e = *engine();
  const QString& chars = event.characters;
  const quint16 code = event.keyCode;

  // Before any key: a selection in the client ends the composition, the
  // composition learns the Caps Lock state, and the key code is logged.
  if (senderHasSelected(client)) ZVCleanInput(client);
  // A secure client gets every key as typed: nothing of a password is
  // composed, shown, offered, looked up, counted or learned. A composition
  // (or the English helper's input) from before the field turned secure is
  // dropped, not typed into it.
  if (ZVIsSecureClient(client)) {
    if (e.hasInput()) ZVCleanInput(client);
    ZVEnInputController& helper = ZVEnInputController::sharedInstance();
    if (helper.engine().hasInput()) helper.deactiveServer(&client);
    return false;
  }
  // In English mode with the English helper on, the helper takes the key
  // (and answers for it) unless the client is one it must not serve.
  if (englishHelperTakesKeys(client)) return ZVEnInputController::sharedInstance().handleKeyDown(event, &client);
  // Caps Lock is passed on only after the secure and helper exits; an empty characters string ends
  // handling here, which the character rules rely on when they read chars[0].
  e.setCapsLockOn(m_capsOn);
  if (chars.isEmpty()) return false;
  const QChar ch = chars[0];
  ZVStatistician& stat = ZVStatistician::sharedInstance();
  stat.wToPer(u"keyCode:", code);
  // A space character from a key other than Space is logged once more with wToPer100.
  if (code != kKeySpace && ch == QLatin1Char(' ')) stat.wToPer100(u"keyCode:", code);
  // g_bBksp marks a run of Delete presses; any other key ends the run, so the bksp count is added
  // once per run.
  if (code != kKeyDelete) g_bBksp = false;

  const bool handled = handleKeyByCode(event, client);
  // The period after a number: a digit committed outside a composition
  // lets the next key be a plain period.
  if (m_cnNumberMode) {
    // The flag comes from the previous key's character handling, since this key's runs only below:
    // after a committed '3' it is set, so for a following '.' m_enPeriod is true and that branch
    // returns false, leaving the period to the client.
    m_cnNumberMode = false;
    m_enPeriod = true;
  } else {
    m_enPeriod = false;
  }
  if (handled) return true;
  return handleKeyByCharacter(event, client);
}

// The editing and navigation keys, by key code; true when the key was
// consumed.
bool ZevraInputController::handleKeyByCode(const IMKKeyEvent& event, IMKTextClient& client) {
  // input is read once before any action, so logging and clear_lastCand run only for keys typed
  // with no composition; keys this switch only logs stay unhandled and go on to the character
  // rules.
  ZVPyConversionEngine& e = *engine();
  const quint16 code = event.keyCode;
  const bool shift = event.modifierFlags & IMKKeyEvent::kShift;
  const bool option = event.modifierFlags & IMKKeyEvent::kOption;
  ZVStatistician& stat = ZVStatistician::sharedInstance();
  bool handled = false;
  const bool input = e.hasInput();
  switch (code) {
    case kKeyEquals:
    case kKeyMinus:
    case kKeyRightBracket:
    case kKeyLeftBracket:
    case kKeyQuote:
    case kKeySemicolon:
    case kKeyBackslash:
    case kKeyComma:
    case kKeySlash:
    case kKeyPeriod:
    case kKeyGrave:
      if (!input) {
        e.addDBGpk(code);
        e.clear_lastCand();
      }
      break;
    case kKeyPadMultiply:
    case kKeyPadPlus:
    case kKeyPadDivide:
      if (!input) e.addDBGpk(code);
      break;
    case kKeyReturn:
      if (!input) {
        e.addDBGpk(code);
        e.clear_lastCand();
        e.setLastCommitType(0);
      }
      handled = returnHit(client);
      break;
    case kKeyPadEnter:
      if (!input) e.addDBGpk(code);
      handled = returnHit(client);
      break;
    case kKeyTab:
      // Without a composition Tab goes through spaceHit, which answers false with no input, so the
      // client gets the Tab.
      if (!input) {
        e.clear_lastCand();
        handled = spaceHit(client);
      } else if (e.checkCandPgInput(kPageTab)) {
        handled = shift ? candidatePageUp(client) : candidatePageDown(client);
      } else {
        handled = true;  // the Tab is swallowed
      }
      break;
    case kKeyDelete:
      if (!input) {
        e.clear_lastCand();
        e.addDBGpk(code);
        e.learn_word_inputdelete();
        e.setLastCommitType(0);
      }
      if (!g_bBksp) stat.addCountByKey(QStringLiteral("bksp"));
      g_bBksp = true;
      // Option+Delete drops the whole composition, as Escape does.
      handled = option ? escapeHit(client) : backwardDelete(client);
      break;
    case kKeyEscape:
      if (!input) e.addDBGpk(code);
      handled = escapeHit(client);
      break;
    case kKeyHome:
      handled = goHome(client);
      break;
    case kKeyEnd:
      handled = goEnd(client);
      break;
    case kKeyForwardDelete:
      handled = forwardDelete(client);
      break;
    case kKeyPageUp:
      e.resetHasInputJuhao();
      handled = candidatePageUp(client);
      break;
    case kKeyPageDown:
      e.resetHasInputJuhao();
      handled = candidatePageDown(client);
      break;
    case kKeyLeft:
    case kKeyRight:
      if (!input) {
        e.addDBGpk(code);
        e.clear_lastCand();
        e.setLastCommitType(0);
      }
      handled = code == kKeyLeft ? moveCursorLeft(client) : moveCursorRight(client);
      break;
    case kKeyDown:
    case kKeyUp:
      if (!input) {
        e.addDBGpk(code);
        e.clear_lastCand();
        e.setLastCommitType(0);
      }
      // With the arrow bit, Down and Up page; otherwise they move the selection by one candidate.
      if (e.checkCandPgInput(kPageArrows))
        handled = code == kKeyDown ? candidatePageDown(client) : candidatePageUp(client);
      else
        handled = code == kKeyDown ? moveToNextCandidate(client) : moveToPreviousCandidate(client);
      break;
    default:
      break;
  }
  return handled;
}

// Everything else, by the character typed: letters for the composition,
// punctuation and symbols, digits that choose, the space.
bool ZevraInputController::handleKeyByCharacter(const IMKKeyEvent& event, IMKTextClient& client) {
  // Each lambda answers true (consumed) except autoSpaces with auto spaces off, which leaves the
  // character to the client.
  ZVPyConversionEngine& e = *engine();
  const QString& chars = event.characters;
  const QChar ch = chars[0];
  const quint16 code = event.keyCode;
  const bool function = event.modifierFlags & IMKKeyEvent::kFunction;
  const bool english = enMode();
  const bool hasInput = e.hasInput();
  auto commit = [&](const QString& text) {
    ZVCommitText(text, client);
    return true;
  };
  auto keypadCommit = [&] {
    ZVCommitTextForSymbolOnKeypad(chars, client);
    return true;
  };
  auto autoSpaces = [&] {
    if (e.keyAutoSpaces() == 0) return false;
    ZVInsertSpaces(chars, client);
    return true;
  };
  auto compose = [&] {
    // URL and number modes see the character first; only when neither takes it is it added to the
    // pinyin.
    if (checkUrlInput(chars, client) || checkNumInput(chars, client)) return true;
    e.addInput(chars);
    refreshInput(client);
    return true;
  };
  // One half of a full-width quote pair, opening and closing in turn.
  auto quotePair = [&](bool& closing) {
    const QString pair = e.engSymbolDict().value(QString(ch)).toString();
    // Without a pair in the table the typed character itself is committed; the flag flips either
    // way.
    const QString half = pair.isEmpty() ? QString(ch) : pair.mid(closing && pair.size() > 1 ? 1 : 0, 1);
    closing = !closing;
    return commit(half);
  };
  auto urlOrNumber = [&] { return checkUrlInput(chars, client) || checkNumInput(chars, client); };

  const char16_t c = ch.unicode();
  // Lowercase letters compose in Chinese mode; in English mode full-width mode commits them,
  // otherwise autoSpaces decides.
  if (c >= u'a' && c <= u'z') {
    if (!english) return compose();
    if (e.isQuanJiaoMode()) return commit(chars);
    return autoSpaces();
  }
  if (c >= u'A' && c <= u'Z') {
    // Caps Lock with switch setting 3 and no Shift types lowercase: c + 32 maps 'Q' (0x51) to 'q'
    // (0x71). Uppercase with Shift, or with a composition under way, joins the composition in
    // Chinese mode.
    if (m_capsOn && e.keyEnCnSwitch() == 3 && !m_shiftOn) return commit(QString(QChar(c + 32)));
    if (!hasInput && !m_shiftOn) {
      if (m_capsOn && e.isQuanJiaoMode()) return commit(chars);
      return autoSpaces();
    }
    if (english) return e.isQuanJiaoMode() ? commit(chars) : autoSpaces();
    return compose();
  }
  if (c == u',' || c == u'-' || c == u'=') {
    if (english) return code == kKeyPadMinus && c == u'-' ? keypadCommit() : commit(chars);
    // With no composition in Chinese mode, Caps Lock commits the character as typed, otherwise it
    // goes to Chinese punctuation.
    if (!hasInput) return m_capsOn ? commit(chars) : handleCnPunctuation(event, client);
    // With a composition: a keypad minus may enter URL mode, then URL and number modes, a Fn key
    // is swallowed, and '=' pages down, '-' and ',' page up when their bit is set, each otherwise
    // committing the composition and then the symbol.
    if (code == kKeyPadMinus && c == u'-' && enterUrlModeWithUnknownCharacter(chars, client)) return true;
    if (urlOrNumber()) return true;
    if (function) return true;
    if (c == u'=')
      return e.checkCandPgInput(kPageMinusEquals) ? candidatePageDown(client) : forceSendComposingText(event, client);
    if (c == u'-')
      return e.checkCandPgInput(kPageMinusEquals) ? candidatePageUp(client) : forceSendComposingText(event, client);
    return e.checkCandPgInput(kPageCommaPeriod) ? candidatePageUp(client) : forceSendComposingText(event, client);
  }
  if (c == u'.') {
    if (english) return code == kKeyPadPeriod ? keypadCommit() : commit(chars);
    if (!hasInput && m_capsOn) return commit(chars);
    // A period right after a committed digit is not consumed, and the flag is used up.
    if (m_enPeriod) {
      m_enPeriod = false;
      return false;
    }
    if (!hasInput && handleCnPunctuation(event, client)) return true;
    if ((code == kKeyPadPeriod && enterUrlModeWithUnknownCharacter(chars, client)) || urlOrNumber()) return true;
    // The URL and number checks answer false without a composition, so with none the period is
    // left to the client.
    if (!hasInput) return false;
    return e.checkCandPgInput(kPageCommaPeriod) ? candidatePageDown(client) : forceSendComposingText(event, client);
  }
  if (c == u'\'') {
    // In English mode, or with Caps Lock and no composition, only full-width mode consumes the
    // quote; in a composition it is added like a letter.
    if (english || (!hasInput && m_capsOn)) return e.isQuanJiaoMode() ? quotePair(m_singleRightQuote) : false;
    if (!hasInput) return handleCnPunctuation(event, client);
    if (urlOrNumber()) return true;
    e.addInput(chars);
    refreshInput(client);
    return true;
  }
  // In English mode, or with Caps Lock and no composition, keypad operators and other characters
  // are committed as typed, while '"' alternates halves only in full-width mode.
  if (c > u' ' && c < 0x7F && !ch.isLetterOrNumber()) {
    if (english || (!hasInput && m_capsOn)) {
      if (english && ((code == kKeyPadDivide && c == u'/') || (code == kKeyPadMultiply && c == u'*') ||
                      (code == kKeyPadPlus && c == u'+')))
        return keypadCommit();
      if (c != u'"') return commit(chars);
      return e.isQuanJiaoMode() ? quotePair(m_doubleRightQuote) : false;
    }
    if (urlOrNumber()) return true;
    if (c == u'[') {
      if (!hasInput) return forceSendComposingText(event, client);
      return e.checkCandPgInput(kPageBrackets) ? candidatePageUp(client) : forceSendComposingText(event, client);
    }
    // With no composition, '>' and '<' are logged under the period and comma key codes.
    if (!hasInput && c == u'>') e.addDBGpk(kKeyPeriod);
    if (!hasInput && c == u'<') e.addDBGpk(kKeyComma);
    if (c == u']') {
      if (!hasInput) return forceSendComposingText(event, client);
      return e.checkCandPgInput(kPageBrackets) ? candidatePageDown(client) : forceSendComposingText(event, client);
    }
    if (!hasInput && QStringLiteral("!#$%&()*^@").contains(ch)) e.clear_lastCand();
    const QString scheme = e.spSchemeName();
    // In pinYinMode 1 with one of these three schemes, ';' joins the composition instead of
    // committing it.
    if (hasInput && c == u';' && e.pinYinMode() == 1 &&
        (scheme == QStringLiteral("Zevra") || scheme == QStringLiteral("MS2003") ||
         scheme == QStringLiteral("ZiGuang"))) {
      e.addInput(chars);
      refreshInput(client);
      return true;
    }
    return forceSendComposingText(event, client);
  }
  if (c >= u'1' && c <= u'9') {
    // d is zero-based: '1' chooses place 0 on the current page.
    const quint32 d = c - u'1';
    if (!hasInput) e.addDBGpk(kLogDigit);
    if (english) return commit(chars);
    if (isKeypadDigit(code) && enterUrlModeWithUnknownCharacter(chars, client)) return true;
    if (selectCandidateAtIndex(d, client)) return true;
    if (urlOrNumber()) return true;
    const bool selected = selectCandidateAtIndex(d, client);
    // A digit that chose nothing sets m_cnNumberMode, so a '.' typed next passes to the client
    // plainly; if no composition is left the digit itself is committed.
    if (!selected) m_cnNumberMode = true;
    if (e.hasInput()) return selected;
    return commit(chars);
  }
  if (c == u'0') {
    if (!hasInput) e.addDBGpk(kLogDigit);
    if (english) return commit(chars);
    if ((code == kKeyPad0 && enterUrlModeWithUnknownCharacter(chars, client)) || urlOrNumber()) return true;
    // '0' never chooses a candidate: with a composition it is swallowed, without one it is
    // committed and sets m_cnNumberMode.
    if (hasInput) return true;
    m_cnNumberMode = true;
    return commit(chars);
  }
  if (c == u' ') {
    // With a composition Space goes to spaceHit, falling back to autoSpaces if it declines;
    // without one a plain space is committed after the last candidate is cleared.
    if (hasInput) return spaceHit(client) ? true : autoSpaces();
    e.addDBGpk(kKeySpace);
    e.clear_lastCand();
    return commit(chars);
  }
  // Any other character without a composition goes to Chinese punctuation.
  if (!hasInput) return handleCnPunctuation(event, client);
  // C0 controls, DEL and 0x8A–0x9F are left unconsumed; any other character may turn the
  // composition into URL mode.
  if (c < 32 || c == 127 || (c >= 0x8A && c <= 0x9F)) return false;
  return enterUrlModeWithUnknownCharacter(chars, client);
}
