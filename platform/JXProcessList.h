// Looks for running programs of this user by their executable, read from
// /proc/<pid>/exe: a program counts only when its executable is the one
// asked for, never when it merely mentions the path in its command line.
// Plain functions, any thread.
#pragma once

#include <QString>

namespace JXProcessList {

// True when a process of this user runs the executable at `path` exactly
// (after resolving links in `path`).
bool isRunningPath(const QString& path);

// True when a process of this user runs an executable whose file name is
// `baseName`, wherever it lies.
bool isRunningName(const QString& baseName);

}  // namespace JXProcessList
