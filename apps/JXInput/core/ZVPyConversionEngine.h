// The pinyin composition object: what the user has typed and not yet
// committed, the part already turned into Chinese by choosing candidates,
// the cursor, the candidate list of the last conversion and the modes; the
// engine's settings are kept by its ZVEngineSettings. One instance per
// process, made by ConversionEngine and shared by every client session; it
// reaches the engine only through the core_ functions, and tells its
// observer (ZVCompositionObserver) of the changes it makes on its own.
// Main thread only.
//
// The class is declared here and defined over several files, one per group
// of operations (see README.md).
#pragma once

#include "ZVEngineSettings.h"
#include "dict/t_candEntry.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class ZVCompositionObserver;
class i_combineSender;
class i_scdUpdateDelegate;

class ZVPyConversionEngine {
 public:
  // Records of chosen candidates and the bytes of one lstring copy.
  static constexpr int kMaxChoices = 63;
  static constexpr int kLstringBytes = 512;
  // Displayed candidates per first conversion, and per fetch of more.
  static constexpr quint32 kFirstBatch = 10;

  ZVPyConversionEngine();
  ~ZVPyConversionEngine();
  ZVPyConversionEngine(const ZVPyConversionEngine&) = delete;
  ZVPyConversionEngine& operator=(const ZVPyConversionEngine&) = delete;

  // The lock that the controller and the commit layer hold around a
  // sequence of calls (the object takes it itself only for cloud results).
  std::recursive_mutex& lock() { return m_lock; }

  // Who hears of the changes made outside the key handling (a cloud
  // result, the composition style); null: nobody. Not owned.
  void setObserver(ZVCompositionObserver* observer) { m_observer = observer; }
  ZVCompositionObserver* observer() const { return m_observer; }

  // ---- composition state and conversion --------------------------------
  void reset();
  void clearInput() { reset(); }
  void resetCandEntryArray();
  void resetCommittedCandInfo();
  void addInput(const QString& s);
  void convertWithHint(quint32 n);
  bool fetchMoreCandidates(quint32 n);
  void updateComposingText();
  void addSeperatorToComposingText();
  void addCursorLineToComposingText() {}
  const QString& rawInput() const { return m_fullRawInputText; }
  const QString& fullRawInputText() const { return m_fullRawInputText; }
  const QString& composingText() const { return m_composingText; }
  const QString& committedText() const { return m_committedText; }
  const QString& realComposingText();
  // The display texts; empty when there are none (the nil of the list).
  const QStringList& candidates() const { return m_showCandidates; }
  bool hasCandidates() const { return !m_candidates.isEmpty(); }
  bool hasInput() const { return !m_fullRawInputText.isEmpty() && !m_composingText.isEmpty(); }
  quint32 cursorLocation() const { return m_cursorLocation; }
  quint32 displayCursorLocation() const { return m_displayCursorLocation; }
  quint32 selectedCandIndex() const { return m_selectedCandIndex; }
  QString textToCursorLocation(quint32 index) const;
  QString textFromCursorLocation(quint32 index) const;
  quint32 usePinyinLength() const;
  void checkUserDict();
  // A hook for automated checks: the first words (at most `maxCount`, which
  // is bounded) of `pinyin`, converted without cloud parameters. A live
  // composition is converted again afterwards, since the engine's entries
  // last only to its next conversion.
  QStringList converPinYinForTest(const QString& pinyin, quint32 maxCount);

  // ---- editing, cursor and paging --------------------------------------
  void deleteBackward() { handleDeleteEvent(); }
  void handleDeleteEvent();
  void deleteForward();
  void moveCursorLeft();
  void moveCursorRight();
  bool gotoHome();
  bool gotoEnd();
  void selectPreviousCandidate();
  void selectNextCandidate();
  bool pageUp();
  bool pageDown();
  void changeSelectedCandIndex(int32_t i);
  bool committCurrenCandidate();
  void resetHasInputJuhao() { m_hasInputJuhao = 0; }
  void showCandidateTips(const QRectF&, int32_t) {}
  void closeCandidateTipsAtIndex(int32_t) {}

