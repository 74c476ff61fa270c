/*
 * Connects the input method to an IBus panel. Candidate pages and hides go first to the IBus front
 * door, and fall back to the input method's own client view when IBus does not take them. Panel
 * clicks come back through JXInputPanelAction as controller actions. start decides when a lost or
 * refused connection ends the process. serveConnectionWhenFree waits for another process to give
 * up its bus names, then takes them over.
 */
#include "JXInputIBus.h"

#include "JXInputMain.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "apps/JXInput/services/NotifyServer.h"
#include "apps/JXInput/windows/CandidatesWindow.h"

void ZVSessionCandidateView::showCandidates(const ZVCandidatePage& page, const ZVComposition& composition,
                                            const IMKRect& caret) {
  IMKTextClient* client = CandidatesWindow::sharedCandidatesWindow().m_sender();
  IMKIBusFrontDoor::Page panel{page.candidates, page.labels, page.highlighted, composition.text};
  // When IBus takes the page, the input method draws nothing itself; otherwise its own view shows
  // the page at the caret.
  if (m_ibus.showPage(client, panel)) return;
  m_clientView.setClient(client);
  m_clientView.showCandidates(page, composition, caret);
}

void ZVSessionCandidateView::hideCandidates() {
  IMKTextClient* client = CandidatesWindow::sharedCandidatesWindow().m_sender();
  if (m_ibus.hidePage(client)) return;
  m_clientView.setClient(client);
  m_clientView.hideCandidates();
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
      // A negative index from the panel chooses nothing.
      if (index >= 0) controller.selectCandidateAtIndex(static_cast<quint32>(index), client);
      break;
  }
}

JXInputIBus::JXInputIBus(IMKServer& server) : m_door(server), m_view(m_door) {
  m_door.onPanelAction = JXInputPanelAction;
  // The candidates window sends its pages here until this object is destroyed.
  CandidatesWindow::sharedCandidatesWindow().setCandidateView(&m_view);
}

JXInputIBus::~JXInputIBus() {
  CandidatesWindow& window = CandidatesWindow::sharedCandidatesWindow();
  // Unregisters only if the window still points at this view, leaving any later registration in
  // place.
  if (window.candidateView() == &m_view) window.setCandidateView(nullptr);
}

bool JXInputIBus::start(bool alone, std::function<void()> ended) {
  m_alone = alone;
  m_door.onDisconnected = [this, ended] {
    // A dropped connection ends the process only when the daemon launched it; a refused start ends
    // it only in alone mode.
    if (m_door.launchedByDaemon()) ended();
  };
  m_door.onRefused = [this, ended] {
    if (m_alone) ended();
  };
  return m_door.start();
}

void JXInputIBus::serveConnectionWhenFree(IMKServer& server, const QString& connectionName) {
  const QString notifyName = JXInputNotifyServerName(connectionName);
  QDBusConnection bus = QDBusConnection::sessionBus();
  m_nameWatcher = std::make_unique<QDBusServiceWatcher>(IMKServer::serviceName(connectionName), bus,
                                                        QDBusServiceWatcher::WatchForUnregistration);
  // The notification server's name is a bus name of its own.
  m_nameWatcher->addWatchedService(JXDistributedObjectServer::busName(notifyName));
  // The other process lets its names go one at a time as it ends; each is
  // taken when it is free. Another process may get there first: then this
  // one waits for the next release.
  QObject::connect(m_nameWatcher.get(), &QDBusServiceWatcher::serviceUnregistered,
                   [this, &server, connectionName, notifyName](const QString&) {
                     // Every release retries the server, and success clears m_alone. The watcher
                     // is released and deleted later, since this runs inside its own signal, once
                     // the server is running and the notification name is held.
                     if (server.start()) m_alone = false;
                     const bool notifying = NotifyServer::listenNotification(notifyName) != nullptr;
                     if (!m_alone && notifying) m_nameWatcher.release()->deleteLater();
                   });
}
