// A skinned candidate view whose parts (background, composition line,
// candidate rows, page buttons and the decorations a skin adds) are built
// and placed by a layout engine: the Mac-protocol engine for a skin.plist,
// the PC-protocol engine for a skin.ini. The skin loader hands it skins;
// the view keeps the engine of the current skin and asks it to lay out
// whenever the content changes. No window of the input method uses it; it
// is the way the older skin protocols can be shown. Main thread only.
#pragma once

#include "ZVSkinLayoutBasicCandiViewProtocol.h"
#include "ui/candidate/parts/ZVShadowView.h"
#include "ui/candidate/protocols/ZVCandidateDataSourceProtocol.h"
#include "ui/candidate/protocols/ZVCandidateDelegateProtocol.h"
#include "ui/skin/ZVCandiViewSettingProtocol.h"

#include <QImage>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class ZVMacSkinLayoutEngine;
class ZVPCSkinLayoutEngine;
class ZVSkinLayoutEngine;

class ZVCandidatesView3 : public ZVShadowView,
                          public ZVCandiViewSettingProtocol,
                          public ZVSkinLayoutBasicCandiViewProtocol,
                          public ZVCandidateDelegateProtocol {
 public:
  explicit ZVCandidatesView3(QWidget* parent = nullptr);
  ~ZVCandidatesView3() override;

  // Neither is owned; each must outlive the view (or be replaced first).
  void setDataSource(ZVCandidateDataSourceProtocol* dataSource);
  ZVCandidateDataSourceProtocol* dataSource() const { return m_dataSource; }
  void setDelegate(ZVCandidateUIDelegateProtocal* delegate) { m_delegate = delegate; }

  // The skins. The node is copied (sharing its sub-nodes); the source
  // loader is kept while the skin is (it is shared when the skin loader
  // made it, else the caller keeps it alive).
  void setMacSkin(ZVCandViewNode* skin, ZVSkinSourceLoader* sourceLoader) override;
  void setPcSkin(const _ZVSkinSetting& setting, ZVSkinSourceLoader* sourceLoader) override;
  bool isMacSkin() const;

  // Lays the view out with the current engine (the Mac engine's built-in
  // look before any skin).
  void updateView();
  // The view drawn into an image of its laid-out size; null when there is
  // nothing to show. The page buttons show the paging the rows reported.
  QImage capture();
  // The main screen's device pixels per point, kept while the screen is
  // the same.
  static double currentScaleFactor();

  JXPoint anchorPoint() const;
  void setCurrentFont(const QFont& font);
  QFont currentFont() const;
  QFont defaultFont() const;

  // 0: the rows' tips open on hover, 1: on click (the Info.plist's
  // "ZVCandiTipClick"), read off the main thread when the view is made.
  int fetchMoreActionStyle() const { return m_fetchMoreActionStyle; }
  static int tipStyleFromInfo(const std::optional<QVariantMap>& info);

  // The page-button actions (what a click runs).
  void pageUpClicked();
  void pageDownClicked();
  // Whether the view is its window's content view (its parent is a window).
  bool isContentViewOfWindow() const;

  ZVAnimImageBtn* createDefaultSubAnimBtn();

  // ZVSkinLayoutBasicCandiViewProtocol
  ZVAnimBackgroundView* bgView() override { return m_bgView; }
  ZVPinyinTextView* pinyinView() override { return m_pinyinView; }
  ZVCandTextView* candisView() override { return m_candisView; }
  ZVAnimImageBtn* pageUpBtn() override { return m_pageUpBtn; }
  ZVAnimImageBtn* pageDownBtn() override { return m_pageDownBtn; }
  const std::vector<ZVAnimImageView*>& adorningViews() const override { return m_adornings; }
  ZVAnimImageView* adorningViewAtIndex(int index) const override;
  void addAdorningView(ZVAnimImageView* view) override;
  void removeAdorningView(ZVAnimImageView* view) override;
  void removeAllAdorningView() override;
  std::optional<QFont> userPreferedFont() const override;
  ZVShadowView* shadowView() override { return this; }
  void setHidden(bool hidden) override { QWidget::setHidden(hidden); }
  void setFrame(const JXRect& frame) override;
  void addSubviewOnTop(QWidget* child) override;

  // ZVCandidateDelegateProtocol
  void selecteCandidateAtIndex(int32_t index) override;
  void setCanPageUp(bool canPageUp) override;
  void setCanPageDown(bool canPageDown) override;
  void prepareDeleteWordAtIndex(int32_t place) override;
  void submitDeleteWord() override;
  bool showCandidateTips(const JXRect& screenRect, int32_t place) override;
  bool closeCandidateTipsAtIndex(int32_t place) override;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void fitWindow();
  void applyTipStyle(int style);

  ZVAnimBackgroundView* m_bgView;
  ZVPinyinTextView* m_pinyinView;
  ZVCandTextView* m_candisView;
  ZVAnimImageBtn* m_pageUpBtn;
  ZVAnimImageBtn* m_pageDownBtn;
  std::vector<ZVAnimImageView*> m_adornings;
  ZVCandidateDataSourceProtocol* m_dataSource = nullptr;
  ZVCandidateUIDelegateProtocal* m_delegate = nullptr;
  std::unique_ptr<ZVPCSkinLayoutEngine> m_pcSkinEngine;
  std::unique_ptr<ZVMacSkinLayoutEngine> m_macSkinEngine;
  ZVSkinLayoutEngine* m_currentSkinEngine = nullptr;
  int m_fetchMoreActionStyle = 0;
  bool m_canPageUp = false;
  bool m_canPageDown = false;
  // Told false when the view dies, so a late tip-style answer is dropped.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
