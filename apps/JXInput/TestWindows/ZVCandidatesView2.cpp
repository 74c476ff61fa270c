/*
 * Builds a PC-skin candidate view from a skin folder and lays it out on demand. loadSkinAtPath
 * stores the folder, then initEverything does the rest in order: it reads the settings, picks the
 * single-line or two-line scheme, and loads the background, anchor, fonts, colours and buttons.
 * updateView lays out candidates and pinyin into the boxes, places the parts, and then sizes or
 * hides the view. The data source is shared with the pinyin and candidate subviews. The page
 * buttons page through the data source, lay the view out again and fit the parent window.
 */
#include "ZVCandidatesView2.h"

#include "platform/draw/JXFonts.h"
#include "platform/draw/JXImages.h"
#include "platform/limits/JXSafeName.h"
#include "ui/anim/AnimFileDecoder.h"
#include "ui/anim/AnimationFrames.h"
#include "ui/candidate/layout/ZVPCSkinLayoutEngine.h"
#include "ui/candidate/layout/ZVPCSkinParts.h"
#include "ui/candidate/parts/ZVAnimBackgroundView.h"
#include "ui/candidate/parts/ZVAnimImageBtn.h"
#include "ui/candidate/parts/ZVCandTextView.h"
#include "ui/candidate/parts/ZVPinyinTextView.h"
#include "ui/draw/ZVDrawingUtils.h"
#include "ui/draw/ZVFontFunctions.h"
#include "ui/skin/ZVPCSkinAnchor.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The file `name` of the skin folder; empty for a name that would leave
// the folder (the names come from the skin's own file).
QString skinFile(const QString& folder, const QString& name) {
  // An empty folder, or a name that fails the relative-path check, gives an empty path. Every
  // caller treats an empty path as a missing file.
  if (folder.isEmpty() || !JXIsSafeName(name.toStdString(), JXNameKind::RelativePath)) return {};
  return QDir(folder).filePath(name);
}

// "<name without its extension>@2x.png" beside it.
QString doubleScaleTwin(const QString& path) {
  const QFileInfo info(path);
  const QString base = info.fileName().contains(QLatin1Char('.')) ? info.completeBaseName() : info.fileName();
  return info.dir().filePath(base + QStringLiteral("@2x.png"));
}

}  // namespace

ZVCandidatesView2::ZVCandidatesView2(QWidget* parent)
    : ZVCandidatesViewBasic(parent), m_boxes(std::make_unique<ZVPCSkinBoxes>()) {
  // The pinyin view exists before any button is made, because createDefaultSubAnimBtn stacks each
  // button under it.
  m_bgView = new ZVAnimBackgroundView(this);
  m_pinyinView = new ZVPinyinTextView(this);
  m_candisView = new ZVCandTextView(this);
  m_candisView->setDelegate(this);
  m_passportBtn = createDefaultSubAnimBtn();
  m_sysMenuBtn = createDefaultSubAnimBtn();
  m_pageUpBtn = createDefaultSubAnimBtn();
  m_pageDownBtn = createDefaultSubAnimBtn();
  m_pageUpBtn->setOnClickAction([this] { pageUpClicked(); });
  m_pageDownBtn->setOnClickAction([this] { pageDownClicked(); });
}

ZVCandidatesView2::~ZVCandidatesView2() {
  // The subviews are unlinked here because Qt deletes them only after this body has run.
  m_candisView->setDelegate(nullptr);
  m_candisView->setDataSource(nullptr);
  m_pinyinView->setDataSource(nullptr);
}

ZVAnimImageBtn* ZVCandidatesView2::createDefaultSubAnimBtn() {
  auto* button = new ZVAnimImageBtn(this);
  button->stackUnder(m_pinyinView);
  return button;
}

