// The mouse behaviour of the candidate rows: choosing, hovering, tips and
// dragging a row out of the candidate window to delete it.
#include "ZVCandDragSession.h"
#include "ZVCandTextView.h"
#include "ZVLayerWidget.h"

#include "platform/window/JXOverlayWindow.h"
#include "platform/window/JXScreens.h"
#include "platform/window/JXWindowLevel.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

JXPoint ZVCandTextView::viewPoint(const QPointF& qtPoint) const {
  return JXFromQt(qtPoint, double(height()) - layerBaseline_);
}

void ZVCandTextView::setMouseResponsible(bool responsible) {
  mouseResponsible_ = responsible;
  setMouseTracking(responsible);
  setAcceptDrops(responsible);
}

int ZVCandTextView::pointToCandidateIdx(JXPoint point) const {
  if (point.x == 0 || point.y == 0) return -1;
  for (int i = 0; i < curPageSize_; ++i)
    if (candRectArray_[size_t(i)].contains(point)) return i;
  return -1;
}

bool ZVCandTextView::removableCandiAtIdx(int place) {
  if (place < 0 || place >= curPageSize_) return false;
  int& flag = candCanRemove_[size_t(place)];
  if (flag == -1) {
    const std::optional<bool> answer =
        dataSource_ != nullptr ? dataSource_->canRemoveCandidateAtIndx(place) : std::nullopt;
    flag = answer.value_or(false) ? 1 : 0;
  }
  return flag == 1;
}

void ZVCandTextView::candiHoverCheckAtPoint(JXPoint point) {
  const int hovered = pointToCandidateIdx(point);
  const bool removable = removableCandiAtIdx(hovered);
  for (int i = 0; i < curPageSize_; ++i) {
    JXRect rect = candRectArray_[size_t(i)];
    if (i == hovered && removable) {
      // The view grows once so that the raised row stays inside; it grows
      // upward, keeping its bottom edge.
      if (std::abs(double(height()) - layoutRect_.height) < 0.5) {
        const int grow = int(std::ceil(floatOffsetY_));
        setGeometry(x(), y() - grow, width(), height() + grow);
      }
      rect.y += floatOffsetY_;
    }
    if (ZVTextLayer* row = candLayers_[size_t(i)]) row->setFrame(rect, moveDuration(kDefaultMoveDuration));
  }
  if (fetchMoreActionStyle_ == 0 && hovered != onMarkedIdx_) {
    if (onMarkedIdx_ >= 0) markAreaOut();
    if (hovered >= 0 && (hovered == emojiMarkIdx_ || hovered == addressMarkIdx_)) markAreaIn(hovered);
  }
}

void ZVCandTextView::markAreaIn(int place) {
  onMarkedIdx_ = place;
  showCandiTip(place);
}

void ZVCandTextView::markAreaOut() {
  if (delegate_ != nullptr) delegate_->closeCandidateTipsAtIndex(onMarkedIdx_);
  onMarkedIdx_ = -1;
}

void ZVCandTextView::showCandiTip(int place) {
  if (delegate_ == nullptr || place < 0 || place >= kMaxRows) return;
  const ZVTextLayer* row = candLayers_[size_t(place)];
  if (row == nullptr) return;
  const ZVAttributedString& text = row->string();
  const double lead = text.prefix(2).size().width;
  const JXRect rowRect = candRectArray_[size_t(place)];
  const JXRect local{rowRect.x + lead, rowRect.y, text.size().width - lead, rowRect.height};
  const QRectF qtLocal = JXToQt(local, double(height()) - layerBaseline_);
  const QRectF global(mapToGlobal(qtLocal.topLeft()), qtLocal.size());
  delegate_->showCandidateTips(JXScreens::fromQt(global), place);
}

ZVTextLayer* ZVCandTextView::updateDraggedCandLayer(JXPoint point) {
  draggedLayerIdx_ = pointToCandidateIdx(point);
  draggedLayer_ = removableCandiAtIdx(draggedLayerIdx_) ? candLayers_[size_t(draggedLayerIdx_)].data() : nullptr;
  return draggedLayer_;
}

bool ZVCandTextView::isDragOut(JXPoint windowPoint) const {
  const QWidget* parent = parentWidget();
  if (parent == nullptr) return true;
  const QWidget* win = window();
  const QPointF inWindow = JXToQt(windowPoint, double(win->height()));
  const QPointF inParent = parent->mapFrom(win, inWindow);
  for (const QObject* child : parent->children()) {
    const auto* sibling = qobject_cast<const QWidget*>(child);
    if (sibling != nullptr && !sibling->isWindow() && QRectF(sibling->geometry()).contains(inParent)) return false;
  }
  return true;
}

