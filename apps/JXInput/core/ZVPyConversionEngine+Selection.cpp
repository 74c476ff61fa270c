// Choosing candidates: partial commit, learning of the chosen words, word
// deletion, candidate tips and the hand-over of learned words.
#include "ZVPyConversionEngine.h"

#include "apps/JXInput/services/ZVUserDictSaver.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVSharedNames.h"
#include "common/ZVStatistician.h"
#include "core_bridge.h"

#include <cstring>

namespace {

// Committed texts longer than this many UTF-16 units are not learned.
constexpr int kMaxLearnedLength = 63;
// Syllable id of the letter "a" in a mixed word; "z" is this plus 25.
constexpr int kFirstLetterSyllable = 413;

bool isLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A growable lstring: a 16-bit byte count, then the bytes.
class LstringBuilder {
 public:
  // Appends only the payload, without the source's length word, so several lstrings join into one.
  void append(const unsigned char* lstr) {
    const int n = core_lstring_bytes(lstr);
    if (n > 0) m_bytes.append(reinterpret_cast<const char*>(lstr + 2), n);
  }
  // Low byte first, matching the length word's order.
  void appendUnit(char16_t unit) {
    m_bytes.append(static_cast<char>(unit & 0xFF));
    m_bytes.append(static_cast<char>(unit >> 8));
  }
  void appendText(const QString& s) {
    for (QChar c : s) appendUnit(c.unicode());
  }
  // The lstring; a text too long for the length word is cut at a whole unit.
  const unsigned char* data() {
    // 0xFFFE is even, so the cut never splits a UTF-16 unit. The returned pointer is valid until
    // the next data() call or the builder's end.
    const int n = std::min<int>(static_cast<int>(m_bytes.size()), 0xFFFE);
    m_out.resize(n + 2);
    m_out[0] = static_cast<char>(n & 0xFF);
    m_out[1] = static_cast<char>(n >> 8);
    std::memcpy(m_out.data() + 2, m_bytes.constData(), static_cast<size_t>(n));
    return reinterpret_cast<const unsigned char*>(m_out.constData());
  }

 private:
  QByteArray m_bytes, m_out;
};

}  // namespace

// Takes slot m_committedCandEntrySize, so the caller must check it against kMaxChoices. The
// entry's strings are copied into owned buffers of kLstringBytes so the record outlives the next
// conversion. m_committedPinyins and m_committedEmojis stay index-aligned with the array, which
// restoreLastChoice relies on.
void ZVPyConversionEngine::copyChoice(const t_candEntry& entry, const QString& prefix, const QString& emoji) {
  const uint32_t k = m_committedCandEntrySize;
  t_candEntry& copy = m_committedCandEntryArray[k];
  copy = entry;
  m_lstrCandArray[k].fill(0);
  m_lstrPysArray[k].fill(0);
  m_lstrSegsArray[k].fill(0);
  core_lstring_copy(m_lstrCandArray[k].data(), entry.m_lstrCand, kLstringBytes);
  core_lstring_copy(m_lstrPysArray[k].data(), entry.m_lstrPys, kLstringBytes);
  core_lstring_copy(m_lstrSegsArray[k].data(), entry.m_lstrSegs, kLstringBytes);
  // A choice with no candidate string keeps a null pointer rather than an empty buffer.
  copy.m_lstrCand = entry.m_lstrCand != nullptr ? m_lstrCandArray[k].data() : nullptr;
  copy.m_lstrPys = m_lstrPysArray[k].data();
  copy.m_lstrSegs = m_lstrSegsArray[k].data();
  // These still point into the engine's conversion memory.
  copy.m_lstrShow = nullptr;
  copy.m_lstrExtInfo = nullptr;
  copy.m_szScript = nullptr;
  m_committedPinyins << prefix;
  m_committedEmojis << emoji;
  ++m_committedCandEntrySize;
}

