/*
 * Drives the candidate view from the shared composition. updateInput puts the composition's pinyin
 * into the client as marked text and shows the page around the selected candidate; when there is
 * no input it clears the marked text and hides the view. The remembered client is held by
 * QPointer, so it reads null once that client is gone, and it is the target of later refreshes and
 * commits. Commits run through the installed CommitActions and then redraw for that client.
 * visible_ tracks whether the current view shows a page, so a view is only hidden when it shows
 * one.
 */
#include "CandidatesWindow.h"

#include "ConversionEngine.h"
#include "ZVCandidateDataSource.h"
#include "ZVCandidatePaging.h"
#include "ZVPyConversionEngine.h"

CandidatesWindow& CandidatesWindow::sharedCandidatesWindow() {
  // Created on first use and not deleted, so it outlives every client and view that reaches it.
  static CandidatesWindow* instance = new CandidatesWindow;
  return *instance;
}

void CandidatesWindow::setCandidateView(ZVCandidateView* view) {
  if (view == nullptr) view = &clientView_;
  if (view == view_) return;
  // The old view's page is taken away before the switch, since nothing drives that view
  // afterwards.
  if (visible_) view_->hideCandidates();
  visible_ = false;
  view_ = view;
}

void CandidatesWindow::remember(IMKTextClient& client) {
  if (sender_ != &client) sender_ = &client;
  // The client view is pointed at the client on every call, even when the client is unchanged.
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

void CandidatesWindow::commitCandidateAtIndex(int index) {
  if (commitActions_.chooseAndCommit) commitActions_.chooseAndCommit(index);
  // The commit changed the composition, so the marked text and page are redrawn for the remembered
  // client; with no client the commit still runs.
  if (sender_ != nullptr) updateInput(*sender_);
}

void CandidatesWindow::doCommittedAction() {
  ZVPyConversionEngine* engine = ConversionEngine::sharedConversionEngine().currentEngine();
  if (engine != nullptr && sender_ != nullptr && commitActions_.commitText)
    commitActions_.commitText(engine->committedText(), *sender_);
}

void CandidatesWindow::checkCurrentSkin() {
  // Skins belong to a drawn view; the client's page display has none.
  if (visible_) refreshWindow();
}

void CandidatesWindow::showPage() {
  const ZVCandidateDataSource& source = ZVCandidateDataSource::sharedInstance();
  const QStringList all = source.candidates();
  const ZVCandidatePageRange range =
      ZVCandidatePageOf(static_cast<quint32>(all.size()), source.selectedCandIndex(), source.candPageSize());
  ZVCandidatePage page;
  page.firstIndex = range.start;
  page.candidates = all.mid(static_cast<qsizetype>(range.start), static_cast<qsizetype>(range.size));
  // Labels count from 1 within the page: a page of three gets "1", "2", "3".
  for (qsizetype i = 0; i < page.candidates.size(); ++i) page.labels << QString::number(i + 1);
  page.highlighted = page.candidates.isEmpty() ? -1 : static_cast<int>(range.selectedOnPage());
  page.hasPrevious = page.firstIndex > 0;
  page.hasMore = range.hasNext;
  const ZVComposition composition{source.pinyinText(), source.displayCursorLocation()};
  // Only updateInput, which remembers the client first, and refreshWindow, which checks it, reach
  // this line.
  view_->showCandidates(page, composition, sender_->caretRect());
  // An empty page counts as not shown, so a later hide makes no call to hideCandidates.
  visible_ = !page.candidates.isEmpty();
}

void CandidatesWindow::hide() {
  if (!visible_) return;
  visible_ = false;
  view_->hideCandidates();
}