QImage ZVCandTextView::dragImage(const ZVTextLayer& row) const {
  const qreal dpr = devicePixelRatioF();
  QImage image(QSize(std::max(1, width()), std::max(1, height())) * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  JXCanvas canvas(painter, double(height()));
  canvas.beginShadow({0, -1}, 2, Qt::black);
  row.string().draw(canvas, row.drawOffset());
  canvas.endShadow();
  return image;
}

// Only the input method's own windows have a level; another window keeps
// its place.
long ZVCandTextView::windowLevel() const {
  const auto* overlay = dynamic_cast<const JXOverlayWindow*>(window());
  return overlay != nullptr ? overlay->level() : JXWindowLevel::kNormal;
}

void ZVCandTextView::setWindowLevel(long level) {
  if (auto* overlay = dynamic_cast<JXOverlayWindow*>(window())) overlay->setLevel(level);
}

bool ZVCandTextView::mouseDown(JXPoint point) {
  if (!mouseResponsible_) return false;
  const int place = pointToCandidateIdx(point);
  if (removableCandiAtIdx(place) && delegate_ != nullptr) delegate_->prepareDeleteWordAtIndex(place);
  return false;
}

bool ZVCandTextView::mouseUp(JXPoint point) {
  if (!mouseResponsible_) return false;
  if (fetchMoreActionStyle_ == 1) {
    if (emojiMarkIdx_ >= 0 && fetchMoreMarkRect_[0].contains(point)) {
      showCandiTip(emojiMarkIdx_);
      return true;
    }
    if (addressMarkIdx_ >= 0 && fetchMoreMarkRect_[1].contains(point)) {
      showCandiTip(addressMarkIdx_);
      return true;
    }
  }
  const int place = pointToCandidateIdx(point);
  if (place < 0) return false;
  if (delegate_ != nullptr) delegate_->selecteCandidateAtIndex(startIndex_ + place);
  return true;
}

void ZVCandTextView::mouseMoved(JXPoint point) {
  if (mouseResponsible_) candiHoverCheckAtPoint(point);
}

void ZVCandTextView::mouseExited() {
  if (mouseResponsible_) candiHoverCheckAtPoint({0, 0});
}

void ZVCandTextView::mouseDragged(JXPoint point) {
  if (!mouseResponsible_) return;
  windowLevel_ = windowLevel();
  ZVTextLayer* row = updateDraggedCandLayer(point);
  if (row == nullptr) return;
  setWindowLevel(JXWindowLevel::kFloating);
  const QImage image = dragImage(*row);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  auto data = std::make_unique<QMimeData>();
  data->setData(QString::fromLatin1(kDraggedType), png);
  row->setOpacity(0.3);
  const QPointer<ZVTextLayer> dragged(row);
  const JXPoint drop = ZVCandDragSession::current().runDrag(*this, std::move(data), image, row->frame().origin());
  // The deletion may take the view away with its window.
  const QPointer<ZVCandTextView> self(this);
  draggingEnded(drop);
  if (!self) return;
  if (dragged) dragged->setOpacity(1.0);
  draggedLayer_ = nullptr;
  draggedLayerIdx_ = -1;
}

void ZVCandTextView::draggingEnded(JXPoint windowPoint) {
  setWindowLevel(windowLevel_);
  if (!isDragOut(windowPoint)) return;
  // The window's bottom-left corner in screen coordinates.
  const QWidget* win = window();
  const JXPoint origin = JXScreens::fromQt(QRectF(win->mapToGlobal(QPointF(0, 0)), QSizeF(win->size()))).origin();
  const double size = 2 * fontSize();
  ZVCandDragSession::current().showPoof({origin.x + windowPoint.x, origin.y + windowPoint.y}, {size, size});
  if (delegate_ != nullptr) delegate_->submitDeleteWord();
}

// ---- Qt's events

void ZVCandTextView::mousePressEvent(QMouseEvent* event) {
  mouseDown(viewPoint(event->position()));
  // Taken in any case, so that the drag and the release come here.
  event->setAccepted(mouseResponsible_);
}

void ZVCandTextView::mouseReleaseEvent(QMouseEvent* event) {
  event->setAccepted(mouseUp(viewPoint(event->position())));
}

void ZVCandTextView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton)
    mouseDragged(viewPoint(event->position()));
  else
    mouseMoved(viewPoint(event->position()));
  event->setAccepted(mouseResponsible_);
}

void ZVCandTextView::leaveEvent(QEvent* event) {
  mouseExited();
  ZVShadowView::leaveEvent(event);
}

void ZVCandTextView::dragEnterEvent(QDragEnterEvent* event) {
  if (mouseResponsible_ && event->mimeData()->hasFormat(QString::fromLatin1(kDraggedType)))
    event->acceptProposedAction();
  else
    event->ignore();
}

void ZVCandTextView::dragMoveEvent(QDragMoveEvent* event) {
  if (mouseResponsible_ && event->mimeData()->hasFormat(QString::fromLatin1(kDraggedType)))
    event->acceptProposedAction();
  else
    event->ignore();
}

void ZVCandTextView::dropEvent(QDropEvent* event) {
  // A row dropped back on the rows is kept: accepting ends the drag here.
  if (mouseResponsible_ && event->mimeData()->hasFormat(QString::fromLatin1(kDraggedType)))
    event->acceptProposedAction();
  else
    event->ignore();
}
