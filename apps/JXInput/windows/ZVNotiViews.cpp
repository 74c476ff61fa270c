#include "ZVNotiViews.h"

#include "platform/draw/JXImages.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kMargin = 14;  // the shadow's room around the background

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
    : QWidget(parent), bgImg_(JXBundleImage(imageName)), shadowBlur_(shadowBlur), shadowOffset_(shadowOffset) {
  setAttribute(Qt::WA_TranslucentBackground);
  applyBackgroundGeometry();
}

void ZVNotiBaseView::setBgImg(const QImage& image) {
  if (!image.isNull()) bgImg_ = image;
}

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
  bgImgRec_ = backgroundRect(bgImg_);
  const JXSize size = viewSize(bgImg_);
  resize(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)));
}

void ZVNotiBaseView::paintBackground(QPainter& painter) {
  if (bgImg_.isNull() || bgImgRec_.isEmpty()) return;
  const QRectF target = JXToQt(bgImgRec_, height());
  const QImage shadow = shadowOf(bgImg_, shadowBlur_);
  const double pad = std::ceil(shadowBlur_ * 2 * bgImg_.devicePixelRatio()) / bgImg_.devicePixelRatio();
  painter.drawImage(QPointF(target.x() - pad + shadowOffset_.x, target.y() - pad - shadowOffset_.y), shadow);
  // The picture as a pattern starting at the rectangle's corner.
  QBrush pattern(bgImg_);
  pattern.setTransform(QTransform::fromTranslate(target.x(), target.y()));
  painter.fillRect(target, pattern);
}

void ZVNotiBaseView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintBackground(painter);
}

ZVNotiGrowView::ZVNotiGrowView(QWidget* parent) : ZVNotiBaseView(QStringLiteral("bubble"), 4, {0.1, 0.1}, parent) {
  textAttr_.font = JXFont(QStringLiteral("Lucida Grande"), 27);
  textAttr_.color = Qt::white;
}

