/*
 * Shows a frameless, always-on-top prompt that paints its own background and can be dragged by its
 * body. Its open button starts the first known settings program found on the search path, then
 * closes the prompt. closeEvent tells the delegate once, whichever way the prompt was closed.
 */
#include "ZVAuthorize.h"

#include "ZVPreferenceNames.h"
#include "ZVPreferenceUI.h"
#include "ZevraPreferenceAppDelegate.h"
#include "platform/JXProcess.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

ZVAuthorize::ZVAuthorize(ZevraPreferenceAppDelegate* delegate)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_delegate(delegate),
      m_background(zvui::image(QStringLiteral("authorize_window_bg"))) {
  // Because of WA_DeleteOnClose, close() from either button also destroys the prompt.
  setAttribute(Qt::WA_DeleteOnClose);
  // The translucent attribute lets the transparent parts of the background image show through in
  // paintEvent.
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 18);
  auto* text = new QLabel(zvui::localized(QStringLiteral("AuthorizeText")));
  text->setWordWrap(true);
  layout->addWidget(text, 1);
  auto* buttons = new QHBoxLayout;
  closeButton = new QPushButton(zvui::localized(QStringLiteral("AuthorizeLater")));
  openButton = new QPushButton(zvui::localized(QStringLiteral("AuthorizeOpen")));
  buttons->addStretch();
  buttons->addWidget(closeButton);
  buttons->addWidget(openButton);
  layout->addLayout(buttons);
  setFixedSize(380, 180);
  connect(openButton, &QPushButton::clicked, this, &ZVAuthorize::open);
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect g = geometry();
    g.moveCenter(screen->availableGeometry().center());
    move(g.topLeft());
  }
}

std::pair<QString, QStringList> ZVAuthorize::settingsProgram() {
  // The settings programs of the common desktops, each with the page of
  // input sources where it has one.
  const std::pair<const char*, QStringList> known[] = {
      {"gnome-control-center", {QStringLiteral("keyboard")}},
      {"systemsettings", {QStringLiteral("kcm_keyboard")}},
      {"xfce4-settings-manager", {}},
      {"ibus-setup", {}},
      {"fcitx5-configtool", {}},
  };
  // Programs are tried in table order and the first one found wins. When none is found, an empty
  // pair is returned.
  for (const auto& [name, args] : known) {
    // findExecutable searches the PATH directories when no paths are given.
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!path.isEmpty()) return {path, args};
  }
  return {};
}

void ZVAuthorize::open() {
  const auto [program, args] = settingsProgram();
  // The prompt closes even when no settings program was found.
  if (!program.isEmpty()) JXProcess::startDetached(program, args);
  close();
}

void ZVAuthorize::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // When the image is missing, the palette's window colour is painted instead.
  if (!m_background.isNull())
    painter.fillRect(rect(), QBrush(m_background));
  else
    painter.fillRect(rect(), palette().window());
}

void ZVAuthorize::mousePressEvent(QMouseEvent* event) {
  // Stores where the press landed inside the frame. For example, a press at 530,310 on a frame
  // whose corner is at 500,300 gives an offset of 30,10, and moves keep that point under the
  // pointer.
  m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void ZVAuthorize::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - m_dragOffset);
}

void ZVAuthorize::closeEvent(QCloseEvent* event) {
  // The flag ensures the delegate is told only once.
  if (!m_closed) {
    m_closed = true;
    m_delegate->closeXib(zvpref::kAuthorizeWindow);
  }
  event->accept();
}
