// Runs the input method as a program of its own: starts it under a
// connection name, waits for its "ready" line, runs the event loop until
// `done` holds (at most 30 s), then ends it with SIGTERM as the desktop
// does. True when it started, became ready, `done` held and it ended.
#pragma once

#include "JXQtTestApp.h"

#include <QProcess>

#include <functional>

namespace jxtest {

inline bool runJXInputUntil(
    const QString& program, const QString& name, const std::function<bool()>& done = [] { return true; }) {
  QProcess p;
  p.setProgram(program);
  p.setArguments({name});
  p.start();
  if (!p.waitForStarted(10000)) return false;
  QByteArray printed;
  const bool ready = jxqt::spinUntil(
      [&] {
        printed += p.readAllStandardOutput();
        return printed.contains("ready\n") || p.state() != QProcess::Running;
      },
      30000);
  const bool settled = ready && jxqt::spinUntil(done, 30000);
  p.terminate();
  return p.waitForFinished(30000) && settled;
}

}  // namespace jxtest
