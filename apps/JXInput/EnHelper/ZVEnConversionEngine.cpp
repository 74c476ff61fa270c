/*
 * Keeps the helper's typed letters in two strings: the full raw text and the letters after
 * committed words. After each change, once at least three letters are typed, it looks up the
 * lowered letters through the word source. Found words replace the candidate list, and a typed
 * capital first letter is restored on each one. When nothing is found, the old list stays and the
 * cloud sender is asked; status 10 lasts until an answer or failure comes for the same letters.
 * Selection and paging work on list indexes, and committing appends a word to the committed text.
 */
#include "ZVEnConversionEngine.h"

#include "apps/JXInput/core/ZVConvertCloudArgs.h"
#include "apps/JXInput/core/core_bridge.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVStatistician.h"
#include "dict/t_candEntry.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>

namespace {

// A cloud word is kept only when it is made of the letters a-z and A-Z.
bool isPlainLatinWord(const QString& word) {
  // std::all_of answers true for an empty string, so an empty word passes this test.
  return std::all_of(word.begin(), word.end(), [](QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
  });
}

}  // namespace

// Sizes the entry buffer to kCandEntrySize, then installs the library source and the cloud agent
// by handing in empty functions.
ZVEnConversionEngine::ZVEnConversionEngine() : m_pcandEntryArray(kCandEntrySize, nullptr) {
  setWordSource({});
  setCloudSender({});
}

ZVEnConversionEngine::~ZVEnConversionEngine() = default;

void ZVEnConversionEngine::setWordSource(WordSource source) {
  if (!source)
    source = [this](const QString& lower, quint32 max) { return lookUpInLibrary(lower, max, m_pcandEntryArray); };
  m_wordSource = std::move(source);
}

void ZVEnConversionEngine::setCloudSender(CloudSender sender) {
  if (!sender) {
    // The agent's answer comes later, on the loop; a refused or failed
    // request ends the wait for it.
    sender = [this, alive = std::weak_ptr<int>(m_alive)](const QString& letters) {
      // The callback checks the weak copy of m_alive, so a refusal that arrives after the engine
      // is gone touches nothing.
      return sendEnglighRequestCloudWithWords(QVariant(letters), [this, alive, letters](bool accepted) {
        if (!accepted && !alive.expired()) cloudRequestEnded(letters);
      });
    };
  }
  m_cloudSender = std::move(sender);
}

void ZVEnConversionEngine::cloudRequestEnded(const QString& letters) {
  // Only a still-awaited request for the current letters ends the wait; a late failure for older
  // letters, or one after an answer, changes nothing.
  if (letters != m_leftRawInputText || m_enCloudStatus != 10) return;
  m_enCloudStatus = 0;
  if (m_refreshWindow) m_refreshWindow();
}
void ZVEnConversionEngine::setLetterSelector(LetterSelector selector) { m_letterSelector = std::move(selector); }
void ZVEnConversionEngine::setRefreshWindow(std::function<void()> refresh) { m_refreshWindow = std::move(refresh); }

void ZVEnConversionEngine::addInput(const QString& s) {
  if (s.isEmpty()) return;
  // An apostrophe is dropped at the start or straight after another, so typing it twice after "ab"
  // records one.
  if (s == QStringLiteral("'") && (m_leftRawInputText.isEmpty() || m_leftRawInputText.endsWith(QLatin1Char('\''))))
    return;
  // Letters past the limit still reach the document (the key handling
  // inserts them) but are not recorded.
  if (m_fullRawInputText.size() >= m_maxPinyinLength) return;
  m_needRestore = false;
  m_selectedCandIndex = -1;
  // The cursor always sits at the end of the raw text: the helper never
  // moves it, so the typed text is appended to both raw texts.
  m_fullRawInputText.append(s);
  m_leftRawInputText.append(s);
  m_cursorLocation += static_cast<quint32>(s.size());
  convertWithHint(0);
}

void ZVEnConversionEngine::deleteBackward() {
  m_selectedCandIndex = -1;
  const quint32 committed = static_cast<quint32>(m_committedText.size());
  if (m_needRestore) {
    // Restore mode follows a reset or a commit. Once a word is committed, deletion is ignored. A
    // single letter left resets everything; otherwise the last letter leaves both raw texts.
    if (m_committedCandEntrySize > 0) return;
    if (m_leftRawInputText.size() == 1) {
      reset();
      return;
    }
    if (m_leftRawInputText.size() >= 2 && m_cursorLocation > 0) {
      m_leftRawInputText.chop(1);
      m_fullRawInputText.chop(1);
      --m_cursorLocation;
      convertWithHint(0);
    }
    return;
  }
  // Nothing is deleted when the cursor is at the start, at the end of the committed text, or no
  // letters remain.
  if (m_cursorLocation == 0 || m_cursorLocation == committed || m_leftRawInputText.isEmpty()) return;
  const qsizetype before = m_leftRawInputText.size();
  // The index into the left text is the cursor minus the committed length minus one, clamped to
  // its last character. For example, nothing committed, "helo" and cursor 4 give 3, removing "o".
  const qsizetype at = std::min<qsizetype>(m_cursorLocation - committed - 1, before - 1);
  m_leftRawInputText.remove(at, 1);
  if (!m_fullRawInputText.isEmpty()) m_fullRawInputText.remove(std::min(at, m_fullRawInputText.size() - 1), 1);
  --m_cursorLocation;
  // Two or more letters before the deletion mean a new lookup; deleting the only letter resets
  // only when no word was committed.
  if (before >= 2)
    convertWithHint(0);
  else if (m_committedCandEntrySize == 0)
    reset();
}

