/*
 * Routes the current composition to a display. updateInput writes the pinyin into the remembered
 * client as marked text, then showPage cuts the page that holds the selection from the shared data
 * source and hands it to the current view; cleanInput and hide take it away again. When a drawn
 * ZVCandidatesWindow exists, it is updated before the view. For framework clients that update goes
 * through a single queued layout call, guarded by m_windowPending. m_visible records whether the
 * view last got a non-empty page, so hide and setCandidateView only ask a view to hide something
 * it shows. Clicks, deletes and tip requests from the drawn window come back through the delegate
 * methods, which pass them to the commit actions or to the current engine.
 */
#include "CandidatesWindow.h"

#include "ZVCandidatesWindow.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVCandidateDataSource.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "platform/window/JXOverlayWindow.h"
#include "ui/candidate/paging/ZVCandidatePaging.h"

#include <QApplication>

namespace {

// Null when no engine is current. Each forwarding method below then does nothing and still returns
// true.
ZVPyConversionEngine* windowEngine() { return ConversionEngine::sharedConversionEngine().currentEngine(); }

}  // namespace

CandidatesWindow& CandidatesWindow::sharedCandidatesWindow() {
  static CandidatesWindow* const instance = new CandidatesWindow;  // never destroyed
  return *instance;
}

CandidatesWindow::CandidatesWindow() {
  // Widgets need a QApplication; a process without one (a test of the
  // core alone) shows pages through the client only.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  m_window = new ZVCandidatesWindow;
  m_window->setDataSource(&ZVCandidateDataSource::sharedInstance());
  m_window->setDelegate(this);
  // Paging inside the drawn window also redraws the client's page through showPage, so both
  // displays show the same page.
  m_window->setOnPaged([this] { refreshWindow(); });
}

void CandidatesWindow::setCandidateView(ZVPageDisplay* view) {
  if (view == nullptr) view = &m_clientView;
  if (view == m_view) return;
  // m_visible still refers to the old view here, so the old view must be told to hide before
  // m_view changes.
  if (m_visible) m_view->hideCandidates();
  // A layout already queued for the old view is dropped; layOutPendingWindow then returns at once.
  m_windowPending = false;
  if (m_window != nullptr) m_window->hide();
  m_visible = false;
  m_view = view;
}

void CandidatesWindow::remember(IMKTextClient& client) {
  // m_currentSender is a QPointer, so it turns null when the client object is destroyed. The
  // client view is given the same pointer on every call.
  if (m_currentSender != &client) m_currentSender = &client;
  m_clientView.setClient(m_currentSender.data());
}

void CandidatesWindow::updateInput(IMKTextClient& client) {
  remember(client);
  ZVPyConversionEngine* engine = ConversionEngine::sharedConversionEngine().currentEngine();
  if (engine != nullptr && engine->hasInput()) {
    const ZVCandidateDataSource& source = ZVCandidateDataSource::sharedInstance();
    // The selection range passed is {display cursor, 0}. For example, pinyin "nihao" with the
    // cursor at 2 gives {2, 0}.
    client.setMarkedText(source.pinyinText(), {static_cast<qint64>(source.displayCursorLocation()), 0});
    showPage();
  } else {
    // Empty marked text clears the composition in the client before the candidates are hidden.
    client.setMarkedText(QString(), {0, 0});
    cleanInput(client);
  }
}

void CandidatesWindow::cleanInput(IMKTextClient& client) {
  remember(client);
  hide();
}

void CandidatesWindow::refreshWindow() {
  // With no remembered client, either none yet or one that was destroyed, there is no caret to
  // place a page at, so nothing is shown.
  if (m_currentSender != nullptr) showPage();
}

void CandidatesWindow::commitCandidateAtIndex(int32_t index) {
  if (m_commitActions.chooseAndCommit) m_commitActions.chooseAndCommit(index);
  // updateInput reads the engine again after the commit. It either redraws the remaining
  // composition or, when the commit ended it, clears the marked text and hides the candidates.
  if (m_currentSender != nullptr) updateInput(*m_currentSender);
}

void CandidatesWindow::doCommittedAction() {
  ZVPyConversionEngine* engine = ConversionEngine::sharedConversionEngine().currentEngine();
  if (engine != nullptr && m_currentSender != nullptr && m_commitActions.commitText)
    m_commitActions.commitText(engine->committedText(), *m_currentSender);
}

void CandidatesWindow::checkCurrentSkin() {
  // The lock is recursive, so a nested call on the same thread does not deadlock.
  std::lock_guard guard(m_skinLock);
  if (m_window != nullptr) m_window->checkCurrentSkin();
  if (m_visible) refreshWindow();
}

