// Starting other programs: always with a program path and an argument
// vector, never through a shell. Plain functions; run() blocks the calling
// thread until the program ends.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace JXProcess {

struct Result {
  bool started = false;   // the program could be started
  bool finished = false;  // it ended (not killed by a signal or timed out)
  int exitCode = -1;
  QByteArray standardOutput;
  QByteArray standardError;
};

// Runs `program` with `arguments`, captures both outputs and waits up to
// `timeoutMs` (-1 for no limit); a program still running then is killed.
// With `workingDirectory` the program starts in that folder.
Result run(const QString& program, const QStringList& arguments, int timeoutMs = 30000,
           const QString& workingDirectory = QString());

// Starts `program` with `arguments` and does not wait for it. False when
// it could not be started.
bool startDetached(const QString& program, const QStringList& arguments);

// Opens a web address or a file with the desktop's opener (xdg-open).
// False when the opener could not be started.
bool openUrl(const QString& url);

// Whether `url` is a web link: an http or https address with a host. What
// another program or a skin hands over is opened only when it is one, so
// no file or other handler is started by a click.
bool isWebAddress(const QString& url);

}  // namespace JXProcess
