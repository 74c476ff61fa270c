// ZevraInputController: the editing, paging, selection and commit actions
// the key dispatcher calls, the Chinese punctuation handler, the redraw of
// the composition, and two questions about the client (a text selection,
// a caret in a browser's address bar). Each action answers true when it
// consumed the key.
#include "ZevraInputController.h"

#include "ConversionEngine.h"
#include "ZVCommitText.h"
#include "ZVPyConversionEngine.h"
#include "common/ZVStatistician.h"
#include "platform/imk/IMKKeyCodes.h"
#include "platform/imk/IMKTextClient.h"
#include "platform/imk/IMKWindowList.h"

#include <QHash>

namespace {

const IMKRange kNoReplacement{IMKRange::kNotFound, IMKRange::kNotFound};

// Sets empty marked text with a {0, 0} selection and kNotFound at both ends of the replacement
// range, so no composition stays drawn in the client.
void clearMarkedText(IMKTextClient& client) { client.setMarkedText(QString(), IMKRange{0, 0}, kNoReplacement); }

// Where the address bar of each known browser sits in its window.
struct AddressBar {
  QString names;  // window owner names, separated by "|"
  double top;     // from the window's top
  double height;
  double rightPercent;  // share of the width right of the bar; 0: none
};

// Keyed by bundle identifier and built once, on the first call; names is matched with
// QString::contains against a window's owner name, so one entry can list several owners.
const QHash<QString, AddressBar>& sampleDic() {
  static const QHash<QString, AddressBar> dic = {
      {u"com.apple.Safari"_qs, {u"Safari"_qs, 0, 50, 0}},
      {u"com.google.Chrome"_qs, {u"Google Chrome"_qs, 38, 30, 0}},
      {u"com.operasoftware.Opera"_qs, {u"Opera"_qs, 42, 30, 0}},
      {u"org.mozilla.firefox"_qs, {u"Firefox"_qs, 45, 28, 0.5}},
      {u"com.kelvane.RARivizud"_qs, {u"JX浏览器|RARivizud"_qs, 36, 36, 0}},
  };
  return dic;
}

// The last address-bar answer, valid while the caret stays at one height.
double g_lastPY = 0.01;
// Only the caret's y is compared: while it equals g_lastPY, any listed bundle identifier gets the
// stored answer without a new window scan.
bool g_lastResult = false;

// Keypad keys that commit their operator directly.
bool isKeypadOperator(quint16 keyCode, const QString& key) {
  using namespace IMKKeyCode;
  // Both the key code and the character must match, so the same characters typed on the main
  // keyboard are not taken here.
  return (keyCode == kKeyPadDivide && key == u"/") || (keyCode == kKeyPadPeriod && key == u".") ||
         (keyCode == kKeyPadMultiply && key == u"*") || (keyCode == kKeyPadMinus && key == u"-") ||
         (keyCode == kKeyPadPlus && key == u"+");
}

}  // namespace

// hasInput is read before ZVCleanInput runs; with no composition the key is left unconsumed so the
// client gets the Escape, otherwise the marked text is cleared too.
bool ZevraInputController::escapeHit(IMKTextClient& client) {
  const bool hadInput = engine()->hasInput();
  ZVCleanInput(client);
  if (!hadInput) return false;
  clearMarkedText(client);
  return true;
}

// With candidates, Space commits the selected one; a false answer from committCurrenCandidate
// leaves a composition to redraw and marks the next choice as not first. Without candidates the
// real composing text is learned and committed as it stands.
bool ZevraInputController::spaceHit(IMKTextClient& client) {
  ZVPyConversionEngine& e = *engine();
  if (!e.hasInput()) return false;
  if (!e.candidates().isEmpty()) {
    // A first choice is the top candidate taken right after a completed commit, and the statistics
    // commit is told so.
    const bool first = g_bIsFirst && e.selectedCandIndex() == 0;
    if (e.committCurrenCandidate()) {
      ZVCommitTextForStatistics(e.committedText(), client, first);
      g_bIsFirst = true;
    } else {
      ZVUpdateInput(client);
      g_bIsFirst = false;
    }
  } else {
    const QString text = e.realComposingText();
    e.learn_strWord(text);
    ZVCommitText(text, client);
  }
  return true;
}

// The flag is set before committing so that isCommitByReturn reports this commit once;
// commitNumInput is tried only when commitUrlInput answered false, and either one's text is read
// back from committedText.
bool ZevraInputController::returnHit(IMKTextClient& client) {
  ZVPyConversionEngine& e = *engine();
  if (!e.hasInput()) return false;
  e.setIsCommtiByReturn(true);
  const QString text = (e.commitUrlInput() || e.commitNumInput()) ? e.committedText() : e.realComposingText();
  e.learn_strWord(text);
  ZVCommitText(text, client);
  return true;
}

