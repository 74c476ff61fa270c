#include "HyperLinkButton.h"

#include "JXProcess.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QPalette>

namespace JXLinkStyle {

void apply(QAbstractButton& button, bool underline) {
  if (auto* push = qobject_cast<QPushButton*>(&button)) push->setFlat(true);
  button.setStyleSheet(QStringLiteral("border: none; padding: 0px; color: blue;"));
  QPalette palette = button.palette();
  palette.setColor(QPalette::ButtonText, Qt::blue);
  palette.setColor(QPalette::WindowText, Qt::blue);
  button.setPalette(palette);
  QFont font = button.font();
  font.setUnderline(underline);
  button.setFont(font);
  button.setCursor(Qt::PointingHandCursor);
  button.adjustSize();
}

}  // namespace JXLinkStyle

HyperLinkButton::HyperLinkButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
  updateButtonTitle(false);
  connect(this, &QPushButton::clicked, this, &HyperLinkButton::openURL);
}

void HyperLinkButton::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  updateButtonTitle(true);
}

void HyperLinkButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  updateButtonTitle(false);
}

void HyperLinkButton::openURL() {
  if (!url_.isEmpty()) JXProcess::openUrl(url_);
}