void ZVNotiGrowView::reSetView() {
  applyBackgroundGeometry();
  if (textHidden_) {
    if (attrView_) attrView_->hide();
    return;
  }
  if (!attrView_) {
    attrView_ = new ZVStrView(this);
    attrView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  attrView_->setAttrString({title_, textAttr_}, std::nullopt);
  JXRect frame = ZVFrameYUp(attrView_);
  frame.width = std::min(frame.width, bgImgRec_.width - textPos_.x);
  frame.height = std::min(frame.height, bgImgRec_.height - textPos_.y);
  // Placed from the background's corner each time, so laying out again does
  // not move the text further.
  frame.x = bgImgRec_.x + textPos_.x;
  frame.y = bgImgRec_.y + (bgImgRec_.height - textPos_.y - frame.height);
  ZVSetFrameYUp(attrView_, frame);
  attrView_->show();
}

ZVNotiTextView::ZVNotiTextView(const QString& imageName, JXPoint titlePos, JXPoint subTitlePos, QWidget* parent)
    : ZVNotiBaseView(imageName, 14, {0, -5}, parent), titlePos_(titlePos), subTitlePos_(subTitlePos) {
  titleAttr_.font = JXSystemFont(13);
  subTitleAttr_.font = JXSystemFont(11);
  title_ = QStringLiteral("");
  subTitle_ = QStringLiteral("");
}

QString ZVNotiTextView::truncated(const QString& text, const QFont& font, double room, int keep) {
  if (text.size() > keep && ZVTextVisibleSize(text, font).width > room) return text.left(keep) + QStringLiteral("...");
  return text;
}

ZVNotiBannerView::ZVNotiBannerView(QWidget* parent)
    : ZVNotiTextView(QStringLiteral("banner"), {50, 11}, {0, 0}, parent) {}

void ZVNotiBannerView::reSetView() {
  applyBackgroundGeometry();
  const double th = std::trunc(ZVTextVisibleSize(title_, titleAttr_.font).height);
  title_ = truncated(title_, titleAttr_.font, bgImgRec_.width - titlePos_.x - 10, 12);
  subTitle_ = truncated(subTitle_, subTitleAttr_.font, bgImgRec_.width - subTitlePos_.x - titlePos_.x - 10, 14);
  if (!attrView_) {
    attrView_ = new ZVStrView(this);
    attrView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  attrView_->setSubOffset(subTitlePos_);
  attrView_->setAttrString({title_, titleAttr_}, ZVAttrString{subTitle_, subTitleAttr_});
  double x0 = titlePos_.x;
  if (subTitlePos_.x < 0) x0 += subTitlePos_.x;
  double y0 = titlePos_.y;
  if (th + subTitlePos_.y < 0) y0 += th + subTitlePos_.y;
  JXRect frame = ZVFrameYUp(attrView_);
  frame.width = std::min(frame.width, bgImgRec_.width - x0);
  frame.height = std::min(frame.height, bgImgRec_.height - y0);
  frame.x = bgImgRec_.x + x0;
  frame.y = bgImgRec_.y + bgImgRec_.height - y0 - frame.height;
  ZVSetFrameYUp(attrView_, frame);
  attrView_->show();
}

void ZVNotiBannerView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  report(0);
}

ZVNotiAlertView::ZVNotiAlertView(QWidget* parent) : ZVNotiTextView(QStringLiteral("alert"), {60, 13}, {60, 5}, parent) {
  actionButton_ = new QPushButton(actionTitle_, this);
  otherButton_ = new QPushButton(otherTitle_, this);
  for (QPushButton* b : {actionButton_, otherButton_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(JXSystemFont(12));
  }
  connect(actionButton_, &QPushButton::clicked, this, [this] { report(1); });
  connect(otherButton_, &QPushButton::clicked, this, [this] { report(2); });
  placeButtons();
}

void ZVNotiAlertView::placeButtons() {
  // The action button above the other one, at the background's right end.
  ZVSetFrameYUp(actionButton_, {bgImgRec_.x + 232, bgImgRec_.y + 34, 58, 22});
  ZVSetFrameYUp(otherButton_, {bgImgRec_.x + 232, bgImgRec_.y + 9, 58, 22});
}

void ZVNotiAlertView::resizeEvent(QResizeEvent* event) {
  ZVNotiTextView::resizeEvent(event);
  if (actionButton_) placeButtons();
}

void ZVNotiAlertView::reSetView() {
  title_ = truncated(title_, titleAttr_.font, bgImgRec_.width - titlePos_.x - 69, 12);
  subTitle_ = truncated(subTitle_, subTitleAttr_.font, bgImgRec_.width - subTitlePos_.x - 69, 14);
  actionButton_->setText(actionTitle_);
  actionButton_->setVisible(!actionTitle_.isEmpty());
  otherButton_->setText(otherTitle_);
  otherButton_->setVisible(!otherTitle_.isEmpty());
  update();
}

void ZVNotiAlertView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintBackground(painter);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const double h = std::trunc(bgImgRec_.height);
  // Each text at its bottom-left corner (y up).
  const auto draw = [&](const QString& text, const JXTextAttributes& attrs, double x, double y) {
    const QFontMetricsF metrics(attrs.font);
    const double lineHeight = std::ceil(metrics.height());
    painter.setFont(attrs.font);
    painter.setPen(attrs.color);
    painter.drawText(QPointF(x, height() - y - lineHeight + metrics.ascent()), text);
  };
  double th = 0;
  if (!title_.isEmpty()) {
    th = std::trunc(ZVTextVisibleSize(title_, titleAttr_.font).height);
    draw(title_, titleAttr_, bgImgRec_.x + titlePos_.x, bgImgRec_.y + h - th - titlePos_.y);
  }
  if (!subTitle_.isEmpty()) {
    const double sh = ZVTextVisibleSize(subTitle_, subTitleAttr_.font).height;
    draw(subTitle_, subTitleAttr_, bgImgRec_.x + subTitlePos_.x,
         bgImgRec_.y + h - th - titlePos_.y - sh - subTitlePos_.y);
  }
}
