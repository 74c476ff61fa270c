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

#include "testsupport/jx_test_support.h"

namespace jxtest {

namespace detail {

struct PrivateBus {
  bool started = false;
  pid_t daemon = 0;
};

// One line of at most `bound` bytes from `fd`; false at its end or past
// the bound.
inline bool readLine(int fd, QByteArray& line, qsizetype bound) {
  char c;
  while (::read(fd, &c, 1) == 1) {
    if (c == '\n') return true;
    if (line.size() == bound) return false;
    line.append(c);
  }
  return false;
}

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
    QByteArray pid, address;
    const bool read = spawned && readLine(fds[0], pid, 20) && readLine(fds[0], address, 4096);
    ::close(fds[0]);
    bool isNumber = false;
    const qint64 daemon = pid.toLongLong(&isNumber);
    if (!read || !isNumber || daemon <= 0 || address.isEmpty()) return made;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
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