void ZVEnConversionEngine::reset() {
  m_fullRawInputText.clear();
  m_leftRawInputText.clear();
  m_committedText.clear();
  m_composingText.clear();
  m_realComposingText.clear();
  m_selectedCandIndex = -1;
  m_cursorLocation = 0;
  // Puts the next deleteBackward on the restore path.
  m_needRestore = true;
  m_candidates.clear();
  std::fill(m_pcandEntryArray.begin(), m_pcandEntryArray.end(), nullptr);
  m_committedCandEntrySize = 0;
  m_enCloudStatus = 0;
  m_hasSetInsertTextHash = 0;
  m_originalPoint = QPointF();
}

QList<QVariantMap> ZVEnConversionEngine::candidates() const {
  // The stored list is not cleared here, only withheld.
  if (m_fullRawInputText.size() < kMinLookupLength) return {};
  return m_candidates;
}

qint32 ZVEnConversionEngine::visibleCount() const {
  return m_fullRawInputText.size() < kMinLookupLength ? 0 : static_cast<qint32>(m_candidates.size());
}

void ZVEnConversionEngine::convertWithHint(quint32 hint) {
  if (m_fullRawInputText.size() < kMinLookupLength) {
    // Under three letters nothing is looked up and the stored list is kept.
    m_curView = 0;
    return;
  }
  // Hint 0 means the current entry count; a larger hint grows the buffer and becomes the new size.
  // The buffer is cleared so no pointer from an earlier lookup remains.
  const quint32 n = hint == 0 ? m_candEntrySize : hint;
  if (n > m_candEntrySize) {
    m_pcandEntryArray.assign(n, nullptr);
    m_candEntrySize = n;
  }
  std::fill(m_pcandEntryArray.begin(), m_pcandEntryArray.end(), nullptr);

  QElapsedTimer timer;
  timer.start();
  QList<Word> words = m_wordSource ? m_wordSource(m_leftRawInputText.toLower(), n) : QList<Word>();
  // perfKN counts lookups, perfKT those over half a second, and perfKM holds the longest lookup in
  // seconds.
  const double seconds = timer.nsecsElapsed() / 1e9;
  ZVStatistician& stat = ZVStatistician::sharedInstance();
  stat.addCountByKey(QStringLiteral("perfKN"));
  if (seconds > 0.5) stat.addCountByKey(QStringLiteral("perfKT"));
  if (stat.getFloatValueByKey(QStringLiteral("perfKM")) < seconds)
    stat.setFloatValue(seconds, QStringLiteral("perfKM"));

  if (words.isEmpty()) {
    rebuildComposingText();
    // The library knows no word: ask the cloud agent and keep the stale
    // list until its answer comes.
    if (m_cloudSender && m_cloudSender(m_leftRawInputText)) m_enCloudStatus = 10;
    return;
  }
  // A source may give more than asked; the list is cut to n.
  if (words.size() > static_cast<qsizetype>(n)) words.resize(n);
  m_candidates.clear();
  // The lookup is in lower case; a capital first letter typed is given back
  // to every word (Hel and HEL both list hello as Hello).
  const QChar first = m_fullRawInputText.at(0);
  // Only an ASCII capital carries over: "Hel" turns "hello" into "Hello".
  const bool capital = m_fullRawInputText.size() >= 2 && first >= QLatin1Char('A') && first <= QLatin1Char('Z');
  for (Word& w : words) {
    if (capital && !w.word.isEmpty()) w.word[0] = first;
    m_candidates.append(QVariantMap{{QStringLiteral("word"), w.word}, {QStringLiteral("means"), w.means}});
  }
  rebuildComposingText();
  // A local answer ends any wait for the cloud.
  m_enCloudStatus = 0;
}

QList<ZVEnConversionEngine::Word> ZVEnConversionEngine::lookUpInLibrary(const QString& lower, quint32 max,
                                                                        std::vector<t_candEntry*>& entries) {
  ZVConvertCloudArgs cloud;
  t_cloudParams& params = cloud.params;
  t_cloudJudgeResult& verdict = cloud.verdict;
  const int count = core_convert_any(lower, entries.data(), static_cast<int>(std::min<size_t>(max, entries.size())),
                                     &params, &verdict, true, false);
  QList<Word> words;
  const int filled = std::min(count, static_cast<int>(std::min<size_t>(max, entries.size())));
  for (int i = 0; i < filled; ++i) {
    const t_candEntry* entry = entries[static_cast<size_t>(i)];
    // Reading stops at the first empty slot, even if the core's count is larger.
    if (entry == nullptr) break;
    Word w;
    w.word = core_lstring_to_nstring(entry->m_lstrCand);
    if (entry->m_lstrShow != nullptr) w.means = core_lstring_to_nstring(entry->m_lstrShow);
    words.append(w);
  }
  return words;
}

