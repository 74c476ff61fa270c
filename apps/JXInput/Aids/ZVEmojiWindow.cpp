/*
 * Shows a popup of emoji alternatives next to the caret. ZVEmojiWindow places an overlay window
 * below the caret, or above it when there is too little room, and hands the alternatives to
 * ZVEmojiView. The view lays them out as ZVEmojiShowView cells in rows of kNumber, with a
 * ZVEmojiStatusView strip for the hovered emoji's words, and a "more" area when the panel plug-in
 * exists. Hovering updates the strip, and a release on a cell or on "more" posts a commit notice.
 * Leaving the view starts a delayed close that coming back cancels.
 */
#include "ZVEmojiWindow.h"

#include "ZVEmojiUtil.h"
#include "apps/JXInput/core/ZVEmojiSearch.h"
#include "common/ZVSharedNames.h"
#include "platform/JXNotificationCenter.h"
#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXFonts.h"
#include "platform/draw/JXImages.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/window/JXWindowLevel.h"
#include "ui/draw/ZVDrawingUtils.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

std::vector<JXScreenInfo> screens() { return JXScreens::all(); }

// The system font at 20 points, with the colour emoji font first: the
// system font here has plain outlines for some emoji, which would
// otherwise win over the colour ones.
QFont cellFont() {
  // The emoji family is listed before the system family, so colour glyphs win for the emoji
  // themselves.
  QFont font = JXSystemFont(20);
  font.setFamilies({QString::fromLatin1(kJXEmojiFamily), JXSystemFontFamily()});
  return font;
}

// The words of an emoji joined by "，"; with `firstOnly`, the first word.
// Empty when it has none.
QString joinedWords(const QString& emoji, bool firstOnly) {
  // The search's word list may be null or empty; both give an empty string.
  const QStringList* words = ZVEmojiSearch::sharedInstance().searchByEmoji(emoji);
  if (words == nullptr || words->isEmpty()) return {};
  if (firstOnly) return words->first();
  return words->join(QStringLiteral("，"));
}

// Places a child given its frame in the parent's coordinates (y up).
void placeChild(QWidget* child, const JXRect& frame, double parentHeight) {
  // JXToQt converts to Qt's top-down rows, and toAlignedRect rounds outward to whole pixels.
  child->setGeometry(JXToQt(frame, parentHeight).toAlignedRect());
}

}  // namespace

// ---- ZVEmojiShowView ---------------------------------------------------------------

ZVEmojiShowView::ZVEmojiShowView(const QString& emoji, QWidget* parent) : QWidget(parent), m_emoji(emoji) {
  // Cells let mouse events through, so the parent view gets moves and releases and finds the cell
  // from its frames.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The cell's size is measured once from its text, and its frame starts at the origin with that
  // size.
  m_size = JXTextMeasurer::shared().sizeOfString(m_emoji, cellFont());
  m_frame = {0, 0, m_size.width, m_size.height};
}

void ZVEmojiShowView::setFrame(const JXRect& frame, double parentHeight) {
  m_frame = frame;
  placeChild(this, frame, parentHeight);
}

void ZVEmojiShowView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  JXCanvas canvas(painter, height());
  canvas.drawText(m_emoji, {0, 0}, {cellFont(), Qt::black});
}

// ---- ZVEmojiStatusView ---------------------------------------------------------------

ZVEmojiStatusView::ZVEmojiStatusView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZVEmojiStatusView::showInfo(const QString& info) {
  // Unchanged text skips the repaint.
  if (info == m_info) return;
  m_info = info;
  update();
}

void ZVEmojiStatusView::setFrame(const JXRect& frame, double parentHeight) {
  m_frame = frame;
  placeChild(this, frame, parentHeight);
}

void ZVEmojiStatusView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFont font = JXSystemFont(12);
  painter.setFont(font);
  painter.setPen(QColor(145, 145, 145));
  // The text box starts 3 points above the strip's bottom edge.
  const QRectF box(0, -3, m_infoWidth, height());
  // The text is elided to m_infoWidth, which showEmojis sets to the width of the cell area, so it
  // never runs into the "more" area.
  const QString shown = QFontMetricsF(font).elidedText(m_info, Qt::ElideRight, m_infoWidth);
  painter.drawText(box, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, shown);
}

