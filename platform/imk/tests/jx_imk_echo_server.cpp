// A demonstration input-method server with the echo controller, for trying
// the terminal client before the input method itself runs:
//   jx_imk_echo_server [connection name]
#include "IMKEchoController.h"
#include "platform/imk/IMKServer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("JXInput_1_Connection2");
  IMKServer server(name, QStringLiteral("com.kelvane.inputmethod.JXInput"),
                   [](IMKServer& s, IMKTextClient& c) { return std::make_unique<IMKEchoController>(s, c); });
  if (!server.start()) {
    std::fprintf(stderr, "cannot serve %s on the session bus\n", name.toUtf8().constData());
    return 1;
  }
  // Tell whoever started us that the name is served, so a client started
  // next never races the registration.
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