void ZVEnConversionEngine::rebuildComposingText() { m_composingText = m_committedText + m_leftRawInputText; }

const QString& ZVEnConversionEngine::realComposingText() {
  m_realComposingText = m_committedText + m_leftRawInputText;
  return m_realComposingText;
}

void ZVEnConversionEngine::changeSelectedCandIndex(qint32 index) {
  // Any index is ignored while the list is withheld under three letters.
  if (index < 0 || index >= visibleCount()) return;
  m_selectedCandIndex = index;
  rebuildComposingText();
  setInsertText();
}

void ZVEnConversionEngine::selectNextCandidate() {
  const qint32 count = visibleCount();
  if (count == 0 || m_selectedCandIndex >= count - 1) return;
  // From no selection (-1) the first candidate is chosen.
  m_selectedCandIndex = m_selectedCandIndex < 0 ? 0 : m_selectedCandIndex + 1;
  rebuildComposingText();
}

void ZVEnConversionEngine::selectPreviousCandidate() {
  if (m_selectedCandIndex <= 0) return;
  --m_selectedCandIndex;
  rebuildComposingText();
}

bool ZVEnConversionEngine::pageUp() {
  if (m_candidates.isEmpty()) return false;
  // With page size 9, index 20 is page 2 and moves to 9; no selection or page 0 answers false. The
  // composing text is rebuilt either way.
  const qint32 page = m_selectedCandIndex < 0 ? -1 : m_selectedCandIndex / static_cast<qint32>(kPageSize);
  rebuildComposingText();
  if (page <= 0) return false;
  m_selectedCandIndex = static_cast<qint32>(kPageSize) * (page - 1);
  return true;
}

bool ZVEnConversionEngine::pageDown() {
  if (m_candidates.isEmpty()) return false;
  rebuildComposingText();
  if (m_selectedCandIndex < 0) return false;
  const qint32 page = m_selectedCandIndex / static_cast<qint32>(kPageSize);
  // 27 candidates give last page (26)/9 = 2, so a selection from 18 to 26 answers false, while
  // selection 5 moves to 9.
  const qint32 last = (static_cast<qint32>(m_candidates.size()) - 1) / static_cast<qint32>(kPageSize);
  if (page >= last) return false;
  m_selectedCandIndex = static_cast<qint32>(kPageSize) * (page + 1);
  return true;
}

bool ZVEnConversionEngine::committCurrenCandidate() {
  // With no selection (-1) this fails but still enters restore mode.
  return selectCandidateAtIndex(m_selectedCandIndex, false, false);
}

bool ZVEnConversionEngine::selectCandidateAtIndex(qint32 index, bool, bool) {
  // Set before the range check, so a failed choice also switches deleteBackward to restore mode.
  m_needRestore = true;
  if (index < 0 || index >= visibleCount()) {
    m_selectedCandIndex = -1;
    return false;
  }
  m_committedText.append(m_candidates.at(index).value(QStringLiteral("word")).toString());
  ++m_committedCandEntrySize;
  // The raw texts are kept; only the cursor goes back to 0.
  m_cursorLocation = 0;
  m_selectedCandIndex = -1;
  return true;
}

void ZVEnConversionEngine::setInsertText() {
  if (m_fullRawInputText.isEmpty()) return;
  // The hash marks the raw input already selected, so the same letters are not selected twice; new
  // letters are.
  const size_t hash = qHash(m_fullRawInputText, size_t(0));
  if (hash == m_hasSetInsertTextHash) return;
  m_hasSetInsertTextHash = hash;
  if (m_letterSelector) m_letterSelector(static_cast<int>(m_fullRawInputText.size()));
}

void ZVEnConversionEngine::receiveEngCloudResult(const QVariantList& result, const QString& request, bool) {
  if (!result.isEmpty()) ZVStatistician::sharedInstance().addCountByKey(QStringLiteral("east1"));
  // Non-empty answers are counted even when they are for other letters and get dropped.
  if (request != m_fullRawInputText) return;
  m_candidates.clear();
  for (const QVariant& item : result) {
    // Words with any character outside a-z and A-Z, such as "don't", are dropped.
    if (!item.canConvert<QVariantMap>()) continue;  // not a candidate dictionary
    const QVariantMap entry = item.toMap();
    if (isPlainLatinWord(entry.value(QStringLiteral("word")).toString())) m_candidates.append(entry);
  }
  // Status 20 only when at least one word survived the filter.
  m_enCloudStatus = m_candidates.isEmpty() ? 0 : 20;
  if (m_refreshWindow) m_refreshWindow();
}

void ZVEnConversionEngine::receiveEngCloudResultForFail(const QVariant&, const QString& request) {
  if (request != m_fullRawInputText) return;
  ZVStatistician::sharedInstance().addCountByKey(QStringLiteral("east2"));
  m_enCloudStatus = 0;
  m_candidates.clear();
  if (m_refreshWindow) m_refreshWindow();
}
