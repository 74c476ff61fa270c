// A distributed-object server: a set of named operations vended under a
// server name, callable from other processes of this user through
// JXDistributedObjectClient. The server name maps to a well-known name on
// the session bus. Calls arrive on the thread that owns the server (the
// main loop); callers of another user are refused.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class JXDistributedObjectServer {
 public:
  // An operation: takes the call's arguments and answers a value, or an
  // invalid QVariant for none.
  using Method = std::function<QVariant(const QVariantList& args)>;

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
  QString serverName_;
  std::unique_ptr<Object> object_;
  bool vended_ = false;
};
