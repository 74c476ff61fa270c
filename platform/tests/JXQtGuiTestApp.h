// The GUI variant of jxqt::app(): one QApplication per test process, for
// tests that paint, load fonts or make widgets. A test program uses either
// this or jxqt::app() first; once a QApplication exists, jxqt::app() answers
// it too.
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

}  // namespace jxqt