// Without a composition ZVCleanInput still runs and the key is not consumed, so the client deletes
// its own text.
bool ZevraInputController::backwardDelete(IMKTextClient& client) {
  ZVPyConversionEngine& e = *engine();
  if (!e.hasInput()) {
    ZVCleanInput(client);
    return false;
  }
  e.deleteBackward();
  refreshInput(client);
  return true;
}

// As backwardDelete, but with no composition the last commit type is also reset to 0.
bool ZevraInputController::forwardDelete(IMKTextClient& client) {
  ZVPyConversionEngine& e = *engine();
  if (!e.hasInput()) {
    e.setLastCommitType(0);
    ZVCleanInput(client);
    return false;
  }
  e.deleteForward();
  refreshInput(client);
  return true;
}

namespace {

// Runs a move of the composition and redraws when it changed something.
template <typename Move>
bool moveAndUpdate(ZVPyConversionEngine& e, IMKTextClient& client, Move move) {
  // The key is consumed whenever a composition exists, even when move answers false; then nothing
  // changed and no redraw is made.
  if (!e.hasInput()) return false;
  if (move()) ZVUpdateInput(client);
  return true;
}

}  // namespace

bool ZevraInputController::goHome(IMKTextClient& client) {
  return moveAndUpdate(*engine(), client, [this] { return engine()->gotoHome(); });
}
bool ZevraInputController::goEnd(IMKTextClient& client) {
  return moveAndUpdate(*engine(), client, [this] { return engine()->gotoEnd(); });
}
bool ZevraInputController::candidatePageUp(IMKTextClient& client) {
  return moveAndUpdate(*engine(), client, [this] { return engine()->pageUp(); });
}
bool ZevraInputController::candidatePageDown(IMKTextClient& client) {
  return moveAndUpdate(*engine(), client, [this] { return engine()->pageDown(); });
}
bool ZevraInputController::moveCursorLeft(IMKTextClient& client) {
  return moveAndUpdate(*engine(), client, [this] {
    engine()->moveCursorLeft();
    return true;
  });
}
bool ZevraInputController::moveCursorRight(IMKTextClient& client) {
  return moveAndUpdate(*engine(), client, [this] {
    engine()->moveCursorRight();
    return true;
  });
}
// Without candidates the move answers false: the key is still consumed but nothing is redrawn.
bool ZevraInputController::moveToPreviousCandidate(IMKTextClient& client) {
  return moveAndUpdate(*engine(), client, [this] {
    if (!engine()->hasCandidates()) return false;
    engine()->selectPreviousCandidate();
    return true;
  });
}
bool ZevraInputController::moveToNextCandidate(IMKTextClient& client) {
  return moveAndUpdate(*engine(), client, [this] {
    if (!engine()->hasCandidates()) return false;
    engine()->selectNextCandidate();
    return true;
  });
}

// index is a place on the current page, which starts at selected - selected % pageSize; with
// pageSize 5, selected 7 and index 2 the page starts at 5 and at is 7. A first choice is passed as
// not learning the last word, any other as learning it.
bool ZevraInputController::selectCandidateAtIndex(quint32 index, IMKTextClient& client) {
  ZVPyConversionEngine& e = *engine();
  if (!e.hasInput()) return false;
  const quint32 selected = e.selectedCandIndex();
  const quint32 pageSize = e.candPageSize();
  const auto count = static_cast<quint32>(e.candidates().size());
  // pageSize 0 is turned away before the % below; an index past the page or the list is not
  // consumed, so the digit can serve otherwise.
  if (pageSize == 0 || index >= pageSize) return false;
  const quint32 at = index + selected - selected % pageSize;
  if (at >= count) return false;
  const bool first = at == 0 && g_bIsFirst;
  if (e.selectCandidateAtIndex(at, first, !first)) {
    ZVCommitTextForStatistics(e.committedText(), client, first);
    g_bIsFirst = true;
  } else {
    ZVUpdateInput(client);
    g_bIsFirst = false;
  }
  return true;
}

bool ZevraInputController::checkUrlInput(const QString& chars, IMKTextClient& client) {
  if (!engine()->hasInput() || !engine()->checkUrlInput(chars, false)) return false;
  ZVUpdateInput(client);
  return true;
}

bool ZevraInputController::enterUrlModeWithUnknownCharacter(const QString& chars, IMKTextClient& client) {
  if (!engine()->hasInput() || !engine()->checkUrlInput(chars, true)) return false;
  ZVUpdateInput(client);
  return true;
}

bool ZevraInputController::checkNumInput(const QString& chars, IMKTextClient& client) {
  if (!engine()->hasInput() || !engine()->checkNumInput(chars)) return false;
  ZVUpdateInput(client);
  return true;
}

// The composition goes first, then the key's own symbol.
bool ZevraInputController::forceSendComposingText(const IMKKeyEvent& event, IMKTextClient& client) {
  ZVPyConversionEngine& e = *engine();
  // committedText is committed whatever committCurrenCandidate answers; the punctuation handler's
  // answer then decides whether the key is consumed.
  if (e.hasInput()) {
    e.committCurrenCandidate();
    ZVCommitText(e.committedText(), client);
    e.clear_lastCand();
  }
  return handleCnPunctuation(event, client);
}