bool ZVPyConversionEngine::selectCandidateAtIndex(quint32 i, bool isFirstChoose, bool isLearnLastWord) {
  const int32_t s = m_cloudStatus;
  const int32_t e = m_emojiIndex;
  // Statuses 22 and 23 mean a cloud word took the second place.
  const bool cloudPlaced = s == 22 || s == 23;
  m_hasInputJuhao = 0;
  // Makes the next backspace undo this choice (see handleDeleteEvent).
  m_needRestore = true;
  m_isLearnLastWord = isLearnLastWord;
  if (i == 1 && cloudPlaced) ZVStatistician::sharedInstance().addCountByKey(QStringLiteral("cselect"));

  // A lone candidate is committed as displayed, or as the raw input when that starts with a
  // non-letter outside pyMode 1. No choice record is pushed in this case.
  if (m_candidates.size() == 1 && i == 0) {
    QString text;
    if (m_settings.mirror().pyMode == 1 || startsWithSpecialForm(m_candidates[0]) ||
        (m_leftRawInputText.size() == 1 && m_fullRawInputText.size() == 1) || entryAt(0) == nullptr)
      text = m_candidates[0];
    if (m_settings.mirror().pyMode != 1 && !m_leftRawInputText.isEmpty() && !isLetter(m_leftRawInputText[0]))
      text = m_leftRawInputText;
    if (!text.isNull()) {
      m_committedText += text;
      m_selectedCandIndex = 0;
      return true;
    }
  }
  if (i >= static_cast<quint32>(m_candidates.size())) return false;
  if (i == 1 && m_candidates[1].isEmpty()) return false;

  // The entry behind displayed index i.
  const int32_t index = static_cast<int32_t>(i);
  // Displayed indexes include the emoji at e and, when the cloud status is nonzero, the cloud
  // place at 1. Example: status 22, e = 4, i = 5 maps to entryAt(5 − 1 − 1) = entryAt(3).
  const int32_t emojiBefore = (e != -1 && e < index) ? 1 : 0;
  const t_candEntry* entry = nullptr;
  if (index == e)
    entry = entryAt(m_candiHasEmojiIndex);
  else if (index == 1 && cloudPlaced)
    entry = &m_cloudCandEntry;
  else if (index >= 2 && s != 0)
    entry = entryAt(index - 1 - emojiBefore);
  else
    entry = entryAt(index - emojiBefore);
  // A displayed candidate with no engine entry behind it cannot be chosen.
  if (entry == nullptr) return false;
  // The records hold a fixed number of choices; a choice past them is refused.
  if (m_committedCandEntrySize >= static_cast<uint32_t>(kMaxChoices)) return false;

  m_committedText += m_candidates[static_cast<qsizetype>(i)];
  // An emoji is not reported to the engine as the last candidate.
  if (index != e) core_record_last_cand(const_cast<t_candEntry*>(entry));
  // m_cComp is how many typed characters the entry consumed, clamped to what is left. Example:
  // left "nihaoma", "你好" with m_cComp 5 gives prefix "nihao" and rest "ma".
  const qsizetype n = std::clamp<qsizetype>(entry->m_cComp, 0, m_leftRawInputText.size());
  const QString prefix = m_leftRawInputText.left(n);
  const QString rest = m_leftRawInputText.mid(n);
  copyChoice(*entry, prefix, index == e ? m_candidates[static_cast<qsizetype>(i)] : QString());
  const t_candEntry& chosen = m_committedCandEntryArray[m_committedCandEntrySize - 1];

  // Partial commit: the remaining pinyin is converted again and false tells the caller the
  // composition is not finished.
  if (!rest.isEmpty()) {
    m_leftRawInputText = rest;
    m_cursorLocation = static_cast<quint32>(m_committedText.size() + rest.size());
    m_selectedCandIndex = 0;
    convertWithHint(0);
    return false;
  }

  m_leftRawInputText.clear();
  m_cursorLocation = 0;
  if (m_settings.mirror().keyAddPlanSwitch == 1) {
    // cloudFlag is -1 when no cloud word is placed, 1 when it was chosen and 0 otherwise.
    const int cloudFlag = cloudPlaced ? (i == 1 ? 1 : 0) : -1;
    core_addDBG_sc(index, m_fullRawInputText, m_committedText, chosen.m_lstrPys, 0, !isFirstChoose, chosen.m_zuciInfo,
                   0, -1, cloudFlag, QStringLiteral("NULL"));
  }
  if (m_committedText.size() <= kMaxLearnedLength) {
    // A lone emoji choice is only counted; any emoji among the choices blocks learning.
    if (m_committedCandEntrySize == 1 && index == e) {
      ZVStatistician::sharedInstance().addCountByKey(QStringLiteral("emoup1"));
    } else {
      if (!hasCommitEmojis()) learnWord();
      if (m_committedCandEntrySize == 1 && index == contactCandidateIndex())
        ZVStatistician::sharedInstance().addCountByKey(QStringLiteral("ctacup1"));
    }
  }
  m_selectedCandIndex = 0;
  return true;
}

