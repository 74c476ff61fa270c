/*
 * The core of ZVPyConversionEngine turns the typed raw input into candidates and a composing text.
 * addInput and the mode checks insert characters through insertTyped, then convertWithHint asks
 * the engine for a batch of entries, fills m_pcandEntryArray, builds the word and shown-text
 * lists, and rebuilds the composing text with its separators and cursor mark. Each entry slot
 * lines up with one candidate in the lists, except where an emoji is inserted into the displayed
 * lists. Fetching more candidates reruns the conversion from the start with a larger batch, and
 * the first batch's emoji is put back where it was.
 */
#include "ZVPyConversionEngine.h"

#include "ZVConvertCloudArgs.h"
#include "apps/JXInput/services/ZVUserDictSaver.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVFolders.h"
#include "common/ZVSharedNames.h"
#include "common/ZVStatistician.h"
#include "core_bridge.h"
#include "dict/t_kernelResult.h"
#include "platform/JXPropertyList.h"

#include <QElapsedTimer>

#include <algorithm>

// Settings load first, so the traditional, full-width and English modes start from the engine's
// defaults; the entry array starts as m_candEntrySize null slots.
ZVPyConversionEngine::ZVPyConversionEngine() {
  loadSettingsFromEngine();
  m_pcandEntryArray.assign(m_candEntrySize, nullptr);
  if (auto people = JXPropertyList::readArray(GetAddressBookFilePath())) m_peopleArray = *people;
  initUrlFilterInfo();
}

ZVPyConversionEngine::~ZVPyConversionEngine() = default;

// The settings, and the modes that start from them.
void ZVPyConversionEngine::loadSettingsFromEngine() {
  m_settings.load();
  m_isFanTi = core_defaultJianFan() != 0;
  m_isQuanJiao = core_defaultShape() != 0;
  m_isEngMode = core_defaultCnEn() == 0;
}

// Only the composition, candidate and cloud state is cleared; the traditional, full-width and
// English modes keep their values.
void ZVPyConversionEngine::reset() {
  m_hasInputJuhao = 0;
  m_isUrlMode = m_isNumMode = false;
  m_needRestore = true;
  m_selectedCandIndex = m_cursorLocation = m_displayCursorLocation = 0;
  m_composingText.clear();
  m_realComposingText.clear();
  m_fullRawInputText.clear();
  m_leftRawInputText.clear();
  m_committedText.clear();
  m_candidates.clear();
  m_showCandidates.clear();
  resetCandEntryArray();
  resetCommittedCandInfo();
  m_requestCloudHash = 0;
  m_cloudStatus = 0;
  m_cloudReceiveDataMap.clear();
  m_showPeopleArray.clear();
}

void ZVPyConversionEngine::resetCandEntryArray() {
  std::fill(m_pcandEntryArray.begin(), m_pcandEntryArray.end(), nullptr);
}

void ZVPyConversionEngine::resetCommittedCandInfo() {
  m_committedCandEntryArray.fill(t_candEntry{});
  m_committedPinyins.clear();
  m_committedEmojis.clear();
  m_committedCandEntrySize = 0;
}

// Out-of-range indexes, including the -1 that marks no emoji candidate, give null instead of
// reading past the array.
t_candEntry* ZVPyConversionEngine::entryAt(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= m_pcandEntryArray.size()) return nullptr;
  return m_pcandEntryArray[static_cast<size_t>(i)];
}

QString ZVPyConversionEngine::entryWordForTesting(int32_t i) const {
  const t_candEntry* entry = entryAt(i);
  return entry == nullptr ? QString() : core_lstring_to_nstring(entry->m_lstrCand);
}

// The old pointers are discarded and every slot is null; convertWithHint refills them.
void ZVPyConversionEngine::growEntryArray(quint32 n) {
  m_pcandEntryArray.assign(n, nullptr);
  m_candEntrySize = n;
}

// The total length of the committed pinyins, which is the offset of the uncommitted part inside
// m_fullRawInputText.
quint32 ZVPyConversionEngine::usePinyinLength() const {
  quint32 n = 0;
  for (const QString& p : m_committedPinyins) n += static_cast<quint32>(p.size());
  return n;
}

