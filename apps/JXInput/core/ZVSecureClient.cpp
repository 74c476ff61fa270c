/*
 * True for a framework-marked secure input field, or, compared lowercased, for the login window
 * and security agent.
 */
#include "ZVSecureClient.h"

#include "platform/imk/IMKTextClient.h"

bool ZVIsSecureClient(const IMKTextClient& client) {
  if (client.isSecureInput()) return true;
  const QString id = client.bundleIdentifier().toLower();
  return id == QStringLiteral("com.apple.loginwindow") || id == QStringLiteral("com.apple.securityagent");
}