  // ---- selection, partial commit and learning ---------------------------
  bool selectCandidateAtIndex(quint32 i, bool isFirstChoose, bool isLearnLastWord);
  void learnWord();
  void learn_strWord(const QString& s);
  static bool isAllEng(const QString& s);
  // Whether s begins one of the engine's special input forms (i, u, v).
  static bool startsWithSpecialForm(const QString& s);
  bool hasCommitEmojis() const;
  bool canDeleteAtIndex(int32_t j);
  void prepareDeleteWordAtIndex(int32_t j);
  void submitDeleteWord();
  QString tipsForCand(int32_t i) const;  // empty: none
  void localLearnWordToiCloud();
  // A word another device learned: its pinyin ("ni'hao"), the word and its
  // frequency (unused).
  bool learnWordFromiCloud(const QString& py, const QString& word, const QString& freq);
  void setiCloudState(uint8_t v) { m_iCloudState = v; }
  void learn_word_inputdelete();
  void clear_lastCand();
  void saveUsrDict();
  // Saves all that was learned except the chosen word still pending, which
  // Backspace may yet take back; it is saved once it is final.
  void saveUsrDictKeepingPendingWord();
  uint32_t committedCandEntrySize() const { return m_committedCandEntrySize; }
  // The word of the engine's entry at place i of the entry list, as it
  // stands in the dictionary (empty past the list).
  QString entryWordForTesting(int32_t i) const;

  // ---- URL and number modes ----------------------------------------------
  void initUrlFilterInfo();
  bool checkUrlInput(const QString& c, bool isUnknownCharacter);
  bool commitUrlInput();
  bool checkNumInput(const QString& c);
  bool commitNumInput();
  bool isUrlMode() const { return m_isUrlMode; }
  bool isNumMode() const { return m_isNumMode; }
  bool checkCandPgInput(quint32 bits) const;

  // ---- emoji, contact and cloud candidates -------------------------------
  QString foundEmojiFromCandidate();  // empty: none
  int32_t emojiCandidateIndex() const;
  void foundPeopleInContact();
  int32_t contactCandidateIndex() const;
  int visibleRow(const QVariantMap& person);
  QVariantList contactsLayout();
  void receiveCloudResult(const QByteArray& data, quint32 requestHash, bool fromCache);
  void receiveCloudResultForFail(const QByteArray& data, quint32 requestHash);
  int32_t getCloudCandidateStatus() const;
  void setCloudCandidateStatus(int32_t s) { m_cloudStatus = s; }

