// The authorisation prompt: a small frameless window that leads the user
// to the desktop's settings, where the input method is granted access.
#pragma once

#include <QPoint>
#include <QWidget>

class QPushButton;
class ZevraPreferenceAppDelegate;

class ZVAuthorize : public QWidget {
  Q_OBJECT

 public:
  explicit ZVAuthorize(ZevraPreferenceAppDelegate* delegate);

  // Starts the desktop's settings program, when one is installed, then
  // closes the prompt.
  void open();
  // The settings program and its arguments; an empty program when none is
  // installed.
  static std::pair<QString, QStringList> settingsProgram();

  QPushButton* openButton = nullptr;
  QPushButton* closeButton = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  ZevraPreferenceAppDelegate* m_delegate;
  QPixmap m_background;
  QPoint m_dragOffset;
  bool m_closed = false;
};