// m_cursorLocation counts the committed text first, so the offset into m_leftRawInputText is the
// cursor minus that length, clamped to the left text. Example: committed "你" (1), cursor 3 and
// left "haoma" give inLeft 2; with the committed pinyin "ni", the full raw text takes s at 4, and
// the cursor ends at 3 plus the length of s.
void ZVPyConversionEngine::insertTyped(const QString& s) {
  const quint32 committed = static_cast<quint32>(m_committedText.size());
  const quint32 inLeft = std::min<quint32>(m_cursorLocation > committed ? m_cursorLocation - committed : 0,
                                           static_cast<quint32>(m_leftRawInputText.size()));
  m_fullRawInputText.insert(static_cast<qsizetype>(inLeft + usePinyinLength()), s);
  m_leftRawInputText.insert(static_cast<qsizetype>(inLeft), s);
  m_cursorLocation = committed + inLeft + static_cast<quint32>(s.size());
}

void ZVPyConversionEngine::addInput(const QString& s) {
  if (s.isEmpty()) return;
  // An apostrophe separator is dropped at the start of the left input or right after another
  // apostrophe, so no empty syllable is typed.
  if (s == QStringLiteral("'") && (m_leftRawInputText.isEmpty() || m_leftRawInputText.endsWith(QLatin1Char('\''))))
    return;
  // At the length limit the input is swallowed without converting.
  if (m_fullRawInputText.size() >= m_maxPinyinLength) return;
  m_needRestore = false;
  m_selectedCandIndex = 0;
  insertTyped(s);
  m_isHaveTurnNextPage = false;
  convertWithHint(0);
}

// Words come from a separate entry vector, capped at 1000, and stop at the first null entry.
QStringList ZVPyConversionEngine::converPinYinForTest(const QString& pinyin, quint32 maxCount) {
  constexpr quint32 kMostWords = 1000;
  const quint32 wanted = std::min(maxCount, kMostWords);
  QStringList words;
  if (pinyin.isEmpty() || wanted == 0) return words;
  std::vector<t_candEntry*> entries(wanted, nullptr);
  const int count = core_convert_any(pinyin, entries.data(), static_cast<int>(wanted), nullptr, nullptr, false, false);
  for (int i = 0; i < std::min(count, static_cast<int>(wanted)); ++i) {
    if (entries[static_cast<size_t>(i)] == nullptr) break;
    words.append(core_lstring_to_nstring(entries[static_cast<size_t>(i)]->m_lstrCand));
  }
  // With input pending, the live list is converted again, using the current candidate count as the
  // batch; a count of 0 means the first batch.
  if (!m_leftRawInputText.isEmpty()) convertWithHint(static_cast<quint32>(m_candidates.size()));
  return words;
}

