#include "ZVEmojiWindow.h"

#include "JXCanvas.h"
#include "JXFonts.h"
#include "JXImages.h"
#include "JXNotificationCenter.h"
#include "JXTextMeasurer.h"
#include "JXWindowLevel.h"
#include "ZVDrawingUtils.h"
#include "ZVEmojiSearch.h"
#include "ZVEmojiUtil.h"
#include "ZVSharedNames.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <mutex>

namespace {

std::optional<std::vector<JXScreenInfo>> g_testScreens;

std::vector<JXScreenInfo> screens() { return g_testScreens ? *g_testScreens : JXScreens::all(); }

// The system font at 20 points, with the colour emoji font first: the
// system font here has plain outlines for some emoji, which would
// otherwise win over the colour ones.
QFont cellFont() {
  QFont font = JXSystemFont(20);
  font.setFamilies({QString::fromLatin1(kJXEmojiFamily), JXSystemFontFamily()});
  return font;
}

// The words of an emoji joined by "，"; with `firstOnly`, the first word.
// Empty when it has none.
QString joinedWords(const QString& emoji, bool firstOnly) {
  const QStringList* words = ZVEmojiSearch::sharedInstance().searchByEmoji(emoji);
  if (words == nullptr || words->isEmpty()) return {};
  if (firstOnly) return words->first();
  return words->join(QStringLiteral("，"));
}

// Places a child given its frame in the parent's coordinates (y up).
void placeChild(QWidget* child, const JXRect& frame, double parentHeight) {
  child->setGeometry(JXToQt(frame, parentHeight).toAlignedRect());
}

}  // namespace

// ---- ZVEmojiShowView ---------------------------------------------------------------

ZVEmojiShowView::ZVEmojiShowView(const QString& emoji, QWidget* parent) : QWidget(parent), emoji_(emoji) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  size_ = JXTextMeasurer::shared().sizeOfString(emoji_, cellFont());
  frame_ = {0, 0, size_.width, size_.height};
}

void ZVEmojiShowView::setFrame(const JXRect& frame, double parentHeight) {
  frame_ = frame;
  placeChild(this, frame, parentHeight);
}

void ZVEmojiShowView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  JXCanvas canvas(painter, height());
  canvas.drawText(emoji_, {0, 0}, {cellFont(), Qt::black});
}

// ---- ZVEmojiStatusView ---------------------------------------------------------------

ZVEmojiStatusView::ZVEmojiStatusView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZVEmojiStatusView::showInfo(const QString& info) {
  if (info == info_) return;
  info_ = info;
  update();
}

void ZVEmojiStatusView::setFrame(const JXRect& frame, double parentHeight) {
  frame_ = frame;
  placeChild(this, frame, parentHeight);
}

void ZVEmojiStatusView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFont font = JXSystemFont(12);
  painter.setFont(font);
  painter.setPen(QColor(145, 145, 145));
  // The text box starts 3 points above the strip's bottom edge.
  const QRectF box(0, -3, infoWidth_, height());
  const QString shown = QFontMetricsF(font).elidedText(info_, Qt::ElideRight, infoWidth_);
  painter.drawText(box, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, shown);
}

// ---- ZVEmojiView ---------------------------------------------------------------------

ZVEmojiView::ZVEmojiView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  status_ = new ZVEmojiStatusView(this);
  status_->setFrame({0, 0, 0, kStatusHeight}, 0);
}

ZVEmojiView::~ZVEmojiView() { removeTimer(); }

void ZVEmojiView::setPoint(JXPoint screenPoint) {
  const QWidget* w = window();
  const auto* popup = qobject_cast<const ZVEmojiWindow*>(w);
  const JXRect f = popup != nullptr ? popup->frame() : JXRect{};
  point_ = {screenPoint.x - f.x, f.y + f.height - screenPoint.y};
  isAngleDown_ = point_.y != 0;
  adjustEmojiShowViews();
}

void ZVEmojiView::showInfo(const QString& info) { status_->showInfo(info); }

JXSize ZVEmojiView::showEmojis(const QString& info) {
  emojiW_ = emojiH_ = 0;
  for (const QString& emoji : emojiArray_) {
    auto* cell = new ZVEmojiShowView(emoji, this);
    cell->show();
    cells_.push_back(cell);
    emojiW_ = cell->size().width;
    emojiH_ = cell->size().height;
  }
  status_->showInfo(info);

  const int n = static_cast<int>(cells_.size());
  const int rows = static_cast<int>(std::ceil(static_cast<double>(n) / kNumber));
  const int columns = rows < 2 ? n : kNumber;
  double width = (emojiW_ + kCardOffset.x) * columns - kCardOffset.x;
  double height = (emojiH_ + kCardOffset.y) * rows - kCardOffset.y;
  const JXPoint m = margin();
  width += 2 * m.x;
  height += 2 * m.y + kTransHeight + kStatusHeight;
  status_->setInfoWidth(width);
  emojiShowWidth_ = width;
  hasMore_ = ZVEmojiUtil::getEmojiPanelBundle() != nullptr;
  if (hasMore_) width += kMoreWidth;
  emojiMoreRect_ = {};
  totalSize_ = {width, height};
  return totalSize_;
}

