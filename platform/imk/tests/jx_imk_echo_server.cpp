// A demonstration input-method server with the echo controller, for trying
// the terminal client before the input method itself runs:
//   jx_imk_echo_server [connection name] [--key-delay ms]
// --key-delay (for the checks) makes the controller take that long over
// each key down, as an input method on a loaded machine may, so that a key
// it begins just before its deadline is answered well after it.
#include "IMKEchoController.h"
#include "platform/imk/IMKServer.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

class SlowEchoController : public IMKEchoController {
 public:
  SlowEchoController(IMKServer& server, IMKTextClient& client, int delayMs)
      : IMKEchoController(server, client), m_delayMs(delayMs) {}

  bool handleEvent(const IMKKeyEvent& event, IMKTextClient& client) override {
    if (event.type == IMKKeyEvent::kKeyDown) QThread::msleep(m_delayMs);
    return IMKEchoController::handleEvent(event, client);
  }

 private:
  const int m_delayMs;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString name = QStringLiteral("JXInput_1_Connection2");
  int delayMs = 0;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--key-delay") && i + 1 < argc) {
      bool ok = false;
      delayMs = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
      if (!ok || delayMs < 0 || delayMs > 10000) {
        std::fputs("jx_imk_echo_server: --key-delay takes 0 to 10000 milliseconds\n", stderr);
        return 2;
      }
    } else {
      name = arg;
    }
  }
  IMKServer server(name, QStringLiteral("com.kelvane.inputmethod.JXInput"),
                   [delayMs](IMKServer& s, IMKTextClient& c) -> std::unique_ptr<IMKInputController> {
                     if (delayMs > 0) return std::make_unique<SlowEchoController>(s, c, delayMs);
                     return std::make_unique<IMKEchoController>(s, c);
                   });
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
