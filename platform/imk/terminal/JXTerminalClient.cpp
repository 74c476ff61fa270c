// The terminal client of the input-method server, for people: type in the
// terminal and see the marked text, the candidate page and the committed
// text. Keys the input method does not take are typed into the committed
// text, as an application would.
//
//   JXTerminalClient [connection name]     (default JXInput_1_Connection2)
//
// Ctrl-T stands for a lone Shift tap (a terminal cannot report Shift on its
// own); Ctrl-C or Ctrl-D quits.
#include "IMKClientSession.h"
#include "IMKTerminalKeys.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace {

class Screen : public IMKClientSink {
 public:
  void setMarkedText(const QString& text, IMKRange, IMKRange) override {
    marked = text;
    draw();
  }
  // Inserted text replaces the marked text, as in any text client.
  void insertText(const QString& text, IMKRange) override {
    marked.clear();
    committed += text;
    draw();
  }
  void showCandidates(const QStringList& list, int highlighted) override {
    candidates = list;
    this->highlighted = highlighted;
    draw();
  }

  // What the application does with a key the input method handed back.
  void typeIntoApplication(const IMKKeyEvent& e) {
    if (e.keyCode == 51) {
      committed.chop(1);
    } else if (e.keyCode == 36) {
      committed += QLatin1Char('\n');
    } else if (!e.characters.isEmpty() && e.characters[0].isPrint() && !(e.modifierFlags & IMKKeyEvent::kFunction)) {
      committed += e.characters;
    }
    draw();
  }

  void draw() const {
    QString page;
    for (int i = 0; i < candidates.size(); ++i)
      page += QStringLiteral("%1%2.%3%4 ").arg(i == highlighted ? QStringLiteral("[") : QString()).arg(i + 1)
                  .arg(candidates[i]).arg(i == highlighted ? QStringLiteral("]") : QString());
    const QString out = QStringLiteral(
                            "\x1b[H\x1b[2JJXInput terminal client  (Ctrl-T: Shift tap, Ctrl-C: quit)%1\r\n"
                            "committed:  %2\r\ncomposing:  %3\r\ncandidates: %4\r\n")
                            .arg(status, QString(committed).replace(QLatin1Char('\n'), QStringLiteral("\r\n            ")),
                                 marked, page);
    std::fputs(out.toUtf8().constData(), stdout);
    std::fflush(stdout);
  }

  QString committed, marked, status;
  QStringList candidates;
  int highlighted = -1;
};

termios g_saved;

void restoreTerminal() { ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("JXInput_1_Connection2");

  if (::tcgetattr(STDIN_FILENO, &g_saved) == 0) {
    termios raw = g_saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    std::atexit(restoreTerminal);
  }

  Screen screen;
  IMKClientSession session(name, screen);
  session.state.bundleIdentifier = QStringLiteral("JXTerminalClient");  // a program with no desktop id
  session.open([&](bool ok) {
    screen.status = ok ? QString() : QStringLiteral("  -- no input method serves ") + name;
    if (ok) session.activate();
    screen.draw();
  });

  QByteArray pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      QCoreApplication::quit();
      return;
    }
    pending.append(buf, n);
    for (const IMKTerminalKey& key : IMKTerminalKeys::decode(pending)) {
      if (key.kind == IMKTerminalKey::Quit) {
        QCoreApplication::quit();
        return;
      }
      if (!session.isOpen()) {
        if (key.kind == IMKTerminalKey::Event) screen.typeIntoApplication(key.event);
        continue;
      }
      if (key.kind == IMKTerminalKey::ShiftTap) {
        IMKKeyEvent e;
        e.type = IMKKeyEvent::kFlagsChanged;
        e.modifierFlags = IMKKeyEvent::kShift;
        session.handleEvent(e, nullptr);
        e.modifierFlags = 0;
        session.handleEvent(e, nullptr);
        continue;
      }
      const IMKKeyEvent event = key.event;
      session.handleEvent(event, [&screen, event](bool handled) {
        if (!handled) screen.typeIntoApplication(event);
      });
    }
  });
  screen.draw();
  const int rc = app.exec();
  if (session.isOpen()) session.deactivate();
  std::fputs("\r\n", stdout);
  return rc;
}