ZVAnimImageBtn* ZVCandidatesView2::customBtn(int slot) const {
  // Only the custom slots, from kZVSkinFixedButtons up to kZVSkinButtonSlots, give a button; any
  // other slot gives null. btnSize accepts every slot from 0 and gives a zero size outside the
  // range.
  return slot >= kZVSkinFixedButtons && slot < kZVSkinButtonSlots ? m_customBtns[size_t(slot)] : nullptr;
}

JXSize ZVCandidatesView2::btnSize(int slot) const {
  return slot >= 0 && slot < kZVSkinButtonSlots ? m_btnSizes[size_t(slot)] : JXSize{};
}

void ZVCandidatesView2::setDataSource(ZVCandidateDataSourceProtocol* dataSource) {
  m_dataSource = dataSource;
  m_candisView->setDataSource(dataSource);
  m_pinyinView->setDataSource(dataSource);
}

const ZVSkinSchemeH1& ZVCandidatesView2::currentScheme() const {
  return m_currentDisplayMode == 1 ? m_skinSetting->m_schemeH2.candSkinScheme : m_skinSetting->m_schemeH1;
}

bool ZVCandidatesView2::loadSkinAtPath(const QString& folder) {
  setCurSkinPath(folder);
  return initEverything();
}

bool ZVCandidatesView2::checkCurrentSkin() {
  // With no data source the path is empty, so every skin file resolves to nothing and the load
  // returns false.
  return loadSkinAtPath(m_dataSource != nullptr ? m_dataSource->currentSkinPath() : QString());
}

std::shared_ptr<AnimationFrames> ZVCandidatesView2::loadAnimateImageNamed(const QString& name) {
  const QString plain = skinFile(m_curSkinPath, name);
  if (plain.isEmpty()) return nullptr;
  // The screen's scale is learnt once per process.
  const bool doubleScale = ZVDrawingUtils::pixelScale() > 1;
  QString chosen = plain;
  // On a screen scaled above 1, the @2x twin is taken when it exists as a file.
  if (doubleScale) {
    const QString twin = doubleScaleTwin(plain);
    if (QFileInfo(twin).isFile()) chosen = twin;
  }
  std::shared_ptr<AnimationFrames> frames = decoder().decodeImageAtPath(chosen);
  // When the decoder gives no frames, the still image is used instead. An unreadable or empty
  // plain file gives null even when a twin exists.
  if (!frames) {
    const QImage image = JXImageFromFile(plain);
    if (image.isNull() || image.width() == 0 || image.height() == 0) return nullptr;
    QImage shown = image;
    if (chosen != plain) {
      // The twin shown at the plain picture's pixel size in points.
      shown = JXImageFromFile(chosen);
      if (shown.isNull()) shown = image;
      // The pixel ratio is the twin's width over the plain width: a 200-pixel twin of a 100-pixel
      // picture gets 2 and shows 100 points wide. If the twin fails to load, the plain image is
      // used and gets a ratio of 1.
      shown.setDevicePixelRatio(double(shown.width()) / image.width());
    } else {
      shown.setDevicePixelRatio(1);
    }
    frames = AnimationFrames::animationFramesFromImage(shown);
    if (!frames) return nullptr;
  }
  // Each loaded picture gets its own centre rectangle with both styles 0. The background later
  // replaces these with the scheme's stretch.
  frames->setScaleTpyeWithCenterRect(frames->centerRect(), 0, 0);
  return frames;
}

std::shared_ptr<AnimationFrames> ZVCandidatesView2::framesNamed(const char* name) {
  // Null when the skin gives no file for this key.
  return ZVPCSkinNamed(name) ? loadAnimateImageNamed(ZVPCSkinText(name)) : nullptr;
}

