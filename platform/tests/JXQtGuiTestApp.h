// The GUI variant of jxqt::app(): one QApplication per test process, for
// tests that paint, load fonts or make widgets. In a program that includes
// this header, jxqt::app() makes the QApplication too, so the program's
// tests pass in any order when run whole.
#pragma once

#include "JXQtTestApp.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace jxqt {

inline QApplication& guiApp() {
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    auto* gui = qobject_cast<QApplication*>(existing);
    if (gui == nullptr) {
      std::fputs("jxqt::guiApp(): a QCoreApplication already runs in this test process\n", stderr);
      std::abort();
    }
    return *gui;
  }
  static int argc = 1;
  static char name[] = "gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* made = new QApplication(argc, argv);
  return *made;
}

namespace detail {
inline const bool guiProgram = (
    makeGuiApp = [] { return static_cast<QCoreApplication*>(&guiApp()); }, true);
}  // namespace detail

}  // namespace jxqt
