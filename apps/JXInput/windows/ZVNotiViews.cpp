/*
 * Paints and lays out the notice views. The base constructor loads the background, derives its
 * rectangle inside the shadow's margin and sizes the view, so subclasses can place children from
 * m_bgImgRec. paintBackground draws a blurred shadow and then the picture. The grow and banner
 * views put their text in a lazily made ZVStrView. The alert draws its texts in paintEvent and
 * reports button clicks as 1 and 2, and a banner press reports 0.
 */
#include "ZVNotiViews.h"

#include "platform/draw/JXImages.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kMargin = 14;  // the shadow's room around the background

// Pads by ceil(blur × 2 × ratio) pixels on each side, so blur 14 at ratio 2 gives 56 pixels, or 28
// points; paintBackground subtracts the same pad so the shadow lines up with the picture.
QImage shadowOf(const QImage& image, double blur) {
  // Room around the picture so the blur is not cut at its edges.
  const double ratio = image.devicePixelRatio();
  const int pad = static_cast<int>(std::ceil(blur * 2 * ratio));
  QImage padded(image.width() + 2 * pad, image.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
  padded.fill(Qt::transparent);
  {
    QPainter p(&padded);
    QImage flat = image;
    flat.setDevicePixelRatio(1);
    p.drawImage(pad, pad, flat);
  }
  padded.setDevicePixelRatio(ratio);
  return JXShadowImage(padded, blur, QColor(0, 0, 0, 128));
}

}  // namespace

ZVNotiBaseView::ZVNotiBaseView(const QString& imageName, double shadowBlur, JXPoint shadowOffset, QWidget* parent)
    : QWidget(parent), m_bgImg(JXBundleImage(imageName)), m_shadowBlur(shadowBlur), m_shadowOffset(shadowOffset) {
  setAttribute(Qt::WA_TranslucentBackground);
  applyBackgroundGeometry();
}

void ZVNotiBaseView::setBgImg(const QImage& image) {
  if (!image.isNull()) m_bgImg = image;
}

// A 100 × 60 image gives (14, 19, 100, 60) in a 128 × 88 view: 14 points left and right, 19 below
// and 9 above. A null image gives an empty rectangle, which paintBackground skips.
JXRect ZVNotiBaseView::backgroundRect(const QImage& image) {
  const JXSize size = image.isNull() ? JXSize{} : JXImagePointSize(image);
  // Moved by the shadow's margin, then against the shadow's offset (0, −5).
  return {kMargin, kMargin + 5, size.width, size.height};
}

JXSize ZVNotiBaseView::viewSize(const QImage& image) {
  const JXSize size = image.isNull() ? JXSize{} : JXImagePointSize(image);
  return {size.width + 2 * kMargin, size.height + 2 * kMargin};
}

void ZVNotiBaseView::applyBackgroundGeometry() {
  m_bgImgRec = backgroundRect(m_bgImg);
  const JXSize size = viewSize(m_bgImg);
  resize(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)));
}

void ZVNotiBaseView::paintBackground(QPainter& painter) {
  if (m_bgImg.isNull() || m_bgImgRec.isEmpty()) return;
  const QRectF target = JXToQt(m_bgImgRec, height());
  const QImage shadow = shadowOf(m_bgImg, m_shadowBlur);
  // The offset's y is subtracted because it is given y up, so (0, −5) draws the shadow 5 points
  // lower on screen.
  const double pad = std::ceil(m_shadowBlur * 2 * m_bgImg.devicePixelRatio()) / m_bgImg.devicePixelRatio();
  painter.drawImage(QPointF(target.x() - pad + m_shadowOffset.x, target.y() - pad - m_shadowOffset.y), shadow);
  // The picture as a pattern starting at the rectangle's corner.
  QBrush pattern(m_bgImg);
  // Without the translation the pattern would be anchored at the widget's origin and the image
  // would show shifted by the margin.
  pattern.setTransform(QTransform::fromTranslate(target.x(), target.y()));
  painter.fillRect(target, pattern);
}

