// The base of an input controller: one per client session, made by the
// server's factory when the client opens its session and destroyed when
// the session ends. The server calls it on the main thread only.
#pragma once

#include "IMKTypes.h"

#include <QList>

class IMKServer;
class IMKTextClient;

class IMKInputController {
 public:
  IMKInputController(IMKServer& server, IMKTextClient& client) : m_server(server), m_client(client) {}
  virtual ~IMKInputController() = default;
  IMKInputController(const IMKInputController&) = delete;
  IMKInputController& operator=(const IMKInputController&) = delete;

  virtual void activateServer(IMKTextClient&) {}
  virtual void deactivateServer(IMKTextClient&) {}

  // True when the event was consumed; false hands it back to the application.
  virtual bool handleEvent(const IMKKeyEvent& event, IMKTextClient& client) = 0;

  // The event types this controller wants (IMKKeyEvent::kKeyEventsMask).
  virtual quint32 recognizedEvents() const { return IMKKeyEvent::kKeyEventsMask; }

  // The input menu, built afresh at each request.
  virtual QList<IMKMenuItem> menu() { return {}; }

  IMKServer& server() const { return m_server; }
  IMKTextClient& client() const { return m_client; }

 private:
  IMKServer& m_server;
  IMKTextClient& m_client;
};
