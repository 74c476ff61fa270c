#include "JXPrivilegedRunner.h"

#include "JXProcess.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex gLock;
JXPrivilegedRunner::Runner& testRunner() {
  static JXPrivilegedRunner::Runner runner;
  return runner;
}

}  // namespace

namespace JXPrivilegedRunner {

void setRunnerForTesting(Runner runner) {
  QMutexLocker lock(&gLock);
  testRunner() = std::move(runner);
}

int run(const QString& program, const QStringList& arguments) {
  Runner double_;
  {
    QMutexLocker lock(&gLock);
    double_ = testRunner();
  }
  if (double_) return double_(program, arguments);
  if (!program.startsWith(QLatin1Char('/'))) return -1;
  // pkexec takes the program and its arguments as separate words; it runs
  // them itself, with a clean environment, once the user agrees. No time
  // limit: the user may take a while to answer the password prompt.
  const JXProcess::Result r = JXProcess::run(kPkexec, QStringList{program} + arguments, -1);
  if (!r.started || !r.finished) return -1;
  return r.exitCode;
}

}  // namespace JXPrivilegedRunner
