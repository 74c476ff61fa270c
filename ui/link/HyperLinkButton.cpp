#include "HyperLinkButton.h"

#include "JXAddresses.h"
#include "JXProcess.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QPalette>

namespace JXLinkStyle {

void apply(QAbstractButton& button, bool underline) {
  if (auto* push = qobject_cast<QPushButton*>(&button)) push->setFlat(true);
  button.setStyleSheet(QStringLiteral("border: none; padding: 0px; color: blue; text-align: left;"));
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

HyperLinkButton::HyperLinkButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent), url_(JXAddresses::address(QStringLiteral("homePage"))) {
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

std::function<void(const QString&)>& HyperLinkButton::opener() {
  static std::function<void(const QString&)> open = [](const QString& url) { JXProcess::openUrl(url); };
  return open;
}

void HyperLinkButton::openUrlWithUrlString(const QString& url) {
  if (!url.isEmpty() && opener()) opener()(url);
}

void HyperLinkButton::openURL() { openUrlWithUrlString(url_); }