// n of 0 asks for kFirstBatch; a larger n grows the entry array only when it exceeds the current
// size.
void ZVPyConversionEngine::convertWithHint(quint32 n) {
  if (m_leftRawInputText.isEmpty()) return;
  quint32 batch = kFirstBatch;
  if (n != 0) {
    if (n > m_candEntrySize) growEntryArray(n);
    batch = n;
  }
  resetCandEntryArray();
  ZVStatistician& stat = ZVStatistician::sharedInstance();
  // A conversion that starts while the cloud status is 10 is counted as a cloud cancel.
  if (m_cloudStatus == 10) stat.addCountByKey(QStringLiteral("ccancel"));

  ZVConvertCloudArgs cloud;
  t_cloudParams& params = cloud.params;
  t_cloudJudgeResult& verdict = cloud.verdict;

  stat.wToPer(u"startConvert:", m_leftRawInputText.size());
  QElapsedTimer timer;
  timer.start();
  // Pending learned words are handed over before converting.
  core_learn_word_delay_submit();
  ZVUserDictSaver::sharedInstance().pendingWordSettled();
  localLearnWordToiCloud();
  // The last argument is true only in URL or number mode.
  const int count = core_convert_any(m_leftRawInputText, m_pcandEntryArray.data(), static_cast<int>(batch), &params,
                                     &verdict, false, m_isUrlMode || m_isNumMode);
  checkUserDict();

  // perfKN counts conversions, perfKT counts those over half a second, and perfKM keeps the
  // slowest in seconds.
  const double seconds = timer.nsecsElapsed() / 1e9;
  stat.addCountByKey(QStringLiteral("perfKN"));
  if (seconds > 0.5) stat.addCountByKey(QStringLiteral("perfKT"));
  if (seconds > stat.getFloatValueByKey(QStringLiteral("perfKM")))
    stat.setFloatValue(seconds, QStringLiteral("perfKM"));
  stat.wToPer(u"endConvert:", m_leftRawInputText.size());

  m_candidates.clear();
  m_showCandidates.clear();
  m_cloudStatus = 0;
  const int filled = std::min(count, static_cast<int>(batch));
  // True when the engine filled the whole batch, so more may exist; fetchMoreCandidates keeps
  // asking only while this holds.
  m_engineBatchFull = filled >= static_cast<int>(batch);
  if (filled > 0) {
    m_requestCloudHash = 0;
    m_cloudReceiveDataMap.clear();
    // Traditional output can turn two candidates into one text (后 and 後
    // both become 後): the later one is dropped, and its entry with it, so
    // that the entries stay in step with the shown texts.
    size_t kept = 0;
    int i = 0;
    for (; i < filled; ++i) {
      t_candEntry* entry = m_pcandEntryArray[static_cast<size_t>(i)];
      if (entry == nullptr) break;
      QString word = core_lstring_to_nstring(entry->m_lstrCand);
      QString show;
      if (m_isFanTi) {
        word = core_jian2fan(word, static_cast<int>(word.size()));
        stat.setFloatValue(1.0, QStringLiteral("tcu"));
      }
      if (entry->m_lstrShow != nullptr) {
        show = core_lstring_to_nstring(entry->m_lstrShow);
        if (m_isFanTi) show = core_jian2fan(show, static_cast<int>(show.size()));
      } else {
        show = word;
      }
      if (m_isFanTi && m_showCandidates.contains(show)) continue;
      m_pcandEntryArray[kept++] = entry;
      m_showCandidates << show;
      m_candidates << word;
    }
    // The slots left behind by dropped duplicates are nulled. Example: with 5 filled and one
    // dropped, kept is 4 and slot 4 is cleared.
    std::fill(m_pcandEntryArray.begin() + static_cast<std::ptrdiff_t>(kept), m_pcandEntryArray.begin() + i, nullptr);
  }
  // Without candidates the composing text is the raw text with the cursor mark and no separators.
  if (filled <= 0) {
    m_composingText = m_committedText + m_leftRawInputText;
    m_displayCursorLocation = m_cursorLocation;
    addCursorLineToComposingText();
  } else {
    updateComposingText();
  }

  // Only the first batch searches contacts and emoji; larger batches restore the emoji already
  // shown.
  if (batch == kFirstBatch) {
    if (m_isShowContact) foundPeopleInContact();
    const QString emoji = foundEmojiFromCandidate();
    if (!emoji.isEmpty() && m_emojiIndex >= 0) insertEmojiCandidate();
  } else {
    keepEmojiCandidate();
  }
}

// Puts the current emoji at m_emojiIndex of the displayed lists, or after the
// last candidate when the list is shorter.
void ZVPyConversionEngine::insertEmojiCandidate() {
  // Example: m_emojiIndex 2 with 5 candidates inserts at 2; with 1 candidate the emoji is appended
  // and its index becomes 1. A contact at or after the emoji moves down one place.
  const qsizetype shown = m_candidates.size();
  if (shown > m_emojiIndex) {
    m_candidates.insert(m_emojiIndex, m_currentEmoji);
    m_showCandidates.insert(m_emojiIndex, m_currentEmoji);
  } else {
    m_candidates << m_currentEmoji;
    m_showCandidates << m_currentEmoji;
    m_emojiIndex = static_cast<int32_t>(shown);
  }
  if (m_contactIndex >= m_emojiIndex) ++m_contactIndex;
}

// A fetch of more candidates rebuilds the list from the start. The emoji of
// the first batch goes back to the place it was shown at, so the pages
// already shown stay as they were and no candidate moves past the page
// boundary unseen. When the batch no longer holds the emoji's word there
// (the engine's order changed), the emoji leaves.
void ZVPyConversionEngine::keepEmojiCandidate() {
  // The emoji stays only while its word still sits at m_candiHasEmojiIndex in the rebuilt list.
  const bool kept = !m_currentEmoji.isEmpty() && m_emojiIndex >= 0 && m_candiHasEmojiIndex >= 0 &&
                    m_candiHasEmojiIndex < m_candidates.size() && m_candidates[m_candiHasEmojiIndex] == m_emojiWord;
  if (!kept) {
    m_emojiIndex = m_candiHasEmojiIndex = -1;
    m_currentEmoji.clear();
    m_currentEmojiArray.clear();
    m_emojiWord.clear();
    return;
  }
  insertEmojiCandidate();
}

// n of 0 asks for 10 more than the current entry size. The result is true only when the list grew.
bool ZVPyConversionEngine::fetchMoreCandidates(quint32 n) {
  const qsizetype before = m_candidates.size();
  if (n == 0) n = m_candEntrySize + 10;
  convertWithHint(n);
  // In traditional output a batch may bring only texts already shown while
  // the engine has more: ask for a few larger batches before giving up.
  for (int more = 0; m_isFanTi && m_engineBatchFull && m_candidates.size() <= before && more < 4; ++more)
    convertWithHint(m_candEntrySize + 10);
  return m_candidates.size() > before;
}

