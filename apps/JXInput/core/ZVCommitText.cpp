/*
 * Text is committed to the client application for the input controller and the candidate window.
 * Most commits log statistics, then apply symbol substitution and then full width, in that order,
 * so substituted values are shielded from full width. They add the automatic space, insert the
 * text and end with ZVCleanInput. ZVCleanInput clears the engine under its lock and resets the
 * window. The window is reached only through window(), which installs the window's commit
 * callbacks before handing it out. The ZVEngine* readers forward single queries to the pinyin
 * engine.
 */
#include "ZVCommitText.h"

#include "ConversionEngine.h"
#include "ZVPyConversionEngine.h"
#include "ZevraInputController.h"
#include "apps/JXInput/windows/CandidatesWindow.h"
#include "common/ZVStatistician.h"

#include "platform/JXBundle.h"
#include "platform/JXFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

ZVPyConversionEngine& engine() { return *ConversionEngine::sharedConversionEngine().currentEngine(); }

// The candidate window, with the two steps of this layer it sets off
// (a clicked candidate, the text of a finished composition) installed on
// first use: every page it shows went through here first.
CandidatesWindow& window() {
  // A static initializer runs the installation exactly once, so setCommitActions has run before
  // any caller receives the window.
  static CandidatesWindow& installed = []() -> CandidatesWindow& {
    CandidatesWindow& w = CandidatesWindow::sharedCandidatesWindow();
    // ZVChangeSelectedCand ignores a negative or already selected index, and the commit still
    // happens on whatever is selected.
    w.setCommitActions({[](int index) {
                          ZVChangeSelectedCand(index);
                          ZVSCommitCurrentCand();
                        },
                        [](const QString& text, IMKTextClient& client) { ZVCommitText(text, client); }});
    return w;
  }();
  return installed;
}

void logCommit(const QString& text) {
  ZVStatistician& stat = ZVStatistician::sharedInstance();
  // Logs the length of the engine's raw input, not of the committed text; the text's length goes
  // under "wc".
  stat.wToPer(u"Commit raw input:", engine().rawInput().size());
  stat.addCount(text.size(), QStringLiteral("wc"));
}

// The automatic space, the insertion and the clean-up that end every commit.
void insertAndClean(const QString& text, IMKTextClient& client) {
  // The space is a separate insertion placed before the text.
  if (engine().shouldInsetSpacesWithInsertStr(text)) client.insertText(QStringLiteral(" "));
  client.insertText(text);
  ZVCleanInput(client);
}

bool containsAnyOf(const QString& text, const QSet<QChar>& chars) {
  for (QChar c : text)
    if (chars.contains(c)) return true;
  return false;
}

// Keys are visited in QVariantMap's sorted order, and each replacement works on the text left by
// the earlier ones. A key equal to any string in skipKeys is never replaced.
void replaceAll(QString& text, const QVariantMap& table, const QStringList& skipKeys) {
  for (auto it = table.begin(); it != table.end(); ++it)
    if (!skipKeys.contains(it.key()) && text.contains(it.key())) text.replace(it.key(), it.value().toString());
}

// The part shared by the two commits that transform their text.
void commitTransformed(QString text, IMKTextClient& client) {
  QStringList replaced;
  // Substitution must come first: its output values are passed to full width as the strings to
  // leave alone.
  if (engine().isSymbolSub()) text = ZVSubstituteSymbols(text, replaced);
  if (engine().isQuanJiaoMode()) text = ZVToFullWidth(text, replaced);
  insertAndClean(text, client);
}

}  // namespace

QString ZVSubstituteSymbols(const QString& text, QStringList& replaced) {
  ZVPyConversionEngine& e = engine();
  // The text is returned untouched in traditional, English, URL or number mode, while candidates
  // exist, or when no character of the substitution set appears.
  if (e.isFanTi() || ZevraInputController::enMode() || e.isUrlMode() || e.isNumMode() || e.hasCandidates() ||
      !containsAnyOf(text, e.symbolSubCharSet()))
    return text;
  QString out = text;
  const QVariantMap& table = e.symbolSubDict();
  // Each key present is replaced everywhere in one pass, but counted once. For example, "a,b,c"
  // with a "," entry gets all three commas replaced, its value appended once to `replaced`, and
  // "sylup" incremented once.
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (!out.contains(it.key())) continue;
    const QString value = it.value().toString();
    out.replace(it.key(), value);
    replaced << value;
    ZVStatistician::sharedInstance().addCountByKey(QStringLiteral("sylup"));
  }
  return out;
}

