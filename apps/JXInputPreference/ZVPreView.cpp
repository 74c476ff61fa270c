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
  curFont_ = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  curFont_.setPointSize(16);
  resize(viewSize_);
  makeCandidatesView();
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(QColor(0, 0, 0, int(0.6 * 255 + 0.5)));
  shadow->setOffset(0, 0);
  shadow->setBlurRadius(5);
  setGraphicsEffect(shadow);
}

ZVPreView::~ZVPreView() {
  // The loader is process-wide: it must not keep a view that is gone.
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  if (loader.candiView() == candidatesView_) loader.setCandiView(nullptr);
}

void ZVPreView::makeCandidatesView() {
  candidatesView_ = new JXAdaptCandidatesView(this);
  candidatesView_->setGeometry(0, 0, viewSize_.width(), viewSize_.height());
  candidatesView_->setDataSource(this);
  candidatesView_->show();
  ZVSkinLoader::defaultLoader().setCandiView(candidatesView_);
}

QStringList ZVPreView::candidates() const {
  return {QStringLiteral("输入法"), QStringLiteral("输入"), QStringLiteral("数"),
          QStringLiteral("书"),     QStringLiteral("属"),   QStringLiteral("熟"),
          QStringLiteral("束"),     QStringLiteral("舒"),   QStringLiteral("输")};
}

std::optional<ZVCandidateDataSourceProtocol::Font> ZVPreView::userPreferedFont() const {
  return Font{curFont_.family(), int(curFont_.pointSizeF())};
}

ZVPreView::Layout ZVPreView::layoutFor(QSize candidate, QSize viewSize, bool resetH) {
  const int w = candidate.width(), h = candidate.height();
  const int W = viewSize.width(), H = viewSize.height();
  Layout out{QRect(0, 0, w, h), viewSize};
  double x = 0;
  if (resetH) {
    if (W > w + 20) {
      x = (W - w) * 0.5;
    } else {
      x = 10;
      out.preview.setWidth(w + 20);
    }
  } else {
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
  loader.setCandiView(candidatesView_);
  if (!loader.loadJXSkinWithID(skinID)) return;
  skinID_ = skinID;
  layOut();
}

void ZVPreView::layOut() {
  candidatesView_->updateView();
  const Layout layout = layoutFor(candidatesView_->size(), viewSize_, isResetH_);
  candidatesView_->setGeometry(layout.candidate);
  resize(layout.preview);
  candidatesView_->update();
}

void ZVPreView::loadSkinAtPath(const QString& ignored) {
  (void)ignored;
  if (candidatesView_ != nullptr) {
    ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
    if (loader.candiView() == candidatesView_) loader.setCandiView(nullptr);
    delete candidatesView_;
  }
  makeCandidatesView();
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  if (!loader.loadJXSkinWithID(kWhiteSkinId)) return;
  loader.loadJXSkinWithID(kWhiteSkinId);
  skinID_ = kWhiteSkinId;
  layOut();
}
