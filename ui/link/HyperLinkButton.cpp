#include "HyperLinkButton.h"

#include "platform/JXAddresses.h"
#include "platform/JXProcess.h"
#include "platform/draw/JXFonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace JXLinkStyle {

std::function<void(const QString&)>& opener() {
  static std::function<void(const QString&)> fn;
  return fn;
}

void apply(QAbstractButton& button, bool underline) { apply(button, underline, Qt::blue); }

void apply(QAbstractButton& button, bool underline, const QColor& color) {
  if (auto* push = qobject_cast<QPushButton*>(&button)) push->setFlat(true);
  button.setStyleSheet(QStringLiteral("border: none; padding: 0px; color: %1;").arg(color.name(QColor::HexArgb)));
  QPalette palette = button.palette();
  palette.setColor(QPalette::ButtonText, color);
  palette.setColor(QPalette::WindowText, color);
  button.setPalette(palette);
  QFont font = button.font();
  font.setUnderline(underline);
  button.setFont(font);
  button.setCursor(Qt::PointingHandCursor);
  button.adjustSize();
}

void open(const QString& url) {
  if (url.isEmpty()) return;
  // The desktop's opener is started, not waited for: waiting would hold
  // the caller's loop (and typing) until that program ends.
  if (opener())
    opener()(url);
  else
    JXProcess::openUrl(url);
}

void setOpenerForTesting(std::function<void(const QString&)> fn) { opener() = std::move(fn); }

}  // namespace JXLinkStyle

JXLinkButton::JXLinkButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
  // The maker's home page, a setting that is empty unless configured.
  url_ = JXAddresses::address(QStringLiteral("homePage"));
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

void JXLinkButton::openURL() {
  if (JXProcess::isWebAddress(url_)) JXLinkStyle::open(url_);
}

void JXLinkButton::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  hovered_ = true;
  followPointer(event->position());
  updateButtonTitle(true);
}

void JXLinkButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  hovered_ = false;
  updateButtonTitle(false);
}

void JXLinkButton::mouseMoveEvent(QMouseEvent* event) {
  if (hovered_) followPointer(event->position());
  QPushButton::mouseMoveEvent(event);
}

void JXLinkButton::followPointer(QPointF at) {
  const QPoint p = at.toPoint();
  eyeBox_ = QRect(p.x() - 10, p.y() - 10, 20, 20);
}

HyperLinkButton::HyperLinkButton(const QString& title, QWidget* parent) : JXLinkButton(title, parent) {
  updateButtonTitle(false);
  connect(this, &QPushButton::clicked, this, &HyperLinkButton::openURL);
}

ZVLinkButton::ZVLinkButton(const QString& title, QWidget* parent)
    : JXLinkButton(title, parent),
      highColor_(QApplication::palette().color(QPalette::Highlight)),
      comFont_(JXSystemFont(12)) {
  setFlat(true);
  updateButtonTitle(false);
}

void ZVLinkButton::setComColor(const QColor& color) {
  comColor_ = color;
  updateButtonTitle(underline_);
}

void ZVLinkButton::setComFont(const QFont& font) {
  comFont_ = font;
  updateButtonTitle(underline_);
}

void ZVLinkButton::updateButtonTitle(bool underline) {
  underline_ = underline;
  QFont font = comFont_;
  font.setUnderline(underline);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::ButtonText, comColor_);
  setPalette(palette);
  update();
}

void ZVLinkButton::mousePressEvent(QMouseEvent* event) {
  // No click tracking: the release alone opens the address.
  event->accept();
}

void ZVLinkButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  openURL();
  if (delegate_) delegate_(event);
}

void ZVLinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(comColor_);
  const QFontMetrics metrics(font());
  const QString shown = metrics.elidedText(text(), Qt::ElideRight, width());
  painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, shown);
}
