// JXDataConvertor: imports the earlier input method's settings, custom
// phrases, user dictionaries and cell dictionaries into this system's
// per-user folder. Takes no arguments and always exits with status 0.
#include <QCoreApplication>

#include <new>

#include "AppConfig.h"
#include "JXDataConvertor.h"

int main(int argc, char** argv) {
  try {
    QCoreApplication app(argc, argv);
    return JXDataConvertorRun(AppConfig::sharedInstance());
  } catch (...) {
    return 0;
  }
}
