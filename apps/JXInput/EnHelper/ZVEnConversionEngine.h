// The English completion helper's engine: the letters typed for the current
// word (they go straight into the document as well), the English words the
// engine library knows that begin with them, each with its Chinese meaning,
// the selection among them and the cloud status. When the library knows no
// word for the letters, the outside cloud agent is asked and its answer,
// filtered to plain Latin words, replaces the list later. One instance per
// process (ConversionEngine::enEngine); main thread only.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class t_candEntry;

class ZVEnConversionEngine {
 public:
  // The helper's limits: raw characters recorded, the shortest input that is
  // looked up, entries per lookup and candidates per page.
  static constexpr int kMaxRawLength = 63;
  static constexpr int kMinLookupLength = 3;
  static constexpr quint32 kCandEntrySize = 27;
  static constexpr quint32 kPageSize = 9;

  // A word found for the letters and its meaning ("" when none).
  struct Word {
    QString word;
    QString means;
  };
  // Looks up the lower-case letters, giving at most `max` words in the
  // library's order. The default asks the engine library.
  using WordSource = std::function<QList<Word>(const QString& lower, quint32 max)>;
  // Sends the letters, as typed, to the cloud agent without waiting for it;
  // true when the request went out.
  using CloudSender = std::function<bool(const QString& letters)>;
  // Selects the `count` characters before the caret in the active client's
  // document (Shift held, one Left press per character).
  using LetterSelector = std::function<void(int count)>;

  ZVEnConversionEngine();
  ~ZVEnConversionEngine();
  ZVEnConversionEngine(const ZVEnConversionEngine&) = delete;
  ZVEnConversionEngine& operator=(const ZVEnConversionEngine&) = delete;

  // The seams: the helper's controller installs the window refresh and the
  // letter selector; tests replace the word source and the cloud sender (an
  // empty function gives back the engine library and the cloud agent).
  void setWordSource(WordSource source);
  void setCloudSender(CloudSender sender);
  void setLetterSelector(LetterSelector selector);
  void setRefreshWindow(std::function<void()> refresh);

  // Typing.
  void addInput(const QString& s);
  void deleteBackward();
  void clearInput() { reset(); }
  void reset();

  const QString& rawInput() const { return m_fullRawInputText; }
  bool hasInput() const { return !m_fullRawInputText.isEmpty(); }
  bool hasCandidates() const { return !m_candidates.isEmpty(); }
  // The list, empty while the input is shorter than three letters (the list
  // itself is kept: hasCandidates still answers for it).
  QList<QVariantMap> candidates() const;

  // Selection and paging.
  qint32 selectedCandIndex() const { return m_selectedCandIndex; }
  void changeSelectedCandIndex(qint32 index);
  void selectNextCandidate();
  void selectPreviousCandidate();
  bool pageUp();
  bool pageDown();
  quint32 candPageSize() const { return m_candidatePageSize; }
  bool committCurrenCandidate();
  // Appends candidate `index`'s word to the committed text; nothing is
  // learned. The two flags have no effect for English words.
  bool selectCandidateAtIndex(qint32 index, bool isFirstChoose, bool isLearnLastWord);

  const QString& committedText() const { return m_committedText; }
  const QString& composingText() const { return m_composingText; }
  const QString& realComposingText();
  quint32 cursorLocation() const { return m_cursorLocation; }
  quint32 displayCursorLocation() const { return m_cursorLocation; }
  const QString& phrasesPrefixed() const { return m_phrasesPrefixed; }

  // Selects the typed letters in the document, once per raw input.
  void setInsertText();

  // The cloud agent's answer and failure, for the request `request`.
  void receiveEngCloudResult(const QVariantList& result, const QString& request, bool fromCache);
  void receiveEngCloudResultForFail(const QVariant& error, const QString& request);
  // 0 none, 10 request sent and no answer yet, 20 cloud words shown.
  qint32 getEnCloudCandStatus() const { return m_enCloudStatus; }

  // The view the user asked for: 1 the full panel, 0 otherwise.
  qint32 engHelperCurView() const { return m_curView; }
  void setEngHelperCurView(qint32 view) { m_curView = view; }
  // The caret point the helper window is anchored at for this word (the
  // zero point until one is taken).
  void setOriginalCursorPoint(QPointF point) { m_originalPoint = point; }
  QPointF originalCursorPoint() const { return m_originalPoint; }

  // The members of the engine protocol the helper has no use for, with
  // their fixed answers.
  int getCloudCandidateStatus() const { return 0; }
  bool fetchMoreCandidates(quint32) { return false; }
  bool commitUrlInput() { return false; }
  bool commitNumInput() { return false; }
  bool isSymbolSub() const { return false; }
  bool isQuanJiaoMode() const { return false; }
  bool chUseCnSymbol() const { return false; }
  int keyEnCnSwitch() const { return 0; }
  int defaultCnEn() const { return 0; }
  int keyQuanBanSwitch() const { return 0; }
  qint32 contactCandidateIndex() const { return -1; }
  qint32 emojiCandidateIndex() const { return -1; }
  QString curSkinPath() const { return {}; }

  // Held while the helper's state is changed as a whole (cleaning); taken
  // before the window's lock, never after it.
  std::recursive_mutex& lock() { return m_lock; }

 private:
  void convertWithHint(quint32 hint);
  void rebuildComposingText();
  qint32 visibleCount() const;
  // The request for `letters` was refused or failed: no answer is awaited.
  void cloudRequestEnded(const QString& letters);
  static QList<Word> lookUpInLibrary(const QString& lower, quint32 max, std::vector<t_candEntry*>& entries);

  QString m_fullRawInputText;
  QString m_leftRawInputText;
  QString m_committedText;
  QString m_composingText;
  QString m_realComposingText;
  quint32 m_cursorLocation = 0;
  qint32 m_selectedCandIndex = 0;
  quint32 m_candidatePageSize = kPageSize;
  qint32 m_maxPinyinLength = kMaxRawLength;
  bool m_needRestore = false;
  quint32 m_candEntrySize = kCandEntrySize;
  std::vector<t_candEntry*> m_pcandEntryArray;
  QList<QVariantMap> m_candidates;
  qint32 m_enCloudStatus = 0;
  qint32 m_committedCandEntrySize = 0;
  QString m_phrasesPrefixed;
  qint32 m_curView = 0;
  size_t m_hasSetInsertTextHash = 0;
  QPointF m_originalPoint;

  WordSource m_wordSource;
  CloudSender m_cloudSender;
  // Expires with the engine: a late answer of the agent finds it gone.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
  LetterSelector m_letterSelector;
  std::function<void()> m_refreshWindow;
  std::recursive_mutex m_lock;
};