bool ZVCandidatesView2::initEverything() {
  // The assignment goes through a ZVSkinSetting reference, so only that type's members are
  // replaced.
  static_cast<ZVSkinSetting&>(*m_skinSetting) = ZVReadSkinSettingAtPath(m_curSkinPath.toStdString());
  const bool singleAsked = m_dataSource != nullptr && m_dataSource->singleLineMod();
  const QString folder = m_curSkinPath;
  auto exists = [&folder](const char* name) {
    const QString path = skinFile(folder, ZVPCSkinText(name));
    return !path.isEmpty() && QFileInfo(path).isFile();
  };
  // The single-line choice (mode 1) weighs the data source's wish, the setting and whether the
  // skin's files exist. A name that fails skinFile's check counts as missing.
  m_currentDisplayMode = ZVPCSkinUsesSingleLine(singleAsked, *m_skinSetting, exists) ? 1 : 0;
  const ZVSkinSchemeH1& scheme = currentScheme();
  // Without a background picture it stops here, and the anchor, fonts, colours and buttons keep
  // their earlier values.
  if (!initBackgroundBtnWithSkinScheme(scheme)) return false;

  // The anchor is taken after the background loads, because it reads the background's first frame.
  m_anchorPoint = ZVPCSkinAnchorPoint(*m_skinSetting, scheme, m_currentDisplayMode == 1, m_bgView->firstFrame());

  loadFontsAndColors();
  initButtons();
  return true;
}

bool ZVCandidatesView2::initBackgroundBtnWithSkinScheme(const ZVSkinSchemeH1& scheme) {
  std::shared_ptr<AnimationFrames> frames = framesNamed(scheme.m_pic);
  m_bgImgSize = frames ? frames->size() : JXSize{};
  if (frames) {
    const ZVSkinRect centre = ZVPCSkinStretchCenter(scheme, int(m_bgImgSize.width), int(m_bgImgSize.height));
    frames->setScaleTpyeWithCenterRect({centre.x, centre.y, centre.width, centre.height}, int(scheme.m_hLayout.m_style),
                                       int(scheme.m_vLayout.m_style));
  }
  m_bgView->setAnimationFrames(frames);
  return frames != nullptr;
}

void ZVCandidatesView2::loadFontsAndColors() {
  const ZVSkinDisplay& d = m_skinSetting->m_display;
  m_iniTextHeight = d.m_fontSize;
  m_iniFontName = ZVPCSkinText(d.m_chFontName);

  std::optional<QFont> font;
  if (m_dataSource != nullptr) {
    if (const std::optional<ZVCandidateDataSourceProtocol::Font> chosen = m_dataSource->userPreferedFont()) {
      // A preferred size of zero or below falls back to the skin's font size, and an empty name
      // gives the system font. Font{"", 16} thus gives the system font at 16. With no data source
      // or no preference, the skin's matched font is used.
      const double size = chosen->pointSize > 0 ? chosen->pointSize : m_iniTextHeight;
      font = chosen->name.isEmpty() ? JXSystemFont(size) : JXFont(chosen->name, size);
    }
  }
  setCurrentFont(font ? *font : defaultFont());

  const ZVPCSkinColors colors = ZVPCSkinColorsOf(*m_skinSetting, m_currentDisplayMode == 1);
  m_pageUpDownColor = colors.pageUpDown;
  m_pageUpDownDisabledColor = colors.pageUpDownDisabled;
  m_sepLineColor = colors.sepLine;
  m_secondSepLineColor = colors.secondSepLine;
  ZVPCSkinApplyColors(colors, m_bgView, m_pinyinView, m_candisView);
}

void ZVCandidatesView2::setCurrentFont(const QFont& font) {
  m_realFont = font;
  m_realFontName = font.family();
  m_realFontSize = JXFontSize(font);
  m_pinyinView->setFont(font);
  m_candisView->setFont(font);
  m_realTextHeight = ZVHeightForFont(&m_realFont);
}

QFont ZVCandidatesView2::defaultFont() const {
  const QString matched = ZVFindMatchedFontName(m_iniFontName);
  return matched.isEmpty() ? JXSystemFont(m_iniTextHeight) : JXFont(matched, m_iniTextHeight);
}

