// A session bus of the test process's own: a dbus-daemon started before the
// process first uses the bus, ended with the process. Tests whose notices
// every input method on a bus acts on (switching users, merging
// dictionaries, answering with reply notices) run on it, so that the other
// tests, which share the test command's bus, neither act on their notices
// nor answer them. Child processes inherit the address.
#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace jxtest {

// Starts the daemon once per process; false when it cannot be started.
inline bool usePrivateSessionBus() {
  static pid_t daemon = 0;
  static bool started = [] {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"), const_cast<char*>("--nofork"),
                    const_cast<char*>("--print-address"), nullptr};
    const int spawned = posix_spawnp(&daemon, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    QByteArray address;
    char c;
    while (spawned == 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') address.append(c);
    ::close(fds[0]);
    if (address.isEmpty()) return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    std::atexit([] { ::kill(daemon, SIGTERM); });
    return true;
  }();
  return started;
}

}  // namespace jxtest
