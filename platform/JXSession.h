// The user's desktop session: logging out. The session manager on the
// session bus is asked to log out without its confirmation dialog
// (org.gnome.SessionManager, Logout with mode 1, the interface of GNOME's
// session manager and of those made compatible with it); without one,
// logind is asked to end the caller's own session. Tests put a double in place of logind. Main thread.
#pragma once

#include <QString>

#include <functional>

namespace JXSession {

// Asks for the log-out; true when one of the two accepted the request. No
// answer from either means nothing happens.
bool logOut();

// The test double for the logind step: while set, logOut() calls it in
// place of logind and answers what it answers. An empty function puts
// logind back.
void setLogindForTesting(std::function<bool()> terminate);

// Tests: ask the session manager under the bus name `service` (a stand-in
// of the test's own) instead of org.gnome.SessionManager; empty puts the
// real name back.
void setSessionManagerServiceForTesting(const QString& service);

}  // namespace JXSession
