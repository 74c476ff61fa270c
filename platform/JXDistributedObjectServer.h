// A distributed-object server: a set of named operations vended under a
// server name, callable from other processes of this user through
// JXDistributedObjectClient. The server name maps to a well-known name on
// the session bus. Calls arrive on the thread that owns the server (the
// main loop); callers of another user are refused, and so is a call whose
// arguments exceed jxlimits::kMaxBusPayloadBytes or kMaxBusPayloadValues
// (a bus error, before any parsing).
#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

class JXDistributedObjectServer {
 public:
  // An operation: takes the call's arguments and answers a value, or an
  // invalid QVariant for none.
  using Method = std::function<QVariant(const QVariantList& args)>;

  // Thrown by an operation that cannot answer the call it was given
  // (missing or mistyped arguments): the caller gets a failed call, and
  // the server goes on answering.
  class CallFailed : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  explicit JXDistributedObjectServer(const QString& serverName);
  ~JXDistributedObjectServer();
  JXDistributedObjectServer(const JXDistributedObjectServer&) = delete;
  JXDistributedObjectServer& operator=(const JXDistributedObjectServer&) = delete;

  // Adds (or replaces) the operation `selector`.
  void addMethod(const QString& selector, Method method);

  // Claims the name on the session bus; false when the bus is unreachable
  // or another process already serves the name.
  bool vend();

  // The bus name of a server name.
  static QString busName(const QString& serverName);
  static QString objectPath();
  static QString interfaceName();

 private:
  class Object;
  QString m_serverName;
  std::unique_ptr<Object> m_object;
  bool m_vended = false;
};