void ZVEmojiView::adjustEmojiShowViews() {
  if (cells_.empty()) return;
  const double h = totalSize_.height;
  const JXPoint m = margin();
  double x = m.x;
  double y = h - emojiH_ - m.y - (isAngleDown_ ? 0 : kTransHeight);
  int inRow = 0;
  for (ZVEmojiShowView* cell : cells_) {
    cell->setFrame({x, y, cell->size().width, cell->size().height}, h);
    x += cell->size().width + kCardOffset.x;
    if (++inRow == kNumber) {
      inRow = 0;
      x = m.x;
      y -= emojiH_ + kCardOffset.y;
    }
  }
  status_->setFrame({status_->frame().x, isAngleDown_ ? kTransHeight : 0, totalSize_.width, kStatusHeight}, h);
}

void ZVEmojiView::reset() {
  for (ZVEmojiShowView* cell : cells_) delete cell;
  cells_.clear();
}

void ZVEmojiView::startClose() {
  removeTimer();
  timer_ = JXScheduler::main().schedule(kCloseDelay, [this] {
    timer_ = 0;
    tryClose();
  });
}

void ZVEmojiView::tryClose() {
  if (!isCursorIn_) close();
}

void ZVEmojiView::close() {
  if (auto* popup = qobject_cast<ZVEmojiWindow*>(window()))
    popup->orderOut();
  else
    window()->hide();
}

void ZVEmojiView::removeTimer() {
  if (timer_ != 0) JXScheduler::main().cancel(timer_);
  timer_ = 0;
}

void ZVEmojiView::mouseEnteredAt() {
  isCursorIn_ = true;
  closeImmediately_ = false;
  removeTimer();
}

void ZVEmojiView::mouseExitedAt() {
  isCursorIn_ = false;
  if (closeImmediately_)
    closeImmediately_ = false;
  else
    startClose();
}

ZVEmojiShowView* ZVEmojiView::viewUnderPoint(JXPoint location) const {
  for (ZVEmojiShowView* cell : cells_)
    if (cell->frame().contains(location)) return cell;
  return nullptr;
}

void ZVEmojiView::mouseMovedAt(JXPoint location) {
  const ZVEmojiShowView* cell = viewUnderPoint(location);
  if (cell == nullptr) return;
  status_->showInfo(joinedWords(cell->emoji(), emojiArray_.size() == 1));
  update();
}

void ZVEmojiView::mouseUpAt(JXPoint location) {
  QString emoji;
  if (const ZVEmojiShowView* cell = viewUnderPoint(location))
    emoji = cell->emoji();
  else if (!isClickedMore(location))
    return;
  JXNotificationCenter::defaultCenter().post(
      {zvnotice::kCommitEmoji, QString(), {{QStringLiteral("kZVCommitEmojiKey"), emoji}}});
}

namespace {

QImage arrowImage() { return ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("emoji_window_arrow")); }

}  // namespace

JXRect ZVEmojiView::bubbleRect() const {
  const double w = totalSize_.width > 0 ? totalSize_.width : width();
  const double h = totalSize_.height > 0 ? totalSize_.height : height();
  return {0, isAngleDown_ ? kTransHeight : 0, w, h - kTransHeight};
}

JXRect ZVEmojiView::arrowRect() const {
  const QImage arrow = arrowImage();
  if (arrow.isNull()) return {};
  const JXRect bubble = bubbleRect();
  const JXSize a = JXImagePointSize(arrow);
  double x = point_.x - a.width / 2;
  if (x < kAngleMinOffset) x = kAngleMinOffset;
  if (x > bubble.width - a.width - kAngleMinOffset) x = bubble.width - a.width - kAngleMinOffset;
  // The arrow overlaps the bubble by one point.
  const double y = isAngleDown_ ? kTransHeight - a.height + 1 : bubble.height - 1;
  return {x, y, a.width, a.height};
}

QPainterPath ZVEmojiView::outline() const {
  const double h = totalSize_.height > 0 ? totalSize_.height : height();
  QPainterPath path;
  path.addRoundedRect(JXToQt(bubbleRect(), h), 5, 5);
  const JXRect a = arrowRect();
  if (!a.isEmpty()) {
    // The triangle, its tip towards the caret.
    QPainterPath arrow;
    const QRectF r = JXToQt(a, h);
    if (isAngleDown_) {
      arrow.moveTo(r.left(), r.top());
      arrow.lineTo(r.right(), r.top());
      arrow.lineTo(r.center().x(), r.bottom());
    } else {
      arrow.moveTo(r.left(), r.bottom());
      arrow.lineTo(r.right(), r.bottom());
      arrow.lineTo(r.center().x(), r.top());
    }
    arrow.closeSubpath();
    path = path.united(arrow);
  }
  return path;
}