bool CandidatesWindow::prepareDeleteWordAtIndex(int32_t index) {
  if (ZVPyConversionEngine* engine = windowEngine()) engine->prepareDeleteWordAtIndex(index);
  return true;
}

bool CandidatesWindow::submitDeleteWord() {
  if (ZVPyConversionEngine* engine = windowEngine()) engine->submitDeleteWord();
  return true;
}

bool CandidatesWindow::showCandidateTips(const QRectF& rect, int32_t index) {
  if (ZVPyConversionEngine* engine = windowEngine()) engine->showCandidateTips(rect, index);
  return true;
}

bool CandidatesWindow::closeCandidateTipsAtIndex(int32_t index) {
  if (ZVPyConversionEngine* engine = windowEngine()) engine->closeCandidateTipsAtIndex(index);
  return true;
}

void CandidatesWindow::setCurrentFont(const QFont& font) {
  if (m_window == nullptr) return;
  m_window->overrideFont(font);
  if (m_visible) refreshWindow();
}

QFont CandidatesWindow::currentFont() const { return m_window != nullptr ? m_window->realFont() : QFont(); }

QFont CandidatesWindow::defaultFont() const { return m_window != nullptr ? m_window->defaultFont() : QFont(); }

bool CandidatesWindow::drawsWindow() const {
  if (m_window == nullptr || m_currentSender == nullptr) return false;
  // A framework session gets the drawn window only where the overlay can stand at the caret.
  // Otherwise the framework's own panel shows the page through m_view.
  if (m_currentSender->hasFrameworkPanel()) return JXOverlayWindow::placesAtCaret();
  // Other clients get the drawn window only while the default client view is in use; a panel set
  // through setCandidateView replaces it.
  return m_view == &m_clientView;
}

void CandidatesWindow::showPage() {
  // The drawn window first: its view may fetch more candidates for its last
  // page, and the client's page is then cut from the same list.
  const bool drawn = drawsWindow();
  if (drawn && m_currentSender->hasFrameworkPanel())
    layOutWindowLater();  // the framework's panel shows no page of its own
  else if (drawn)
    m_window->updateInput(*m_currentSender);
  const ZVCandidateDataSource& source = ZVCandidateDataSource::sharedInstance();
  const QStringList all = source.candidates();
  const ZVCandidatePageRange range =
      ZVCandidatePageOf(static_cast<quint32>(all.size()), source.selectedCandIndex(), source.candPageSize());
  ZVCandidatePage page;
  page.firstIndex = range.start;
  page.candidates = all.mid(static_cast<qsizetype>(range.start), static_cast<qsizetype>(range.size));
  // Labels restart at 1 on each page rather than following the index in the whole list, so a page
  // starting at 10 is labelled 1, 2, 3 and so on.
  for (qsizetype i = 0; i < page.candidates.size(); ++i) page.labels << QString::number(i + 1);
  // -1 marks that no entry is highlighted when the page is empty.
  page.highlighted = page.candidates.isEmpty() ? -1 : static_cast<int>(range.selectedOnPage());
  page.hasPrevious = page.firstIndex > 0;
  page.hasMore = range.hasNext;
  const ZVComposition composition{source.pinyinText(), source.displayCursorLocation()};
  if (drawn && m_currentSender->hasFrameworkPanel())
    m_view->hideCandidates();  // one list on screen: ours
  else
    m_view->showCandidates(page, composition, m_currentSender->caretRect());
  // An empty page counts as not visible, so a later hide skips hideCandidates.
  m_visible = !page.candidates.isEmpty();
}

void CandidatesWindow::layOutWindowLater() {
  // Several pages shown before the queued call runs lead to a single layout, which uses the state
  // current at that time.
  if (m_windowPending) return;
  m_windowPending = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [this] { layOutPendingWindow(); }, Qt::QueuedConnection);
}

void CandidatesWindow::layOutPendingWindow() {
  // A hide or a view change in between clears the flag, which cancels the layout.
  if (!m_windowPending) return;
  m_windowPending = false;
  // drawsWindow is checked again because the client may have gone away or changed meanwhile.
  if (drawsWindow()) m_window->updateInput(*m_currentSender);
}

void CandidatesWindow::hide() {
  m_windowPending = false;
  // The drawn window is hidden even when m_visible is false, because it may show a page that the
  // view does not.
  if (m_window != nullptr) m_window->hide();
  if (!m_visible) return;
  m_visible = false;
  m_view->hideCandidates();
}