void ZVPyConversionEngine::updateComposingText() {
  m_composingText = m_committedText + m_leftRawInputText;
  m_displayCursorLocation = m_cursorLocation;
  if (m_leftRawInputText.isEmpty()) return;
  // Separators are left out in URL and number mode, and in pinyin mode 0 when the input starts
  // with a special form.
  if (!m_isUrlMode && !m_isNumMode && !(m_settings.mirror().pyMode == 0 && startsWithSpecialForm(m_leftRawInputText)))
    addSeperatorToComposingText();
  addCursorLineToComposingText();
}

void ZVPyConversionEngine::addSeperatorToComposingText() {
  // With no entries, or a highlighted index beyond the entry array, the text keeps no separators.
  if (m_pcandEntryArray.empty() || m_selectedCandIndex >= m_candEntrySize) return;
  m_displayCursorLocation = m_cursorLocation;
  const int32_t i = static_cast<int32_t>(m_selectedCandIndex);
  // The displayed list may hold an emoji before the highlighted candidate;
  // the entry of a later candidate then sits one place earlier.
  const int32_t emojiShift = (m_emojiIndex >= 0 && m_emojiIndex < i) ? 1 : 0;
  const t_candEntry* entry = nullptr;
  // The emoji's segments are its source word's. Cloud statuses 10, 21 and 30 put an entry-less
  // item in the second place; 22 and 23 put m_cloudCandEntry there. Any other nonzero status
  // yields no entry.
  if (i == m_emojiIndex) {
    entry = entryAt(m_candiHasEmojiIndex);
  } else if (m_cloudStatus == 0) {
    entry = entryAt(i - emojiShift);
  } else if (m_cloudStatus == 10 || m_cloudStatus == 21 || m_cloudStatus == 30) {
    entry = i == 0 ? entryAt(0) : i == 1 ? nullptr : entryAt(i - 1 - emojiShift);
  } else if (m_cloudStatus == 22 || m_cloudStatus == 23) {
    entry = i == 0 ? entryAt(0) : i == 1 ? &m_cloudCandEntry : entryAt(i - 1 - emojiShift);
  }
  if (entry == nullptr || entry->m_lstrSegs == nullptr) return;
  const unsigned char* segs = entry->m_lstrSegs;
  // After a two-byte header, the segment string holds one little-endian 16-bit offset per syllable
  // boundary, counted from the start of the left input; base moves one place with each apostrophe
  // inserted. Example: "nihao" with offset 2 becomes "ni'hao", and a cursor past 2 moves one place
  // right.
  const int count = core_lstring_bytes(segs) / 2;
  qsizetype base = m_committedText.size();
  for (int k = 0; k < count; ++k) {
    const qsizetype v = segs[2 + 2 * k] | (segs[3 + 2 * k] << 8);
    const qsizetype p = v + base;
    // An offset at or past the end, or at zero, ends the pass.
    if (p >= m_composingText.size() || p <= 0) break;
    if (m_composingText[p - 1] == QLatin1Char('\'')) continue;
    m_composingText.insert(p, QLatin1Char('\''));
    ++base;
    if (p < static_cast<qsizetype>(m_displayCursorLocation)) ++m_displayCursorLocation;
  }
}

const QString& ZVPyConversionEngine::realComposingText() {
  m_realComposingText = m_committedText + m_leftRawInputText;
  return m_realComposingText;
}

// An index past the text's end gives an empty string rather than the whole text.
QString ZVPyConversionEngine::textToCursorLocation(quint32 index) const {
  const QString s = m_committedText + m_leftRawInputText;
  return index > static_cast<quint32>(s.size()) ? QString() : s.left(index);
}

QString ZVPyConversionEngine::textFromCursorLocation(quint32 index) const {
  const QString s = m_committedText + m_leftRawInputText;
  return index > static_cast<quint32>(s.size()) ? QString() : s.mid(index);
}

// Any of the three user-dictionary failure bits sends one load-failure notification.
void ZVPyConversionEngine::checkUserDict() {
  const int bits = t_kernelResult::GetInstance()->GetResult();
  if (bits & (t_kernelResult::e_usrDictUnopenable | t_kernelResult::e_usrDictBad | t_kernelResult::e_usrDictMissing))
    SendDistributedNotification(zvnotice::kLoadUserDictFail);
}
