#include "CandidatesWindow.h"

#include "ZVCandidatesWindow.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVCandidateDataSource.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "platform/window/JXOverlayWindow.h"
#include "ui/candidate/paging/ZVCandidatePaging.h"

#include <QApplication>

namespace {

ZVPyConversionEngine* currentEngine() { return ConversionEngine::sharedConversionEngine().currentEngine(); }

}  // namespace

CandidatesWindow& CandidatesWindow::sharedCandidatesWindow() {
  static CandidatesWindow* const instance = new CandidatesWindow;  // never destroyed
  return *instance;
}

CandidatesWindow::CandidatesWindow() {
  // Widgets need a QApplication; a process without one (a test of the
  // core alone) shows pages through the client only.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  window_ = new ZVCandidatesWindow;
  window_->setDataSource(&ZVCandidateDataSource::sharedInstance());
  window_->setDelegate(this);
  window_->setOnPaged([this] { refreshWindow(); });
}

void CandidatesWindow::setCandidateView(ZVCandidateView* view) {
  if (view == nullptr) view = &clientView_;
  if (view == view_) return;
  if (visible_) view_->hideCandidates();
  windowPending_ = false;
  if (window_ != nullptr) window_->hide();
  visible_ = false;
  view_ = view;
}

void CandidatesWindow::remember(IMKTextClient& client) {
  if (sender_ != &client) sender_ = &client;
  clientView_.setClient(sender_.data());
}

void CandidatesWindow::updateInput(IMKTextClient& client) {
  remember(client);
  ZVPyConversionEngine* engine = ConversionEngine::sharedConversionEngine().currentEngine();
  if (engine != nullptr && engine->hasInput()) {
    const ZVCandidateDataSource& source = ZVCandidateDataSource::sharedInstance();
    client.setMarkedText(source.pinyinText(), {static_cast<qint64>(source.displayCursorLocation()), 0});
    showPage();
  } else {
    client.setMarkedText(QString(), {0, 0});
    cleanInput(client);
  }
}

void CandidatesWindow::cleanInput(IMKTextClient& client) {
  remember(client);
  hide();
}

void CandidatesWindow::refreshWindow() {
  if (sender_ != nullptr) showPage();
}

void CandidatesWindow::commitCandidateAtIndex(int32_t index) {
  if (commitActions_.chooseAndCommit) commitActions_.chooseAndCommit(index);
  if (sender_ != nullptr) updateInput(*sender_);
}

void CandidatesWindow::doCommittedAction() {
  ZVPyConversionEngine* engine = ConversionEngine::sharedConversionEngine().currentEngine();
  if (engine != nullptr && sender_ != nullptr && commitActions_.commitText)
    commitActions_.commitText(engine->committedText(), *sender_);
}

void CandidatesWindow::checkCurrentSkin() {
  std::lock_guard guard(skinLock_);
  if (window_ != nullptr) window_->checkCurrentSkin();
  if (visible_) refreshWindow();
}

bool CandidatesWindow::prepareDeleteWordAtIndex(int32_t index) {
  if (ZVPyConversionEngine* engine = currentEngine()) engine->prepareDeleteWordAtIndex(index);
  return true;
}

bool CandidatesWindow::submitDeleteWord() {
  if (ZVPyConversionEngine* engine = currentEngine()) engine->submitDeleteWord();
  return true;
}

bool CandidatesWindow::showCandidateTips(const QRectF& rect, int32_t index) {
  if (ZVPyConversionEngine* engine = currentEngine()) engine->showCandidateTips(rect, index);
  return true;
}

bool CandidatesWindow::closeCandidateTipsAtIndex(int32_t index) {
  if (ZVPyConversionEngine* engine = currentEngine()) engine->closeCandidateTipsAtIndex(index);
  return true;
}

void CandidatesWindow::setCurrentFont(const QFont& font) {
  if (window_ == nullptr) return;
  window_->overrideFont(font);
  if (visible_) refreshWindow();
}

QFont CandidatesWindow::currentFont() const { return window_ != nullptr ? window_->realFont() : QFont(); }

QFont CandidatesWindow::defaultFont() const { return window_ != nullptr ? window_->defaultFont() : QFont(); }

bool CandidatesWindow::drawsWindow() const {
  if (window_ == nullptr || sender_ == nullptr) return false;
  if (sender_->hasFrameworkPanel()) return JXOverlayWindow::placesAtCaret();
  return view_ == &clientView_;
}

void CandidatesWindow::showPage() {
  // The drawn window first: its view may fetch more candidates for its last
  // page, and the client's page is then cut from the same list.
  const bool drawn = drawsWindow();
  if (drawn && sender_->hasFrameworkPanel())
    layOutWindowLater();  // the framework's panel shows no page of its own
  else if (drawn)
    window_->updateInput(*sender_);
  const ZVCandidateDataSource& source = ZVCandidateDataSource::sharedInstance();
  const QStringList all = source.candidates();
  const ZVCandidatePageRange range =
      ZVCandidatePageOf(static_cast<quint32>(all.size()), source.selectedCandIndex(), source.candPageSize());
  ZVCandidatePage page;
  page.firstIndex = range.start;
  page.candidates = all.mid(static_cast<qsizetype>(range.start), static_cast<qsizetype>(range.size));
  for (qsizetype i = 0; i < page.candidates.size(); ++i) page.labels << QString::number(i + 1);
  page.highlighted = page.candidates.isEmpty() ? -1 : static_cast<int>(range.selectedOnPage());
  page.hasPrevious = page.firstIndex > 0;
  page.hasMore = range.hasNext;
  const ZVComposition composition{source.pinyinText(), source.displayCursorLocation()};
  if (drawn && sender_->hasFrameworkPanel())
    view_->hideCandidates();  // one list on screen: ours
  else
    view_->showCandidates(page, composition, sender_->caretRect());
  visible_ = !page.candidates.isEmpty();
}

void CandidatesWindow::layOutWindowLater() {
  if (windowPending_) return;
  windowPending_ = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [this] { layOutPendingWindow(); }, Qt::QueuedConnection);
}

void CandidatesWindow::layOutPendingWindow() {
  if (!windowPending_) return;
  windowPending_ = false;
  if (drawsWindow()) window_->updateInput(*sender_);
}

void CandidatesWindow::hide() {
  windowPending_ = false;
  if (window_ != nullptr) window_->hide();
  if (!visible_) return;
  visible_ = false;
  view_->hideCandidates();
}