void ZevraInputController::refreshInput(IMKTextClient& client) {
  ZVPyConversionEngine& e = *engine();
  // A copy is taken because remove edits in place; a composing text of spaces alone counts as
  // empty, so the composition is cleaned and the marked text cleared.
  if (e.hasInput() && !QString(e.composingText()).remove(u' ').isEmpty()) {
    ZVUpdateInput(client);
    return;
  }
  ZVCleanInput(client);
  clearMarkedText(client);
}

bool ZevraInputController::handleCnPunctuation(const IMKKeyEvent& event, IMKTextClient& client) {
  // Only the first character is looked at. The substitution table (Chinese mode with Chinese
  // symbols only) wins over keypad operators, which win over the symbol tables; with neither
  // Chinese symbols nor full-width mode the key is left unconsumed, as is one with no non-empty
  // mapping.
  ZVPyConversionEngine& e = *ConversionEngine::sharedConversionEngine().currentEngine();
  e.setEngMode(enMode());
  if (event.characters.isEmpty()) return false;
  const QString key = event.characters.left(1);
  const bool cnSymbols = e.isChUseCnMode();

  if (!enMode() && cnSymbols) {
    const QVariantMap& substitutions = e.symbolSubDict();
    const auto it = substitutions.constFind(key);
    if (it != substitutions.constEnd()) {
      ZVStatistician::sharedInstance().addCountByKey(QStringLiteral("sylup"));
      ZVCommitTextForAlreadySubed(it->toString(), client);
      return true;
    }
  }
  if (isKeypadOperator(event.keyCode, key)) {
    ZVCommitTextForSymbolOnKeypad(key, client);
    return true;
  }
  if (!cnSymbols && !e.isQuanJiaoMode()) return false;

  const QVariantMap* table = cnSymbols ? e.currentSymbolDict() : &e.engSymbolDict();
  const QString value = table != nullptr ? table->value(key).toString() : QString();
  if (value.isEmpty()) return false;
  // Quotes alternate between their opening and closing halves.
  bool* rightHalf = key == u"\"" ? &m_doubleRightQuote : key == u"'" ? &m_singleRightQuote : nullptr;
  if (rightHalf == nullptr) {
    ZVCommitText(value, client);
    return true;
  }
  // For a two-character value the first press (flag false) commits the half at 0 and sets the
  // flag, the next commits the half at 1 and clears it; a one-character value is committed each
  // time but still flips the flag, which quotePair in handleKeyByCharacter shares.
  const qsizetype half = *rightHalf && value.size() > 1 ? 1 : 0;
  *rightHalf = !*rightHalf;
  ZVCommitText(value.mid(half, 1), client);
  return true;
}

// Lengths 0 and kNotFound mean no selection; a real selection makes handleKeyDown end the
// composition.
bool ZevraInputController::senderHasSelected(IMKTextClient& client) {
  const qint64 length = client.selectedRange().length;
  // Word reports the marked text as selected.
  if (client.bundleIdentifier() == u"com.microsoft.Word" && length == engine()->composingText().size()) return false;
  return length > 0 && length != IMKRange::kNotFound;
}

bool ZevraInputController::inAddressFieldWithBundleIdentifier(const QString& bundleIdentifier, IMKTextClient& client) {
  // Only bundle identifiers listed in sampleDic can be in an address bar.
  const auto entry = sampleDic().constFind(bundleIdentifier);
  if (entry == sampleDic().constEnd()) return false;
  const IMKRect caret = client.caretRect();
  if (caret.y == g_lastPY) return g_lastResult;

  // The desktop gives no screen frame to an input method; the window list
  // comes with screen coordinates of its own.
  const double screenHeight = 0;
  // False unless a window qualifies; only the first on-screen window with a name, a listed owner
  // and a height above 200 is tested, and the scan stops there.
  g_lastResult = false;
  for (const IMKWindowInfo& window : IMKWindowList::onScreenWindows()) {
    if (window.name.isEmpty() || window.ownerName.isEmpty() || !entry->names.contains(window.ownerName) ||
        window.bounds.height <= 200)
      continue;
    // The bar runs from the window's left edge across the width less the right share (width 1000
    // with rightPercent 0.5 gives 500), and is entry height tall with its upper edge entry top
    // below the flipped window top.
    const double width = window.bounds.width * (1 - entry->rightPercent);
    const double top = screenHeight - window.bounds.y;
    const double barY = top - entry->top - entry->height;
    g_lastResult = caret.x >= window.bounds.x && caret.x < window.bounds.x + width && caret.y >= barY &&
                   caret.y < barY + entry->height;
    break;
  }
  g_lastPY = caret.y;
  return g_lastResult;
}
