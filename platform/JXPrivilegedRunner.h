// Running one of our own programs with administrator rights: pkexec asks
// the user (through the desktop's authentication agent) and starts the
// program as root with a fixed argument vector, never through a shell.
// Tests put a double in place of pkexec. Plain functions; run() blocks the
// calling thread until the program ends or the user declines.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace JXPrivilegedRunner {

// The program that grants the rights.
inline const QString kPkexec = QStringLiteral("/usr/bin/pkexec");

// Runs `program` (an absolute path) with `arguments` as root and answers its
// exit status; 0 means done. Anything else (declined, not authorised,
// pkexec missing, the program failed or was killed) is a non-zero value.
int run(const QString& program, const QStringList& arguments = {});

// The test double: while set, run() hands its program and arguments to
// `runner` instead and answers what it answers. An empty function puts
// pkexec back.
using Runner = std::function<int(const QString& program, const QStringList& arguments)>;
void setRunnerForTesting(Runner runner);

}  // namespace JXPrivilegedRunner
