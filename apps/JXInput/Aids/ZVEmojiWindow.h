// The emoji popup: a small frameless window at the text caret offering a
// family of emoji as a grid of cells (7 to a row), a status strip with the
// Chinese words of the emoji under the pointer, an arrow pointing at the
// caret and, when the emoji panel plug-in is there, a "more" button that
// opens the panel. A click on a cell posts kZVNotifyCommitEmoji with that
// emoji; "more" posts it with the empty text, which the notification
// listener answers by opening the panel ("emoup3"). The popup closes one
// second after the pointer leaves it (JXScheduler::main()), or when its
// owner asks.
//
// Geometry is in the system's coordinates (bottom left, y up) and, inside
// the view, in the view's (bottom left, y up; JXGeometry.h). Main thread
// only.
#pragma once

#include "platform/window/JXOverlayWindow.h"
#include "platform/window/JXScheduler.h"
#include "platform/window/JXScreens.h"

#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class ZVEmojiStatusView;

// One cell: the emoji in the system font at 20 points; its size is the
// text's.
class ZVEmojiShowView : public QWidget {
 public:
  explicit ZVEmojiShowView(const QString& emoji, QWidget* parent = nullptr);
  const QString& emoji() const { return emoji_; }
  JXSize size() const { return size_; }
  // The frame in the parent view's coordinates.
  const JXRect& frame() const { return frame_; }
  void setFrame(const JXRect& frame, double parentHeight);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString emoji_;
  JXSize size_;
  JXRect frame_;
};

// The status strip: one line in the system font at 12 points, grey 145,
// centred in a box `infoWidth` wide and cut at the tail.
class ZVEmojiStatusView : public QWidget {
 public:
  explicit ZVEmojiStatusView(QWidget* parent = nullptr);
  // Keeps the text and redraws, unless it is the text shown.
  void showInfo(const QString& info);
  const QString& info() const { return info_; }
  double infoWidth() const { return infoWidth_; }
  void setInfoWidth(double width) { infoWidth_ = width; }
  const JXRect& frame() const { return frame_; }
  void setFrame(const JXRect& frame, double parentHeight);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString info_;
  double infoWidth_ = 0;
  JXRect frame_{0, 0, 0, 16};
};

class ZVEmojiView : public QWidget {
 public:
  static constexpr JXPoint kCardOffset{12, 6};
  static constexpr JXPoint kLeftBottomOffset{12, 7};
  static constexpr JXPoint kLeftBottomOffsetSingle{15, 7};
  static constexpr double kTransHeight = 20;
  static constexpr double kAngleMinOffset = 15;
  static constexpr double kStatusHeight = 16;
  static constexpr int kNumber = 7;
  static constexpr double kMoreWidth = 35;
  static constexpr double kCloseDelay = 1.0;

  explicit ZVEmojiView(QWidget* parent = nullptr);
  ~ZVEmojiView() override;

  // The caret point on the screen: kept in the view's terms (x from the
  // left, y down from the top edge) from the window's frame; the arrow is
  // at the bottom when y is not 0. Lays the cells out again.
  void setPoint(JXPoint screenPoint);
  void setIsAngleDown(bool down) { isAngleDown_ = down; }
  void setEmojiArray(const QStringList& emoji) { emojiArray_ = emoji; }
  void showInfo(const QString& info);
  void setCloseImmediately(bool immediately) { closeImmediately_ = immediately; }

  // Makes a cell per emoji, shows `info` and answers the popup's size.
  JXSize showEmojis(const QString& info);
  void adjustEmojiShowViews();
  // Removes every cell.
  void reset();

  // The close timer: startClose arms it (1 second, then tryClose);
  // tryClose closes unless the pointer is inside; close orders the window
  // out.
  void startClose();
  void tryClose();
  void close();
  void removeTimer();

  // Pointer handling, in the view's coordinates.
  void mouseEnteredAt();
  void mouseExitedAt();
  void mouseMovedAt(JXPoint location);
  void mouseUpAt(JXPoint location);
  ZVEmojiShowView* viewUnderPoint(JXPoint location) const;
  bool isClickedMore(JXPoint location) const { return emojiMoreRect_.contains(location); }

  // For the window and the tests.
  const std::vector<ZVEmojiShowView*>& cells() const { return cells_; }
  ZVEmojiStatusView* status() const { return status_; }
  JXSize totalSize() const { return totalSize_; }
  JXSize cellSize() const { return {emojiW_, emojiH_}; }
  double emojiShowWidth() const { return emojiShowWidth_; }
  JXPoint point() const { return point_; }
  bool isAngleDown() const { return isAngleDown_; }
  bool isCursorIn() const { return isCursorIn_; }
  bool closeImmediately() const { return closeImmediately_; }
  bool hasTimer() const { return timer_ != 0; }
  const JXRect& emojiMoreRect() const { return emojiMoreRect_; }
  // The arrow's rectangle for the caret point, kept 15 points from either
  // end (empty without the arrow image); the bubble's rectangle.
  JXRect arrowRect() const;
  JXRect bubbleRect() const;
  // The drawn outline in Qt's coordinates: the bubble and the arrow.
  QPainterPath outline() const;
  // Whether the "more" area is shown (the panel plug-in is there).
  bool hasMore() const { return hasMore_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // A point of Qt's (top left) in the view's coordinates.
  JXPoint toView(QPointF qt) const { return {qt.x(), (totalSize_.height > 0 ? totalSize_.height : height()) - qt.y()}; }
  JXPoint margin() const { return cells_.size() == 1 ? kLeftBottomOffsetSingle : kLeftBottomOffset; }
  QString wordsOf(const QString& emoji) const;

  JXPoint point_;
  bool isAngleDown_ = false;
  JXSize totalSize_;
  double emojiW_ = 0;
  double emojiH_ = 0;
  QStringList emojiArray_;
  std::vector<ZVEmojiShowView*> cells_;
  ZVEmojiStatusView* status_ = nullptr;
  JXScheduler::TimerId timer_ = 0;
  bool isCursorIn_ = false;
  bool closeImmediately_ = false;
  bool hasMore_ = false;
  double emojiShowWidth_ = 0;
  JXRect emojiMoreRect_;
};

class ZVEmojiWindow : public JXOverlayWindow {
  Q_OBJECT

 public:
  // The popup, made on first use; null while the process has no GUI
  // application.
  static ZVEmojiWindow* sharedInstance();

  // Shows the emoji of `emoji` after its first entry (the origin emoji,
  // whose words fill the status strip) at the caret rectangle `caret`
  // (screen coordinates): below it, or above it when it does not fit below.
  // Fewer than two entries show nothing; while shown, a second call only
  // restores the origin's status text.
  void showAtRect(const JXRect& caret, const QStringList& emoji);
  // The popup's frame for the anchor `point` and `size`, kept on the
  // screen; sets isAngleDown when it must stand above the anchor.
  JXRect calcRectAtPoint(JXPoint point, JXSize size);
  // YES: closes at once, and the next pointer exit arms no timer; NO: arms
  // the close timer.
  void closeEmojiWindow(bool immediately);

  // Empties the grid, then hides.
  void orderOut();

  ZVEmojiView* emojiView() const { return emojiView_; }
  bool isAngleDown() const { return isAngleDown_; }
  const QString& originEmoji() const { return originEmoji_; }
  const QString& originInfo() const { return originInfo_; }

 private:
  ZVEmojiWindow();

  ZVEmojiView* emojiView_ = nullptr;
  bool isAngleDown_ = false;
  QString originEmoji_;
  QString originInfo_;
};
