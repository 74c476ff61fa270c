// The layout engine of PC-protocol skins (a skin.ini record): the two-line
// look (pinyin line over the candidates) or, in single-line mode when the
// skin has its picture, the single-line look; the scheme's picture
// stretched as the background; page, passport, menu and custom buttons on
// their grids (drawn arrows for hidden page buttons); the separator; fonts,
// colours and the anchor. The boxes come from ZVPCSkinLayoutBoxes.
#pragma once

#include "ZVSkinLayoutEngine.h"
#include "ui/skin/ZVPCSkinBoxLayout.h"
#include "ui/skin/ZVSkinSetting.h"

#include <QColor>
#include <QImage>

#include <array>
#include <memory>

class AnimationFrames;
class ZVAnimBackgroundView;
class ZVAnimImageBtn;
class ZVCandTextView;
class ZVPinyinTextView;
struct ZVPCSkinParts;

class ZVPCSkinLayoutEngine : public ZVSkinLayoutEngine {
 public:
  ZVPCSkinLayoutEngine();
  ~ZVPCSkinLayoutEngine() override;

  // Releases the previous skin, keeps the record and the source, builds.
  void setSkin(const ZVSkinSetting& skin, std::shared_ptr<ZVSkinLayoutSourceLoaderProtocol> sourceLoader);
  const ZVSkinSetting& pcSkinCandi() const { return *m_skin; }

  bool singleLineMode() const { return m_singleLineMode; }
  void setSingleLineMode(bool single) { m_singleLineMode = single; }
  // 0 the two-line look, 1 the single-line look.
  int currentDisplayMode() const { return m_displayMode; }

  bool initEverything() override;
  JXRect layoutEverything() override;
  void updateView() override;
  void releaseSkinResource() override;
  void setCurrentFont(const QFont& font) override;

  const QColor& sepLineColor() const { return m_sepLineColor; }
  const QColor& secondSepLineColor() const { return m_secondSepLineColor; }
  const ZVPCSkinBoxes& boxes() const { return *m_boxes; }
  ZVAnimImageBtn* passportBtn() const { return m_passportBtn; }
  ZVAnimImageBtn* sysMenuBtn() const { return m_sysMenuBtn; }

  // A drawn page arrow of the font size, pointing left for page up.
  static QImage arrowImage(bool pageUp, unsigned int fontSize, const QColor& color);

  // Lays out a PC skin's parts through the box arithmetic, for this engine
  // and the views that place the same parts themselves: reads the pinyin
  // line (two lines only; it may be absent), the page's candidates and their
  // shadow, the background's width and first frame and the buttons' sizes,
  // fills boxes and sets the background's separator. Answers the whole
  // rectangle.
  static ZVSkinRect layoutParts(bool singleLine, const ZVSkinSchemeH1& scheme, const ZVSkinSetting& skin,
                                ZVPinyinTextView* pinyin, ZVCandTextView* cands, ZVAnimBackgroundView* bg,
                                double bgWidth, const std::array<JXSize, kZVSkinButtonSlots>& btnSizes,
                                ZVPCSkinBoxes* boxes);

 private:
  ZVAnimImageBtn* createDefaultSubAnimBtn();
  std::shared_ptr<AnimationFrames> framesNamed(const char* name);
  void loadFontsAndColors();
  void setupButtons();
  ZVPCSkinParts parts();

  std::unique_ptr<ZVSkinSetting> m_skin;
  std::unique_ptr<ZVSkinSchemeH1> m_scheme;  // the chosen look's copy
  std::unique_ptr<ZVPCSkinBoxes> m_boxes;
  std::array<JXSize, kZVSkinButtonSlots> m_btnSizes{};
  std::array<ZVAnimImageBtn*, kZVSkinButtonSlots> m_customBtns{};
  ZVAnimImageBtn* m_passportBtn = nullptr;
  ZVAnimImageBtn* m_sysMenuBtn = nullptr;
  JXSize m_bgImgSize;
  QColor m_sepLineColor;
  QColor m_secondSepLineColor;
  bool m_singleLineMode = false;
  int m_displayMode = 0;
  unsigned int m_totalBtnCount = 0;
};