void ZVNotiBaseView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintBackground(painter);
}

ZVNotiGrowView::ZVNotiGrowView(QWidget* parent) : ZVNotiBaseView(QStringLiteral("bubble"), 4, {0.1, 0.1}, parent) {
  m_textAttr.font = JXFont(QStringLiteral("Lucida Grande"), 27);
  m_textAttr.color = Qt::white;
}

// Geometry comes first so that a new background takes effect; hidden text hides an existing text
// view but keeps it for later.
void ZVNotiGrowView::reSetView() {
  applyBackgroundGeometry();
  if (m_textHidden) {
    if (m_attrView) m_attrView->hide();
    return;
  }
  if (!m_attrView) {
    m_attrView = new ZVStrView(this);
    m_attrView->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  m_attrView->setAttrString({m_title, m_textAttr}, std::nullopt);
  JXRect frame = ZVFrameYUp(m_attrView);
  frame.width = std::min(frame.width, m_bgImgRec.width - m_textPos.x);
  frame.height = std::min(frame.height, m_bgImgRec.height - m_textPos.y);
  // Placed from the background's corner each time, so laying out again does
  // not move the text further.
  frame.x = m_bgImgRec.x + m_textPos.x;
  // m_textPos.y counts down from the background's top: a background at y 19 with height 60, text y
  // 7 and a frame 30 high give 19 + 60 − 7 − 30 = 42.
  frame.y = m_bgImgRec.y + (m_bgImgRec.height - m_textPos.y - frame.height);
  ZVSetFrameYUp(m_attrView, frame);
  m_attrView->show();
}

ZVNotiTextView::ZVNotiTextView(const QString& imageName, JXPoint titlePos, JXPoint subTitlePos, QWidget* parent)
    : ZVNotiBaseView(imageName, 14, {0, -5}, parent), m_titlePos(titlePos), m_subTitlePos(subTitlePos) {
  m_titleAttr.font = JXSystemFont(13);
  m_subTitleAttr.font = JXSystemFont(11);
  m_title = QStringLiteral("");
  m_subTitle = QStringLiteral("");
}

// A wide text of at most keep characters stays whole, and a cut text can still be wider than room.
QString ZVNotiTextView::truncated(const QString& text, const QFont& font, double room, int keep) {
  if (text.size() > keep && ZVTextVisibleSize(text, font).width > room) return text.left(keep) + QStringLiteral("...");
  return text;
}

ZVNotiBannerView::ZVNotiBannerView(QWidget* parent)
    : ZVNotiTextView(QStringLiteral("banner"), {50, 11}, {0, 0}, parent) {}

void ZVNotiBannerView::reSetView() {
  applyBackgroundGeometry();
  const double th = std::trunc(ZVTextVisibleSize(m_title, m_titleAttr.font).height);
  // Truncation writes back into the members, so each call measures the already shortened text; th
  // was taken from the full title.
  m_title = truncated(m_title, m_titleAttr.font, m_bgImgRec.width - m_titlePos.x - 10, 12);
  m_subTitle = truncated(m_subTitle, m_subTitleAttr.font, m_bgImgRec.width - m_subTitlePos.x - m_titlePos.x - 10, 14);
  if (!m_attrView) {
    m_attrView = new ZVStrView(this);
    m_attrView->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  m_attrView->setSubOffset(m_subTitlePos);
  m_attrView->setAttrString({m_title, m_titleAttr}, ZVAttrString{m_subTitle, m_subTitleAttr});
  // A negative x offset, or a y offset below −th, places the subtitle before the title's corner,
  // so the frame starts that far further left or up to hold it.
  double x0 = m_titlePos.x;
  if (m_subTitlePos.x < 0) x0 += m_subTitlePos.x;
  double y0 = m_titlePos.y;
  if (th + m_subTitlePos.y < 0) y0 += th + m_subTitlePos.y;
  JXRect frame = ZVFrameYUp(m_attrView);
  frame.width = std::min(frame.width, m_bgImgRec.width - x0);
  frame.height = std::min(frame.height, m_bgImgRec.height - y0);
  frame.x = m_bgImgRec.x + x0;
  frame.y = m_bgImgRec.y + m_bgImgRec.height - y0 - frame.height;
  ZVSetFrameYUp(m_attrView, frame);
  m_attrView->show();
}

void ZVNotiBannerView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // The text view passes mouse events through, so a press on the text also reports 0.
  report(0);
}

ZVNotiAlertView::ZVNotiAlertView(QWidget* parent) : ZVNotiTextView(QStringLiteral("alert"), {60, 13}, {60, 5}, parent) {
  // placeButtons reads the m_bgImgRec that the base constructor already set; the action button
  // starts with an empty title.
  m_actionButton = new QPushButton(m_actionTitle, this);
  m_otherButton = new QPushButton(m_otherTitle, this);
  for (QPushButton* b : {m_actionButton, m_otherButton}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(JXSystemFont(12));
  }
  connect(m_actionButton, &QPushButton::clicked, this, [this] { report(1); });
  connect(m_otherButton, &QPushButton::clicked, this, [this] { report(2); });
  placeButtons();
}

void ZVNotiAlertView::placeButtons() {
  // The action button above the other one, at the background's right end.
  ZVSetFrameYUp(m_actionButton, {m_bgImgRec.x + 232, m_bgImgRec.y + 34, 58, 22});
  ZVSetFrameYUp(m_otherButton, {m_bgImgRec.x + 232, m_bgImgRec.y + 9, 58, 22});
}

void ZVNotiAlertView::resizeEvent(QResizeEvent* event) {
  ZVNotiTextView::resizeEvent(event);
  if (m_actionButton) placeButtons();
}

void ZVNotiAlertView::reSetView() {
  // Keeps the current m_bgImgRec. An empty button title hides its button, and update() repaints
  // the texts, which are drawn in paintEvent.
  m_title = truncated(m_title, m_titleAttr.font, m_bgImgRec.width - m_titlePos.x - 69, 12);
  m_subTitle = truncated(m_subTitle, m_subTitleAttr.font, m_bgImgRec.width - m_subTitlePos.x - 69, 14);
  m_actionButton->setText(m_actionTitle);
  m_actionButton->setVisible(!m_actionTitle.isEmpty());
  m_otherButton->setText(m_otherTitle);
  m_otherButton->setVisible(!m_otherTitle.isEmpty());
  update();
}

void ZVNotiAlertView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintBackground(painter);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const double h = std::trunc(m_bgImgRec.height);
  // Each text at its bottom-left corner (y up).
  const auto draw = [&](const QString& text, const JXTextAttributes& attrs, double x, double y) {
    const QFontMetricsF metrics(attrs.font);
    const double lineHeight = std::ceil(metrics.height());
    painter.setFont(attrs.font);
    painter.setPen(attrs.color);
    // y is the text's bottom, y up. height() − y − lineHeight is its top in Qt's y-down space, and
    // adding the ascent gives the baseline: height 100, y 20, line height 16 and ascent 12 give
    // 76.
    painter.drawText(QPointF(x, height() - y - lineHeight + metrics.ascent()), text);
  };
  double th = 0;
  if (!m_title.isEmpty()) {
    th = std::trunc(ZVTextVisibleSize(m_title, m_titleAttr.font).height);
    draw(m_title, m_titleAttr, m_bgImgRec.x + m_titlePos.x, m_bgImgRec.y + h - th - m_titlePos.y);
  }
  if (!m_subTitle.isEmpty()) {
    const double sh = ZVTextVisibleSize(m_subTitle, m_subTitleAttr.font).height;
    // The subtitle's top sits m_subTitlePos.y below the title's bottom; with no title th stays 0,
    // so the subtitle moves up into the title's place.
    draw(m_subTitle, m_subTitleAttr, m_bgImgRec.x + m_subTitlePos.x,
         m_bgImgRec.y + h - th - m_titlePos.y - sh - m_subTitlePos.y);
  }
}
