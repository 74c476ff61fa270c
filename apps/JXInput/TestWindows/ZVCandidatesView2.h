// A complete candidate view built from a PC-style skin folder: the
// skin's background picture stretched around the content, the composition
// line, the candidate rows, page-up and page-down buttons (drawn arrows
// when the skin shows none), a passport button, a system-menu button and up
// to 252 custom buttons, laid out by the skin's two-line scheme
// (Scheme_H1) or, when one line is asked and the skin has its picture, the
// single-line scheme (Scheme_H2). The content comes from a candidate data
// source; a chosen candidate goes to the UI delegate. The boxes come from
// ZVPCSkinLayoutBoxes. Only the developer test windows make one. Main
// thread only.
#pragma once

#include "ZVCandidatesViewBasic.h"
#include "ui/candidate/protocols/ZVCandidateDataSourceProtocol.h"
#include "ui/candidate/protocols/ZVCandidateDelegateProtocol.h"
#include "ui/skin/ZVPCSkinBoxLayout.h"

#include <QColor>
#include <QFont>

#include <array>
#include <memory>

class AnimationFrames;
class ZVAnimBackgroundView;
class ZVAnimImageBtn;
class ZVCandTextView;
class ZVPinyinTextView;
struct ZVPCSkinParts;

class ZVCandidatesView2 : public ZVCandidatesViewBasic, public ZVCandidateDelegateProtocol {
 public:
  explicit ZVCandidatesView2(QWidget* parent = nullptr);
  ~ZVCandidatesView2() override;

  // Neither is owned; each must outlive the view (or be replaced first).
  void setDataSource(ZVCandidateDataSourceProtocol* dataSource);
  ZVCandidateDataSourceProtocol* dataSource() const { return m_dataSource; }
  void setDelegate(ZVCandidateUIDelegateProtocal* delegate) { m_delegate = delegate; }
  ZVCandidateUIDelegateProtocal* delegate() const { return m_delegate; }

  // Stores the folder and applies its skin; false when the skin's
  // background picture cannot be loaded (the buttons stay as they were).
  bool loadSkinAtPath(const QString& folder);
  // loadSkinAtPath with the data source's current skin path.
  bool checkCurrentSkin();
  // Reads the skin.ini of the current folder and applies it.
  bool initEverything();

  // Lays the view out and places every part; hides the view when there is
  // nothing to show.
  void updateView();
  // The boxes alone (the first half of updateView); the whole grid.
  ZVSkinRect layoutEverything();

  void setCurrentFont(const QFont& font);
  const QFont& currentFont() const { return m_realFont; }
  QFont defaultFont() const;

  // A picture of the skin folder as frames for nine-part drawing: its
  // "@2x.png" twin on a double-scale screen when there is one, shown at the
  // plain picture's pixel size in points. Null for an empty name, a name
  // that leaves the folder, or a file that is no picture.
  std::shared_ptr<AnimationFrames> loadAnimateImageNamed(const QString& name);

  // The page-button actions.
  void pageUpClicked();
  void pageDownClicked();

  // ZVCandidateDelegateProtocol, for the candidate rows.
  void selecteCandidateAtIndex(int32_t index) override;
  void setCanPageUp(bool canPageUp) override;
  void setCanPageDown(bool canPageDown) override;
  void prepareDeleteWordAtIndex(int32_t place) override;
  void submitDeleteWord() override;

  // The parts and the layout, for the windows that host the view.
  ZVAnimBackgroundView* bgView() const { return m_bgView; }
  ZVPinyinTextView* pinyinView() const { return m_pinyinView; }
  ZVCandTextView* candisView() const { return m_candisView; }
  ZVAnimImageBtn* pageUpBtn() const { return m_pageUpBtn; }
  ZVAnimImageBtn* pageDownBtn() const { return m_pageDownBtn; }
  ZVAnimImageBtn* passportBtn() const { return m_passportBtn; }
  ZVAnimImageBtn* sysMenuBtn() const { return m_sysMenuBtn; }
  ZVAnimImageBtn* customBtn(int slot) const;
  const ZVPCSkinBoxes& boxes() const { return *m_boxes; }
  JXSize btnSize(int slot) const;
  JXSize bgImgSize() const { return m_bgImgSize; }
  const QColor& pageUpDownColor() const { return m_pageUpDownColor; }
  const QColor& pageUpDownDisabledColor() const { return m_pageUpDownDisabledColor; }
  const QColor& sepLineColor() const { return m_sepLineColor; }
  const QColor& secondSepLineColor() const { return m_secondSepLineColor; }
  double realTextHeight() const { return m_realTextHeight; }

 private:
  const ZVSkinSchemeH1& currentScheme() const;
  bool initBackgroundBtnWithSkinScheme(const ZVSkinSchemeH1& scheme);
  void loadFontsAndColors();
  void initButtons();
  ZVPCSkinParts parts();
  ZVAnimImageBtn* createDefaultSubAnimBtn();
  std::shared_ptr<AnimationFrames> framesNamed(const char* name);
  bool isContentViewOfWindow() const;
  void fitWindow();

  QString m_iniFontName;
  double m_iniTextHeight = 0;
  QString m_realFontName;
  double m_realFontSize = 0;
  QFont m_realFont;
  double m_realTextHeight = 0;
  QColor m_pageUpDownColor, m_pageUpDownDisabledColor, m_sepLineColor, m_secondSepLineColor;

  ZVAnimBackgroundView* m_bgView = nullptr;
  ZVAnimImageBtn* m_pageUpBtn = nullptr;
  ZVAnimImageBtn* m_pageDownBtn = nullptr;
  ZVAnimImageBtn* m_passportBtn = nullptr;
  ZVAnimImageBtn* m_sysMenuBtn = nullptr;
  ZVPinyinTextView* m_pinyinView = nullptr;
  ZVCandTextView* m_candisView = nullptr;

  std::unique_ptr<ZVPCSkinBoxes> m_boxes;
  JXSize m_bgImgSize;
  std::array<ZVAnimImageBtn*, kZVSkinButtonSlots> m_customBtns{};
  std::array<JXSize, kZVSkinButtonSlots> m_btnSizes{};
  unsigned int m_totalBtnCount = 0;

  ZVCandidateDataSourceProtocol* m_dataSource = nullptr;
  ZVCandidateUIDelegateProtocal* m_delegate = nullptr;
};
