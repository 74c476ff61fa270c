// The client side of a distributed-object server: a proxy for one server
// name that calls its operations synchronously on the caller's thread.
// A value; cheap to copy.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class JXDistributedObjectClient {
 public:
  // A proxy of the server `serverName` when some process serves it now;
  // empty optional otherwise.
  static std::optional<JXDistributedObjectClient> connect(const QString& serverName);

  // Calls `selector` with `args`. The answer is the server's value (an
  // invalid QVariant when it answers none); empty optional when the call
  // failed (server gone, unknown operation, refused, timed out), and then
  // `error`, when given, holds the bus's error name and message.
  std::optional<QVariant> call(const QString& selector, const QVariantList& args = {}, int timeoutMs = 10000,
                               QString* error = nullptr) const;

  // Calls `selector` without waiting: `done` gets the answer, or an empty
  // optional when the call failed, on the calling thread's loop. The call
  // gives up after `timeoutMs`. Needs a Qt application.
  void callAsync(const QString& selector, const QVariantList& args, std::function<void(std::optional<QVariant>)> done,
                 int timeoutMs = 10000) const;

  const QString& serverName() const { return m_serverName; }

 private:
  explicit JXDistributedObjectClient(QString serverName) : m_serverName(std::move(serverName)) {}
  QString m_serverName;
};
