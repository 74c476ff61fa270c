/*
 * Implements the image buttons, the icon-and-title cell with its item delegate, the circular
 * account photo and the clickable label. Each image button keeps three pixmaps plus the one it
 * shows. Pointer events swap the shown pixmap between normal and hover, subject to followsPointer,
 * and painting prefers the pressed image while the button is down. CustomCell places image and
 * title at fixed offsets, and the delegate fills a cell from a model index to draw it.
 */
#include "ZVSmallViews.h"

#include "ZVPreferenceUI.h"
#include "platform/JXAddresses.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

HyperStateButton::HyperStateButton(QWidget* parent) : QPushButton(parent) {
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
}

void HyperStateButton::setTheImage1(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed) {
  m_photo1 = normal;
  m_photo2 = hover;
  m_photo3 = pressed;
  // The normal image shows immediately, before any pointer event.
  show(m_photo1);
}

void HyperStateButton::show(const QPixmap& image) {
  m_shown = image;
  update();
}

void HyperStateButton::pointerEntered() {
  // ZVStateButton answers false while disabled, so a disabled button keeps its normal image.
  if (followsPointer()) show(m_photo2);
}

void HyperStateButton::pointerLeft() {
  if (followsPointer()) show(m_photo1);
}

void HyperStateButton::enterEvent(QEnterEvent* event) {
  // The base handling runs first, then the image is swapped.
  QPushButton::enterEvent(event);
  pointerEntered();
}

void HyperStateButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  pointerLeft();
}

void HyperStateButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The pressed image is used only while the button is down and only if one was set; otherwise the
  // normal or hover image stays. The base painting is not called, so only the image is drawn,
  // stretched over the whole button.
  const QPixmap& image = isDown() && !m_photo3.isNull() ? m_photo3 : m_shown;
  if (!image.isNull()) painter.drawPixmap(rect(), image);
}

QRect CustomCell::imageRectForBounds(const QRect& b) { return QRect(b.x() + 2, b.y() + 2, 14, 14); }

QRect CustomCell::titleRectForBounds(const QRect& b, const QSize& natural) {
  // The width is clamped to the space right of the 28-point indent. A 200-wide title in a 150-wide
  // cell gets 122, and a cell narrower than 28 gives 0.
  const int width = std::min(natural.width(), std::max(0, b.width() - 28));
  return QRect(b.x() + 28, b.y() + 2, width, natural.height());
}

QRect CustomCell::titleRectForBounds(const QRect& b) const {
  const QFontMetrics m(font);
  return titleRectForBounds(b, QSize(m.horizontalAdvance(title), m.height()));
}

QRect CustomCell::subtitleRectForBounds(const QRect& b, const QRect& t, bool hasSubtitle) {
  if (!hasSubtitle) return QRect();
  // The width is the bounds width minus the title's indent, and the height is the full bounds
  // height.
  const int width = t.x() > b.x() ? b.width() - (t.x() - b.x()) : b.width();
  return QRect(t.x(), t.y() + t.height() + 2, width, b.height());
}

void CustomCell::draw(QPainter* painter, const QRect& bounds) const {
  if (!image.isNull()) painter->drawPixmap(imageRectForBounds(bounds), image);
  if (!title.isEmpty()) {
    painter->setFont(font);
    painter->drawText(titleRectForBounds(bounds), Qt::AlignLeft | Qt::AlignTop, title);
  }
}

void CustomCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  CustomCell cell;
  cell.font = option.font;
  cell.title = index.data(Qt::DisplayRole).toString();
  const QVariant decoration = index.data(Qt::DecorationRole);
  // A pixmap decoration wins. An icon is used only when no pixmap came, rendered at 14×14.
  if (decoration.canConvert<QPixmap>()) cell.image = decoration.value<QPixmap>();
  if (decoration.canConvert<QIcon>() && cell.image.isNull()) cell.image = decoration.value<QIcon>().pixmap(14, 14);
  // save and restore keep the font and fill changes from leaking into the next item.
  painter->save();
  if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, option.palette.highlight());
  cell.draw(painter, option.rect);
  painter->restore();
}

ZVUserIconView::ZVUserIconView(QWidget* parent) : QWidget(parent), m_glass(zvui::image(QStringLiteral("glass"))) {
  // Without the glass image the view falls back to 82×84.
  setFixedSize(m_glass.isNull() ? QSize(82, 84) : m_glass.size());
  // A null photo goes through setPhoto, so the default image is loaded.
  setPhoto(QPixmap());
  setCursor(Qt::PointingHandCursor);
}

void ZVUserIconView::setPhoto(const QPixmap& photo) {
  m_photo = photo.isNull() ? zvui::image(QStringLiteral("default_photo")) : photo;
  update();
}

QString ZVUserIconView::accountPageAddress() {
  const QString site = JXAddresses::address(QStringLiteral("productSite"));
  if (site.isEmpty()) return QString();
  // The page only: the account's token never goes into an address the
  // browser keeps in its history.
  QUrl url(site);
  // Whatever path and query the configured site carries are replaced by these fixed ones.
  url.setPath(QStringLiteral("/mac/proxy/"));
  url.setQuery(QStringLiteral("f=ucenter"));
  return url.toString(QUrl::FullyEncoded);
}

void ZVUserIconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect circle(6, 7, 70, 70);
  QPainterPath clip;
  clip.addEllipse(circle);
  painter.save();
  painter.setClipPath(clip);
  if (!m_photo.isNull()) {
    // Aspect fill: the photo covers the circle, centred.
    const QPixmap scaled = m_photo.scaled(circle.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Example: a photo scaled to 70×105 is drawn at y = 7 − 35/2 = −10, so its middle fills the
    // circle.
    painter.drawPixmap(circle.x() - (scaled.width() - circle.width()) / 2,
                       circle.y() - (scaled.height() - circle.height()) / 2, scaled);
  }
  painter.restore();
  // The glass is drawn after restore, so it is not clipped to the circle.
  if (!m_glass.isNull()) painter.drawPixmap(rect(), m_glass);
}

// Any press opens the page; with no site configured, the address is empty.
void ZVUserIconView::mousePressEvent(QMouseEvent*) { zvui::openUrl(accountPageAddress()); }

void ClickableTextField::mousePressEvent(QMouseEvent*) {
  // Without a callback the press is dropped, and QLabel's own handling is never called.
  if (clickOnLabel) clickOnLabel(this);
}