void ZVCandidatesView2::initButtons() {
  const ZVSkinSchemeH1& scheme = currentScheme();
  // The button count is capped at the slot count, and a negative text height becomes 0 before the
  // unsigned conversion.
  m_totalBtnCount = std::min<unsigned int>(scheme.m_totalBtnCount, kZVSkinButtonSlots);
  ZVPCSkinSetupButtons(
      scheme, m_totalBtnCount, static_cast<unsigned int>(std::max(0.0, m_iniTextHeight)),
      ZVPCSkinColorsOf(*m_skinSetting, m_currentDisplayMode == 1),
      [this](const char* name) { return framesNamed(name); }, [this] { return createDefaultSubAnimBtn(); }, parts(),
      &m_btnSizes);
}

ZVPCSkinParts ZVCandidatesView2::parts() {
  return {m_bgView, m_pinyinView, m_candisView, m_pageUpBtn, m_pageDownBtn, m_passportBtn, m_sysMenuBtn, &m_customBtns};
}

ZVSkinRect ZVCandidatesView2::layoutEverything() {
  *m_boxes = ZVPCSkinBoxes();
  const bool laidOut = m_candisView->updateCandidates();
  const bool single = m_currentDisplayMode == 1;
  // In single-line mode, candidates that could not be laid out leave the boxes empty, so
  // updateView sees a width of 0 and hides the view. Two-line mode goes on and lays out the rest.
  if (single && !laidOut) return {};
  m_pinyinView->updatePinyinText();

  const ZVSkinRect whole =
      ZVPCSkinLayoutEngine::layoutParts(single, currentScheme(), *m_skinSetting, m_pinyinView, m_candisView, m_bgView,
                                        m_bgImgSize.width, m_btnSizes, m_boxes.get());
  return whole;
}

void ZVCandidatesView2::updateView() {
  layoutEverything();
  const ZVPCSkinBoxes& b = *m_boxes;
  if (b.gridedWholeRect.width == 0) {
    setHidden(true);
    return;
  }
  ZVPCSkinPlaceParts(b, currentScheme(), m_totalBtnCount, parts(), false, &m_anchorPoint);
  const double h = b.gridedWholeRect.height;
  // The size is rounded up to whole pixels: a layout of 120.2 by 30.5 gives 121 by 31.
  resize(int(std::ceil(b.gridedWholeRect.width)), int(std::ceil(h)));
  setHidden(false);
  update();
  m_pinyinView->update();
  m_candisView->update();
}

bool ZVCandidatesView2::isContentViewOfWindow() const {
  const QWidget* parent = parentWidget();
  return parent != nullptr && parent->isWindow();
}

void ZVCandidatesView2::fitWindow() {
  // Only a parent that is a window is resized. In QuickLookAnimationView the parent is not a
  // window, so nothing changes there.
  if (!isContentViewOfWindow()) return;
  // The window keeps its origin and takes the view's new size.
  parentWidget()->resize(size());
}

void ZVCandidatesView2::pageUpClicked() {
  // The paging result is not read: the view is laid out again and the window fitted whether or not
  // the page moved.
  if (m_dataSource != nullptr) m_dataSource->pageUp();
  updateView();
  fitWindow();
}

void ZVCandidatesView2::pageDownClicked() {
  if (m_dataSource != nullptr) m_dataSource->pageDown();
  updateView();
  fitWindow();
}

void ZVCandidatesView2::selecteCandidateAtIndex(int32_t index) {
  if (m_delegate != nullptr) m_delegate->commitCandidateAtIndex(index);
}

// A page button that cannot page is made inactive rather than hidden.
void ZVCandidatesView2::setCanPageUp(bool canPageUp) { m_pageUpBtn->setInactive(!canPageUp); }

void ZVCandidatesView2::setCanPageDown(bool canPageDown) { m_pageDownBtn->setInactive(!canPageDown); }

void ZVCandidatesView2::prepareDeleteWordAtIndex(int32_t place) {
  if (m_delegate != nullptr) m_delegate->prepareDeleteWordAtIndex(place);
}

void ZVCandidatesView2::submitDeleteWord() {
  if (m_delegate != nullptr) m_delegate->submitDeleteWord();
}
