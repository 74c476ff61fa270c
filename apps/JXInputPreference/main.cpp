// JXInputPreference: the preferences program. It runs until its last
// window closes (not when Qt's last window does: launched without a window
// name it waits, windowless, for a request).
#include "ZevraPreferenceAppDelegate.h"

#include <QApplication>

#include <new>

int main(int argc, char** argv) {
  try {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ZevraPreferenceAppDelegate delegate;
    delegate.applicationDidFinishLaunching(QCoreApplication::arguments());
    return QApplication::exec();
  } catch (const std::bad_alloc&) {
    return 1;
  }
}