// ---- ZVEmojiView ---------------------------------------------------------------------

ZVEmojiView::ZVEmojiView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  m_status = new ZVEmojiStatusView(this);
  // The strip starts with no width. adjustEmojiShowViews gives it its real frame.
  m_status->setFrame({0, 0, 0, kStatusHeight}, 0);
}

// Cancels a pending close, whose callback captures this view.
ZVEmojiView::~ZVEmojiView() { removeTimer(); }

void ZVEmojiView::setPoint(JXPoint screenPoint) {
  const QWidget* w = window();
  const auto* popup = qobject_cast<const ZVEmojiWindow*>(w);
  const JXRect f = popup != nullptr ? popup->frame() : JXRect{};
  // Converts the screen point into popup coordinates, with y measured down from the popup's top
  // edge. It is 0 when the popup hangs below the anchor. For example, with frame {100, 500, 200,
  // 80} and anchor (150, 500), m_point is (50, 80), so the popup sits above and the arrow points
  // down.
  m_point = {screenPoint.x - f.x, f.y + f.height - screenPoint.y};
  m_isAngleDown = m_point.y != 0;
  adjustEmojiShowViews();
}

void ZVEmojiView::showInfo(const QString& info) { m_status->showInfo(info); }

JXSize ZVEmojiView::showEmojis(const QString& info) {
  // Each cell overwrites the step size, so the last cell's size sets the grid for all of them.
  m_emojiW = m_emojiH = 0;
  for (const QString& emoji : m_emojiArray) {
    auto* cell = new ZVEmojiShowView(emoji, this);
    cell->show();
    m_cells.push_back(cell);
    m_emojiW = cell->size().width;
    m_emojiH = cell->size().height;
  }
  m_status->showInfo(info);

  const int n = static_cast<int>(m_cells.size());
  // Rows round up. Up to kNumber cells make one row exactly n cells wide, and more cells fill all
  // kNumber columns.
  const int rows = static_cast<int>(std::ceil(static_cast<double>(n) / kNumber));
  const int columns = rows < 2 ? n : kNumber;
  // n cells have n - 1 gaps, hence the one offset subtracted.
  double width = (m_emojiW + kCardOffset.x) * columns - kCardOffset.x;
  double height = (m_emojiH + kCardOffset.y) * rows - kCardOffset.y;
  const JXPoint m = margin();
  width += 2 * m.x;
  // The height adds the arrow band and the status strip below the cells.
  height += 2 * m.y + kTransHeight + kStatusHeight;
  m_status->setInfoWidth(width);
  m_emojiShowWidth = width;
  // The "more" area exists only when the plug-in loads, and it adds kMoreWidth to the right of the
  // cells.
  m_hasMore = ZVEmojiUtil::getEmojiPanelBundle() != nullptr;
  if (m_hasMore) width += kMoreWidth;
  // Cleared here; paintEvent computes it again, so it stays empty until the first paint.
  m_emojiMoreRect = {};
  m_totalSize = {width, height};
  return m_totalSize;
}

void ZVEmojiView::adjustEmojiShowViews() {
  if (m_cells.empty()) return;
  const double h = m_totalSize.height;
  const JXPoint m = margin();
  double x = m.x;
  // The first row goes at the top, below the top margin, and below the arrow band too when the
  // arrow is on top.
  double y = h - m_emojiH - m.y - (m_isAngleDown ? 0 : kTransHeight);
  int inRow = 0;
  for (ZVEmojiShowView* cell : m_cells) {
    cell->setFrame({x, y, cell->size().width, cell->size().height}, h);
    x += cell->size().width + kCardOffset.x;
    // Wraps after kNumber cells to the next row down.
    if (++inRow == kNumber) {
      inRow = 0;
      x = m.x;
      y -= m_emojiH + kCardOffset.y;
    }
  }
  // The strip sits at the bottom of the bubble, above the arrow band when the arrow is below. It
  // keeps its x.
  m_status->setFrame({m_status->frame().x, m_isAngleDown ? kTransHeight : 0, m_totalSize.width, kStatusHeight}, h);
}

