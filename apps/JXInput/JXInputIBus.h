// JXInput as IBus's engine process (`JXInput --ibus`): the IBus front door
// beside the bus one, the candidate view that puts the page of IBus's
// contexts into IBus's panel, and the panel's paging and choice wired to
// the controller's own actions. Main thread only.
#pragma once

#include "apps/JXInput/windows/ZVClientCandidateView.h"
#include "apps/JXInput/windows/ZVPageDisplay.h"
#include "platform/imk/IMKServer.h"
#include "platform/imk/ibus/IMKIBusFrontDoor.h"

#include <QDBusServiceWatcher>

#include <memory>

// The one place that chooses, per client session, where the candidate page
// shows: the framework's panel for the sessions of a framework's front door,
// the client's own page display for the others.
class ZVSessionCandidateView : public ZVPageDisplay {
 public:
  explicit ZVSessionCandidateView(IMKIBusFrontDoor& ibus) : m_ibus(ibus) {}

  void showCandidates(const ZVCandidatePage& page, const ZVComposition& composition, const IMKRect& caret) override;
  void hideCandidates() override;

 private:
  IMKIBusFrontDoor& m_ibus;
  ZVClientCandidateView m_clientView;
};

// What a framework's candidate panel asks of the page (IBus's panel, the
// bus front door's PanelAction), run by the controller's own paging,
// highlight and choice actions.
void JXInputPanelAction(IMKInputController& controller, IMKTextClient& client, IMKPanelAction action, int index);

class JXInputIBus {
 public:
  explicit JXInputIBus(IMKServer& server);
  ~JXInputIBus();

  // Connects to ibus-daemon and claims the component's name; false when
  // that fails. When ibus-daemon goes, the sessions of its contexts end and
  // the front door serves the daemon that comes back. `ended` runs when the
  // process should end for IBus's sake: the daemon that started it went
  // away (the daemon that comes back starts a fresh one), or, when the
  // process serves IBus `alone`, the daemon that came back is served by
  // another engine process.
  bool start(bool alone, std::function<void()> ended);

  // For a process serving IBus alone: once the JXInput that serves
  // `connectionName` (and its notification server) leaves the name, this
  // process serves it, and no longer serves IBus alone.
  void serveConnectionWhenFree(IMKServer& server, const QString& connectionName);

  IMKIBusFrontDoor& frontDoor() { return m_door; }

 private:
  IMKIBusFrontDoor m_door;
  ZVSessionCandidateView m_view;
  bool m_alone = false;
  std::unique_ptr<QDBusServiceWatcher> m_nameWatcher;
};
