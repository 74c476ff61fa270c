/*
 * Hosts the input method's adaptive candidate view as a child and acts as its data source, so the
 * view draws a fixed sample using the preview's font, page size and one-line setting. The skin
 * loader is process-wide and holds one candidate view at a time. Each skin load first hands the
 * loader this preview's view; the destructor and the rebuild take the slot back only while it
 * still holds this view. After a successful load, layOut has the view recompute its size, then
 * centres it in the nominal preview size and grows the preview when the view does not fit.
 */
#include "ZVPreView.h"

#include "ui/candidate/views/JXAdaptCandidatesView.h"
#include "ui/skin/ZVSkinLoader.h"

#include <QColor>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>

namespace {
const QString kWhiteSkinId = QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123456");
}

ZVPreView::ZVPreView(QWidget* parent) : QWidget(parent) {
  m_curFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  m_curFont.setPointSize(16);
  resize(m_viewSize);
  makeCandidatesView();
  auto* shadow = new QGraphicsDropShadowEffect(this);
  // Alpha 0.6 is rounded to a byte: 0.6 × 255 + 0.5 = 153.5, which truncates to 153.
  shadow->setColor(QColor(0, 0, 0, int(0.6 * 255 + 0.5)));
  shadow->setOffset(0, 0);
  shadow->setBlurRadius(5);
  setGraphicsEffect(shadow);
}

ZVPreView::~ZVPreView() {
  // The loader is process-wide: it must not keep a view that is gone.
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  if (loader.candiView() == m_candidatesView) loader.setCandiView(nullptr);
}

void ZVPreView::makeCandidatesView() {
  m_candidatesView = new JXAdaptCandidatesView(this);
  m_candidatesView->setGeometry(0, 0, m_viewSize.width(), m_viewSize.height());
  m_candidatesView->setDataSource(this);
  m_candidatesView->show();
  ZVSkinLoader::defaultLoader().setCandiView(m_candidatesView);
}

QStringList ZVPreView::candidates() const {
  return {QStringLiteral("输入法"), QStringLiteral("输入"), QStringLiteral("数"),
          QStringLiteral("书"),     QStringLiteral("属"),   QStringLiteral("熟"),
          QStringLiteral("束"),     QStringLiteral("舒"),   QStringLiteral("输")};
}

std::optional<ZVCandidateDataSourceProtocol::Font> ZVPreView::userPreferedFont() const {
  // The point size is truncated, so a 13.5-point font is reported as 13.
  return Font{m_curFont.family(), int(m_curFont.pointSizeF())};
}

ZVPreView::Layout ZVPreView::layoutFor(QSize candidate, QSize viewSize, bool resetH) {
  const int w = candidate.width(), h = candidate.height();
  const int W = viewSize.width(), H = viewSize.height();
  Layout out{QRect(0, 0, w, h), viewSize};
  double x = 0;
  if (resetH) {
    // Example with resetH: a 300×100 view in the default 460×147 gets x = 80 and y = int(23.5) =
    // 23, and the preview is unchanged. A 500×160 view gets x = y = 10 and a 520×180 preview,
    // which leaves a 10-point margin on each side.
    if (W > w + 20) {
      x = (W - w) * 0.5;
    } else {
      x = 10;
      out.preview.setWidth(w + 20);
    }
  } else {
    // Without resetH the preview never widens, so a view wider than it sits at x = 0 and overhangs
    // the right edge.
    x = W > w ? (W - w) * 0.5 : 0;
  }
  int y = 0;
  if (H > h) {
    y = int((H - h) * 0.5);
  } else {
    y = 10;
    out.preview.setHeight(h + 20);
  }
  out.candidate.moveTo(int(x), y);
  return out;
}

void ZVPreView::loadSkinWithID(const QString& skinID) {
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  // Another preview made later may have taken the loader's slot.
  loader.setCandiView(m_candidatesView);
  // A failed load keeps the previous skin id and layout untouched.
  if (!loader.loadJXSkinWithID(skinID)) return;
  m_skinID = skinID;
  layOut();
}

void ZVPreView::layOut() {
  // updateView must come first, so that size() reflects the new skin before the layout is computed
  // from it.
  m_candidatesView->updateView();
  const Layout layout = layoutFor(m_candidatesView->size(), m_viewSize, m_isResetH);
  m_candidatesView->setGeometry(layout.candidate);
  resize(layout.preview);
  m_candidatesView->update();
}

void ZVPreView::loadSkinAtPath(const QString& ignored) {
  (void)ignored;
  // The old view leaves the loader's slot before it is deleted, so the loader is never left
  // holding a deleted view.
  if (m_candidatesView != nullptr) {
    ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
    if (loader.candiView() == m_candidatesView) loader.setCandiView(nullptr);
    delete m_candidatesView;
  }
  makeCandidatesView();
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  if (!loader.loadJXSkinWithID(kWhiteSkinId)) return;
  loader.loadJXSkinWithID(kWhiteSkinId);
  m_skinID = kWhiteSkinId;
  layOut();
}
