#include "ZVCandidatesWindow.h"

#include "platform/imk/IMKTextClient.h"
#include "platform/limits/JXSkinGeometryLimits.h"
#include "platform/window/JXWindowLevel.h"
#include "ui/skin/ZVSkinLoader.h"

#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Estimates p inside r for a view `h` high with the anchor's y `ay`: below
// p when there is room, else with its bottom at p, its top kept in r.
JXPoint estimatePoint(JXPoint p, const JXRect& r, double h, double ay) {
  double y;
  if (p.y < r.y)
    y = r.y;
  else if (p.y - h < r.y)
    y = p.y;
  else
    y = p.y - h;
  const double x = std::min(r.x + r.width, std::max(r.x, p.x));
  if (y + ay + h > r.y + r.height) y = r.y + r.height - h - ay;
  return {x, y};
}

double distance(JXPoint a, JXPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

JXPoint ZVFixCaretPosition(JXPoint p, const std::vector<JXScreenInfo>& screens, double h, double ay) {
  if (screens.size() < 2) return estimatePoint(p, screens.empty() ? JXRect{} : screens.front().visibleFrame, h, ay);
  JXPoint best = p;
  for (const JXScreenInfo& s : screens) {
    const JXRect& v = s.visibleFrame;
    const JXRect& f = s.frame;
    // Left edge of the visible frame, the other edges of the whole frame.
    if (p.x >= v.minX() && p.x <= f.maxX() && p.y >= f.minY() && p.y <= f.maxY()) return estimatePoint(p, v, h, ay);
    const JXPoint e = estimatePoint(p, v, h, ay);
    if (distance(best, p) == 0 || distance(e, p) < distance(best, p)) best = e;
  }
  return best;
}

ZVCandidatePlacement ZVPlaceCandidatesWindow(const ZVCandidatePlacementInput& in) {
  ZVCandidatePlacement out;
  out.level = in.currentLevel;
  // The view's size is held to the largest a candidate window may have
  // (and NaN or a negative size to none), so no skin or font can ask for a
  // larger window.
  auto side = [](double v) { return v > 0 ? std::min(v, double(jxlimits::kMaxCandidateWindowSide)) : 0.0; };
  const double w = side(in.viewSize.width), h = side(in.viewSize.height);
  if (w == 0 && h == 0) return out;
  out.show = true;
  const JXPoint c = ZVFixCaretPosition(in.caretLine.origin(), in.screens, h, in.anchor.y);
  double x = c.x + in.anchor.x, y = c.y + in.anchor.y;
  // While the composition stays on one line the window does not move.
  if (in.visible && y == in.currentOrigin.y) {
    x = in.currentOrigin.x;
    y = in.currentOrigin.y;
  }
  // Horizontal bounds: the visible frame of the screen holding c, else
  // the frame of the last screen.
  double left = 0, width = 0;
  if (const JXScreenInfo* s = JXScreens::screenContaining(c, in.screens)) {
    left = s->visibleFrame.x;
    width = s->visibleFrame.width;
  } else if (!in.screens.empty()) {
    left = in.screens.back().frame.x;
    width = in.screens.back().frame.width;
  }
  if (x < left) {
    x = left;
  } else if (x + w > left + width) {
    x = left + width - w;
    if (x < left) x = left;
  }
  // A window that would cover the caret line from below its top stands on
  // the line instead.
  const double lineTop = in.caretLine.y + in.caretLine.height;
  if (y + h - in.anchor.y > lineTop && lineTop > y) y = lineTop;
  out.frame = {x, y, w, h};
  if (in.clientLevel > in.currentLevel) out.level = in.clientLevel;
  return out;
}

// The view, telling the window when its page buttons paged.
class ZVCandidatesWindow::ContentView : public JXAdaptCandidatesView {
 public:
  explicit ContentView(ZVCandidatesWindow* window) : JXAdaptCandidatesView(window), m_window(window) {}
  void PageUpClk(const JXRect* rect) override {
    JXAdaptCandidatesView::PageUpClk(rect);
    paged();
  }
  void PageDownClk(const JXRect* rect) override {
    JXAdaptCandidatesView::PageDownClk(rect);
    paged();
  }

 private:
  void paged() {
    if (m_window->m_onPaged) m_window->m_onPaged();
  }
  ZVCandidatesWindow* m_window;
};

ZVCandidatesWindow::ZVCandidatesWindow() : JXOverlayWindow(JXWindowLevel::kInputMethod) {
  hide();
  setMouseTracking(true);
  m_jxCV = new ContentView(this);
  m_jxCV->move(0, 0);
  ZVSkinLoader::defaultLoader().setCandiView(m_jxCV);
}

void ZVCandidatesWindow::setDataSource(ZVCandidateDataSourceProtocol* dataSource) {
  m_dataSource = dataSource;
  m_jxCV->setDataSource(dataSource);
}

void ZVCandidatesWindow::setDelegate(ZVCandidateUIDelegateProtocal* delegate) {
  m_delegate = delegate;
  m_jxCV->setDelegate(delegate);
}

std::vector<JXScreenInfo> ZVCandidatesWindow::screens() const { return JXScreens::all(); }

void ZVCandidatesWindow::updateInput(const IMKTextClient& client) {
  const IMKRect caret = client.caretRect();
  updateInput(caret, client.windowLevel());
}

void ZVCandidatesWindow::updateInput(const IMKRect& caretLine, long clientLevel) {
  std::lock_guard guard(m_lock);
  m_jxCV->updateView();
  _ipCurRect = {caretLine.x, caretLine.y, caretLine.width, caretLine.height};
  ZVCandidatePlacementInput in;
  in.viewSize = {double(m_jxCV->width()), double(m_jxCV->height())};
  in.anchor = m_jxCV->anchorPoint();
  in.caretLine = _ipCurRect;
  in.screens = screens();
  in.visible = isOrderedFront();
  in.currentOrigin = frame().origin();
  in.currentLevel = level();
  in.clientLevel = clientLevel;
  const ZVCandidatePlacement placed = ZVPlaceCandidatesWindow(in);
  if (!placed.show) return;
  m_jxCV->update();
  setFrame(placed.frame);
  updateOutline(QSizeF(placed.frame.width, placed.frame.height));
  if (placed.level != level()) setLevel(placed.level);
  orderFront();
}

void ZVCandidatesWindow::hide() {
  if (!isOrderedFront()) return;
  orderOut();
  setFrame({});
}

void ZVCandidatesWindow::checkCurrentSkin() {
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  std::lock_guard guard(loader.lock());
  loader.loadJXSkinWithID(m_dataSource != nullptr ? m_dataSource->currentSkinPath() : QString());
}

void ZVCandidatesWindow::overrideFont(const QFont& font) { m_jxCV->setCurrentFont(font); }

void ZVCandidatesWindow::setOrigin(JXPoint origin) {
  const JXRect f = frame();
  setFrame({std::max(0.0, origin.x), origin.y, f.width, f.height});
}

long ZVCandidatesWindow::levelForClient(long clientLevel) {
  if (clientLevel == INT_MAX) return clientLevel;
  if (clientLevel > JXWindowLevel::kFloating) return clientLevel + 1;
  return JXWindowLevel::kFloating;
}

void ZVCandidatesWindow::showCandidates(const ZVCandidatePage& page, const ZVComposition&, const IMKRect& caret) {
  // The view pulls the page from the data source itself.
  if (page.candidates.isEmpty()) return;
  updateInput(caret, JXWindowLevel::kNormal);
}

void ZVCandidatesWindow::resizeEvent(QResizeEvent* event) {
  updateOutline(event->size());
  JXOverlayWindow::resizeEvent(event);
}

// The built-in looks fill a panel with corners rounded by 5 points inside
// the view, the rest holding its shadow (which shows only where the desktop
// composites); an installed skin may draw anywhere in the view.
void ZVCandidatesWindow::updateOutline(QSizeF size) {
  QPainterPath outline;
  if (m_jxCV->skinType() == JXIMCandidateView::kInstalledSkin) {
    outline.addRect(QRectF(QPointF(0, 0), size));
  } else {
    // The panel in the view's coordinates (y up), turned to Qt's (y down).
    const QRectF panel = JXIMCandidateView::defaultSkinPanel(size.width(), size.height());
    outline.addRoundedRect(QRectF(panel.x(), size.height() - panel.bottom(), panel.width(), panel.height()), 5, 5);
  }
  setOutline(outline);
}
