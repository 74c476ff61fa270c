// ZevraHelper: one verb per run (see ZVTools.h). Prints only the result
// numbers of "send", with no line break, and always exits with status 0.
#include "ZVTools.h"

#include <QCoreApplication>

#include <cstdio>
#include <new>

int main(int argc, char** argv) {
  try {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    ZVTools tools;
    bool keepRunning = false;
    const QByteArray out = ZVRunVerb(tools, args, keepRunning);
    if (!out.isEmpty()) {
      std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
      std::fflush(stdout);
    }
    // The waiting verbs live until the session ends them.
    if (keepRunning) app.exec();
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
