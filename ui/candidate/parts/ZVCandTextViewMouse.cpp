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

// Flips a Qt point (y down from the top) into the rows' frame: y up, counted from the layer
// baseline rather than the bottom edge. The hit tests compare it with m_candRectArray and the mark
// rectangles, which use that same frame.
JXPoint ZVCandTextView::viewPoint(const QPointF& qtPoint) const {
  return JXFromQt(qtPoint, double(height()) - m_layerBaseline);
}

// Mouse tracking delivers moves with no button held, which the hover check needs; accepting drops
// lets the drag events below arrive.
void ZVCandTextView::setMouseResponsible(bool responsible) {
  m_mouseResponsible = responsible;
  setMouseTracking(responsible);
  setAcceptDrops(responsible);
}

// The point (0, 0) is the "no point" that mouseExited sends, so any x or y of exactly 0 gives -1.
// Only the current page's rectangles are searched, and the first one that contains the point wins.
int ZVCandTextView::pointToCandidateIdx(JXPoint point) const {
  if (point.x == 0 || point.y == 0) return -1;
  for (int i = 0; i < m_curPageSize; ++i)
    if (m_candRectArray[size_t(i)].contains(point)) return i;
  return -1;
}

// The answer is cached per place in m_candCanRemove, where -1 means not asked yet, 1 removable and
// 0 not. With no data source, or a nullopt answer, the place is cached as 0 and is not asked again
// until its flag is back at -1.
bool ZVCandTextView::removableCandiAtIdx(int place) {
  if (place < 0 || place >= m_curPageSize) return false;
  int& flag = m_candCanRemove[size_t(place)];
  if (flag == -1) {
    const std::optional<bool> answer =
        m_dataSource != nullptr ? m_dataSource->canRemoveCandidateAtIndx(place) : std::nullopt;
    flag = answer.value_or(false) ? 1 : 0;
  }
  return flag == 1;
}

// Runs on every move and on exit. Each row goes back to its rectangle, and only a removable
// hovered row is lifted by m_floatOffsetY.
void ZVCandTextView::candiHoverCheckAtPoint(JXPoint point) {
  const int hovered = pointToCandidateIdx(point);
  const bool removable = removableCandiAtIdx(hovered);
  for (int i = 0; i < m_curPageSize; ++i) {
    JXRect rect = m_candRectArray[size_t(i)];
    if (i == hovered && removable) {
      // The view grows once so that the raised row stays inside; it grows
      // upward, keeping its bottom edge.
      if (std::abs(double(height()) - m_layoutRect.height) < 0.5) {
        const int grow = int(std::ceil(m_floatOffsetY));
        setGeometry(x(), y() - grow, width(), height() + grow);
      }
      rect.y += m_floatOffsetY;
    }
    if (ZVTextLayer* row = m_candLayers[size_t(i)]) row->setFrame(rect, moveDuration(kDefaultMoveDuration));
  }
  // Hover tips apply only with fetch-more style 0; style 1 opens them on click in mouseUp. The tip
  // changes only when the hovered place differs from the marked one: the old tip is closed, then
  // one opens if the new place carries the emoji or contact mark.
  if (m_fetchMoreActionStyle == 0 && hovered != m_onMarkedIdx) {
    if (m_onMarkedIdx >= 0) markAreaOut();
    if (hovered >= 0 && (hovered == m_emojiMarkIdx || hovered == m_addressMarkIdx)) markAreaIn(hovered);
  }
}

void ZVCandTextView::markAreaIn(int place) {
  m_onMarkedIdx = place;
  showCandiTip(place);
}

void ZVCandTextView::markAreaOut() {
  // Passes the place before clearing it, so the delegate closes the tip that markAreaIn opened.
  if (m_delegate != nullptr) m_delegate->closeCandidateTipsAtIndex(m_onMarkedIdx);
  m_onMarkedIdx = -1;
}

void ZVCandTextView::showCandiTip(int place) {
  if (m_delegate == nullptr || place < 0 || place >= kMaxRows) return;
  const ZVTextLayer* row = m_candLayers[size_t(place)];
  if (row == nullptr) return;
  const ZVAttributedString& text = row->string();
  // The tip skips the first two characters (the "1." number). A row at x = 10 with a 12-point
  // number and 60-point text gives a tip area from x = 22, 48 wide.
  const double lead = text.prefix(2).size().width;
  const JXRect rowRect = m_candRectArray[size_t(place)];
  const JXRect local{rowRect.x + lead, rowRect.y, text.size().width - lead, rowRect.height};
  // The area is converted back to Qt's top-down frame with the same baseline shift as viewPoint,
  // then taken to global and to screen coordinates for the delegate.
  const QRectF qtLocal = JXToQt(local, double(height()) - m_layerBaseline);
  const QRectF global(mapToGlobal(qtLocal.topLeft()), qtLocal.size());
  m_delegate->showCandidateTips(JXScreens::fromQt(global), place);
}

ZVTextLayer* ZVCandTextView::updateDraggedCandLayer(JXPoint point) {
  m_draggedLayerIdx = pointToCandidateIdx(point);
  // A place of -1 or a non-removable row leaves no dragged row; the array is read only after the
  // removable check has bounded the place.
  m_draggedLayer = removableCandiAtIdx(m_draggedLayerIdx) ? m_candLayers[size_t(m_draggedLayerIdx)].data() : nullptr;
  return m_draggedLayer;
}