bool ZVPyConversionEngine::startsWithSpecialForm(const QString& s) {
  return !s.isEmpty() && (s[0] == QLatin1Char('i') || s[0] == QLatin1Char('u') || s[0] == QLatin1Char('v'));
}

// Joins every committed choice's word, pinyin and segments into one lstring each and hands them to
// the engine as a word to learn. It keeps the text and apostrophe-joined pinyin in m_lastLearnWord
// for localLearnWordToiCloud.
void ZVPyConversionEngine::learnWord() {
  const uint32_t k = m_committedCandEntrySize;
  int pinyinBytes = 0;
  for (uint32_t j = 0; j < k; ++j) pinyinBytes += core_lstring_bytes(m_committedCandEntryArray[j].m_lstrPys);
  const int firstType = k > 0 ? m_committedCandEntryArray[0].m_realType : 0;
  // Nothing is learned when the choices carry no pinyin, unless it is one choice of type 5 or 6,
  // or when it is one choice of type 14.
  const bool nothingToLearn =
      (pinyinBytes == 0 && !(k == 1 && (firstType == 5 || firstType == 6))) || (k == 1 && firstType == 14);
  if (!nothingToLearn) {
    LstringBuilder word, pinyin, segs;
    for (uint32_t j = 0; j < k; ++j) {
      word.append(m_committedCandEntryArray[j].m_lstrCand);
      pinyin.append(m_committedCandEntryArray[j].m_lstrPys);
      segs.append(m_committedCandEntryArray[j].m_lstrSegs);
    }
    const unsigned char* w = word.data();
    const unsigned char* p = pinyin.data();
    core_learn_word_delay_prepare(w, p);
    ZVUserDictSaver::sharedInstance().learned(true);
    m_isUserWord = core_is_usr_word(p, w);
    m_lastLearnWord = {{QStringLiteral("word"), m_committedText},
                       {QStringLiteral("py"), m_committedPinyins.join(QLatin1Char('\''))}};
    if (!m_fullRawInputText.isEmpty()) core_fixfirst_while_learn_word(m_fullRawInputText, w, p, segs.data());
  }
  // Runs even when nothing was learned. The committed records point into these slots, so their
  // strings read as empty afterwards.
  for (auto* area : {&m_lstrCandArray, &m_lstrPysArray, &m_lstrSegsArray})
    for (auto& slot : *area) slot.fill(0);
}

// When choices are committed and the rest is only letters, it learns them together, giving each
// letter the syllable id 413 + its offset from 'a' (for example, 'c' → 415). Otherwise it learns s
// with an empty pinyin.
void ZVPyConversionEngine::learn_strWord(const QString& s) {
  m_isLearnLastWord = true;
  LstringBuilder word, pinyin;
  if (m_committedCandEntrySize > 0 && !m_leftRawInputText.isEmpty() && isAllEng(m_leftRawInputText)) {
    for (uint32_t j = 0; j < m_committedCandEntrySize; ++j) {
      word.append(m_committedCandEntryArray[j].m_lstrCand);
      pinyin.append(m_committedCandEntryArray[j].m_lstrPys);
    }
    for (QChar c : m_leftRawInputText) {
      word.appendUnit(c.unicode());
      pinyin.appendUnit(static_cast<char16_t>(kFirstLetterSyllable + (c.toLower().unicode() - u'a')));
    }
    core_learn_word_delay_prepare(word.data(), pinyin.data());
    ZVUserDictSaver::sharedInstance().learned(true);
    for (auto* area : {&m_lstrCandArray, &m_lstrPysArray, &m_lstrSegsArray})
      for (auto& slot : *area) slot.fill(0);
    return;
  }
  word.appendText(s);
  core_learn_word_delay_prepare(word.data(), pinyin.data());
  ZVUserDictSaver::sharedInstance().learned(true);
}

bool ZVPyConversionEngine::isAllEng(const QString& s) {
  for (QChar c : s)
    if (!isLetter(c)) return false;
  return true;
}

bool ZVPyConversionEngine::hasCommitEmojis() const {
  for (const QString& e : m_committedEmojis)
    if (!e.isEmpty()) return true;
  return false;
}

