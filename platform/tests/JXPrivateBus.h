// A session bus of the test process's own: a dbus-daemon started before the
// process first uses the bus, ended with the process however it ends.
// Tests whose notices every input method on a bus acts on (switching users,
// merging dictionaries, answering with reply notices) run on it, so that
// the other tests, which share the test command's bus, neither act on their
// notices nor answer them. Child processes inherit the address.
#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "testsupport/jx_test_support.h"

namespace jxtest {

namespace detail {

struct PrivateBus {
  bool started = false;
  pid_t daemon = 0;
};

// Starts the daemon once per process.
inline const PrivateBus& privateBus() {
  static const PrivateBus bus = [] {
    PrivateBus made;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return made;
    // The daemon's pid comes first on the pipe (the shell that prints it
    // becomes the daemon), then the address the daemon prints once it
    // listens. The script lets go of the pipe, so a daemon that fails
    // leaves it at its end; the script ends the daemon once this process
    // has ended, and removes the folder of its own where the daemon's
    // socket lies (this may run before the test main has made the
    // process's folders).
    const char* start =
        "dir=$(mktemp -d /tmp/jxbus-XXXXXX) || exit 1\n"
        "sh -c 'echo \"$$\"; exec dbus-daemon --session --nofork --address=\"unix:dir=$1\" --print-address "
        "2>/dev/null' jxbus \"$dir\" & daemon=$!\n"
        "exec >/dev/null";
    // (CONT: a test may have stopped the daemon when its process ended.)
    const char* end = "kill \"$daemon\"; kill -CONT \"$daemon\"; wait \"$daemon\"; rm -rf -- \"$dir\"";
    const bool spawned = StartWatchOnThisProcess(start, end, {}, fds[1]) >= 0;
    ::close(fds[1]);
    // A bound on how slow a loaded machine makes the daemon's start, so
    // that one that hangs before it prints fails the tests that need it
    // rather than holding them to CTest's timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::string pid, address;
    const bool read = spawned && ReadLineBy(fds[0], pid, 20, deadline) && ReadLineBy(fds[0], address, 4096, deadline);
    ::close(fds[0]);
    bool isNumber = false;
    const qint64 daemon = QByteArray::fromStdString(pid).toLongLong(&isNumber);
    if (!read || !isNumber || daemon <= 0 || address.empty()) return made;
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(address));
    made.started = true;
    made.daemon = static_cast<pid_t>(daemon);
    return made;
  }();
  return bus;
}

}  // namespace detail

// Starts the daemon once per process; false when it cannot be started.
inline bool usePrivateSessionBus() { return detail::privateBus().started; }

// The pid of that daemon (started as usePrivateSessionBus starts it), or 0
// when it did not start: the one bus daemon a test of this process may
// stop.
inline pid_t privateSessionBusPid() { return detail::privateBus().daemon; }

}  // namespace jxtest