// Walks every widget child of the parent, the view itself included, so a drop anywhere on the
// candidate window's parts counts as inside. With no parent, every drop is out.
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
  // A full-view canvas, at least 1 by 1 pixel, is used at the screen's pixel ratio. Only the row's
  // text is painted, with a soft black shadow, so the rest stays transparent.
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
  if (!m_mouseResponsible) return false;
  const int place = pointToCandidateIdx(point);
  // Pressing a removable row tells the delegate first; draggingEnded later confirms the deletion
  // through submitDeleteWord. The press still returns false.
  if (removableCandiAtIdx(place) && m_delegate != nullptr) m_delegate->prepareDeleteWordAtIndex(place);
  return false;
}

bool ZVCandTextView::mouseUp(JXPoint point) {
  if (!m_mouseResponsible) return false;
  if (m_fetchMoreActionStyle == 1) {
    // With style 1, a click inside a mark's rectangle (0 emoji, 1 contact) opens that mark's tip
    // instead of choosing the row.
    if (m_emojiMarkIdx >= 0 && m_fetchMoreMarkRect[0].contains(point)) {
      showCandiTip(m_emojiMarkIdx);
      return true;
    }
    if (m_addressMarkIdx >= 0 && m_fetchMoreMarkRect[1].contains(point)) {
      showCandiTip(m_addressMarkIdx);
      return true;
    }
  }
  const int place = pointToCandidateIdx(point);
  if (place < 0) return false;
  // The delegate gets the index in the whole list: start 18 plus place 2 selects candidate 20.
  if (m_delegate != nullptr) m_delegate->selecteCandidateAtIndex(m_startIndex + place);
  return true;
}

void ZVCandTextView::mouseMoved(JXPoint point) {
  if (m_mouseResponsible) candiHoverCheckAtPoint(point);
}

void ZVCandTextView::mouseExited() {
  // (0, 0) matches no row, so every row drops back and an open hover tip closes.
  if (m_mouseResponsible) candiHoverCheckAtPoint({0, 0});
}

void ZVCandTextView::mouseDragged(JXPoint point) {
  if (!m_mouseResponsible) return;
  // The level is saved before it is raised, so draggingEnded can restore it.
  m_windowLevel = windowLevel();
  ZVTextLayer* row = updateDraggedCandLayer(point);
  if (row == nullptr) return;
  setWindowLevel(JXWindowLevel::kFloating);
  const QImage image = dragImage(*row);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  auto data = std::make_unique<QMimeData>();
  // The row's image travels under the private type, the only type the drag events below accept.
  data->setData(QString::fromLatin1(kDraggedType), png);
  // The row fades while it is dragged and returns to full opacity afterwards. The QPointer guards
  // against the row being destroyed before then.
  row->setOpacity(0.3);
  const QPointer<ZVTextLayer> dragged(row);
  const JXPoint drop = ZVCandDragSession::current().runDrag(*this, std::move(data), image, row->frame().origin());
  // The deletion may take the view away with its window.
  const QPointer<ZVCandTextView> self(this);
  draggingEnded(drop);
  if (!self) return;
  if (dragged) dragged->setOpacity(1.0);
  m_draggedLayer = nullptr;
  m_draggedLayerIdx = -1;
}

void ZVCandTextView::draggingEnded(JXPoint windowPoint) {
  // The level is restored for every drop, inside or out; only a drop outside the window's parts
  // deletes.
  setWindowLevel(m_windowLevel);
  if (!isDragOut(windowPoint)) return;
  // The window's bottom-left corner in screen coordinates.
  const QWidget* win = window();
  const JXPoint origin = JXScreens::fromQt(QRectF(win->mapToGlobal(QPointF(0, 0)), QSizeF(win->size()))).origin();
  // The poof is shown at the drop point in screen coordinates, sized twice the font: a 14-point
  // font gives 28 by 28.
  const double size = 2 * fontSize();
  ZVCandDragSession::current().showPoof({origin.x + windowPoint.x, origin.y + windowPoint.y}, {size, size});
  if (m_delegate != nullptr) m_delegate->submitDeleteWord();
}

// ---- Qt's events

void ZVCandTextView::mousePressEvent(QMouseEvent* event) {
  mouseDown(viewPoint(event->position()));
  // Taken in any case, so that the drag and the release come here.
  event->setAccepted(m_mouseResponsible);
}

void ZVCandTextView::mouseReleaseEvent(QMouseEvent* event) {
  // An event that mouseUp did not take stays unaccepted and goes on to the parent.
  event->setAccepted(mouseUp(viewPoint(event->position())));
}

void ZVCandTextView::mouseMoveEvent(QMouseEvent* event) {
  // Moves with the left button held take the drag path; all other moves only hover.
  if (event->buttons() & Qt::LeftButton)
    mouseDragged(viewPoint(event->position()));
  else
    mouseMoved(viewPoint(event->position()));
  event->setAccepted(m_mouseResponsible);
}

void ZVCandTextView::leaveEvent(QEvent* event) {
  mouseExited();
  ZVShadowView::leaveEvent(event);
}

void ZVCandTextView::dragEnterEvent(QDragEnterEvent* event) {
  if (m_mouseResponsible && event->mimeData()->hasFormat(QString::fromLatin1(kDraggedType)))
    event->acceptProposedAction();
  else
    event->ignore();
}

void ZVCandTextView::dragMoveEvent(QDragMoveEvent* event) {
  if (m_mouseResponsible && event->mimeData()->hasFormat(QString::fromLatin1(kDraggedType)))
    event->acceptProposedAction();
  else
    event->ignore();
}

void ZVCandTextView::dropEvent(QDropEvent* event) {
  // A row dropped back on the rows is kept: accepting ends the drag here.
  if (m_mouseResponsible && event->mimeData()->hasFormat(QString::fromLatin1(kDraggedType)))
    event->acceptProposedAction();
  else
    event->ignore();
}
