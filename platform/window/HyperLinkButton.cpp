/*
 * Builds a flat, left-aligned blue button that opens its stored address when it is clicked and
 * underlines its title while the pointer is over it. All buttons share one opener function, and
 * tests can replace it.
 */
#include "HyperLinkButton.h"

#include "JXAddresses.h"
#include "JXProcess.h"

#include <QEnterEvent>

HyperLinkButton::HyperLinkButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent), url_(JXAddresses::address(QStringLiteral("homePage"))) {
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(QStringLiteral("QPushButton { border: none; color: blue; text-align: left; }"));
  // Clicks go through openURL, so the address is read when the button is clicked and a changed
  // address takes effect at once.
  connect(this, &QPushButton::clicked, this, &HyperLinkButton::openURL);
  updateButtonTitle(false);
}

std::function<void(const QString&)>& HyperLinkButton::opener() {
  // There is one function object for the whole process, so assigning through the returned
  // reference changes the opener for every button.
  static std::function<void(const QString&)> open = [](const QString& url) { JXProcess::openUrl(url); };
  return open;
}

void HyperLinkButton::openUrlWithUrlString(const QString& url) {
  // The call is also skipped when the opener has been set to an empty function.
  if (!url.isEmpty() && opener()) opener()(url);
}

void HyperLinkButton::openURL() { openUrlWithUrlString(url_); }

void HyperLinkButton::updateButtonTitle(bool underline) {
  QFont f = font();
  f.setUnderline(underline);
  setFont(f);
  // adjustSize fits the button to its size hint after each font change.
  adjustSize();
}

void HyperLinkButton::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  updateButtonTitle(true);
}

void HyperLinkButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  updateButtonTitle(false);
}
