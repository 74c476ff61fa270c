// The IBus front door of the input-method server: this process is the IBus
// engine process. It connects to ibus-daemon (libibus; its GDBus traffic
// runs on the GLib main context, which Qt's event loop dispatches), makes
// the engine objects through its factory and serves each input context as
// a session of the server, keyed by the context's object path. Keys come in
// through IMKKeyMap; the controller's marked text, insertion and
// replacement go back to that context alone. What IBus tells about a
// context (caret, surrounding text, client name, content type) is kept in
// the session's client state and sent with each call: IBus waits for our
// answer, so nothing is ever asked back. Main thread only; one per process.
#pragma once

#include "platform/imk/IMKServer.h"
#include "platform/imk/IMKTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class IMKIBusFrontDoor {
 public:
  // The bus name the component file gives the engine process.
  static QString componentName();
  // The engine name of the component file.
  static QString engineName();

  explicit IMKIBusFrontDoor(IMKServer& server);
  ~IMKIBusFrontDoor();
  IMKIBusFrontDoor(const IMKIBusFrontDoor&) = delete;
  IMKIBusFrontDoor& operator=(const IMKIBusFrontDoor&) = delete;

  // Connects to ibus-daemon, makes the factory and claims the component's
  // name; false when no daemon answers or the name is taken. When the
  // daemon goes away later, the sessions of its contexts end and the front
  // door waits for a daemon at the same address (libibus watches the
  // address file); when one comes, it makes a new factory and claims the
  // name again.
  bool start();

  // True when the daemon this front door connected to at start is this
  // process's parent: ibus-daemon started it from the component file.
  bool launchedByDaemon() const;

  // Called once ibus-daemon went away; the sessions of IBus's contexts
  // have been ended by then.
  std::function<void()> onDisconnected;
  // Called when a daemon came back but another engine process holds the
  // component's name: this front door serves no context of that daemon.
  std::function<void()> onRefused;

  // The candidate page in IBus's own panel (the lookup table, the
  // composition as auxiliary text), for the context of `client`. False when
  // `client` is no session of this front door.
  struct Page {
    QStringList candidates;
    QStringList labels;
    int highlighted = -1;
    QString composition;
  };
  bool ownsClient(const IMKTextClient* client) const;
  bool showPage(const IMKTextClient* client, const Page& page);
  bool hidePage(const IMKTextClient* client);

  // What the panel asks of the candidate page: paging, moving the
  // highlight, choosing the candidate at a place on the page. Set by the
  // program, which knows its controllers.
  using PanelAction = IMKPanelAction;
  std::function<void(IMKInputController& controller, IMKTextClient& client, PanelAction action, int index)>
      onPanelAction;

  // The bundle identifier of an IBus client name: "gtk3-im:<program>" (any
  // "<toolkit>-im:" prefix) gives the program's desktop id, which the
  // application lists store ("gtk3-im:gedit" gives "org.gnome.gedit" when
  // that entry runs gedit; IMKDesktopIds), else the program name; every
  // other name (Qt's "QIBusInputContext", "xim", "gnome-shell", "fake", ...)
  // none, and so does a program name, or an id, past the server's limit on
  // bundle identifiers (the context is then served as one of no program).
  static QString bundleIdentifierOfClient(const QString& client);

  // A caret rectangle in root-window device pixels (top-left origin) as the
  // client state carries it: the screen's height in device pixels and its
  // pixel ratio come from the screen under the caret (none without a GUI).
  static void setCaret(IMKClientState& state, int x, int y, int width, int height);

  // The number of contexts served (for the tests).
  std::size_t contextCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};
