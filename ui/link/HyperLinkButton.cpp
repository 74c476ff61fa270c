/*
 * Implements link styling and opening, and the two button kinds. JXLinkStyle::open sends an
 * address to a replaceable opener held in a function-local static or, when that is empty, to
 * JXProcess::openUrl. JXLinkButton::openURL lets only web addresses through to it. JXLinkButton
 * tracks hover through enter, move and leave events and has the subclass restyle through
 * updateButtonTitle. ZVLinkButton keeps its colour and font in members and reapplies them whenever
 * either changes or the underline flips.
 */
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
  // A function-local static, so open and setOpenerForTesting share one instance that starts empty.
  static std::function<void(const QString&)> fn;
  return fn;
}

void apply(QAbstractButton& button, bool underline) { apply(button, underline, Qt::blue); }

void apply(QAbstractButton& button, bool underline, const QColor& color) {
  // Flat drops a push button's own frame. The style sheet then removes border and padding and sets
  // the text colour, written as HexArgb so an alpha is kept.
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
  // Resized last, so the size follows the new font, underline included.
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
  m_url = JXAddresses::address(QStringLiteral("homePage"));
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

void JXLinkButton::openURL() {
  // An address that fails the web-address check never reaches open or the opener.
  if (JXProcess::isWebAddress(m_url)) JXLinkStyle::open(m_url);
}

void JXLinkButton::enterEvent(QEnterEvent* event) {
  // The base handler runs first, then the hover state and box are set, so the restyle sees the
  // button as hovered.
  QPushButton::enterEvent(event);
  m_hovered = true;
  followPointer(event->position());
  updateButtonTitle(true);
}

void JXLinkButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  m_hovered = false;
  updateButtonTitle(false);
}

void JXLinkButton::mouseMoveEvent(QMouseEvent* event) {
  // The box moves only while hovered, so a move delivered after leaving does not replace the
  // bounds that eyeBox returns.
  if (m_hovered) followPointer(event->position());
  QPushButton::mouseMoveEvent(event);
}

void JXLinkButton::followPointer(QPointF at) {
  const QPoint p = at.toPoint();
  // The box is centred on the pointer: entering at (40, 12) gives (30, 2, 20, 20).
  m_eyeBox = QRect(p.x() - 10, p.y() - 10, 20, 20);
}

HyperLinkButton::HyperLinkButton(const QString& title, QWidget* parent) : JXLinkButton(title, parent) {
  // Styled unhovered once at construction. The clicked signal, which needs a press and a release
  // on the button, opens the address.
  updateButtonTitle(false);
  connect(this, &QPushButton::clicked, this, &HyperLinkButton::openURL);
}

ZVLinkButton::ZVLinkButton(const QString& title, QWidget* parent)
    : JXLinkButton(title, parent),
      m_highColor(QApplication::palette().color(QPalette::Highlight)),
      m_comFont(JXSystemFont(12)) {
  setFlat(true);
  updateButtonTitle(false);
}

void ZVLinkButton::setComColor(const QColor& color) {
  m_comColor = color;
  // Reapplies with the current underline, so changing the colour or font does not drop the hover
  // styling.
  updateButtonTitle(m_underline);
}

void ZVLinkButton::setComFont(const QFont& font) {
  m_comFont = font;
  updateButtonTitle(m_underline);
}

void ZVLinkButton::updateButtonTitle(bool underline) {
  m_underline = underline;
  // The underline goes on a copy, and m_comFont itself stays without it.
  QFont font = m_comFont;
  font.setUnderline(underline);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::ButtonText, m_comColor);
  setPalette(palette);
  update();
}

void ZVLinkButton::mousePressEvent(QMouseEvent* event) {
  // No click tracking: the release alone opens the address.
  event->accept();
}

void ZVLinkButton::mouseReleaseEvent(QMouseEvent* event) {
  // Opens first, then tells the delegate, which runs even when openURL opened nothing.
  event->accept();
  openURL();
  if (m_delegate) m_delegate(event);
}

void ZVLinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(m_comColor);
  const QFontMetrics metrics(font());
  // The title is cut to the widget width with an ellipsis and drawn right-aligned in m_comColor.
  // This painting replaces the push button's own.
  const QString shown = metrics.elidedText(text(), Qt::ElideRight, width());
  painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, shown);
}
