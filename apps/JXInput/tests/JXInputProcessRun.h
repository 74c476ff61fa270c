// Runs the input method as a program of its own, serving a connection
// name, as the desktop does.
#pragma once

#include "platform/tests/JXQtTestApp.h"

#include <QProcess>

#include <functional>

namespace jxtest {

// Starts `path` serving `name` and waits (at most 30 s) until it says it is
// ready; what it printed so far is added to `out`. True when it runs ready.
inline bool startJXInput(QProcess& program, const QString& path, const QString& name, QByteArray* out = nullptr) {
  program.setProgram(path);
  program.setArguments({name});
  program.start();
  if (!program.waitForStarted(10000)) return false;
  QByteArray printed;
  const bool ready = jxqt::spinUntil(
      [&] {
        printed += program.readAllStandardOutput();
        return printed.contains("ready\n") || program.state() != QProcess::Running;
      },
      30000);
  if (out != nullptr) *out += printed;
  return ready && program.state() == QProcess::Running;
}

// Starts it, runs the event loop until `done` holds (at most 30 s), then
// ends it with SIGTERM. True when it became ready, `done` held and it
// ended.
inline bool runJXInputUntil(
    const QString& path, const QString& name, const std::function<bool()>& done = [] { return true; }) {
  QProcess p;
  const bool settled = startJXInput(p, path, name) && jxqt::spinUntil(done, 30000);
  p.terminate();
  return p.waitForFinished(30000) && settled;
}

}  // namespace jxtest
