// A Qt window with two line edits, for typing into through Fcitx 5's Qt
// module (QT_IM_MODULE=fcitx) under Xvfb; built against Qt 6 and, where
// its development files are installed, Qt 5.
//
//   jxinput_fcitx5_qt<5|6>_entry <state file>
//
// After every change the state file holds whole lines: the first line
// edit's text and preedit, the second's text, the texts of three line
// edits in a second window of the program (the first with its preedit,
// the second for sensitive data,
// the third in the password mode that shows the text while it is edited;
// each of these two with the last preedit it ever showed), and the root
// coordinates of points to click: right of the first line edit's text
// (past the composition), inside the second line edit and inside each of
// the second window's.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

// A line edit that tells of the preedit the input method shows in it.
class Entry : public QLineEdit {
 public:
  std::function<void()> onPreedit;
  QString preedit;
  QString shown;  // the last preedit that was not empty

 protected:
  void inputMethodEvent(QInputMethodEvent* event) override {
    preedit = event->preeditString();
    if (!preedit.isEmpty()) shown = preedit;
    QLineEdit::inputMethodEvent(event);
    if (onPreedit) onPreedit();
  }
};

// Runs `onChange` when the window it watches is shown, moved or resized.
class Placement : public QObject {
 public:
  std::function<void()> onChange;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize) onChange();
    return false;
  }
};

QString pointOf(const QWidget* widget, QPoint local) {
  const QPoint p = widget->mapToGlobal(local);
  return QString("%1,%2").arg(p.x()).arg(p.y());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <state file>\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  const QString stateFile = QString::fromLocal8Bit(argv[1]);

  QWidget window;
  window.setWindowTitle("JXInput Fcitx 5 Qt entry check");
  window.setStyleSheet("QLineEdit { font-size: 28px; }");
  window.resize(600, 120);
  window.move(20, 100);
  auto* layout = new QVBoxLayout(&window);
  auto* entry = new Entry;
  auto* other = new Entry;
  layout->addWidget(entry);
  layout->addWidget(other);

  // Another window of the program, below the first.
  QWidget secondWindow;
  secondWindow.setWindowTitle("JXInput Fcitx 5 Qt second window");
  secondWindow.setStyleSheet("QLineEdit { font-size: 28px; }");
  secondWindow.resize(600, 180);
  secondWindow.move(20, 300);
  auto* secondLayout = new QVBoxLayout(&secondWindow);
  auto* second = new Entry;
  auto* secret = new Entry;
  secret->setInputMethodHints(Qt::ImhSensitiveData);
  auto* echo = new Entry;
  echo->setEchoMode(QLineEdit::PasswordEchoOnEdit);
  secondLayout->addWidget(second);
  secondLayout->addWidget(secret);
  secondLayout->addWidget(echo);

  const auto writeState = [&] {
    QFile file(stateFile + ".new");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    // Clear of the text and its composition, which stay on the left.
    const QPoint end(entry->width() - 15, entry->height() / 2);
    const auto rightOf = [](const QWidget* w) { return pointOf(w, QPoint(w->width() - 15, w->height() / 2)); };
    const QString state =
        QString("text=%1\npreedit=%2\nother=%3\nsecond=%4\nsecond_preedit=%5\n")
            .arg(entry->text(), entry->preedit, other->text(), second->text(), second->preedit) +
        QString("secret=%1\nsecret_shown=%2\necho=%3\necho_shown=%4\n")
            .arg(secret->text(), secret->shown, echo->text(), echo->shown) +
        QString("end_at=%1\nother_at=%2\nsecond_at=%3\nsecret_at=%4\necho_at=%5\n")
            .arg(pointOf(entry, end), rightOf(other), rightOf(second), rightOf(secret), rightOf(echo));
    file.write(state.toUtf8());
    file.close();
    // Whole lines only, for the reader polling it.
    std::rename(QFile::encodeName(stateFile + ".new").constData(), QFile::encodeName(stateFile).constData());
  };
  for (Entry* e : {entry, other, second, secret, echo}) {
    QObject::connect(e, &QLineEdit::textChanged, writeState);
    e->onPreedit = writeState;
  }

  // The points move with the window.
  Placement placement;
  placement.onChange = writeState;
  window.installEventFilter(&placement);
  secondWindow.installEventFilter(&placement);

  secondWindow.show();
  window.show();
  entry->setFocus();
  return app.exec();
}
