/*
 * Implements the adapting candidate view. setJXSkinWithID takes the font and one-line flag from
 * the data source before the skin is applied. updateCandidates turns the source's list, selection
 * and page size into a page through ZVCandidatePageOf. updateView shows that page, and the click
 * handlers commit through the delegate or page through the source and then show the result again.
 */
#include "JXAdaptCandidatesView.h"

#include "platform/draw/JXFonts.h"
#include "ui/candidate/paging/ZVCandidatePaging.h"

JXAdaptCandidatesView::JXAdaptCandidatesView(QWidget* parent) : JXIMCandidateView(parent) {}

void JXAdaptCandidatesView::setDelegate(ZVCandidateUIDelegateProtocal* delegate) {
  m_delegate = delegate;
  // The view becomes its own click receiver whatever delegate is given, including null.
  setJxCandiDelegate(this);
}

bool JXAdaptCandidatesView::setJXSkinWithID(const QString& skinID) {
  std::optional<ZVCandidateDataSourceProtocol::Font> preferred;
  bool singleLine = false;
  // With no data source the skin gets the 16-point system font and the multi-line layout.
  if (m_dataSource != nullptr) {
    preferred = m_dataSource->userPreferedFont();
    singleLine = m_dataSource->singleLineMod();
  }
  // A font without a usable size is no choice either.
  m_currentFont =
      preferred && preferred->pointSize > 0 ? JXFont(preferred->name, preferred->pointSize) : JXSystemFont(16);
  controlWithSkin(skinID, singleLine, m_currentFont);
  return true;
}

void JXAdaptCandidatesView::setCurrentFont(const QFont& font) {
  m_currentFont = font;
  setCandidateFonts(font);
  updateView();
}

bool JXAdaptCandidatesView::updateCandidates() {
  // With no source, the page state is reset and both page buttons are disabled.
  if (m_dataSource == nullptr) {
    m_list.clear();
    m_curPageSize = m_startIndex = 0;
    m_selected = 0;
    setPageUpEnabled(false, false);
    return false;
  }
  m_list = m_dataSource->candidates();
  const quint32 selected = m_dataSource->selectedCandIndex();
  const quint32 pageSize = m_dataSource->candPageSize();
  ZVCandidatePageRange page = ZVCandidatePageOf(quint32(m_list.size()), selected, pageSize);
  // On the last page fetched beyond the first, ask for more.
  if (!page.hasNext && page.selected >= page.pageSize && m_dataSource->fetchMoreCandidates()) {
    m_list = m_dataSource->candidates();
    page = ZVCandidatePageOf(quint32(m_list.size()), selected, pageSize);
  }
  m_startIndex = int(page.start);
  m_curPageSize = int(page.size);
  m_selected = page.selected;
  setPageUpEnabled(page.hasPrevious, page.hasNext);
  return !m_list.isEmpty();
}

void JXAdaptCandidatesView::updateView() {
  updateCandidates();
  // An empty page returns before the data source is used again, which also covers a null source.
  if (m_curPageSize <= 0) {
    setGeometry(QRect(0, 0, 0, 0));
    update();
    return;
  }
  // The hot row is the selection relative to the page, for example 6 minus start 5 gives row 1.
  setHotItemId(int(m_selected) - m_startIndex);
  setCandidates(m_list.mid(m_startIndex, m_curPageSize), true, 0);
  setComposeString(m_dataSource->pinyinText(), m_dataSource->displayCursorLocation());
  const JXSize size = getWindowSize();
  // Keeps the current position and takes only the new size.
  setGeometry(QRect(x(), y(), int(size.width), int(size.height)));
  update();
}

void JXAdaptCandidatesView::CandClk(const JXRect* rect) {
  (void)rect;
  // Commits the index in the whole list: the page start plus the hot row.
  if (m_delegate != nullptr) m_delegate->commitCandidateAtIndex(m_startIndex + getHotItemId());
}

void JXAdaptCandidatesView::PageUpClk(const JXRect* rect) {
  (void)rect;
  // The source's answer is not used; the view is refreshed whether or not the page moved.
  if (m_dataSource != nullptr) m_dataSource->pageUp();
  updateView();
}

void JXAdaptCandidatesView::PageDownClk(const JXRect* rect) {
  (void)rect;
  if (m_dataSource != nullptr) m_dataSource->pageDown();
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
