#include "JXInputIBus.h"

#include "JXInputMain.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "apps/JXInput/services/NotifyServer.h"
#include "apps/JXInput/windows/CandidatesWindow.h"

void ZVSessionCandidateView::showCandidates(const ZVCandidatePage& page, const ZVComposition& composition,
                                            const IMKRect& caret) {
  IMKTextClient* client = CandidatesWindow::sharedCandidatesWindow().m_sender();
  IMKIBusFrontDoor::Page panel{page.candidates, page.labels, page.highlighted, composition.text};
  if (ibus_.showPage(client, panel)) return;
  clientView_.setClient(client);
  clientView_.showCandidates(page, composition, caret);
}

void ZVSessionCandidateView::hideCandidates() {
  IMKTextClient* client = CandidatesWindow::sharedCandidatesWindow().m_sender();
  if (ibus_.hidePage(client)) return;
  clientView_.setClient(client);
  clientView_.hideCandidates();
}

void JXInputPanelAction(IMKInputController& c, IMKTextClient& client, IMKPanelAction action, int index) {
  auto& controller = static_cast<JXInputController&>(c);
  switch (action) {
    case IMKPanelAction::PageUp:
      controller.candidatePageUp(client);
      break;
    case IMKPanelAction::PageDown:
      controller.candidatePageDown(client);
      break;
    case IMKPanelAction::CursorUp:
      controller.moveToPreviousCandidate(client);
      break;
    case IMKPanelAction::CursorDown:
      controller.moveToNextCandidate(client);
      break;
    case IMKPanelAction::Choose:
      if (index >= 0) controller.selectCandidateAtIndex(static_cast<quint32>(index), client);
      break;
  }
}

JXInputIBus::JXInputIBus(IMKServer& server) : door_(server), view_(door_) {
  door_.onPanelAction = JXInputPanelAction;
  CandidatesWindow::sharedCandidatesWindow().setCandidateView(&view_);
}

JXInputIBus::~JXInputIBus() {
  CandidatesWindow& window = CandidatesWindow::sharedCandidatesWindow();
  if (window.candidateView() == &view_) window.setCandidateView(nullptr);
}

bool JXInputIBus::start(bool alone, std::function<void()> ended) {
  alone_ = alone;
  door_.onDisconnected = [this, ended] {
    if (door_.launchedByDaemon()) ended();
  };
  door_.onRefused = [this, ended] {
    if (alone_) ended();
  };
  return door_.start();
}

void JXInputIBus::serveConnectionWhenFree(IMKServer& server, const QString& connectionName) {
  const QString notifyName = JXInputNotifyServerName(connectionName);
  QDBusConnection bus = QDBusConnection::sessionBus();
  nameWatcher_ = std::make_unique<QDBusServiceWatcher>(IMKServer::serviceName(connectionName), bus,
                                                       QDBusServiceWatcher::WatchForUnregistration);
  // The notification server's name is a bus name of its own.
  nameWatcher_->addWatchedService(JXDistributedObjectServer::busName(notifyName));
  // The other process lets its names go one at a time as it ends; each is
  // taken when it is free. Another process may get there first: then this
  // one waits for the next release.
  QObject::connect(nameWatcher_.get(), &QDBusServiceWatcher::serviceUnregistered,
                   [this, &server, connectionName, notifyName](const QString&) {
                     if (server.start()) alone_ = false;
                     const bool notifying = NotifyServer::listenNotification(notifyName) != nullptr;
                     if (!alone_ && notifying) nameWatcher_.release()->deleteLater();
                   });
}
