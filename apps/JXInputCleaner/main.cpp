// JXInputCleaner, the uninstaller: one window; closing it quits.
#include "AppDelegate.h"
#include "common/ZVQtTranslations.h"

#include <QApplication>
#include <QWidget>

#include <new>

int main(int argc, char** argv) {
  try {
    QApplication app(argc, argv);
    ZVInstallQtTranslation();  // Qt's own buttons in the user's language
    AppDelegate delegate;
    delegate.window()->show();
    return app.exec();
  } catch (const std::bad_alloc&) {
    return 1;
  }
}
