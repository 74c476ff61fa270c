// The desktop id ("org.gnome.gedit", the name of its desktop entry file
// without ".desktop") of a program that an input-method module names by
// its program name ("gedit"): the lists that name applications (the
// per-application English list, the password programs) store desktop ids.
// An entry names its program by its "StartupWMClass" (compared without
// regard to case) or by the program of its "Exec" line. Entries come from
// the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, the first
// folder holding an id winning; an index of them is kept and read again
// when one of the folders changes. Any thread.
#pragma once

#include <QString>

namespace IMKDesktopIds {

// The desktop id whose entry names `program`: the program itself when it
// is an id, else the entry whose "StartupWMClass" is it, else the one entry
// whose "Exec" runs it. The program itself when no entry (or more than
// one "Exec") names it.
QString idOfProgram(const QString& program);

// The program an "Exec" line runs, without its folder ("env" and its
// variables skipped: "env A=1 /usr/bin/gedit %U" runs "gedit").
QString execProgram(const QString& exec);

}  // namespace IMKDesktopIds