  // ---- settings, modes and symbol tables ----------------------------------
  // Every engine setting; the ones the input method uses are forwarded below.
  ZVEngineSettings& settings() { return m_settings; }
  int pinYinMode() { return m_settings.pinYinMode(); }
  QString spSchemeName() { return m_settings.spSchemeName(); }
  void setCandPageSize(quint32 v) { m_settings.setCandPageSize(v); }
  quint32 candPageSize() { return m_settings.candPageSize(); }
  void setChUseCnSymbol(bool v) { m_settings.setChUseCnSymbol(v); }
  void setKeyPressValue(quint32 v) { m_settings.setKeyPressValue(v); }
  void setKeyEnCnSwitch(quint32 v) { m_settings.setKeyEnCnSwitch(v); }
  quint32 keyEnCnSwitch() { return m_settings.keyEnCnSwitch(); }
  quint32 keyGrowlSwitch() { return m_settings.keyGrowlSwitch(); }
  void setKeyQuanBanSwitch(int v) { m_settings.setKeyQuanBanSwitch(v); }
  int keyQuanBanSwitch() { return m_settings.keyQuanBanSwitch(); }
  QString keyboardName() { return m_settings.keyboardName(); }
  quint32 keyEmojiSwitch() const { return m_settings.keyEmojiSwitch(); }
  void setKeyJianFanSwitch(int v) { m_settings.setKeyJianFanSwitch(v); }
  int keyJianFanSwitch() const { return m_settings.keyJianFanSwitch(); }
  void setKeyAutoSpaces(int v) { m_settings.setKeyAutoSpaces(v); }
  int keyAutoSpaces() const { return m_settings.keyAutoSpaces(); }
  void setKeyEngHelper(int v);
  int keyEngHelper() const { return m_settings.keyEngHelper(); }
  quint32 keyTempCnEnSymbolSwitch() const { return m_settings.keyTempCnEnSymbolSwitch(); }
  int defaultCnEn() { return m_settings.defaultCnEn(); }
  void setCurSkinPath(const QString& v) { m_settings.setCurSkinPath(v); }
  QString curSkinPath() { return m_settings.curSkinPath(); }
  int keyAutoEngMode() { return m_settings.keyAutoEngMode(); }
  // These change the current modes or the display as well as the setting.
  void setDefaultJianFan(int v);
  void setDefaultShape(int v);
  void setCompStyle(int v);
  int compStyle() { return m_settings.compStyle(); }
  // The candidate font the user chose (family and point size); nullopt
  // stands for the dynamic font, the desktop's general font.
  void setCurrentFont(const std::optional<QFont>& font);
  std::optional<QFont> currentFont() const;
  void setMaxPinyinLength(int32_t v) { m_maxPinyinLength = v; }
  void setLastCommitType(int v) { m_lastCommitType = v; }
  int lastCommitType() const { return m_lastCommitType; }
  static void setPageDown(bool v);
  // A point kept for the handwriting pad's caret; nothing reads it yet.
  static void setPadCursorPoint(const QPointF& point);
  static QPointF padCursorPoint();
  static bool canPageDown();

  void setFanTiMode() { m_isFanTi = !m_isFanTi; }
  void setQuanJiaoMode() { m_isQuanJiao = !m_isQuanJiao; }
  void reSetFanTi();
  void reSetQuanBanJiao();
  bool isFanTi() const { return m_isFanTi; }
  bool isQuanJiaoMode() const { return m_isQuanJiao; }
  void setEngMode(bool v) { m_isEngMode = v; }
  void setCapsLockOn(bool v) { m_isCapsLockOn = v; }
  bool isCapsLockOn() const { return m_isCapsLockOn; }
  void setIsCommtiByReturn(bool v) { m_isCommtiByReturn = v; }
  bool isCommitByReturn();  // read once: clears the flag

  void combine_user_dict(i_combineSender* sender);
  void update_scd(i_scdUpdateDelegate* delegate);
  int get_word_num_user_dict();
  void switch_current_user(quint32 userId);
  int get_current_user();
  void change_abbr();
  void change_ext();
  uint8_t quirkvelvetdingbat();
  void remove_fat();
  void saveDBG();
  void addDBGpk(int value);

  void setModuleName(const QString& bundleIdentifier);
  const QString& bundleIdentifier() const { return m_bundleIdentifier; }
  // The Caps Lock state `keyCapsLock` (as the latest key event carried it)
  // for the current client: off for the login window and the security agent.
  bool capsLockState(bool keyCapsLock) const;
  bool isChUseCnMode();
  void setTempCnEnSymbolState(uint8_t s);
  void envChange();
  // Tables of typed character to replacement.
  const QVariantMap* currentSymbolDict();  // null: no table in this mode
  const QVariantMap& engSymbolDict();
  void reloadSymbolDict();
  const QVariantMap& quanJiaoSymbol();
  const QSet<QChar>& quanJiaoChar();
  const QVariantMap& engQuanJiaoSymbol();
  const QSet<QChar>& engQuanJiaoChar();
  const QVariantMap& symbolSubDict();
  const QSet<QChar>& symbolSubCharSet();
  bool isSymbolSub();
  void reloadSymbolSub();
  const QStringList& autoEngSetIdentifierArray();
  void reloadAutoEngSetIdentifier();
  const QStringList& forbidEnHelperArray();
  bool shouldInsetSpacesWithInsertStr(const QString& t);
  static bool isZh(const QString& s);

