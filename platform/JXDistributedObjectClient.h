// The client side of a distributed-object server: a proxy for one server
// name that calls its operations synchronously on the caller's thread.
// A value; cheap to copy.
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class JXDistributedObjectClient {
 public:
  // A proxy of the server `serverName` when some process serves it now;
  // empty optional otherwise.
  static std::optional<JXDistributedObjectClient> connect(const QString& serverName);

  // Calls `selector` with `args`. The answer is the server's value (an
  // invalid QVariant when it answers none); empty optional when the call
  // failed (server gone, unknown operation, refused, timed out).
  std::optional<QVariant> call(const QString& selector, const QVariantList& args = {}, int timeoutMs = 10000) const;

  const QString& serverName() const { return serverName_; }

 private:
  explicit JXDistributedObjectClient(QString serverName) : serverName_(std::move(serverName)) {}
  QString serverName_;
};
