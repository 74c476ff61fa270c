// The Fcitx 5 addon's side of the input-method server's bus front door
// (IMKServer): a private connection to the session bus (libdbus, no Qt),
// the server's calls made synchronously with a short timeout, and the
// server's actions (marked text, insertion, candidate page, a key the
// input method types into the client) handed to
// `onAction`. The actions a call causes reach the bus before its answer,
// so they are handed over before the call returns; actions that come on
// their own are handed over when `dispatch` runs (the connection's socket
// became readable). Strings are UTF-8. One thread.
//
// The calls go on a direct connection to the server when it offers one (its
// PeerAddress, asked once per server: again when its connection closes or
// another owner of the name answers), so that what else travels on the bus
// does not hold the keys; on the bus otherwise. A session belongs to the
// connection it was opened on: when the direct connection appears or goes,
// the server no longer knows the sessions (NoSession) and they are opened
// anew.
//
// No call waits for JXInput to start: a call to a name nobody owns fails at
// once (NoServer), and startServer asks the bus to start JXInput from its
// service file (D-Bus activation) without waiting for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DBusConnection;
struct DBusMessage;
struct DBusPendingCall;

class IMKFcitxBus {
 public:
  // A call JXInput does not answer within this time fails: the key passes
  // through rather than freezing typing in every application.
  static constexpr int kTimeoutMs = 150;
  // A key's call waits this much longer than timeoutMs().
  static constexpr int kAnswerGraceMs = 100;
  // The time allowed, from JX_IMK_TIMEOUT_MS in the environment (50 to
  // 5,000 ms; for checks on loaded machines) or kTimeoutMs.
  static int timeoutMs();

  enum class Result {
    Ok,
    NoSession,  // the server knows no such session (it restarted): open a new one
    NoServer,   // nobody serves the connection name, or the bus is gone
    TimedOut,
  };

  // The client state sent with each call (IMKClientState's bus form):
  // caret in device pixels, top-left origin; selection in UTF-16 units.
  struct State {
    std::string bundleIdentifier;
    double caretX = 0, caretY = 0, caretWidth = 0, caretHeight = 0;
    double screenHeight = 0;  // the X screen's height, which the caret's y is flipped around
    double devicePixelRatio = 1;
    std::int64_t selectionLocation = 0, selectionLength = 0;
    bool secureInput = false;
  };

  // A key event (IMKKeyEvent's bus form).
  struct Event {
    int type = 10;
    std::uint16_t keyCode = 0;
    std::uint32_t modifierFlags = 0;
    std::string characters;
    std::string charactersIgnoringModifiers;
  };

  // One action of the controller for its client; ranges in UTF-16 units,
  // location kNotFound for none. PostKey: `event` is a key for the client
  // to type as if from its keyboard.
  struct Action {
    static constexpr std::int64_t kNotFound = INT64_MAX;
    enum class Kind { MarkedText, InsertText, Candidates, PostKey } kind = Kind::MarkedText;
    std::uint32_t session = 0;
    std::string text;
    std::int64_t selectionLocation = kNotFound, selectionLength = 0;
    std::int64_t replacementLocation = kNotFound, replacementLength = 0;
    std::vector<std::string> candidates;
    int highlighted = -1;
    Event event;
  };

  explicit IMKFcitxBus(const std::string& connectionName);
  ~IMKFcitxBus();
  IMKFcitxBus(const IMKFcitxBus&) = delete;
  IMKFcitxBus& operator=(const IMKFcitxBus&) = delete;

  // Connects to the session bus; false when it cannot.
  bool connect();
  // The bus connection's socket, -1 before connect.
  int fd() const;
  // The direct connection's socket, -1 while there is none; `onDirectSocket`
  // learns each change, for the caller to watch it as it watches fd().
  int directFd() const;
  std::function<void()> onDirectSocket;
  // Reads what arrived and hands the actions over.
  void dispatch();

  Result open(std::uint32_t& session);
  void close(std::uint32_t session);  // sent without waiting
  Result activate(std::uint32_t session, const State& state);
  Result deactivate(std::uint32_t session, const State& state);
  // The key carries a deadline an answer margin before the end of the
  // call's wait (IMKKeyWait): JXInput leaves alone a key it comes to later,
  // and answers one it began before the call gives up, so a key that times
  // out here (TimedOut, passed through) is never composed too.
  Result handleEvent(std::uint32_t session, const Event& event, const State& state, bool& handled);
  // IMKPanelAction's value and the place on the page.
  Result panelAction(std::uint32_t session, int action, int index);

  std::function<void(const Action&)> onAction;

  // Asks the bus to start the server (activation of its bus name) and
  // returns at once; `onStarted` learns the outcome when the bus answers
  // (true: the name has an owner now). False when no start was asked: one
  // is under way, one failed less than kStartRetry ago, or there is no bus.
  bool startServer();
  // A start was asked and the bus has not answered yet.
  bool starting() const { return m_starting; }
  std::function<void(bool started)> onStarted;
  static constexpr std::chrono::seconds kStartRetry{10};

  // Hands over the action a signal of the server carries (the connections'
  // message filter calls it): on the bus only from the server that answered
  // last, on the direct connection from its other end.
  void handle(DBusMessage* message, bool direct = false);

  // The server's bus name of a connection name (IMKServer::serviceName).
  static std::string serviceName(const std::string& connectionName);

 private:
  DBusMessage* newCall(const char* method) const;
  // Connects directly to the server when it has an address and none was
  // asked of it yet. TimedOut when it did not answer.
  Result connectDirect();
  void dropDirect();
  // Sends `call` (taking it), waits for the answer and hands over the
  // actions that came before it; `reply` (when given) gets the answer,
  // which the caller then releases.
  // `waitMs` (when above 0) replaces timeoutMs() for the answer.
  Result send(DBusMessage* call, DBusMessage** reply = nullptr, int waitMs = 0);

  std::string m_service;
  std::string m_serverName;  // the unique name that answered last; actions from others are ignored
  DBusConnection* m_connection = nullptr;
  DBusConnection* m_direct = nullptr;
  bool m_asked = false;   // the server that answers the name was asked for its address
  std::string m_askedOf;  // its unique name
  bool m_directAnswered = false;
  bool m_starting = false;
  std::chrono::steady_clock::time_point m_startFailedAt;
  bool m_startFailed = false;
  DBusPendingCall* m_start = nullptr;
  static void started(DBusPendingCall* call, void* self);
};
