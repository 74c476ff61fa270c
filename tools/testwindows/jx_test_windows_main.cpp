// Opens one developer test window of the input method and runs until the
// window is closed.
#include "apps/JXInput/TestWindows/QuickLookTestWindow.h"
#include "apps/JXInput/TestWindows/ZVCandiTestWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// Picks the window from the first argument, "candidates" when there is none, and refuses any other
// name with exit code 2; otherwise returns the Qt event loop's result, or 1 when memory runs out.
int main(int argc, char** argv) {
  const char* which = argc > 1 ? argv[1] : "candidates";
  const bool candidates = std::strcmp(which, "candidates") == 0;
  if (!candidates && std::strcmp(which, "quicklook") != 0) {
    std::fprintf(stderr, "usage: jx_test_windows [candidates|quicklook]\n");
    return 2;
  }
  try {
    QApplication app(argc, argv);
    // Declared after `app`, so the window is destroyed before the QApplication when the scope
    // ends.
    std::unique_ptr<QWidget> window;
    if (candidates)
      window.reset(ZVCandiTestWindow::createAndShowTestWindow());
    else
      window.reset(QuickLookTestWindow::createAndShowTestWindow());
    // Closing this window ends the loop that exec runs, and so the program.
    window->setAttribute(Qt::WA_QuitOnClose);
    return QApplication::exec();
  } catch (const std::bad_alloc&) {
    std::fputs("jx_test_windows: out of memory\n", stderr);
    return 1;
  }
}
