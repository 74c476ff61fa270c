#include "JXAdaptCandidatesView.h"

#include "platform/draw/JXFonts.h"
#include "ui/candidate/paging/ZVCandidatePaging.h"

JXAdaptCandidatesView::JXAdaptCandidatesView(QWidget* parent) : JXIMCandidateView(parent) {}

void JXAdaptCandidatesView::setDelegate(ZVCandidateUIDelegateProtocal* delegate) {
  delegate_ = delegate;
  setJxCandiDelegate(this);
}

bool JXAdaptCandidatesView::setJXSkinWithID(const QString& skinID) {
  std::optional<ZVCandidateDataSourceProtocol::Font> preferred;
  bool singleLine = false;
  if (dataSource_ != nullptr) {
    preferred = dataSource_->userPreferedFont();
    singleLine = dataSource_->singleLineMod();
  }
  // A font without a usable size is no choice either.
  currentFont_ =
      preferred && preferred->pointSize > 0 ? JXFont(preferred->name, preferred->pointSize) : JXSystemFont(16);
  controlWithSkin(skinID, singleLine, currentFont_);
  return true;
}

void JXAdaptCandidatesView::setCurrentFont(const QFont& font) {
  currentFont_ = font;
  setCandidateFonts(font);
  updateView();
}

bool JXAdaptCandidatesView::updateCandidates() {
  if (dataSource_ == nullptr) {
    list_.clear();
    curPageSize_ = startIndex_ = 0;
    selected_ = 0;
    setPageUpEnabled(false, false);
    return false;
  }
  list_ = dataSource_->candidates();
  const quint32 selected = dataSource_->selectedCandIndex();
  const quint32 pageSize = dataSource_->candPageSize();
  ZVCandidatePageRange page = ZVCandidatePageOf(quint32(list_.size()), selected, pageSize);
  // On the last page fetched beyond the first, ask for more.
  if (!page.hasNext && page.selected >= page.pageSize && dataSource_->fetchMoreCandidates()) {
    list_ = dataSource_->candidates();
    page = ZVCandidatePageOf(quint32(list_.size()), selected, pageSize);
  }
  startIndex_ = int(page.start);
  curPageSize_ = int(page.size);
  selected_ = page.selected;
  setPageUpEnabled(page.hasPrevious, page.hasNext);
  return !list_.isEmpty();
}

void JXAdaptCandidatesView::updateView() {
  updateCandidates();
  if (curPageSize_ <= 0) {
    setGeometry(QRect(0, 0, 0, 0));
    update();
    return;
  }
  setHotItemId(int(selected_) - startIndex_);
  setCandidates(list_.mid(startIndex_, curPageSize_), true, 0);
  setComposeString(dataSource_->pinyinText(), dataSource_->displayCursorLocation());
  const JXSize size = getWindowSize();
  setGeometry(QRect(x(), y(), int(size.width), int(size.height)));
  update();
}

void JXAdaptCandidatesView::CandClk(const JXRect* rect) {
  (void)rect;
  if (delegate_ != nullptr) delegate_->commitCandidateAtIndex(startIndex_ + getHotItemId());
}

void JXAdaptCandidatesView::PageUpClk(const JXRect* rect) {
  (void)rect;
  if (dataSource_ != nullptr) dataSource_->pageUp();
  updateView();
}

void JXAdaptCandidatesView::PageDownClk(const JXRect* rect) {
  (void)rect;
  if (dataSource_ != nullptr) dataSource_->pageDown();
  updateView();
}

void JXAdaptCandidatesView::setMacSkin(ZVCandViewNode* skin, ZVSkinSourceLoader* sourceLoader) {
  (void)skin;
  (void)sourceLoader;
}

void JXAdaptCandidatesView::setPcSkin(const _ZVSkinSetting& setting, ZVSkinSourceLoader* sourceLoader) {
  (void)setting;
  (void)sourceLoader;
}