QString ZVToFullWidth(const QString& text, const QStringList& replaced) {
  ZVPyConversionEngine& e = engine();
  QString out = text;
  const bool byReturn = e.isCommitByReturn();
  // This quote conversion happens before the early return below, so quotes change even when no
  // table symbol is present.
  if (byReturn) out.replace(QLatin1Char('\''), QStringLiteral("＇")).replace(QLatin1Char('"'), QStringLiteral("＂"));
  const bool english = e.isUrlMode() || byReturn || e.isCapsLockOn();
  const QVariantMap& table = english ? e.engQuanJiaoSymbol() : e.quanJiaoSymbol();
  QSet<QChar> chars = english ? e.engQuanJiaoChar() : e.quanJiaoChar();
  // Characters of the substituted values drop out of the trigger set. If nothing else triggers,
  // the table pass is skipped.
  for (const QString& r : replaced)
    for (QChar c : r) chars.remove(c);
  if (!containsAnyOf(out, chars)) return out;
  replaceAll(out, table, replaced);
  return out;
}

void ZVCommitText(const QString& text, IMKTextClient& client) {
  logCommit(text);
  commitTransformed(text, client);
}

void ZVCommitTextForStatistics(const QString& text, IMKTextClient& client, bool firstChoice) {
  logCommit(text);
  const qsizetype n = text.size();
  // Lengths 1 to 6 get their own bucket, and lengths 0 and 7 or more share bucket 7. A 4-character
  // text updates x4 and y4, and a 10-character one updates x7 and y7.
  const int k = (n >= 1 && n <= 6) ? static_cast<int>(n) : 7;
  ZVStatistician& stat = ZVStatistician::sharedInstance();
  const QString xKey = QStringLiteral("x%1").arg(k), yKey = QStringLiteral("y%1").arg(k);
  // Both are decaying sums with factor 0.999. y gains 1000 per commit, and x gains 1000 only for a
  // first choice. Starting at 0, a first-choice commit gives x=1000, y=1000, and a later non-first
  // gives x=999, y=1999.
  stat.setFloatValue(static_cast<float>(0.999 * stat.getFloatValueByKey(xKey) + (firstChoice ? 1000.0 : 0.0)), xKey);
  stat.setFloatValue(static_cast<float>(0.999 * stat.getFloatValueByKey(yKey) + 1000.0), yKey);
  commitTransformed(text, client);
}

void ZVCommitTextByInputSender(const QString& text) {
  IMKTextClient* client = ZVLastSender();
  // With no client or no insertion allowed, nothing is committed and the composition is not
  // cleared.
  if (client == nullptr || !client->acceptsInsertion()) return;
  QString t = text;
  QStringList replaced;
  if (engine().isSymbolSub()) t = ZVSubstituteSymbols(t, replaced);
  if (engine().isQuanJiaoMode()) t = ZVToFullWidth(t, replaced);
  // This path keeps no statistics and asks for the automatic space only for non-empty text.
  if (!t.isEmpty() && engine().shouldInsetSpacesWithInsertStr(t)) client->insertText(QStringLiteral(" "));
  client->insertText(t);
  ZVCleanInput(*client);
}

// The text is logged and inserted with no substitution or full width applied.
void ZVCommitTextForAlreadySubed(const QString& text, IMKTextClient& client) {
  logCommit(text);
  insertAndClean(text, client);
}

void ZVInsertSpaces(const QString& text, IMKTextClient& client) { ZVCommitTextForAlreadySubed(text, client); }

void ZVCommitTextForSymbolOnKeypad(const QString& text, IMKTextClient& client) {
  QString t = text;
  // Only the five keypad symbols are converted, always with the English full-width table; symbol
  // substitution is not applied.
  if (engine().isQuanJiaoMode() && t.contains(QRegularExpression(QStringLiteral("[/.*+-]")))) {
    const QVariantMap& table = engine().engQuanJiaoSymbol();
    for (const char* key : {"/", ".", "*", "-", "+"}) {
      const QString k = QString::fromLatin1(key);
      if (table.contains(k)) t.replace(k, table.value(k).toString());
    }
  }
  insertAndClean(t, client);
}

