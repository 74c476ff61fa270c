// A session bus of the test process's own: a dbus-daemon started before the
// process first uses the bus, ended with the process however it ends.
// Tests whose notices every input method on a bus acts on (switching users,
// merging dictionaries, answering with reply notices) run on it, so that
// the other tests, which share the test command's bus, neither act on their
// notices nor answer them. Child processes inherit the address.
#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

#include "testsupport/jx_test_support.h"

namespace jxtest {

// Starts the daemon once per process; false when it cannot be started.
inline bool usePrivateSessionBus() {
  static bool started = [] {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // The daemon prints its address on the pipe, which the script lets go
    // of, so a daemon that fails leaves it at its end; the script ends the
    // daemon once this process has ended, and removes the folder of its
    // own where the daemon's socket lies (this may run before the test
    // main has made the process's folders).
    const char* start =
        "dir=$(mktemp -d /tmp/jxbus-XXXXXX) || exit 1\n"
        "dbus-daemon --session --nofork --address=\"unix:dir=$dir\" --print-address 2>/dev/null & daemon=$!\n"
        "exec >/dev/null";
    // (CONT: a test may have stopped the daemon when its process ended.)
    const char* end = "kill \"$daemon\"; kill -CONT \"$daemon\"; wait \"$daemon\"; rm -rf -- \"$dir\"";
    const bool spawned = StartWatchOnThisProcess(start, end, {}, fds[1]) >= 0;
    ::close(fds[1]);
    QByteArray address;
    char c;
    while (spawned && ::read(fds[0], &c, 1) == 1 && c != '\n') address.append(c);
    ::close(fds[0]);
    if (address.isEmpty()) return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
  }();
  return started;
}

}  // namespace jxtest
