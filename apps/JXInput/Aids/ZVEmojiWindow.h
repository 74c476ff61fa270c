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
  const QString& emoji() const { return m_emoji; }
  JXSize size() const { return m_size; }
  // The frame in the parent view's coordinates.
  const JXRect& frame() const { return m_frame; }
  void setFrame(const JXRect& frame, double parentHeight);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_emoji;
  JXSize m_size;
  JXRect m_frame;
};

// The status strip: one line in the system font at 12 points, grey 145,
// centred in a box `infoWidth` wide and cut at the tail.
class ZVEmojiStatusView : public QWidget {
 public:
  explicit ZVEmojiStatusView(QWidget* parent = nullptr);
  // Keeps the text and redraws, unless it is the text shown.
  void showInfo(const QString& info);
  const QString& info() const { return m_info; }
  double infoWidth() const { return m_infoWidth; }
  void setInfoWidth(double width) { m_infoWidth = width; }
  const JXRect& frame() const { return m_frame; }
  void setFrame(const JXRect& frame, double parentHeight);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_info;
  double m_infoWidth = 0;
  JXRect m_frame{0, 0, 0, 16};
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
  void setIsAngleDown(bool down) { m_isAngleDown = down; }
  void setEmojiArray(const QStringList& emoji) { m_emojiArray = emoji; }
  void showInfo(const QString& info);
  void setCloseImmediately(bool immediately) { m_closeImmediately = immediately; }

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
  bool isClickedMore(JXPoint location) const { return m_emojiMoreRect.contains(location); }

  // For the window and the tests.
  const std::vector<ZVEmojiShowView*>& cells() const { return m_cells; }
  ZVEmojiStatusView* status() const { return m_status; }
  JXSize totalSize() const { return m_totalSize; }
  JXSize cellSize() const { return {m_emojiW, m_emojiH}; }
  double emojiShowWidth() const { return m_emojiShowWidth; }
  JXPoint point() const { return m_point; }
  bool isAngleDown() const { return m_isAngleDown; }
  bool isCursorIn() const { return m_isCursorIn; }
  bool closeImmediately() const { return m_closeImmediately; }
  bool hasTimer() const { return m_timer != 0; }
  const JXRect& emojiMoreRect() const { return m_emojiMoreRect; }
  // The arrow's rectangle for the caret point, kept 15 points from either
  // end (empty without the arrow image); the bubble's rectangle.
  JXRect arrowRect() const;
  JXRect bubbleRect() const;
  // The drawn outline in Qt's coordinates: the bubble and the arrow.
  QPainterPath outline() const;
  // Whether the "more" area is shown (the panel plug-in is there).
  bool hasMore() const { return m_hasMore; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // A point of Qt's (top left) in the view's coordinates.
  JXPoint toView(QPointF qt) const {
    return {qt.x(), (m_totalSize.height > 0 ? m_totalSize.height : height()) - qt.y()};
  }
  JXPoint margin() const { return m_cells.size() == 1 ? kLeftBottomOffsetSingle : kLeftBottomOffset; }
  QString wordsOf(const QString& emoji) const;

  JXPoint m_point;
  bool m_isAngleDown = false;
  JXSize m_totalSize;
  double m_emojiW = 0;
  double m_emojiH = 0;
  QStringList m_emojiArray;
  std::vector<ZVEmojiShowView*> m_cells;
  ZVEmojiStatusView* m_status = nullptr;
  JXScheduler::TimerId m_timer = 0;
  bool m_isCursorIn = false;
  bool m_closeImmediately = false;
  bool m_hasMore = false;
  double m_emojiShowWidth = 0;
  JXRect m_emojiMoreRect;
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

  ZVEmojiView* emojiView() const { return m_emojiView; }
  bool isAngleDown() const { return m_isAngleDown; }
  const QString& originEmoji() const { return m_originEmoji; }
  const QString& originInfo() const { return m_originInfo; }

 private:
  ZVEmojiWindow();

  ZVEmojiView* m_emojiView = nullptr;
  bool m_isAngleDown = false;
  QString m_originEmoji;
  QString m_originInfo;
};
