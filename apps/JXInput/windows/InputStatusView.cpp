#include "InputStatusView.h"

#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXImages.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/window/JXOverlayWindow.h"

#include <QPainter>

#include <cmath>

InputStatusView::InputStatusView(JXSize size, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  resize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
  initRes();
}

void InputStatusView::initRes() {
  titFont_ = JXFont(QStringLiteral("Lucida Grande"), 27);
  // The title is opaque white.
  titAttr_ = {titFont_, QColor(255, 255, 255)};
  setTitle(QStringLiteral("泽维输入法"));
  bgImg_ = JXBundleImage(QStringLiteral("bubble"));
  if (bgImg_.isNull()) {
    imgRec_ = {};
  } else {
    JXSize size = JXImagePointSize(bgImg_);
    imgRec_ = {0, 0, size.width, size.height};
  }
  iconPoi_ = {14, 9};
}

void InputStatusView::setTitle(const QString& title) {
  title_ = title;
  const double textHeight = getTextVisibleSize(title_, titFont_).height;
  titPoi_ = {16, std::trunc(static_cast<double>(height())) - textHeight - 7};
}

JXPoint InputStatusView::drawnTitlePoint() const {
  return iconImg_.isNull() ? titPoi_ : JXPoint{titPoi_.x + 40, titPoi_.y};
}

JXSize InputStatusView::getTextVisibleSize(const QString& text, const QFont& font) {
  return JXTextMeasurer::shared().sizeOfString(text, font);
}

void InputStatusView::paintEvent(QPaintEvent*) {
  if (title_.isEmpty()) initRes();
  QPainter painter(this);
  // The toast fades through its window's alpha; it shows in a grab too.
  if (auto* window = qobject_cast<JXOverlayWindow*>(this->window())) painter.setOpacity(window->alphaValue());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  JXCanvas canvas(painter, height());
  if (!bgImg_.isNull()) canvas.drawImage(bgImg_, imgRec_, imgRec_);
  if (!iconImg_.isNull()) {
    JXSize size = JXImagePointSize(iconImg_);
    canvas.drawImage(iconImg_, {iconPoi_.x, iconPoi_.y, size.width, size.height});
  }
  canvas.drawText(title_, drawnTitlePoint(), titAttr_);
}
