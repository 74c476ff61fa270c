// Start-up of the input method, step by step in its fixed order, up to the
// run loop, and the end of the program. The program's main and the tests
// (which serve their own connection name in process) share them. Main
// thread only.
#pragma once

#include "platform/imk/IMKServer.h"

#include <QString>

#include <memory>

inline const QString kConnectionName = QStringLiteral("JXInput_1_Connection2");

// Starts the engine for the signed-in user and serves `connectionName`;
// null when the engine did not start or the name cannot be served on the
// session bus, and then `failure` (when given) says why, naming the file
// the engine refused. With `served` given, a name that cannot be served
// (another JXInput serves it, or there is no session bus) is no failure:
// the server is returned unstarted, for front doors inside the process,
// and `served` says which it is.
std::unique_ptr<IMKServer> JXInputStartUp(const QString& connectionName = kConnectionName, QString* failure = nullptr,
                                          bool* served = nullptr);

// The name the input method's distributed object is vended under: the
// fixed "JX_NOTIFY_SERVER" for the program's own connection; another
// connection name (a test's, served in parallel on one bus) gets
// "<connection>_NOTIFY", so that only the real program answers the other
// programs' calls.
QString JXInputNotifyServerName(const QString& connectionName);

// The engine user id of the synchronised user folder: its last path
// component read as hexadecimal; 0 for none or a name that does not parse.
quint32 JXInputUserIdFromPath(const QString& synUserPath);

// Ends the program: the delegate's end-of-program steps.
void JXInputTerminate();