void ZVEmojiView::reset() {
  // Deleting a child widget also detaches it from this view.
  for (ZVEmojiShowView* cell : m_cells) delete cell;
  m_cells.clear();
}

void ZVEmojiView::startClose() {
  removeTimer();
  // Only one close is pending at a time. The callback clears m_timer before closing so that
  // removeTimer does not cancel a timer that has already fired.
  m_timer = JXScheduler::main().schedule(kCloseDelay, [this] {
    m_timer = 0;
    tryClose();
  });
}

void ZVEmojiView::tryClose() {
  // A cursor that came back in the meantime keeps the popup open.
  if (!m_isCursorIn) close();
}

void ZVEmojiView::close() {
  // The popup's orderOut also frees the cells. Any other window is only hidden.
  if (auto* popup = qobject_cast<ZVEmojiWindow*>(window()))
    popup->orderOut();
  else
    window()->hide();
}

void ZVEmojiView::removeTimer() {
  if (m_timer != 0) JXScheduler::main().cancel(m_timer);
  m_timer = 0;
}

void ZVEmojiView::mouseEnteredAt() {
  m_isCursorIn = true;
  m_closeImmediately = false;
  removeTimer();
}

void ZVEmojiView::mouseExitedAt() {
  m_isCursorIn = false;
  // A close requested as immediate skips the delayed close for the one leave it causes, then the
  // flag is cleared.
  if (m_closeImmediately)
    m_closeImmediately = false;
  else
    startClose();
}

ZVEmojiShowView* ZVEmojiView::viewUnderPoint(JXPoint location) const {
  // The first cell whose frame holds the point wins. Frames are in the coordinates given to
  // setFrame.
  for (ZVEmojiShowView* cell : m_cells)
    if (cell->frame().contains(location)) return cell;
  return nullptr;
}

void ZVEmojiView::mouseMovedAt(JXPoint location) {
  const ZVEmojiShowView* cell = viewUnderPoint(location);
  if (cell == nullptr) return;
  // With a single alternative only its first word is shown; otherwise all its words are joined.
  m_status->showInfo(joinedWords(cell->emoji(), m_emojiArray.size() == 1));
  update();
}

void ZVEmojiView::mouseUpAt(JXPoint location) {
  QString emoji;
  // A release on a cell commits that emoji, a release on "more" posts an empty emoji, and anywhere
  // else nothing is posted.
  if (const ZVEmojiShowView* cell = viewUnderPoint(location))
    emoji = cell->emoji();
  else if (!isClickedMore(location))
    return;
  JXNotificationCenter::defaultCenter().post({zvnotice::kCommitEmoji, QString(), {{zvnoticekey::kCommitEmoji, emoji}}});
}

namespace {

QImage arrowImage() { return ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("emoji_window_arrow")); }

}  // namespace

JXRect ZVEmojiView::bubbleRect() const {
  // Before showEmojis the total size is zero, so the widget's own size stands in.
  const double w = m_totalSize.width > 0 ? m_totalSize.width : width();
  const double h = m_totalSize.height > 0 ? m_totalSize.height : height();
  // The bubble leaves out the arrow band: it starts above the band when the arrow is below, and
  // stops short of it otherwise.
  return {0, m_isAngleDown ? kTransHeight : 0, w, h - kTransHeight};
}

JXRect ZVEmojiView::arrowRect() const {
  const QImage arrow = arrowImage();
  if (arrow.isNull()) return {};
  const JXRect bubble = bubbleRect();
  const JXSize a = JXImagePointSize(arrow);
  double x = m_point.x - a.width / 2;
  // The arrow is centred on the anchor but kept kAngleMinOffset from either bubble edge. For
  // example, an anchor at x 5 with a 12-point arrow gives -1, which is raised to kAngleMinOffset.
  if (x < kAngleMinOffset) x = kAngleMinOffset;
  if (x > bubble.width - a.width - kAngleMinOffset) x = bubble.width - a.width - kAngleMinOffset;
  // The arrow overlaps the bubble by one point.
  const double y = m_isAngleDown ? kTransHeight - a.height + 1 : bubble.height - 1;
  return {x, y, a.width, a.height};
}

