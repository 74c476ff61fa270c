// The full panel's list of candidate rows: pages of nine rows of 24 points,
// the page start from the selection, the page buttons' state, and hover
// selection (which never commits). Rows are made on demand, at most nine,
// and reused. Its frame is kept in the panel's y-up points. Main thread
// only.
#pragma once

#include "ZVEnHelperProtocols.h"
#include "platform/draw/JXGeometry.h"

#include <QWidget>

#include <array>

class ZVEnHelperCandView;

class ZVEnHelperTextView : public QWidget {
 public:
  static constexpr int kPageSize = 9;
  static constexpr double kRowHeight = 24;
  static constexpr double kWidth = 350;

  explicit ZVEnHelperTextView(QWidget* parent = nullptr);

  void setDataSource(ZVEnHelperDataSourceProtocol* dataSource) { m_dataSource = dataSource; }
  void setDelegate(ZVEnHelperDelegateProtocol* delegate) { m_delegate = delegate; }

  // Recomputes the page and the page buttons; true when there is at least
  // one candidate.
  bool updateCandidates();
  // Shows the page's rows and answers the list's new frame.
  JXRect candiLayout();
  void showCandidates();

  JXRect frame() const { return m_frame; }
  // Sets the frame (the panel's y-up points) and places the widget.
  void setFrame(const JXRect& frame);

  int curPageSize() const { return m_curPageSize; }
  int startIndex() const { return m_startIndex; }
  // The row slot `i` (0..8), null until made.
  ZVEnHelperCandView* row(int i) const { return m_candView[static_cast<size_t>(i)]; }

  // The pointer moved to `p` (the list's y-up points).
  void hoverAt(JXPoint p);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  ZVEnHelperDataSourceProtocol* m_dataSource = nullptr;
  ZVEnHelperDelegateProtocol* m_delegate = nullptr;
  std::array<ZVEnHelperCandView*, kPageSize> m_candView{};
  int m_curPageSize = 0;
  int m_startIndex = 0;
  JXRect m_frame{0, 0, 350, 246};
};
