// Runs the input method as a program of its own, serving a connection
// name, as the desktop does.
#pragma once

#include "platform/tests/JXQtTestApp.h"

#include <QProcess>

#include <functional>

namespace jxtest {

// Starts `path` serving `name` and waits (at most the tests' bound for an
// answer, platform/tests/JXAnswerWait.h) until it says it is ready; what it
// printed so far is added to `out`. True when it runs ready.
inline bool startJXInput(QProcess& program, const QString& path, const QString& name, QByteArray* out = nullptr) {
  program.setProgram(path);
  program.setArguments({name});
  program.start();
  if (!program.waitForStarted(jxqt::kAnswerWaitMs)) return false;
  QByteArray printed;
  const bool ready = jxqt::spinUntil([&] {
    printed += program.readAllStandardOutput();
    return printed.contains("ready\n") || program.state() != QProcess::Running;
  });
  if (out != nullptr) *out += printed;
  return ready && program.state() == QProcess::Running;
}

// Starts it, runs the event loop until `done` holds (at most that bound),
// then ends it with SIGTERM. True when it became ready, `done` held and it
// ended.
inline bool runJXInputUntil(
    const QString& path, const QString& name, const std::function<bool()>& done = [] { return true; }) {
  QProcess p;
  const bool settled = startJXInput(p, path, name) && jxqt::spinUntil(done);
  p.terminate();
  return p.waitForFinished(jxqt::kAnswerWaitMs) && settled;
}

}  // namespace jxtest