QPainterPath ZVEmojiView::outline() const {
  const double h = m_totalSize.height > 0 ? m_totalSize.height : height();
  QPainterPath path;
  // A rounded bubble of radius 5 in Qt coordinates. The window uses this path as its outline.
  path.addRoundedRect(JXToQt(bubbleRect(), h), 5, 5);
  const JXRect a = arrowRect();
  if (!a.isEmpty()) {
    // The triangle, its tip towards the caret.
    QPainterPath arrow;
    const QRectF r = JXToQt(a, h);
    if (m_isAngleDown) {
      arrow.moveTo(r.left(), r.top());
      arrow.lineTo(r.right(), r.top());
      arrow.lineTo(r.center().x(), r.bottom());
    } else {
      arrow.moveTo(r.left(), r.bottom());
      arrow.lineTo(r.right(), r.bottom());
      arrow.lineTo(r.center().x(), r.top());
    }
    arrow.closeSubpath();
    // The union makes bubble and arrow one shape, so the window outline has no seam.
    path = path.united(arrow);
  }
  return path;
}

void ZVEmojiView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The popup's own size, which may hold fractions of a point (the cells'
  // size comes from the font); the widget is that size rounded up.
  const double w = m_totalSize.width > 0 ? m_totalSize.width : width();
  const double h = m_totalSize.height > 0 ? m_totalSize.height : height();
  JXCanvas canvas(painter, h);
  const JXRect bubble = bubbleRect();
  // The background image is built to the bubble's size on each paint.
  canvas.drawImage(ZVEmojiUtil::getBGImageWithSize(bubble.size()), bubble);

  const QImage arrow = arrowImage();
  if (!arrow.isNull()) {
    // The image points up; below the bubble it is turned over.
    canvas.drawImage(m_isAngleDown ? arrow.mirrored(false, true) : arrow, arrowRect());
  }

  if (m_hasMore) {
    QPainterPath line;
    // The half point puts the 1-point line on a pixel centre, which keeps it sharp.
    const double lx = std::round(m_emojiShowWidth) + 0.5;
    line.moveTo(lx, bubble.y + 10);
    line.lineTo(lx, bubble.maxY() - 10);
    canvas.strokePath(line, QColor(225, 225, 225), 1);
    // Computed on each paint, so isClickedMore depends on the popup having been painted at least
    // once.
    m_emojiMoreRect = {m_emojiShowWidth, bubble.y, w - m_emojiShowWidth, bubble.height};
    const QImage more = ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("emoji_more_normal"));
    if (!more.isNull()) {
      const JXSize s = JXImagePointSize(more);
      // The icon is centred in the area and rounded to whole points.
      const double mx = m_emojiMoreRect.x + std::round((m_emojiMoreRect.width - s.width) / 2);
      const double my = m_emojiMoreRect.y + std::round((m_emojiMoreRect.height - s.height) / 2);
      canvas.drawImage(more, {mx, my, s.width, s.height});
    }
  }
}

void ZVEmojiView::enterEvent(QEnterEvent*) { mouseEnteredAt(); }
void ZVEmojiView::leaveEvent(QEvent*) { mouseExitedAt(); }
void ZVEmojiView::mouseMoveEvent(QMouseEvent* event) { mouseMovedAt(toView(event->position())); }
// Presses do nothing; picks happen on release.
void ZVEmojiView::mousePressEvent(QMouseEvent*) {}
void ZVEmojiView::mouseReleaseEvent(QMouseEvent* event) { mouseUpAt(toView(event->position())); }

// ---- ZVEmojiWindow --------------------------------------------------------------------