// j is relative to the highlighted page. Example: size 5, highlight 7 and j = 2 give x = 7, or
// engine entry 6 when a cloud status shifts the list. The cloud place itself is refused.
bool ZVPyConversionEngine::canDeleteAtIndex(int32_t j) {
  if (m_isFanTi) return false;
  const quint32 size = std::max<quint32>(mirroredPageSize(), 1);
  int32_t x = j + static_cast<int32_t>(m_selectedCandIndex - m_selectedCandIndex % size);
  if (m_cloudStatus != 0) {
    if (x == 1) return false;
    if (x > 1) --x;
  }
  const t_candEntry* entry = entryAt(x);
  if (entry == nullptr) return false;
  tipsForCand(x);
  return core_is_deleteable(entry->m_lstrPys, entry->m_lstrCand, entry->m_realType);
}

// Must precede submitDeleteWord. It copies the entry's pinyin and word into buffers so the
// deletion does not depend on the candidate list still being alive.
void ZVPyConversionEngine::prepareDeleteWordAtIndex(int32_t j) {
  const quint32 size = std::max<quint32>(mirroredPageSize(), 1);
  int32_t x = j + static_cast<int32_t>(m_selectedCandIndex - m_selectedCandIndex % size);
  if (m_cloudStatus != 0 && x > 1) --x;
  const t_candEntry* entry = entryAt(x);
  if (entry == nullptr || entry->m_lstrCand == nullptr) return;
  m_prepareDeleteStrPys.fill(0);
  m_prepareDeleteStrCand.fill(0);
  core_lstring_copy(m_prepareDeleteStrPys.data(), entry->m_lstrPys, kLstringBytes);
  core_lstring_copy(m_prepareDeleteStrCand.data(), entry->m_lstrCand, kLstringBytes);
}

void ZVPyConversionEngine::submitDeleteWord() {
  core_delete_usrword(m_prepareDeleteStrPys.data(), m_prepareDeleteStrCand.data());
  ZVUserDictSaver::sharedInstance().learned();
  m_prepareDeleteStrPys.fill(0);
  m_prepareDeleteStrCand.fill(0);
  ZVStatistician::sharedInstance().addCountByKey(QStringLiteral("ctmdel"));
  // Converts again so the deleted word leaves the candidate list.
  convertWithHint(0);
}

QString ZVPyConversionEngine::tipsForCand(int32_t i) const {
  const t_candEntry* entry = entryAt(i);
  if (entry == nullptr || entry->m_szScript == nullptr) return QString();
  return QString::fromUtf16(entry->m_szScript);
}

void ZVPyConversionEngine::localLearnWordToiCloud() {
  // Sends a learned word at most once: it needs the iCloudSet setting, a nonzero m_iCloudState and
  // a word learnWord marked as a user word, and clears them afterwards.
  if (m_settings.mirror().iCloudSet == 0 || m_iCloudState == 0 || !m_isUserWord || m_lastLearnWord.isEmpty()) return;
  SendNotification(zvnotice::kLocalNewWordToICloud, m_lastLearnWord);
  m_lastLearnWord.clear();
  m_isUserWord = false;
}

bool ZVPyConversionEngine::learnWordFromiCloud(const QString& py, const QString& word, const QString&) {
  // The bridge takes the pinyin first and the word second; the engine
  // learns a cloud word with a frequency of its own.
  if (py.isEmpty() || word.isEmpty()) return false;
  const bool learned = core_learnWord_fromIcloud(py, word);
  if (learned) ZVUserDictSaver::sharedInstance().learned();
  return learned;
}

void ZVPyConversionEngine::learn_word_inputdelete() {
  core_learn_word_inputdelete();
  ZVUserDictSaver::sharedInstance().pendingWordSettled();
  m_lastLearnWord.clear();
}

void ZVPyConversionEngine::clear_lastCand() { core_clear_last_cand(); }

void ZVPyConversionEngine::saveUsrDict() {
  core_save_usr_dict();
  ZVUserDictSaver::sharedInstance().saved();
}

// Unlike saveUsrDict, it does not tell ZVUserDictSaver that the dictionary was saved.
void ZVPyConversionEngine::saveUsrDictKeepingPendingWord() { core_save_usr_dict_keeping_pending(); }
