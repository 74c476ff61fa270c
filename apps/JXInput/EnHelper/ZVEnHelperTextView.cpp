/*
 * Shows one page of candidate rows for the full panel. updateCandidates finds the page holding the
 * selected index and tells the delegate which page buttons apply. candiLayout then creates, fills
 * and positions that page's rows and sets the view's height. Hovering over another row selects it
 * and rebuilds the page, keeping the display in step with the data source.
 */
#include "ZVEnHelperTextView.h"

#include "ZVEnHelperCandView.h"
#include "platform/JXAddresses.h"

#include <QMouseEvent>

#include <cstdlib>

ZVEnHelperTextView::ZVEnHelperTextView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setCursor(Qt::OpenHandCursor);
  // Applies the initial empty frame right away, so the widget's geometry matches m_frame from the
  // start.
  setFrame(m_frame);
}

void ZVEnHelperTextView::setFrame(const JXRect& frame) {
  m_frame = frame;
  // Without a parent, the frame's own top is used as the height to flip against.
  const double parentHeight = parentWidget() != nullptr ? parentWidget()->height() : frame.maxY();
  const QRectF qt = JXToQt(frame, parentHeight);
  setGeometry(qRound(qt.x()), qRound(qt.y()), static_cast<int>(frame.width), static_cast<int>(frame.height));
}

bool ZVEnHelperTextView::updateCandidates() {
  const qsizetype n = m_dataSource != nullptr ? m_dataSource->candPrompts().size() : 0;
  if (n == 0) {
    if (m_delegate != nullptr) m_delegate->setpageHide(true);
    return false;
  }
  // The page buttons are hidden when every candidate fits on one page.
  if (m_delegate != nullptr) m_delegate->setpageHide(n <= kPageSize);
  const qint32 s = m_dataSource->selectedCandIndex();
  // The page starts at the selected index rounded down to a multiple of kPageSize. A selection of
  // -1 becomes 1 through std::abs, so it still lands on the first page whenever kPageSize is above
  // 1.
  m_startIndex = std::abs(s) / kPageSize * kPageSize;
  // The last page holds only the candidates that remain after its start index.
  m_curPageSize = m_startIndex + kPageSize < n ? kPageSize : static_cast<int>(n - m_startIndex);
  if (m_curPageSize < 0) m_curPageSize = 0;
  if (m_delegate != nullptr) {
    m_delegate->setPageUp(m_startIndex >= kPageSize);
    m_delegate->setPageDown(m_startIndex + m_curPageSize < n);
  }
  return true;
}

void ZVEnHelperTextView::showCandidates() {
  // Rows taken away by anybody else are made again.
  if (findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) m_candView.fill(nullptr);
  const QList<QVariantMap> prompts = m_dataSource != nullptr ? m_dataSource->candPrompts() : QList<QVariantMap>();
  // Read once per page: the dictionary's base address for the rows' links.
  const QString base = JXAddresses::address(QStringLiteral("enDictionary"));
  for (int i = 0; i < kPageSize; ++i) {
    ZVEnHelperCandView*& row = m_candView[static_cast<size_t>(i)];
    // A slot is filled only if it lies within the current page and its prompt exists; other rows
    // are hidden but kept for reuse.
    if (i < m_curPageSize && m_startIndex + i < prompts.size()) {
      if (row == nullptr) row = new ZVEnHelperCandView(this);
      row->show();
      row->setDataSource(m_dataSource);
      row->setDelegate(m_delegate);
      // Row numbers are 1-based within the page.
      row->setRowIndex(i + 1);
      row->setDictionaryBase(base);
      row->setPromptCandDic(prompts.at(m_startIndex + i));
      // The first row on top: y-up (0, (size - 1 - i) x 24) in a list of
      // size x 24 points.
      row->move(0, static_cast<int>(i * kRowHeight));
      row->update();
    } else if (row != nullptr) {
      row->hide();
    }
  }
}

JXRect ZVEnHelperTextView::candiLayout() {
  const qsizetype n = m_dataSource != nullptr ? m_dataSource->candPrompts().size() : 0;
  if (n == 0) {
    setFrame({});
    return m_frame;
  }
  showCandidates();
  // The view's height is the number of rows on the current page times the row height.
  setFrame({0, 0, kWidth, m_curPageSize * kRowHeight});
  return m_frame;
}

void ZVEnHelperTextView::hoverAt(JXPoint p) {
  if (m_dataSource == nullptr) return;
  for (int i = 0; i < m_curPageSize; ++i) {
    // Rows count down from the top, so in y-up points row i starts (m_curPageSize - 1 - i) rows
    // above the bottom.
    const JXRect rowFrame{0, (m_curPageSize - 1 - i) * kRowHeight, kWidth, kRowHeight};
    const qint32 index = m_startIndex + i;
    // Only a change of selection rebuilds the page, so moving within the selected row does no
    // work.
    if (rowFrame.contains(p) && index != m_dataSource->selectedCandIndex()) {
      m_dataSource->setSelectedCandIndex(index);
      updateCandidates();
      showCandidates();
    }
  }
}

void ZVEnHelperTextView::mouseMoveEvent(QMouseEvent* event) {
  // The position is flipped into y-up points with the view's height before the rows are
  // hit-tested.
  hoverAt(JXFromQt(event->position(), height()));
  QWidget::mouseMoveEvent(event);
}
