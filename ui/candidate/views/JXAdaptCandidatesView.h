// The candidate view of the live candidate window: a JXIMCandidateView fed
// from a candidate data source. It cuts the page that holds the selection
// out of the data source's list, sizes itself to it, commits a clicked
// candidate through its delegate and pages through the data source. The
// input method's candidate window hosts one with the input method's data
// source; the preferences program's skin preview hosts one with its own.
// The skin loader applies JX skins through setJXSkinWithID. Main thread
// only; the data source is asked synchronously during updateView.
#pragma once

#include "JXIMCandidateView.h"
#include "ui/candidate/protocols/ZVCandidateDataSourceProtocol.h"
#include "ui/skin/ZVCandiViewSettingProtocol.h"

#include <QImage>

class JXAdaptCandidatesView : public JXIMCandidateView,
                              public JXIMCandidateViewDelegate,
                              public ZVCandiViewSettingProtocol {
 public:
  explicit JXAdaptCandidatesView(QWidget* parent = nullptr);

  // Neither is owned; each must outlive the view (or be replaced first).
  void setDataSource(ZVCandidateDataSourceProtocol* dataSource) { m_dataSource = dataSource; }
  // Also makes the view receive its own clicks.
  void setDelegate(ZVCandidateUIDelegateProtocal* delegate);
  ZVCandidateDataSourceProtocol* dataSource() const { return m_dataSource; }
  ZVCandidateUIDelegateProtocal* delegate() const { return m_delegate; }

  // Applies the skin `skinID` with the data source's font (the 16-point
  // system font when it names none) and its one-line flag. Always taken.
  bool setJXSkinWithID(const QString& skinID) override;
  // Makes `font` the candidate font (the composition's 2 points smaller)
  // and refreshes.
  void setCurrentFont(const QFont& font);
  QFont currentFont() const { return m_currentFont; }
  QFont defaultFont() const { return m_currentFont; }

  // Computes the page from the data source: its start, size and the page
  // buttons' states. True when the list is not empty.
  bool updateCandidates();
  // Refreshes page, labels, composition and size; an empty page makes the
  // view's frame the empty rectangle.
  void updateView();
  // Where the candidate window puts its corner relative to the caret.
  JXPoint anchorPoint() const { return getWindowOffset(); }

  int curPageSize() const { return m_curPageSize; }
  int startIndex() const { return m_startIndex; }

  // The clicks of the view (the rectangle is not used).
  void CandClk(const JXRect* rect) override;
  void PageUpClk(const JXRect* rect) override;
  void PageDownClk(const JXRect* rect) override;

  // Mac- and PC-style skins are not this view's: both do nothing.
  void setMacSkin(ZVCandViewNode* skin, ZVSkinSourceLoader* sourceLoader) override;
  void setPcSkin(const _ZVSkinSetting& setting, ZVSkinSourceLoader* sourceLoader) override;
  bool isMacSkin() const { return false; }
  // No picture of the view is taken: always absent.
  QImage capture() const { return {}; }

 private:
  int m_curPageSize = 0;
  int m_startIndex = 0;
  quint32 m_selected = 0;
  QStringList m_list;
  QFont m_currentFont;
  ZVCandidateDataSourceProtocol* m_dataSource = nullptr;
  ZVCandidateUIDelegateProtocal* m_delegate = nullptr;
};
