// Editing the composition and moving the cursor, the highlight and the page.
#include "ZVPyConversionEngine.h"

#include "core_bridge.h"

namespace {

// Letters and the apostrophe are pinyin; so is ";" in the double-pinyin
// schemes that use it as a key of a syllable.
bool isPinyinOnly(const QString& s, bool semicolonIsKey) {
  // An empty string passes, so callers that need text must check its length first.
  for (QChar c : s) {
    const bool letter =
        (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    // Any character that is not an ASCII letter or an apostrophe (or a semicolon, when it is a
    // syllable key) makes the text something other than pinyin.
    if (!letter && c != QLatin1Char('\'') && !(semicolonIsKey && c == QLatin1Char(';'))) return false;
  }
  return true;
}

// True only for ASCII letters with no apostrophe; an empty string also gives true.
bool isLettersOnly(const QString& s) { return isPinyinOnly(s, false) && !s.contains(QLatin1Char('\'')); }

}  // namespace

// The cursor counts the committed text first and then m_leftRawInputText. m_fullRawInputText holds
// the used pinyin (usePinyinLength()) before the left text, so the same character is removed at
// that offset. Example: committed "你", left "hao", cursor 4 gives inLeft 2, removes 'o' from both
// strings and leaves the cursor at 3.
void ZVPyConversionEngine::deleteBeforeCursor() {
  const quint32 committed = static_cast<quint32>(m_committedText.size());
  // A cursor inside or at the end of the committed text has no typed character before it.
  if (m_cursorLocation <= committed) return;
  const qsizetype inLeft = m_cursorLocation - committed - 1;
  if (inLeft >= m_leftRawInputText.size()) return;
  m_leftRawInputText.remove(inLeft, 1);
  m_fullRawInputText.remove(inLeft + usePinyinLength(), 1);
  --m_cursorLocation;
}

// Like deleteBeforeCursor, but removes the character under the cursor and leaves the cursor where
// it is.
void ZVPyConversionEngine::deleteAfterCursor() {
  const quint32 committed = static_cast<quint32>(m_committedText.size());
  if (m_cursorLocation < committed) return;
  const qsizetype inLeft = m_cursorLocation - committed;
  if (inLeft >= m_leftRawInputText.size()) return;
  m_leftRawInputText.remove(inLeft, 1);
  m_fullRawInputText.remove(inLeft + usePinyinLength(), 1);
}

// Undoes the newest choice. It cuts that candidate's text from the end of the committed text,
// gives its pinyin back to the front of the left input and pops the parallel records that
// copyChoice pushed.
void ZVPyConversionEngine::restoreLastChoice() {
  if (m_committedCandEntrySize == 0) return;
  const int k = static_cast<int>(m_committedCandEntrySize) - 1;
  const QString emoji = m_committedEmojis.value(k);
  // The chosen text's length in UTF-16 units: half the lstring byte count, or the emoji's own
  // length when an emoji was chosen.
  const qsizetype chosen =
      emoji.isEmpty() ? core_lstring_bytes(m_committedCandEntryArray[k].m_lstrCand) / 2 : emoji.size();
  const qsizetype removed = std::min(chosen, m_committedText.size());
  m_committedText.chop(removed);
  const QString pinyin = m_committedPinyins.value(k);
  m_leftRawInputText.prepend(pinyin);
  m_committedPinyins.removeAt(k);
  m_committedEmojis.removeAt(k);
  --m_committedCandEntrySize;
  // The cursor shifts by the pinyin gained minus the text lost, and is never left inside the
  // committed text. Example: committed "你" from "ni", left "hao", cursor 4 gives 4 + 2 − 1 = 5,
  // the end of "nihao".
  const qint64 cursor = static_cast<qint64>(m_cursorLocation) + pinyin.size() - removed;
  m_cursorLocation = static_cast<quint32>(std::max<qint64>(cursor, m_committedText.size()));
}

// Backspace: the URL and number modes delete a typed character, a key right after a choice undoes
// that choice, and otherwise the character before the cursor goes. When none is left, the last
// choice is undone or the input is cleared.
void ZVPyConversionEngine::handleDeleteEvent() {
  m_selectedCandIndex = 0;
  const QString& scheme = m_settings.mirror().spSchemeName;
  const bool semicolonIsKey =
      m_settings.mirror().pyMode == 1 &&
      (scheme == QStringLiteral("Zevra") || scheme == QStringLiteral("MS2003") || scheme == QStringLiteral("ZiGuang"));
  const quint32 committed = static_cast<quint32>(m_committedText.size());
  // Deletes one typed character in a string mode, ending the mode when only
  // pinyin is left.
  auto deleteInStringMode = [&](bool& mode) {
    // With one character left, deleting it ends the composition; with none, nothing happens.
    if (m_leftRawInputText.size() < 2) {
      if (m_leftRawInputText.size() == 1) clearInput();
      return;
    }
    if (m_cursorLocation == 0) return;
    deleteBeforeCursor();
    if (isPinyinOnly(m_leftRawInputText, semicolonIsKey)) mode = false;
    convertWithHint(0);
  };
  if (m_isUrlMode) {
    deleteInStringMode(m_isUrlMode);
    return;
  }
  if (m_isNumMode && m_cursorLocation > committed) {
    m_hasInputJuhao = 0;
    deleteInStringMode(m_isNumMode);
    return;
  }
  // m_needRestore is set by selectCandidateAtIndex, so a backspace right after a choice takes the
  // choice back and also clears the engine's record of the last candidate.
  if (m_needRestore) {
    if (m_committedCandEntrySize == 0) {
      if (m_leftRawInputText.size() < 2) {
        if (m_leftRawInputText.size() == 1) clearInput();
        return;
      }
      if (m_cursorLocation == 0) return;
      deleteBeforeCursor();
      m_hasInputJuhao = 0;
      convertWithHint(0);
    } else {
      core_clear_last_cand();
      restoreLastChoice();
      convertWithHint(0);
    }
    return;
  }
  if (m_cursorLocation == 0) return;
  // At the edge of the committed text, backspace reopens the last choice as pinyin instead of
  // deleting a character.
  if (m_cursorLocation == committed) {
    if (m_committedCandEntrySize == 0) return;
    restoreLastChoice();
    convertWithHint(0);
    return;
  }
  deleteBeforeCursor();
  if (!m_leftRawInputText.isEmpty()) {
    m_hasInputJuhao = 0;
    convertWithHint(0);
  } else if (m_committedCandEntrySize == 0) {
    clearInput();
  } else {
    restoreLastChoice();
    convertWithHint(0);
  }
}

// Forward delete. In the string modes it leaves the mode once the rest is only letters. At the end
// of the input it does nothing. When it empties the left input, it falls back to handleDeleteEvent
// while something is committed.
void ZVPyConversionEngine::deleteForward() {
  const quint32 committed = static_cast<quint32>(m_committedText.size());
  auto deleteInStringMode = [&](bool& mode) {
    if (m_leftRawInputText.size() < 2) {
      if (m_leftRawInputText.size() == 1) clearInput();
      return;
    }
    deleteAfterCursor();
    if (m_leftRawInputText.isEmpty() || isLettersOnly(m_leftRawInputText)) {
      mode = false;
      convertWithHint(0);
    } else {
      updateComposingText();
    }
  };
  if (m_isUrlMode) {
    deleteInStringMode(m_isUrlMode);
    return;
  }
  if (m_isNumMode && m_cursorLocation > committed) {
    if (m_cursorLocation == 0) return;
    deleteInStringMode(m_isNumMode);
    return;
  }
  // The cursor is already after the last typed character.
  if (m_cursorLocation == committed + static_cast<quint32>(m_leftRawInputText.size())) return;
  deleteAfterCursor();
  if (!m_leftRawInputText.isEmpty()) {
    convertWithHint(0);
    updateComposingText();
  } else if (!m_committedText.isEmpty()) {
    // The left input is now empty and the cursor sits at the committed edge, so handleDeleteEvent
    // reopens the last choice.
    handleDeleteEvent();
  } else {
    clearInput();
  }
}

void ZVPyConversionEngine::moveCursorLeft() {
  // A highlight past the first page closes the candidate tips.
  if (mirroredPageSize() != 0 && m_selectedCandIndex >= mirroredPageSize()) closeCandidateTipsAtIndex(-1);
  m_selectedCandIndex = 0;
  m_hasInputJuhao = 0;
  const quint32 committed = static_cast<quint32>(m_committedText.size());
  const quint32 end = committed + static_cast<quint32>(m_leftRawInputText.size());
  // A cursor at 0 wraps to the end of the input.
  if (m_cursorLocation == 0) {
    m_cursorLocation = end;
  } else if (m_isUrlMode) {
    --m_cursorLocation;
  } else if (m_cursorLocation == committed) {
    handleDeleteEvent();
    return;
  } else if (m_isNumMode) {
    --m_cursorLocation;
  } else {
    const t_candEntry* entry = m_candidates.isEmpty() ? nullptr : entryAt(0);
    if (entry == nullptr) {
      --m_cursorLocation;
    } else {
      // Without segment data the cursor stays and the composing text is not refreshed.
      if (entry->m_lstrSegs == nullptr) return;
      const unsigned char* segs = entry->m_lstrSegs;
      const int count = core_lstring_bytes(segs) / 2;
      quint32 target = committed;
      quint32 previous = committed;
      for (int k = 0; k < count; ++k) {
        const quint32 e = (segs[2 + 2 * k] | (segs[3 + 2 * k] << 8)) + committed;
        if (m_cursorLocation <= e) {
          target = k == 0 ? committed : previous;
          break;
        }
        previous = e;
        target = e;  // past every segment end: the start of the last syllable's end
      }
      m_cursorLocation = target;
    }
  }
  updateComposingText();
}

void ZVPyConversionEngine::moveCursorRight() {
  m_selectedCandIndex = 0;
  m_hasInputJuhao = 0;
  const quint32 committed = static_cast<quint32>(m_committedText.size());
  const quint32 end = committed + static_cast<quint32>(m_leftRawInputText.size());
  // Moving right from the end wraps to the start of the left input.
  m_cursorLocation = m_cursorLocation >= end ? committed : m_cursorLocation + 1;
  updateComposingText();
}

bool ZVPyConversionEngine::gotoHome() {
  m_selectedCandIndex = 0;
  m_hasInputJuhao = 0;
  // False means the cursor did not move.
  if (m_cursorLocation == 0) return false;
  const quint32 committed = static_cast<quint32>(m_committedText.size());
  // Already at the start of the pinyin, Home reopens the last choice.
  if (m_cursorLocation == committed) {
    handleDeleteEvent();
    return true;
  }
  m_cursorLocation = committed;
  updateComposingText();
  return true;
}

bool ZVPyConversionEngine::gotoEnd() {
  const quint32 end = static_cast<quint32>(m_committedText.size() + m_leftRawInputText.size());
  if (m_cursorLocation == end) return false;
  m_cursorLocation = end;
  updateComposingText();
  return true;
}

void ZVPyConversionEngine::selectPreviousCandidate() {
  if (m_selectedCandIndex == 0) return;
  --m_selectedCandIndex;
  updateComposingText();
}

void ZVPyConversionEngine::selectNextCandidate() {
  if (m_candidates.isEmpty()) return;
  // Advances only when the list has a next entry or fetchMoreCandidates(0) returns true.
  if (m_selectedCandIndex + 1 < static_cast<quint32>(m_candidates.size()) || fetchMoreCandidates(0)) {
    ++m_selectedCandIndex;
    updateComposingText();
  }
}

bool ZVPyConversionEngine::pageUp() {
  if (m_candidates.isEmpty()) return false;
  // A page size of 0 is treated as 1, so the division cannot fail. Example: size 5, highlight 7
  // gives page 1, and the highlight goes to 0.
  const quint32 size = std::max<quint32>(mirroredPageSize(), 1);
  const quint32 page = m_selectedCandIndex / size;
  if (page == 0) {
    updateComposingText();
    return false;
  }
  m_selectedCandIndex = size * (page - 1);
  updateComposingText();
  closeCandidateTipsAtIndex(-1);
  return true;
}

bool ZVPyConversionEngine::pageDown() {
  if (m_candidates.isEmpty()) return false;
  const quint32 size = std::max<quint32>(mirroredPageSize(), 1);
  const quint32 next = m_selectedCandIndex / size + 1;
  // Ask the engine for ten more before showing a page the list does not
  // fill: the list is rebuilt from the start and grows behind what was
  // shown, so the page is shown whole once instead of short now and whole
  // (with candidates never shown) when paged back to.
  if (static_cast<quint32>(m_candidates.size()) < (next + 1) * size) fetchMoreCandidates(0);
  // The next page must start inside the list. Example: size 5, highlight 3 needs more than 5
  // candidates to move to 5.
  if (static_cast<quint32>(m_candidates.size()) <= next * size) {
    updateComposingText();
    return false;
  }
  m_selectedCandIndex = next * size;
  updateComposingText();
  closeCandidateTipsAtIndex(-1);
  m_isHaveTurnNextPage = true;
  return true;
}

void ZVPyConversionEngine::changeSelectedCandIndex(int32_t i) {
  // Out-of-range indexes are ignored.
  if (i < 0 || i >= m_candidates.size()) return;
  m_selectedCandIndex = static_cast<quint32>(i);
  updateComposingText();
}

bool ZVPyConversionEngine::committCurrenCandidate() {
  return selectCandidateAtIndex(m_selectedCandIndex, false, false);
}
