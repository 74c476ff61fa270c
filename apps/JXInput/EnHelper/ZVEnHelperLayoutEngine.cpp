/*
 * Lays out the full panel in two steps that must run in order. layoutEverything refreshes the text
 * and cloud views, then stores each part's rectangle and their padded union. updateView then
 * applies those stored rectangles to the widgets. The stored rectangles are the only state the two
 * calls share.
 */
#include "ZVEnHelperLayoutEngine.h"

#include "ZVEnHelperCloudView.h"
#include "ZVEnHelperTextView.h"
#include "ZVStateBtn.h"

#include <QAbstractButton>

#include <algorithm>

namespace {

// The union of two rectangles; an empty one (no rows) adds nothing.
JXRect uniteRects(const JXRect& a, const JXRect& b) {
  if (b.isEmpty()) return a;
  if (a.isEmpty()) return b;
  const double l = std::min(a.x, b.x), bottom = std::min(a.y, b.y);
  return {l, bottom, std::max(a.maxX(), b.maxX()) - l, std::max(a.maxY(), b.maxY()) - bottom};
}

JXRect sizeOf(const QWidget* w, JXPoint origin) {
  return {origin.x, origin.y, static_cast<double>(w->width()), static_cast<double>(w->height())};
}

void place(QWidget* w, const JXRect& r, double parentHeight) {
  const QRectF qt = JXToQt(r, parentHeight);
  // The origin is flipped into Qt's top-down coordinates using the parent's height, while the size
  // is truncated from the y-up rectangle.
  w->setGeometry(qRound(qt.x()), qRound(qt.y()), static_cast<int>(r.width), static_cast<int>(r.height));
}

}  // namespace

JXRect ZVEnHelperLayoutEngine::layoutEverything() {
  ZVEnHelperViewProtocol* view = m_enHelperView;
  if (view == nullptr) return m_wholeRect = {};
  // Both are always asked: each brings its own part up to date.
  const bool rows = view->textView()->updateCandidates();
  const bool cloud = view->cloudView()->updateView();
  if (!rows && !cloud) {
    m_wholeRect = {};
    return m_wholeRect;
  }

  // The rows keep their own size but are placed at y 47, above the button row that starts at y 4.
  m_textRect = view->textView()->candiLayout();
  m_textRect.x = 0;
  m_textRect.y = 47;
  m_pageUpRect = sizeOf(view->pageUpBtn(), {10, 4});
  // Page-down starts at 10 plus its own width, so it sits flush against page-up only when both
  // buttons are equally wide.
  m_pageDownRect = sizeOf(view->pageDownBtn(), {10.0 + view->pageDownBtn()->width(), 4});
  m_stateBtnRect = sizeOf(view->stateBtn(), {335.0 - view->stateBtn()->width(), 4});

  // The union starts from a 350 x 28 base, so the panel is never narrower than the button row,
  // however few rows there are.
  m_wholeRect = {0, 0, 350, 28};
  for (const JXRect& r : {m_pageDownRect, m_pageUpRect, m_textRect, m_stateBtnRect})
    m_wholeRect = uniteRects(m_wholeRect, r);
  m_cloudRect = view->cloudView()->logout();

  // Adds a margin: 1 point on the left, 3 below, and 14 to each dimension. For example, a union of
  // (0, 0, 350, 167) becomes (-1, -3, 364, 181).
  m_wholeRect = {m_wholeRect.x - 1, m_wholeRect.y - 3, m_wholeRect.width + 14, m_wholeRect.height + 14};
  // The margin leaves the origin negative, so every stored rectangle is shifted to put the panel
  // at (0, 0); in the example, dx is 1 and dy is 3.
  if (m_wholeRect.x != 0 || m_wholeRect.y != 0) {
    const double dx = -m_wholeRect.x, dy = -m_wholeRect.y;
    for (JXRect* r : {&m_wholeRect, &m_pageDownRect, &m_pageUpRect, &m_textRect, &m_stateBtnRect})
      *r = r->offset(dx, dy);
    // In y-up points this pins the cloud indicator to the panel's top-right corner.
    m_cloudRect.x = m_wholeRect.width - m_cloudRect.width;
    m_cloudRect.y = m_wholeRect.height - m_cloudRect.height;
  }
  return m_wholeRect;
}

void ZVEnHelperLayoutEngine::updateView() {
  ZVEnHelperViewProtocol* view = m_enHelperView;
  if (view == nullptr) return;
  // A zero height is layoutEverything's empty result, so the panel is hidden instead of being laid
  // out.
  if (m_wholeRect.height == 0) {
    view->setPanelFrame({});
    return;
  }
  // The panel's size first: the parts are placed from its top in Qt.
  view->setPanelFrame(m_wholeRect);
  const double h = m_wholeRect.height;
  place(view->pageDownBtn(), m_pageDownRect, h);
  place(view->pageUpBtn(), m_pageUpRect, h);
  place(view->stateBtn(), m_stateBtnRect, h);
  view->textView()->setFrame(m_textRect);
  view->cloudView()->setFrame(m_cloudRect);
}