void ZVCommitTextForContacts(const QString& text) {
  // The count is kept even when there is no client. Clean-up runs even when insertion is refused.
  ZVStatistician::sharedInstance().addCountByKey(QStringLiteral("ctacup2"));
  IMKTextClient* client = ZVLastSender();
  if (client == nullptr) return;
  if (client->acceptsInsertion()) client->insertText(text);
  ZVCleanInput(*client);
}

void ZVCommitEmoji(const QString& text) {
  IMKTextClient* client = ZevraInputController::getCurrentSender();
  if (client == nullptr) return;
  if (client->acceptsInsertion()) client->insertText(text);
  ZVCleanInput(*client);
  // After the clean-up, the marked text is also set to empty.
  client->setMarkedText(QString(), {0, 0});
}

void ZVCommitHandWrite(const QString& text) {
  IMKTextClient* client = ZevraInputController::getCurrentSender();
  if (client == nullptr) return;
  // Unlike the other commits, the composition is cleared before the insertion.
  ZVCleanInput(*client);
  if (client->acceptsInsertion()) client->insertText(text);
}

void ZVUpdateInput(IMKTextClient& client) {
  QElapsedTimer timer;
  timer.start();
  window().updateInput(client);
  // nsecsElapsed divided by 1e9 records the time in seconds.
  ZVStatistician::sharedInstance().wToPer(u"updateInput Take time:", timer.nsecsElapsed() / 1e9);
}

void ZVCleanInput(IMKTextClient& client) {
  // The engine's lock is held across the engine clear, the window reset and the tip closing.
  std::lock_guard guard(engine().lock());
  engine().clearInput();
  window().cleanInput(client);
  engine().closeCandidateTipsAtIndex(-1);
}

void ZVChangeSelectedCand(int index) {
  // Negative and unchanged indices return early, so the window is redrawn only on a real change.
  if (index < 0 || static_cast<quint32>(index) == engine().selectedCandIndex()) return;
  engine().changeSelectedCandIndex(index);
  window().refreshWindow();
}

void ZVSCommitCurrentCand() {
  // On a successful commit the window runs its committed action; otherwise the composition stays
  // and is only redrawn.
  if (engine().committCurrenCandidate())
    window().doCommittedAction();
  else
    window().refreshWindow();
}

void ZVPageUp() {
  if (engine().pageUp()) window().refreshWindow();
}

void ZVPageDown() {
  if (engine().pageDown()) window().refreshWindow();
}

// The window's remembered client may be null, and every caller shown checks for that.
IMKTextClient* ZVLastSender() { return window().m_sender(); }

QString ZVEngineGetPinyinText() { return engine().composingText(); }
QStringList ZVEngineGetCandidates() { return engine().candidates(); }
quint32 ZVEngineGetCursorLocation() { return engine().displayCursorLocation(); }
quint32 ZVEngineGetSelectedCandIndex() { return engine().selectedCandIndex(); }
quint32 ZVEngineGetCandPageSize() { return engine().candPageSize(); }
bool ZVEngineFetchMoreCandidates() { return engine().fetchMoreCandidates(0); }
bool ZVEngineIsUrlMode() { return engine().isUrlMode(); }
bool ZVEngineIsNumMode() { return engine().isNumMode(); }
QString ZVEngineCurSkinPath() { return engine().curSkinPath(); }
void ZVEngineSetCurSkinPath(const QString& path) { engine().setCurSkinPath(path); }
int ZVEngineCurCompStyle() { return engine().compStyle(); }
QString ZVEngineDefaultSkinPath() {
  const QString name =
      JXBundle::main().localizedString(QStringLiteral("kZevraDefaultSkinName"), QStringLiteral("default"));
  return QDir(JXFolders::resources()).filePath(QStringLiteral("Skins/") + name);
}
QString ZVTipsForCand(int index) { return engine().tipsForCand(index); }
// The engine's integer is reduced to true for any nonzero value.
bool ZVQuirkvelvetdingbat() { return engine().quirkvelvetdingbat() != 0; }
