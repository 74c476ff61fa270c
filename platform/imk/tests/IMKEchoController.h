// A trivial input controller for the server's tests and the demonstration
// server: letters build a composition shown as marked text, with the
// candidates "<LETTERS>" and "[letters]"; space or 1 commits the first, 2
// the second, Return the letters as typed, Delete and Escape edit; a lone
// Shift tap commits the letters as typed and switches English mode, in
// which keys go to the application.
#pragma once

#include "platform/imk/IMKInputController.h"

class IMKEchoController : public IMKInputController {
 public:
  using IMKInputController::IMKInputController;

  bool handleEvent(const IMKKeyEvent& event, IMKTextClient& client) override;
  void deactivateServer(IMKTextClient& client) override;
  QList<IMKMenuItem> menu() override;

  bool englishMode() const { return m_english; }

 private:
  bool handleKeyDown(const IMKKeyEvent& event, IMKTextClient& client);
  void show(IMKTextClient& client);
  void commit(IMKTextClient& client, QString text);

  QString m_composition;
  bool m_english = false;
  bool m_shiftHeld = false;
  bool m_spoiled = false;
};