 private:
  // The candidate entries of the last conversion (engine-owned records).
  t_candEntry* entryAt(int32_t i) const;
  void growEntryArray(quint32 n);
  void insertTyped(const QString& s);
  void deleteBeforeCursor();
  void deleteAfterCursor();
  void restoreLastChoice();
  void copyChoice(const t_candEntry& entry, const QString& prefix, const QString& emoji);
  void loadSettingsFromEngine();
  void insertEmojiCandidate();
  void keepEmojiCandidate();
  // The composition's page size (5 before the engine gave one).
  quint32 mirroredPageSize() const { return m_settings.mirror().candPageSize; }

  std::recursive_mutex m_lock;
  ZVCompositionObserver* m_observer = nullptr;

  // Composition.
  QString m_composingText;
  QString m_realComposingText;
  QString m_fullRawInputText;
  QString m_leftRawInputText;
  QString m_committedText;
  quint32 m_cursorLocation = 0;
  quint32 m_displayCursorLocation = 0;
  quint32 m_selectedCandIndex = 0;
  // Candidates of the last conversion.
  QStringList m_candidates;
  std::vector<t_candEntry*> m_pcandEntryArray;
  quint32 m_candEntrySize = kFirstBatch;
  // The engine filled the whole last batch: it may have more candidates.
  bool m_engineBatchFull = false;
  // Chosen candidates of the current composition: copies of the entries,
  // whose word, pinyin and segmentation point into the lstring areas.
  std::array<t_candEntry, kMaxChoices> m_committedCandEntryArray{};
  std::array<std::array<unsigned char, kLstringBytes>, kMaxChoices> m_lstrCandArray{};
  std::array<std::array<unsigned char, kLstringBytes>, kMaxChoices> m_lstrPysArray{};
  std::array<std::array<unsigned char, kLstringBytes>, kMaxChoices> m_lstrSegsArray{};
  QStringList m_committedPinyins;
  uint32_t m_committedCandEntrySize = 0;
  QStringList m_committedEmojis;
  // URL and number modes.
  bool m_isUrlMode = false;
  bool m_isNumMode = false;
  QStringList m_juhaoUrls;
  QStringList m_maohaoUrls;
  uint32_t m_hasInputJuhao = 0;
  bool m_needRestore = true;
  ZVEngineSettings m_settings;
  int32_t m_maxPinyinLength = 63;
  // Cloud candidate.
  int32_t m_cloudStatus = 0;
  quint32 m_requestCloudHash = 0;
  t_candEntry m_cloudCandEntry{};
  QStringList m_showCandidates;
  QByteArray m_cloudRequestData;
  QByteArray m_cloudReceiveData;
  QVariantMap m_cloudReceiveDataMap;
  // Modes.
  bool m_isFanTi = false;
  bool m_isLearnLastWord = false;
  bool m_isHaveTurnNextPage = false;
  bool m_isQuanJiao = false;
  bool m_isEngMode = false;
  bool m_isCapsLockOn = false;
  bool m_isCommtiByReturn = false;
  // Word deletion.
  std::array<unsigned char, kLstringBytes> m_prepareDeleteStrPys{};
  std::array<unsigned char, kLstringBytes> m_prepareDeleteStrCand{};
  int m_lastCommitType = 0;
  // Contacts and emoji.
  QVariantList m_peopleArray;
  QVariantList m_showPeopleArray;
  int m_contactWC = 0;
  bool m_isShowContact = false;
  int32_t m_contactIndex = -1;
  int32_t m_emojiIndex = -1;
  QString m_currentEmoji;
  QStringList m_currentEmojiArray;
  int32_t m_candiHasEmojiIndex = -1;
  // The candidate word whose emoji the first batch showed; a fetch of more
  // candidates keeps the emoji where it was while this word is still there.
  QString m_emojiWord;
  bool m_hasAddListenForContactsChange = false;
  QString m_bundleIdentifier;
  // Learning hand-over.
  bool m_isUserWord = false;
  QVariantMap m_lastLearnWord;
  uint8_t m_iCloudState = 2;
  QStringList m_forbidEnHelperArray;
  bool m_forbidEnHelperLoaded = false;
};