void ZVEmojiView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The popup's own size, which may hold fractions of a point (the cells'
  // size comes from the font); the widget is that size rounded up.
  const double w = totalSize_.width > 0 ? totalSize_.width : width();
  const double h = totalSize_.height > 0 ? totalSize_.height : height();
  JXCanvas canvas(painter, h);
  const JXRect bubble = bubbleRect();
  canvas.drawImage(ZVEmojiUtil::getBGImageWithSize(bubble.size()), bubble);

  const QImage arrow = arrowImage();
  if (!arrow.isNull()) {
    // The image points up; below the bubble it is turned over.
    canvas.drawImage(isAngleDown_ ? arrow.mirrored(false, true) : arrow, arrowRect());
  }

  if (hasMore_) {
    QPainterPath line;
    const double lx = std::round(emojiShowWidth_) + 0.5;
    line.moveTo(lx, bubble.y + 10);
    line.lineTo(lx, bubble.maxY() - 10);
    canvas.strokePath(line, QColor(225, 225, 225), 1);
    emojiMoreRect_ = {emojiShowWidth_, bubble.y, w - emojiShowWidth_, bubble.height};
    const QImage more = ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("emoji_more_normal"));
    if (!more.isNull()) {
      const JXSize s = JXImagePointSize(more);
      const double mx = emojiMoreRect_.x + std::round((emojiMoreRect_.width - s.width) / 2);
      const double my = emojiMoreRect_.y + std::round((emojiMoreRect_.height - s.height) / 2);
      canvas.drawImage(more, {mx, my, s.width, s.height});
    }
  }
}

void ZVEmojiView::enterEvent(QEnterEvent*) { mouseEnteredAt(); }
void ZVEmojiView::leaveEvent(QEvent*) { mouseExitedAt(); }
void ZVEmojiView::mouseMoveEvent(QMouseEvent* event) { mouseMovedAt(toView(event->position())); }
void ZVEmojiView::mousePressEvent(QMouseEvent*) {}
void ZVEmojiView::mouseReleaseEvent(QMouseEvent* event) { mouseUpAt(toView(event->position())); }

// ---- ZVEmojiWindow --------------------------------------------------------------------

ZVEmojiWindow* ZVEmojiWindow::sharedInstance() {
  static std::mutex lock;
  static ZVEmojiWindow* shared = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  if (shared == nullptr && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    shared = new ZVEmojiWindow();  // lives for the process
  return shared;
}

ZVEmojiWindow::ZVEmojiWindow() : JXOverlayWindow(JXWindowLevel::kInputMethod) { emojiView_ = new ZVEmojiView(this); }

void ZVEmojiWindow::setTestScreens(std::optional<std::vector<JXScreenInfo>> screens) {
  g_testScreens = std::move(screens);
}

void ZVEmojiWindow::showAtRect(const JXRect& caret, const QStringList& emoji) {
  emojiView_->removeTimer();
  if (emoji.size() < 2) return;
  if (isOrderedFront()) {
    emojiView_->showInfo(originInfo_);
    emojiView_->update();
    return;
  }
  originEmoji_ = emoji.first();
  originInfo_ = joinedWords(originEmoji_, emoji.size() == 2);
  const QStringList rest = emoji.mid(1);

  emojiView_->reset();
  emojiView_->setEmojiArray(rest);
  const JXSize size = emojiView_->showEmojis(originInfo_);

  isAngleDown_ = false;
  JXPoint anchor{caret.x + caret.width * 0.5, caret.y};
  JXRect frame = calcRectAtPoint(anchor, size);
  if (isAngleDown_) {
    anchor = {anchor.x, caret.y + caret.height};
    frame = calcRectAtPoint(anchor, size);
  }
  setFrame(frame);
  emojiView_->setGeometry(0, 0, static_cast<int>(std::ceil(frame.width)), static_cast<int>(std::ceil(frame.height)));
  emojiView_->setPoint(anchor);
  setOutline(emojiView_->outline());
  emojiView_->update();
  orderFront();
}

JXRect ZVEmojiWindow::calcRectAtPoint(JXPoint p, JXSize size) {
  const std::vector<JXScreenInfo> all = screens();
  JXRect s = all.empty() ? JXRect{} : all.front().frame;
  if (all.size() > 1)
    if (const JXScreenInfo* holding = JXScreens::screenContaining(p, all)) s = holding->frame;
  const double w = size.width, h = size.height;
  const double minX = s.x + w / 2, maxX = s.x + s.width - w / 2;
  const double minY = s.y + h, maxY = s.y + s.height;
  double x = p.x - w / 2;
  const bool inside = p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
  if (!inside) {
    if (p.x < minX)
      x = s.x;
    else if (p.x > maxX)
      x = s.x + s.width - w;
    if (p.y < minY) isAngleDown_ = true;
  }
  return {x, isAngleDown_ ? p.y : p.y - h, w, h};
}

void ZVEmojiWindow::closeEmojiWindow(bool immediately) {
  if (immediately) {
    emojiView_->setCloseImmediately(true);
    emojiView_->close();
  } else {
    emojiView_->startClose();
  }
}

void ZVEmojiWindow::orderOut() {
  emojiView_->reset();
  JXOverlayWindow::orderOut();
}