ZVEmojiWindow* ZVEmojiWindow::sharedInstance() {
  // Windows need a QApplication; without one there is none.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  // Built on the first call with a QApplication and reused after that.
  static ZVEmojiWindow* const shared = new ZVEmojiWindow;  // never destroyed
  return shared;
}

ZVEmojiWindow::ZVEmojiWindow() : JXOverlayWindow(JXWindowLevel::kInputMethod) { m_emojiView = new ZVEmojiView(this); }

void ZVEmojiWindow::showAtRect(const JXRect& caret, const QStringList& emoji) {
  m_emojiView->removeTimer();
  // The first entry is the original and the rest are alternatives, so at least one alternative is
  // needed.
  if (emoji.size() < 2) return;
  // When the popup is already showing, only the strip goes back to the original's words. Cells and
  // placement stay as they are.
  if (isOrderedFront()) {
    m_emojiView->showInfo(m_originInfo);
    m_emojiView->update();
    return;
  }
  m_originEmoji = emoji.first();
  // Two entries mean a single alternative, so only the original's first word is shown.
  m_originInfo = joinedWords(m_originEmoji, emoji.size() == 2);
  const QStringList rest = emoji.mid(1);

  m_emojiView->reset();
  m_emojiView->setEmojiArray(rest);
  const JXSize size = m_emojiView->showEmojis(m_originInfo);

  // Reset here because calcRectAtPoint may set it while it places the popup.
  m_isAngleDown = false;
  JXPoint anchor{caret.x + caret.width * 0.5, caret.y};
  JXRect frame = calcRectAtPoint(anchor, size);
  if (m_isAngleDown) {
    // When there is no room below, the popup is placed again, anchored at the caret's top edge.
    anchor = {anchor.x, caret.y + caret.height};
    frame = calcRectAtPoint(anchor, size);
  }
  setFrame(frame);
  // The widget is rounded up to whole points, while painting uses the exact size.
  m_emojiView->setGeometry(0, 0, static_cast<int>(std::ceil(frame.width)), static_cast<int>(std::ceil(frame.height)));
  // This must follow setFrame, because setPoint reads the window frame.
  m_emojiView->setPoint(anchor);
  // The outline is taken after setPoint, because the arrow depends on m_point and m_isAngleDown.
  setOutline(m_emojiView->outline());
  m_emojiView->update();
  orderFront();
}

JXRect ZVEmojiWindow::calcRectAtPoint(JXPoint p, JXSize size) {
  const std::vector<JXScreenInfo> all = screens();
  // The first screen is the default. With several screens, the one holding the point is used when
  // there is one.
  JXRect s = all.empty() ? JXRect{} : all.front().frame;
  if (all.size() > 1)
    if (const JXScreenInfo* holding = JXScreens::screenContaining(p, all)) s = holding->frame;
  const double w = size.width, h = size.height;
  // These are the anchor bounds that fit a centred popup across the screen, plus the room below
  // needed to hang under the point.
  const double minX = s.x + w / 2, maxX = s.x + s.width - w / 2;
  const double minY = s.y + h, maxY = s.y + s.height;
  double x = p.x - w / 2;
  const bool inside = p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
  // Out of bounds, the popup is pinned to the screen edge. For example, with a screen at x 0 that
  // is 1000 wide and a popup 200 wide, an anchor at 50 gives x 0.
  if (!inside) {
    if (p.x < minX)
      x = s.x;
    else if (p.x > maxX)
      x = s.x + s.width - w;
    // Only a lack of room below flips the popup above the point. The x clamp applies either way.
    if (p.y < minY) m_isAngleDown = true;
  }
  return {x, m_isAngleDown ? p.y : p.y - h, w, h};
}

void ZVEmojiWindow::closeEmojiWindow(bool immediately) {
  if (immediately) {
    // Set first so that the leave event caused by hiding does not schedule a delayed close.
    m_emojiView->setCloseImmediately(true);
    m_emojiView->close();
  } else {
    m_emojiView->startClose();
  }
}

void ZVEmojiWindow::orderOut() {
  // The cells are freed whenever the popup is hidden, so each showing builds them again.
  m_emojiView->reset();
  JXOverlayWindow::orderOut();
}
