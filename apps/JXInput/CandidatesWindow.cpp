#include "CandidatesWindow.h"

#include "ConversionEngine.h"
#include "ZVCommitText.h"
#include "ZVPyConversionEngine.h"

CandidatesWindow& CandidatesWindow::sharedCandidatesWindow() {
  static CandidatesWindow* instance = new CandidatesWindow;
  return *instance;
}

void CandidatesWindow::remember(IMKTextClient& client) {
  if (sender_ != &client) sender_ = &client;
}

void CandidatesWindow::updateInput(IMKTextClient& client) {
  remember(client);
  ZVPyConversionEngine* engine = ConversionEngine::sharedConversionEngine().currentEngine();
  if (engine != nullptr && engine->hasInput()) {
    client.setMarkedText(ZVEngineGetPinyinText(), {static_cast<qint64>(ZVEngineGetCursorLocation()), 0});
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
  ZVChangeSelectedCand(index);
  ZVSCommitCurrentCand();
  if (sender_ != nullptr) updateInput(*sender_);
}

void CandidatesWindow::doCommittedAction() {
  ZVPyConversionEngine* engine = ConversionEngine::sharedConversionEngine().currentEngine();
  if (engine != nullptr && sender_ != nullptr) ZVCommitText(engine->committedText(), *sender_);
}

void CandidatesWindow::checkCurrentSkin() {
  // Skins belong to the drawn window; the client's page display has none.
  if (visible_) refreshWindow();
}

void CandidatesWindow::showPage() {
  const QStringList all = ZVEngineGetCandidates();
  quint32 pageSize = ZVEngineGetCandPageSize();
  if (pageSize == 0) pageSize = 5;
  const quint32 selected = ZVEngineGetSelectedCandIndex();
  const quint32 start = selected - selected % pageSize;
  const QStringList page = all.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(pageSize));
  sender_->setCandidatePage(page, page.isEmpty() ? -1 : static_cast<int>(selected - start));
  visible_ = !page.isEmpty();
}

void CandidatesWindow::hide() {
  if (!visible_) return;
  visible_ = false;
  if (sender_ != nullptr) sender_->setCandidatePage({}, -1);
}
