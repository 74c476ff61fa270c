// The holder of the software-update timer: one per process, made on first
// use. Nothing in the system starts the timer; the slot stays empty.
#pragma once

class QTimer;

class netsoftupmanager {
 public:
  static netsoftupmanager& sharedNetSoftUpManager();

  QTimer* m_timerupsoft = nullptr;  // not owned; empty

  netsoftupmanager(const netsoftupmanager&) = delete;
  netsoftupmanager& operator=(const netsoftupmanager&) = delete;

 private:
  netsoftupmanager() = default;
};
