#include "JXProcess.h"

#include <QProcess>
#include <QUrl>

namespace JXProcess {

Result run(const QString& program, const QStringList& arguments, int timeoutMs, const QString& workingDirectory) {
  Result r;
  QProcess p;
  p.setProgram(program);
  p.setArguments(arguments);
  if (!workingDirectory.isEmpty()) p.setWorkingDirectory(workingDirectory);
  p.start(QIODevice::ReadOnly);
  if (!p.waitForStarted()) return r;
  r.started = true;
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
  } else {
    r.finished = p.exitStatus() == QProcess::NormalExit;
  }
  r.exitCode = r.finished ? p.exitCode() : -1;
  r.standardOutput = p.readAllStandardOutput();
  r.standardError = p.readAllStandardError();
  return r;
}

bool startDetached(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

bool openUrl(const QString& url) {
  // xdg-open picks the user's browser or file handler; the address is one
  // argument, so nothing in it is ever read as a command.
  return startDetached(QStringLiteral("xdg-open"), {url});
}

bool isWebAddress(const QString& url) {
  const QUrl parsed(url);
  const QString scheme = parsed.scheme();
  return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !parsed.host().isEmpty();
}

}  // namespace JXProcess
