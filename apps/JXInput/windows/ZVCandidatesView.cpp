/*
 * Draws the skinned candidate window and turns mouse input on it into paging, selecting and
 * committing. checkCurrentSkin reads the skin folder's settings, and loadSkinResources loads the
 * background, fonts, colours and button images; when the background is missing, it falls back to
 * the default skin folder. overrideFont then builds zoomed copies of all of these.
 * layoutEverything asks the source for the page, measures each candidate cell, adds the cloud
 * marks and passes the sizes to ZVPCSkinLayoutBoxes, which fills m_boxes; paintEvent draws from
 * those boxes and cells. All data and actions go through a ZVCandidatesViewSource, which by
 * default wraps the commit layer's free functions.
 */
#include "ZVCandidatesView.h"

#include "StatusToast.h"
#include "ZVSkinDrawingHelpers.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVCommitText.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "common/ZVBundleInfo.h"
#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXImages.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/limits/JXSafeName.h"
#include "platform/window/JXScheduler.h"
#include "ui/candidate/paging/ZVCandidatePaging.h"
#include "ui/draw/ZVBitmap.h"
#include "ui/draw/ZVDrawingUtils.h"
#include "ui/draw/ZVFontFunctions.h"
#include "ui/draw/ZVImageFunctions.h"
#include "ui/skin/ZVPCSkinAnchor.h"
#include "ui/skin/data/ZVSkinPathHelper.h"

#include "platform/JXBundle.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Skin colours are stored as fractions; the result is always opaque.
QColor rgb(const ZVSkinColor& c) { return QColor::fromRgbF(c.m_red, c.m_green, c.m_blue, 1); }

// Skin text fields are fixed-size char arrays that may lack a terminator, so their length is
// capped at kZVSkinTextSize before UTF-8 decoding.
QString text(const char* field) { return QString::fromUtf8(field, qsizetype(strnlen(field, kZVSkinTextSize))); }

// A button slot counts as shown when its skin display flag is non-zero.
bool shown(const ZVSkinSchemeH1& scheme, int slot) { return scheme.m_buttons[slot].m_display != 0; }

JXRect jx(const ZVSkinRect& r) { return {r.x, r.y, r.width, r.height}; }

// A point in a rectangle, edges included.
bool holds(const JXRect& r, JXPoint p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// The file `name` of the skin folder; empty for a name that would leave
// the folder (the names come from the skin's own file).
QString skinFile(const QString& folder, const QString& name) {
  if (folder.isEmpty() || !JXIsSafeName(name.toStdString(), JXNameKind::RelativePath)) return {};
  return QDir(folder).filePath(name);
}

// The cell text is the place counted from 1, a dot, and the candidate; for example, place 2 with
// "ni" gives "2.ni".
QString label(int place, const QString& candidate) { return QStringLiteral("%1.%2").arg(place).arg(candidate); }

// Text widths of the layout and of the caret, through the text measurer in
// use (the fonts' own advances).
double textWidth(const QString& text, const QFont& font) {
  // An empty string measures 0 without calling the measurer.
  return text.isEmpty() ? 0 : JXTextMeasurer::shared().sizeOfString(text, font).width;
}

// The commit layer's functions and the current engine.
class CommitLayerSource final : public ZVCandidatesViewSource {
 public:
  // Each override forwards to one commit-layer function and keeps no state of its own.
  QString pinyinText() const override { return ZVEngineGetPinyinText(); }
  QStringList candidates() const override { return ZVEngineGetCandidates(); }
  quint32 displayCursorLocation() const override { return ZVEngineGetCursorLocation(); }
  quint32 selectedCandIndex() const override { return ZVEngineGetSelectedCandIndex(); }
  quint32 candPageSize() const override { return ZVEngineGetCandPageSize(); }
  bool fetchMoreCandidates() override { return ZVEngineFetchMoreCandidates(); }
  bool urlMode() const override { return ZVEngineIsUrlMode(); }
  bool numMode() const override { return ZVEngineIsNumMode(); }
  QString curSkinPath() const override { return ZVEngineCurSkinPath(); }
  void setCurSkinPath(const QString& path) override { ZVEngineSetCurSkinPath(path); }
  int curCompStyle() const override { return ZVEngineCurCompStyle(); }
  QString tipsForCand(int index) const override { return ZVTipsForCand(index); }
  bool debugDisplay() const override { return ZVQuirkvelvetdingbat(); }
  int32_t cloudCandidateStatus() const override {
    ZVPyConversionEngine* engine = ConversionEngine::sharedConversionEngine().currentEngine();
    // With no current engine the status is 0, which layoutEverything treats as having no cloud
    // candidates, so it clears the marks.
    return engine != nullptr ? engine->getCloudCandidateStatus() : 0;
  }
  void setPageDown(bool canPageDown) override { ZVPyConversionEngine::setPageDown(canPageDown); }
  void changeSelectedCand(int index) override { ZVChangeSelectedCand(index); }
  void commitCurrentCand() override { ZVSCommitCurrentCand(); }
  void pageUp() override { ZVPageUp(); }
  void pageDown() override { ZVPageDown(); }
  std::optional<QFont> preferedFont() const override { return ZVSkinCheckPreferedFont(); }
  bool isInternalTestVersion() const override { return ZVInputMethodIsInternalTestVersion(); }
  bool isPreviewTestVersion() const override { return ZVInputMethodIsPreviewTestVersion(); }
  // A missing version becomes an empty string, so the watermark then ends with the colon.
  QString inputMethodVersion() const override { return GetInputMethodVersion().value_or(QString()); }
};

// The debug tips' toast, made once per process.
StatusToast* g_tipsToast = nullptr;

StatusToast* tipsToast(const JXRect& frame) {
  // The toast is created on first use with the first frame asked for and is never freed. Later
  // calls return the same toast, and the caller sets its frame.
  if (g_tipsToast == nullptr) g_tipsToast = new StatusToast(frame);
  return g_tipsToast;
}

}  // namespace

// Null until a debug tip has been shown.
StatusToast* ZVCandidatesView::debugTipsToast() { return g_tipsToast; }

ZVCandidatesViewSource& ZVCandidatesView::commitLayer() {
  // A function-local static, so every view made without a source shares this one.
  static CommitLayerSource source;
  return source;
}

// A null source falls back to the commit layer. The skin is loaded at once, so a new view already
// has its fonts, images and colours but no layout until layoutEverything runs.
ZVCandidatesView::ZVCandidatesView(ZVCandidatesViewSource* source, QWidget* parent)
    : QWidget(parent),
      m_source(source != nullptr ? source : &commitLayer()),
      m_boxes(std::make_unique<ZVPCSkinBoxes>()),
      m_skinSetting(std::make_unique<_ZVSkinSetting>()),
      m_zoomedSkinSetting(std::make_unique<_ZVSkinSetting>()) {
  setAttribute(Qt::WA_AcceptTouchEvents);
  // Tracking delivers mouse moves even without a pressed button; the debug tips rely on this.
  setMouseTracking(true);
  checkCurrentSkin();
}

ZVCandidatesView::~ZVCandidatesView() { stopCloudAnimation(); }

const ZVSkinSchemeH1& ZVCandidatesView::schemeOf(const ZVSkinSetting& setting) const {
  // Mode 1, single line, draws with the candidate part of the second scheme; every other mode uses
  // the first scheme.
  return m_currentDisplayMode == 1 ? setting.m_schemeH2.candSkinScheme : setting.m_schemeH1;
}

// Sets both the requested mode and the mode in use. loadSkinResources may drop
// m_currentDisplayMode back to 0 when the skin lacks its single-line files.
void ZVCandidatesView::setSingleLineMode(bool single) { m_displayMode = m_currentDisplayMode = single ? 1 : 0; }

void ZVCandidatesView::checkCurrentSkin() {
  const QString folder = m_source->curSkinPath();
  setSingleLineMode(m_source->curCompStyle() == 1);
  m_curSkinPath = folder;
  // Only the ZVSkinSetting part of the stored _ZVSkinSetting is replaced by what is read from the
  // folder.
  static_cast<ZVSkinSetting&>(*m_skinSetting) = ZVReadSkinSettingAtPath(folder.toStdString());
  // A skin whose background loads, or the default skin, is kept. Otherwise the default folder is
  // read instead and also written back to the source as the current skin.
  if (loadSkinResources()) return;
  const QString fallback = ZVEngineDefaultSkinPath();
  if (folder == fallback) return;
  m_source->setCurSkinPath(fallback);
  m_curSkinPath = fallback;
  static_cast<ZVSkinSetting&>(*m_skinSetting) = ZVReadSkinSettingAtPath(fallback.toStdString());
  // The result is ignored, since the default skin counts as loaded even without a background.
  loadSkinResources();
}

// Shows a given setting without changing the source's current skin or re-reading its composition
// style. Unlike checkCurrentSkin, it also lays out and repaints.
void ZVCandidatesView::showSkinAtPath(const QString& folder, const _ZVSkinSetting& setting) {
  m_curSkinPath = folder;
  *m_skinSetting = setting;
  loadSkinResources();
  layoutEverything();
  update();
}

QImage ZVCandidatesView::loadImageNamed(const QString& name) const {
  // An empty folder, or a name that would leave the skin folder, gives a null image.
  const QString plain = skinFile(m_curSkinPath, name);
  if (plain.isEmpty()) return {};
  const bool doubleScale = ZVDrawingUtils::pixelScale() > 1;
  QString chosen = plain;
  if (doubleScale) {
    const QFileInfo info(plain);
    const QString twin =
        info.dir().filePath((info.fileName().contains(QLatin1Char('.')) ? info.completeBaseName() : info.fileName()) +
                            QStringLiteral("@2x.png"));
    if (QFileInfo(twin).isFile()) chosen = twin;
  }
  // The plain file's pixel size sets the size in points even when the twin is the one drawn. A
  // plain file whose size reads as zero gives no image.
  const QSize pixels = ZVImageRealSizeAtPath(plain);
  if (pixels.width() <= 0 || pixels.height() <= 0) return {};
  QImage image = JXImageFromFile(chosen);
  if (image.isNull()) return {};
  // Shown at the plain picture's pixel size in points.
  image.setDevicePixelRatio(double(image.width()) / pixels.width());
  const ZVSkinSchemeH1& scheme = schemeOf(*m_skinSetting);
  // The scheme's key colour becomes transparent in every image loaded through here.
  if (scheme.m_useTransparent) {
    const ZVSkinColor& c = scheme.m_transparentColor;
    image = ZVImageFilterWithTransparentColor(image, QSizeF(pixels), c.m_red, c.m_green, c.m_blue);
  }
  return image;
}

bool ZVCandidatesView::loadSkinResources() {
  const bool isDefault = m_curSkinPath == ZVEngineDefaultSkinPath();
  // When single line is requested, the skin decides through the files it names whether it can show
  // it; if it cannot, m_currentDisplayMode falls to 0.
  if (m_displayMode == 1) {
    const QString folder = m_curSkinPath;
    auto exists = [&folder](const char* name) {
      const QString path = skinFile(folder, text(name));
      return !path.isEmpty() && QFileInfo(path).isFile();
    };
    m_currentDisplayMode = ZVPCSkinUsesSingleLine(true, *m_skinSetting, exists) ? 1 : 0;
  }
  // The scheme is chosen after the mode decision, so the images below come from the scheme that
  // will actually be drawn.
  const ZVSkinSchemeH1& scheme = schemeOf(*m_skinSetting);

  m_bgImage = loadImageNamed(text(scheme.m_pic));
  m_bgImgActualSize = m_bgImage.isNull() ? JXSize{} : JXImagePointSize(m_bgImage);
  // This early return leaves fonts, colours and buttons as they were, and checkCurrentSkin then
  // tries the default skin.
  if (m_bgImage.isNull() && !isDefault) return false;

  m_anchorPoint = ZVPCSkinAnchorPoint(*m_skinSetting, scheme, m_currentDisplayMode == 1, m_bgImage);

  loadFonts();
  loadColors();
  loadButtonImages();
  initButtonSizesWithSkinScheme(scheme);

  // Font precedence: first the source's preferred font, then the skin's named font when a matching
  // installed family is found, then the system font at the skin's text height.
  std::optional<QFont> font = checkPreferedFont();
  if (!font) {
    const QString matched = ZVFindMatchedFontName(m_iniFontName);
    if (!matched.isEmpty()) font = JXFont(matched, m_iniTextHeight);
  }
  // overrideFont also rebuilds the zoomed copies of every image and size loaded above.
  overrideFont(font ? *font : JXSystemFont(m_iniTextHeight));
  return true;
}

void ZVCandidatesView::loadFonts() {
  const ZVSkinDisplay& d = m_skinSetting->m_display;
  m_iniTextHeight = d.m_fontSize;
  m_iniFontName = text(d.m_chFontName);
  // When no system font matches the height, the plain system font of that height is used.
  m_iniFont = ZVGetSystemFontForHeight(m_iniTextHeight).value_or(JXSystemFont(m_iniTextHeight));
  m_iniFontSize = JXFontSize(m_iniFont);
  // m_iniTextHeight holds the skin's font size until here, where it is replaced by the measured
  // height of the chosen font.
  m_iniTextHeight = ZVHeightForFont(&m_iniFont);
}

QImage ZVCandidatesView::resourceImage(const QString& name) const { return JXBundleImage(name); }

void ZVCandidatesView::loadColors() {
  const ZVSkinDisplay& d = m_skinSetting->m_display;
  m_pyColor = rgb(d.m_pyColor);
  m_candColor = rgb(d.m_candColor);
  m_candFirstColor = rgb(d.m_candFirstColor);
  // Page arrows drawn without images use the candidate colour, with an alpha of 97/255 when they
  // cannot page.
  m_pageUpDownColor = m_candColor;
  m_pageUpDownDisabledColor = m_candColor;
  m_pageUpDownDisabledColor.setAlphaF(97 / 255.0f);
  const ZVSkinSchemeH1& first = m_skinSetting->m_schemeH1;
  // Separator lines exist only in two-line mode and only when the first scheme asks for them;
  // otherwise invalid colours are stored.
  if (m_currentDisplayMode == 0 && first.m_useSeparator) {
    m_sepLineColor = rgb(first.m_separatorColor);
    m_secondSepLineColor = QColor::fromRgbF(235 / 255.0f, 236 / 255.0f, 236 / 255.0f, 1);
  } else {
    m_sepLineColor = QColor();
    m_secondSepLineColor = QColor();
  }

  const QImage corner = resourceImage(QStringLiteral("cloud_mark_s"));
  const QImage failed = resourceImage(QStringLiteral("cloud_fail"));
  // Each cloud icon is recoloured twice, once in the candidate colour and once in the highlighted
  // colour, so a mark can match the text beside it.
  m_cloudCornerImage = ZVFilterImageWithDstColor(corner, m_candColor);
  m_cloudCornerFirstImage = ZVFilterImageWithDstColor(corner, m_candFirstColor);
  m_cloudFailedImage = ZVFilterImageWithDstColor(failed, m_candColor);
  m_cloudFailedSelectedImage = ZVFilterImageWithDstColor(failed, m_candFirstColor);
  const JXSize cornerSize = corner.isNull() ? JXSize{} : JXImagePointSize(corner);
  const JXSize failedSize = failed.isNull() ? JXSize{} : JXImagePointSize(failed);
  m_cloudCornerImageRect = {0, 0, cornerSize.width, cornerSize.height};
  m_cloudFailedImageRect = {0, 0, failedSize.width, failedSize.height};
  // This alpha also identifies a failure mark in layoutEverything, which centres such marks
  // vertically.
  m_cloudFailedImageAlpha = 63 / 255.0;
  // The ten animation frames, named with suffixes 1 to 10, fill indices 0 to 9.
  for (int i = 0; i < 10; ++i)
    m_cloudAnimFrame[size_t(i)] =
        ZVFilterImageWithDstColor(resourceImage(QStringLiteral("cloud_animate_to_right_%1").arg(i + 1)), m_candColor);
  // The frame size is fixed at 29 × 12; layoutEverything only moves the origin of the draw
  // rectangle.
  m_cloudAnimFrameRect = m_cloudAnimFrameDrawRect = {0, 0, 29, 12};
}

void ZVCandidatesView::loadButtonImages() {
  const ZVSkinSchemeH1& scheme = schemeOf(*m_skinSetting);
  const ZVSkinButton* b = scheme.m_buttons;
  auto image = [this](const char* name) { return loadImageNamed(text(name)); };
  QImage* active[2] = {&m_pageupActiveImage, &m_pagedownActiveImage};
  QImage* inactive[2] = {&m_pageupInactiveImage, &m_pagedownInactiveImage};
  std::unique_ptr<ZVBitmap>* masks[2] = {&pageUpTransBitmap, &pageDownTransBitmap};
  // Slots 0 and 1 are the page-up and page-down buttons. A missing inactive picture falls back to
  // the active one, and a mask of the active picture lets downAction ignore clicks on its
  // see-through pixels.
  for (int slot = 0; slot < 2; ++slot) {
    if (b[slot].m_display) {
      *active[slot] = image(b[slot].m_pic);
      *inactive[slot] = b[slot].m_inactivePic[0] != '\0' ? image(b[slot].m_inactivePic) : *active[slot];
      *masks[slot] = ZVDrawingUtils::transparentBitmapForImage(*active[slot]);
    } else {
      *active[slot] = *inactive[slot] = QImage();
      masks[slot]->reset();
    }
  }
  // The passport slot 2 loads both pictures whenever it is displayed, with no fallback between
  // them.
  m_passportActiveImage = b[2].m_display ? image(b[2].m_pic) : QImage();
  m_passportInactiveImage = b[2].m_display ? image(b[2].m_inactivePic) : QImage();
  // The skin's button count is capped at the slot count so it can index the arrays.
  m_totalBtnCount = std::min<unsigned int>(scheme.m_totalBtnCount, kZVSkinButtonSlots);
  for (int slot = 3; slot < kZVSkinButtonSlots; ++slot) {
    // Slot 3 is loaded whenever it is displayed; later slots load only below the skin's button
    // count.
    const bool used = (slot == 3 || unsigned(slot) < m_totalBtnCount) && b[slot].m_display;
    m_btnImages[size_t(slot)] = used ? image(b[slot].m_pic) : QImage();
  }
}

void ZVCandidatesView::initButtonSizesWithSkinScheme(const ZVSkinSchemeH1& scheme) {
  m_btnSizes.fill({});
  auto size = [](const QImage& image) { return image.isNull() ? JXSize{} : JXImagePointSize(image); };
  auto larger = [](JXSize a, JXSize b) { return JXSize{std::max(a.width, b.width), std::max(a.height, b.height)}; };
  const QImage* active[2] = {&m_pageupActiveImage, &m_pagedownActiveImage};
  const QImage* inactive[2] = {&m_pageupInactiveImage, &m_pagedownInactiveImage};
  for (int slot = 0; slot < 2; ++slot) {
    // A page button without a skin picture gets room for the drawn arrow: three quarters of the
    // text height, rounded up, in width, and the text height in height. For example, a height of
    // 16 gives 12 × 16.
    if (shown(scheme, slot))
      m_btnSizes[size_t(slot)] = larger(size(*active[slot]), size(*inactive[slot]));
    else
      m_btnSizes[size_t(slot)] = {std::ceil(m_iniTextHeight * 3 * 0.25), m_iniTextHeight};
  }
  // The passport slot takes the larger of its two pictures; the later slots take their picture's
  // size, or zero when it is missing.
  m_btnSizes[2] = larger(size(m_passportActiveImage), size(m_passportInactiveImage));
  for (int slot = 3; slot < kZVSkinButtonSlots; ++slot) m_btnSizes[size_t(slot)] = size(m_btnImages[size_t(slot)]);
}

void ZVCandidatesView::initZoomedButtonSizesWithRatio(double ratio) {
  m_zoomedBtnSizes.fill({});
  // At least the fixed slots are scaled, even when the skin counts fewer buttons.
  for (unsigned int i = 0; i < std::max(m_totalBtnCount, unsigned(kZVSkinFixedButtons)); ++i)
    m_zoomedBtnSizes[i] = {m_btnSizes[i].width * ratio, m_btnSizes[i].height * ratio};
}

JXSize ZVCandidatesView::sizeOfButtonAtIndex(int index) const {
  // An index outside the slots gives a zero size.
  return index >= 0 && index < kZVSkinButtonSlots ? m_btnSizes[size_t(index)] : JXSize{};
}

JXSize ZVCandidatesView::sizeOfZoomedButtonAtIndex(int index) const {
  return index >= 0 && index < kZVSkinButtonSlots ? m_zoomedBtnSizes[size_t(index)] : JXSize{};
}

std::optional<QFont> ZVCandidatesView::checkPreferedFont() const { return m_source->preferedFont(); }

// Uses the same font match as loadSkinResources but ignores the source's preferred font.
QFont ZVCandidatesView::defaultFont() const {
  const QString matched = ZVFindMatchedFontName(m_iniFontName);
  return matched.isEmpty() ? JXSystemFont(m_iniTextHeight) : JXFont(matched, m_iniTextHeight);
}

void ZVCandidatesView::overrideFont(const QFont& font) {
  ZVDrawingUtils::cleanCachedFonts();
  m_realFont = font;
  m_realFontName = font.family();
  m_realFontSize = JXFontSize(font);
  m_realTextHeight = ZVHeightForFont(&m_realFont);
  // The zoom is reset to 1 on every font change, so zoomEverything then makes unscaled copies.
  m_zoomRatio = 1;
  zoomEverything();
}

void ZVCandidatesView::zoomEverything() {
  const double ratio = m_zoomRatio;
  // A ratio of 1 copies the setting unchanged; any other ratio scales it into the zoomed copy.
  if (ratio != 1)
    ZVZoomSkinSetting(m_skinSetting.get(), float(ratio), m_zoomedSkinSetting.get());
  else
    *m_zoomedSkinSetting = *m_skinSetting;
  m_zoomedBgImage = ZVImageZoom(m_bgImage, ratio);
  m_zoomedPageupActiveImage = ZVImageZoom(m_pageupActiveImage, ratio);
  m_zoomedPageupInactiveImage = ZVImageZoom(m_pageupInactiveImage, ratio);
  m_zoomedPagedownActiveImage = ZVImageZoom(m_pagedownActiveImage, ratio);
  m_zoomedPagedownInactiveImage = ZVImageZoom(m_pagedownInactiveImage, ratio);
  m_zoomedPassportActiveImage = ZVImageZoom(m_passportActiveImage, ratio);
  m_zoomedPassportInactiveImage = ZVImageZoom(m_passportInactiveImage, ratio);
  for (size_t i = 0; i < m_btnImages.size(); ++i) m_zoomedBtnImages[i] = ZVImageZoom(m_btnImages[i], ratio);
  // The zoomed background size is measured from the zoomed image itself.
  m_zoomedBgImgActualSize = m_zoomedBgImage.isNull() ? JXSize{} : JXImagePointSize(m_zoomedBgImage);
  initZoomedButtonSizesWithRatio(ratio);
  m_zoomedAnchorPoint = {m_anchorPoint.x * ratio, m_anchorPoint.y * ratio};
}

void ZVCandidatesView::clearCache() {
  stopCloudAnimation();
  ZVDrawingUtils::cleanCachedFonts();
}

quint32 ZVCandidatesView::candPageSize() const {
  const quint32 size = m_source->candPageSize();
  // A source page size of 0 falls back to 5.
  return size == 0 ? 5 : size;
}

bool ZVCandidatesView::updateCandidates() {
  // The paging rule with its guard: a stale selection counts as the last
  // candidate. At most nine cells are shown.
  const quint32 pageSize = candPageSize();
  quint32 count = quint32(m_source->candidates().size());
  ZVCandidatePageRange page = ZVCandidatePageOf(count, m_source->selectedCandIndex(), pageSize);
  // On a page with no next page, when the selection index is at least one page size and the list
  // is not empty, the source is asked once for more candidates. If that succeeds, the page is
  // worked out again with the longer list.
  if (!page.hasNext && page.selected >= page.pageSize && count > 0 && m_source->fetchMoreCandidates()) {
    count = quint32(m_source->candidates().size());
    page = ZVCandidatePageOf(count, m_source->selectedCandIndex(), pageSize);
  }
  m_startIndex = page.start;
  // The drawn cells are capped at kMaxCells even when the page is larger; m_canPageDown still
  // comes from the page itself.
  m_curPageSize = std::min<quint32>(page.size, kMaxCells);
  m_selected = page.selected;
  m_canPageUp = page.hasPrevious;
  m_canPageDown = page.hasNext;
  m_source->setPageDown(m_canPageDown);
  // True whenever any candidates exist, whatever page is shown.
  return count != 0;
}

std::vector<ZVCandidatesView::TextRun> ZVCandidatesView::pinyinDisplayText() const {
  const QString pinyin = m_source->pinyinText();
  // Splits the pinyin into at most three runs: the text before the cursor, the flagged character
  // at the cursor, and the rest. For example, "nihao" with the cursor at 2 gives "ni", "h", "ao".
  // A cursor past the end is clamped to the length, giving one run.
  const auto cursor = qsizetype(std::min<quint32>(m_source->displayCursorLocation(), quint32(pinyin.size())));
  std::vector<TextRun> runs;
  if (cursor > 0) runs.push_back({pinyin.left(cursor), false});
  if (cursor < pinyin.size()) {
    runs.push_back({pinyin.mid(cursor, 1), true});
    if (cursor + 1 < pinyin.size()) runs.push_back({pinyin.mid(cursor + 1), false});
  }
  return runs;
}

JXTextAttributes ZVCandidatesView::attributes(const QColor& color) const { return {m_realFont, color}; }

void ZVCandidatesView::layoutEverything() {
  *m_boxes = ZVPCSkinBoxes();
  m_candRectArray.fill({});
  const bool any = updateCandidates();
  const bool single = m_currentDisplayMode == 1;
  // In single-line mode an empty list collapses the view to 0 × 0, which paintEvent then skips.
  if (single && !any) {
    resize(0, 0);
    return;
  }
  // Layout uses the zoomed setting, matching the zoomed button and background sizes used below.
  const ZVSkinSchemeH1& scheme = schemeOf(*m_zoomedSkinSetting);
  auto in = std::make_unique<ZVPCSkinBoxInput>();
  in->singleLine = single;
  in->scheme = &scheme;
  in->firstScheme = &m_zoomedSkinSetting->m_schemeH1;
  // Only two-line mode gets a pinyin box, one text line high and as wide as the pinyin.
  if (!single) {
    const QString pinyin = m_source->pinyinText();
    in->pinyinLayout = {0, 0, textWidth(pinyin, m_realFont), m_realTextHeight};
  }

  const int32_t status = m_source->cloudCandidateStatus();
  // Status 0 clears every cloud mark; any other status rewrites only the marks of the first two
  // drawn cells below.
  if (status == 0) m_cloudCandArray.fill(std::nullopt);
  // Any running animation stops here. The cell loop restarts it only for status 10, which is how
  // m_cloudFrameIdx later shows that this layout started it.
  stopCloudAnimation();

  const QStringList list = m_source->candidates();
  const int highlighted = int(m_selected - m_startIndex);
  double right = 0;
  for (int i = 0; i < int(m_curPageSize); ++i) {
    const QString candidate = list.value(int(m_startIndex) + i);
    const double w = textWidth(label(i + 1, candidate), m_realFont);
    JXRect& cell = m_candRectArray[size_t(i)];
    // Cells sit side by side from x 0, each starting at the previous cell's right edge truncated
    // to whole points. They move onto the candidate row after the box layout.
    cell.x = i == 0 ? 0 : std::trunc(m_candRectArray[size_t(i - 1)].x + m_candRectArray[size_t(i - 1)].width);
    cell.y = 0;
    double extra = 0;
    if (i < 2 && status != 0) {
      std::optional<CloudMark>& mark = m_cloudCandArray[size_t(i)];
      // A corner mark follows the text: status 23 marks cells 0 and 1, 21 marks cell 0, and 22
      // marks cell 1. The highlighted recolouring is used when the cell is selected.
      if (status == 23 || (status == 21 && i == 0) || (status == 22 && i == 1)) {
        mark = CloudMark{i == highlighted ? m_cloudCornerFirstImage : m_cloudCornerImage,
                         m_cloudCornerImageRect,
                         {cell.x + w, 0},
                         1.0};
        extra = std::trunc(m_cloudCornerImageRect.width);
      } else if (i == 1 && (status == 21 || status == 30)) {
        mark = CloudMark{highlighted == 1 ? m_cloudFailedSelectedImage : m_cloudFailedImage,
                         m_cloudFailedImageRect,
                         {cell.x + w + 4, 0},
                         m_cloudFailedImageAlpha};
        extra = std::trunc(m_cloudFailedImageRect.width);
      } else {
        mark.reset();
        // Status 10 runs the animation after the text of cell 1 instead of showing a mark.
        if (i == 1 && status == 10) {
          m_cloudAnimFrameDrawRect.x = cell.x + w;
          startCloudAnimation();
          extra = m_cloudAnimFrameDrawRect.width;
        }
      }
    }
    cell.height = std::trunc(m_realTextHeight);
    // The cell width is the text, any mark, and a 10-point gap, truncated. For example, a
    // 37.6-point text with a 9-point mark gives trunc(56.6) = 56.
    cell.width = std::trunc(extra + w + 10);
    right = cell.x + cell.width;
  }
  if (m_curPageSize > 0) {
    in->candidateCount = int(m_curPageSize);
    in->candiLayout = {0, 0, right, std::trunc(m_realTextHeight)};
  }
  // The whole window is at least 300 wide when zoomed.
  in->bgWidth = m_zoomRatio != 1 ? std::max(m_zoomedBgImgActualSize.width, 300.0) : m_zoomedBgImgActualSize.width;
  in->bgFrameHeight = m_zoomedBgImgActualSize.height;
  for (int i = 0; i < kZVSkinButtonSlots; ++i)
    in->btnSizes[i] = {0, 0, m_zoomedBtnSizes[size_t(i)].width, m_zoomedBtnSizes[size_t(i)].height};
  // ZVPCSkinLayoutBoxes fills m_boxes from these sizes; every position below is taken from its
  // candidate row.
  ZVPCSkinLayoutBoxes(*in, m_boxes.get());

  // The cells and the marks on the candidate row.
  const JXRect row = jx(m_boxes->rawCandRect);
  for (quint32 i = 0; i < m_curPageSize; ++i) {
    m_candRectArray[i].x += row.x;
    m_candRectArray[i].y = row.y;
  }
  for (std::optional<CloudMark>& mark : m_cloudCandArray) {
    if (!mark) continue;
    mark->point.x += row.x;
    // Failure marks are recognised by their alpha and centred on the row. Other marks are raised
    // so that their top meets the row's top, since y grows upward.
    if (mark->fraction != m_cloudFailedImageAlpha)
      mark->point.y = row.y + row.height - mark->rect.height;
    else
      mark->point.y = row.y + std::trunc((row.height - mark->rect.height) / 2);
  }
  // The animation's place, when this layout started it.
  if (m_cloudFrameIdx >= 0) {
    m_cloudAnimFrameDrawRect.x += row.x;
    m_cloudAnimFrameDrawRect.y = row.y + std::trunc((row.height - m_cloudAnimFrameDrawRect.height) / 2);
  }
  // The view takes the size of the gridded whole rectangle, rounded up.
  resize(int(std::ceil(m_boxes->gridedWholeRect.width)), int(std::ceil(m_boxes->gridedWholeRect.height)));
}

// Scales every box, cell and mark position by m_zoomRatio in place, so calling it twice scales
// twice.
void ZVCandidatesView::layoutAdjustByFont() {
  const double r = m_zoomRatio;
  auto scale = [r](ZVSkinRect& rect) {
    rect.x *= r;
    rect.y *= r;
    rect.width *= r;
    rect.height *= r;
  };
  ZVPCSkinBoxes& b = *m_boxes;
  for (ZVSkinRect* rect : {&b.rawPyRect, &b.rawCandRect, &b.rawWholeRect, &b.marginedPyRect, &b.marginedSepLineRect,
                           &b.marginedCandRect, &b.gridedPyRect, &b.gridedCandRect, &b.gridedWholeRect})
    scale(*rect);
  for (ZVSkinRect& rect : b.btnRects) scale(rect);
  for (quint32 i = 0; i < m_curPageSize; ++i) {
    JXRect& cell = m_candRectArray[i];
    cell = {cell.x * r, cell.y * r, cell.width * r, cell.height * r};
  }
  for (std::optional<CloudMark>& mark : m_cloudCandArray)
    if (mark) mark->point = {mark->point.x * r, mark->point.y * r};
}

// ---- drawing ----------------------------------------------------------------

void ZVCandidatesView::drawBackground(JXCanvas& canvas, const ZVSkinSchemeH1& scheme) {
  const ZVSkinRect& whole = m_boxes->gridedWholeRect;
  if (m_zoomedBgImage.isNull()) {
    // Without a background image, the default drawing fills the whole rectangle, with the
    // separator's y passed along.
    ZVDrawSkinDefaultBackgroundImage(canvas, jx(whole), std::floor(m_boxes->marginedSepLineRect.y));
    return;
  }
  const JXSize size = JXImagePointSize(m_zoomedBgImage);
  const int W = int(std::ceil(size.width)), H = int(std::ceil(size.height));
  // Corners: left, bottom, right, top; two cuts wider than the picture
  // swap into W − right and W − left.
  const ZVSkinRect centre = ZVPCSkinStretchCenter(scheme, W, H);
  const double l = centre.x, bt = centre.y, r = W - centre.x - centre.width, t = H - centre.y - centre.height;
  // Out-of-range styles fall back to 0; horizontal allows 0 to 1 and vertical 0 to 2.
  const int hStyle = scheme.m_hLayout.m_style > 1 ? 0 : int(scheme.m_hLayout.m_style);
  const int vStyle = scheme.m_vLayout.m_style > 2 ? 0 : int(scheme.m_vLayout.m_style);
  JXRect target{std::round(whole.x), std::round(whole.y), std::ceil(whole.width), std::ceil(whole.height)};
  // Vertical style 2 keeps the picture's own height, placed at the top of the target instead of
  // being stretched.
  if (vStyle == 2) {
    target.y += target.height - H;
    target.height = H;
  }
  // Source and target cuts share the corner sizes, so only the middle row and column scale. For
  // example, with W 100, a left corner of 10, a right corner of 12 and a 300-point target, the
  // middle widths are 78 and 278.
  const double sx[4] = {0, l, W - r, double(W)};
  const double sy[4] = {0, bt, H - t, double(H)};
  const double dx[4] = {target.x, target.x + l, target.x + target.width - r, target.x + target.width};
  const double dy[4] = {target.y, target.y + bt, target.y + target.height - t, target.y + target.height};
  canvas.save();
  // Antialiasing and smooth scaling are turned off for the nine pieces; the saved canvas state
  // restores them afterwards.
  canvas.painter().setRenderHint(QPainter::Antialiasing, false);
  canvas.painter().setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 3; ++k) {
      const JXRect src{sx[c], sy[k], sx[c + 1] - sx[c], sy[k + 1] - sy[k]};
      const JXRect dst{dx[c], dy[k], dx[c + 1] - dx[c], dy[k + 1] - dy[k]};
      // Pieces with no area on either side, such as a zero-width corner, are skipped.
      if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) continue;
      ZVImageRender(canvas, m_zoomedBgImage, src, dst, hStyle, vStyle);
    }
  }
  canvas.restore();
}

double ZVCandidatesView::caretX() const {
  const QString pinyin = m_source->pinyinText();
  const quint32 cursor = m_source->displayCursorLocation();
  const JXRect py = jx(m_boxes->rawPyRect);
  // A cursor of 0 or past the end puts the caret at the pinyin box's left edge. Otherwise the
  // caret stands after the width of the text before the cursor.
  if (cursor == 0 || cursor > quint32(pinyin.size())) return py.x;
  const QString prefix = cursor == quint32(pinyin.size()) ? pinyin : pinyin.left(qsizetype(cursor));
  return py.x + textWidth(prefix, m_realFont);
}

void ZVCandidatesView::drawWatermark(JXCanvas& canvas) {
  QString key;
  // Only internal and preview builds show a watermark: the localised label, or the key itself when
  // untranslated, a colon, and the version.
  if (m_source->isInternalTestVersion())
    key = QStringLiteral("InternalTestVersion");
  else if (m_source->isPreviewTestVersion())
    key = QStringLiteral("PreviewTestVersion");
  else
    return;
  const QString mark =
      QStringLiteral("%1:%2").arg(JXBundle::main().localizedString(key, key), m_source->inputMethodVersion());
  // The size is the floor of the mean of the current and the skin's font sizes; for example, 16
  // and 13 give 14.
  const QFont font = JXSystemFont(std::floor((m_realFontSize + m_iniFontSize) * 0.5));
  const JXSize size = JXTextMeasurer::shared().sizeOfString(mark, font);
  const JXRect py = jx(m_boxes->rawPyRect);
  const JXRect cand = jx(m_boxes->gridedCandRect);
  const double a = py.x + py.width;
  const double room = cand.x + cand.width - a;
  // The watermark is centred in the gap from the pinyin box's right edge to the candidate area's
  // right edge when it fits there; otherwise it starts 4 points after the pinyin.
  const double x = size.width < room ? a + (room - size.width) / 2 : a + 4;
  const double y = std::round((py.height - size.height) / 2 + py.y);
  QColor color = m_candColor;
  color.setAlphaF(0.5f * color.alphaF());
  canvas.drawText(mark, {x, y}, {font, color});
}

// Draw order, with later items covering earlier ones: background, the extra buttons from last to
// first, passport, page arrows (only with a page), slot 3, separators and pinyin with its caret in
// two-line mode, cloud marks, cells, watermark, and the animation frame.
void ZVCandidatesView::paintEvent(QPaintEvent*) {
  // A collapsed single-line view draws nothing.
  if (width() <= 0 || height() <= 0) return;
  QPainter painter(this);
  JXCanvas canvas(painter, height());
  const ZVSkinSetting& setting = *m_zoomedSkinSetting;
  const ZVSkinSchemeH1& scheme = schemeOf(setting);
  const ZVPCSkinBoxes& b = *m_boxes;

  drawBackground(canvas, scheme);
  for (int slot = int(m_totalBtnCount) - 1; slot >= kZVSkinFixedButtons; --slot)
    if (shown(scheme, slot) && !m_zoomedBtnImages[size_t(slot)].isNull())
      ZVImageRenderInCenterOfRect(canvas, m_zoomedBtnImages[size_t(slot)], jx(b.btnRects[slot]));
  if (!m_zoomedPassportActiveImage.isNull())
    ZVImageRenderInCenterOfRect(canvas, m_zoomedPassportActiveImage, jx(b.btnRects[2]));
  if (m_curPageSize > 0) {
    // A page button with a skin picture uses the active or inactive one according to the page
    // state. Without one, a triangle is filled in the enabled or faded colour.
    if (shown(scheme, 1)) {
      const QImage& image = m_canPageDown ? m_zoomedPagedownActiveImage : m_zoomedPagedownInactiveImage;
      if (!image.isNull()) ZVImageRenderInCenterOfRect(canvas, image, jx(b.btnRects[1]));
    } else {
      ZVFillRightArrowTriangle(canvas, jx(b.btnRects[1]),
                               m_canPageDown ? m_pageUpDownColor : m_pageUpDownDisabledColor);
    }
    if (shown(scheme, 0)) {
      const QImage& image = m_canPageUp ? m_zoomedPageupActiveImage : m_zoomedPageupInactiveImage;
      if (!image.isNull()) ZVImageRenderInCenterOfRect(canvas, image, jx(b.btnRects[0]));
    } else {
      ZVFillLeftArrowTriangle(canvas, jx(b.btnRects[0]), m_canPageUp ? m_pageUpDownColor : m_pageUpDownDisabledColor);
    }
  }
  if (shown(scheme, 3) && !m_zoomedBtnImages[3].isNull())
    ZVImageRenderInCenterOfRect(canvas, m_zoomedBtnImages[3], jx(b.btnRects[3]));

  if (m_currentDisplayMode == 0) {
    const ZVSkinSchemeH1& first = setting.m_schemeH1;
    if (first.m_useSeparator) {
      const ZVSkinRect& sep = b.marginedSepLineRect;
      // The half-point offset centres a one-point fill on a whole-point row; the second line lies
      // one point below.
      const double y = std::floor(sep.y) + 0.5;
      const double x1 = std::round(sep.x + first.m_separatorLeft);
      const double x2 = std::round(sep.x + sep.width - first.m_separatorRight);
      // A one-point line with flat ends.
      auto line = [&canvas](double from, double to, double at, const QColor& color) {
        canvas.fillRect({from, at - 0.5, to - from, 1}, color);
      };
      line(x1, x2, y, rgb(first.m_separatorColor));
      if (first.m_useSeparator2) line(x1, x2, y - 1, rgb(first.m_separatorColor2));
    }
    const QString pinyin = m_source->pinyinText();
    const JXRect py = jx(b.rawPyRect);
    ZVDrawingUtils::drawString(&canvas, pinyin, {py.x, py.y}, attributes(m_pyColor), true);
    canvas.fillRect({std::round(caretX()), py.y, 1, py.height}, m_candFirstColor);
  }

  for (const std::optional<CloudMark>& mark : m_cloudCandArray) {
    if (!mark || mark->image.isNull()) continue;
    painter.save();
    painter.setOpacity(mark->fraction);
    canvas.drawImage(mark->image, {mark->point.x, mark->point.y, mark->rect.width, mark->rect.height});
    painter.restore();
  }

  const QStringList list = m_source->candidates();
  // This is the selection's place on the page; a selection off the page matches no cell and so
  // gets no highlight.
  const int highlighted = int(m_selected - m_startIndex);
  // The tracking rectangles are rebuilt on every paint, so mouse moves use the cells as last
  // drawn.
  m_trackingRects.clear();
  for (int i = 0; i < int(m_curPageSize); ++i) {
    const JXRect& cell = m_candRectArray[size_t(i)];
    ZVDrawingUtils::drawString(&canvas, label(i + 1, list.value(int(m_startIndex) + i)), {cell.x, cell.y},
                               attributes(i == highlighted ? m_candFirstColor : m_candColor), true);
    m_trackingRects.push_back(cell);
  }

  drawWatermark(canvas);

  // A frame is drawn only while the animation runs, with an index from 0 to 9.
  if (m_cloudFrameIdx >= 0 && m_cloudFrameIdx < 10 && !m_cloudAnimFrame[size_t(m_cloudFrameIdx)].isNull())
    canvas.drawImage(m_cloudAnimFrame[size_t(m_cloudFrameIdx)], m_cloudAnimFrameDrawRect, m_cloudAnimFrameRect);
}

void ZVCandidatesView::drawPreviewImage(QPainter& painter) {
  // The bundled preview picture is centred in the view; nothing is drawn when it is missing.
  const QImage preview = JXBundleImage(QStringLiteral("skin_preview"));
  if (preview.isNull()) return;
  JXCanvas canvas(painter, height());
  ZVImageRenderInCenterOfRect(canvas, preview, {0, 0, double(width()), double(height())});
}

void ZVCandidatesView::drawLayoutRects(QPainter& painter) {
  JXCanvas canvas(painter, height());
  auto stroke = [&canvas](const ZVSkinRect& r, const QColor& color) {
    QPainterPath path;
    path.addRect(r.x, r.y, r.width, r.height);
    canvas.strokePath(path, color, 1);
  };
  // Outlines the raw whole box in green, the gridded whole box in cyan, and each button box in
  // yellow.
  stroke(m_boxes->rawWholeRect, Qt::green);
  stroke(m_boxes->gridedWholeRect, Qt::cyan);
  for (const ZVSkinRect& r : m_boxes->btnRects) stroke(r, Qt::yellow);
}

// ---- the cloud animation ----------------------------------------------------------------

void ZVCandidatesView::startCloudAnimation() {
  stopCloudAnimation();
  // A restart begins at the first frame; the next frames follow at 0.08-second steps on the main
  // scheduler.
  m_cloudFrameIdx = 0;
  m_cloudAnimTimer = JXScheduler::main().schedule(
      0.08, [this] { updateCloudAnimFrame(); }, true);
}

void ZVCandidatesView::stopCloudAnimation() {
  // -1 tells paintEvent and layoutEverything that no animation is running; a timer id of 0 means
  // no timer.
  m_cloudFrameIdx = -1;
  if (m_cloudAnimTimer != 0) JXScheduler::main().cancel(m_cloudAnimTimer);
  m_cloudAnimTimer = 0;
}

void ZVCandidatesView::updateCloudAnimFrame() {
  // A hidden view stops its own animation at the next tick.
  if (!isVisible()) {
    stopCloudAnimation();
    return;
  }
  // Frames cycle from 0 to 9 and back to 0.
  m_cloudFrameIdx = (m_cloudFrameIdx + 1) % 10;
  // Only the frame's rectangle, converted to Qt's top-down coordinates, is repainted.
  update(JXToQt(m_cloudAnimFrameDrawRect, height()).toAlignedRect());
}

// ---- the mouse ----------------------------------------------------------------

JXPoint ZVCandidatesView::viewPoint(const QPointF& qt) const { return JXFromQt(qt, height()); }

void ZVCandidatesView::downAction(JXPoint p) {
  const ZVSkinRect* rects = m_boxes->btnRects;
  auto opaque = [p](const ZVSkinRect& r, const std::unique_ptr<ZVBitmap>& mask) {
    if (!holds(jx(r), p)) return false;
    // The mask is read with a top-down row, r.y + r.height − p.y. Without a mask the whole
    // rectangle counts.
    return !mask || mask->bitAtX(int(p.x - r.x), int(r.y + r.height - p.y));
  };
  // Page buttons take precedence over cells. A page click sets m_isMouseUp so that upAction does
  // not commit on the matching release.
  if (opaque(rects[0], pageUpTransBitmap)) {
    m_source->pageUp();
    m_isMouseUp = true;
    return;
  }
  if (opaque(rects[1], pageDownTransBitmap)) {
    m_source->pageDown();
    m_isMouseUp = true;
    return;
  }
  for (quint32 i = 0; i < m_curPageSize; ++i) {
    if (holds(m_candRectArray[i], p)) {
      // A press on a cell only selects it; the release commits.
      m_source->changeSelectedCand(int(m_startIndex + i));
      return;
    }
  }
}

void ZVCandidatesView::upAction(JXPoint p) {
  // The release that follows a page click is swallowed here.
  if (m_isMouseUp) {
    m_isMouseUp = false;
    return;
  }
  for (quint32 i = 0; i < m_curPageSize; ++i) {
    if (holds(m_candRectArray[i], p)) {
      // Commits the source's current selection, which the press on a cell set.
      m_source->commitCurrentCand();
      return;
    }
  }
}

void ZVCandidatesView::mouseEnteredCell(JXPoint p) {
  // Tips appear only in debug display mode.
  if (!m_source->debugDisplay()) return;
  for (quint32 i = 0; i < m_curPageSize; ++i) {
    const JXRect& cell = m_candRectArray[i];
    if (!holds(cell, p)) continue;
    const int index = int(m_startIndex + i);
    QString tip = m_source->tipsForCand(index);
    // An empty tip shows "NULL" followed by the index.
    if (tip.isEmpty()) tip = QStringLiteral("NULL%1").arg(index);
    // The toast frame is fixed at 1900 × 50 and starts 10 points below the cell's origin.
    const JXRect frame{cell.x, cell.y - 10, 1900, 50};
    StatusToast* toast = tipsToast(frame);
    toast->setFrame(frame);
    toast->showTips(tip);
  }
}

void ZVCandidatesView::mouseExitedCell() {
  if (m_source->debugDisplay() && g_tipsToast != nullptr) g_tipsToast->hideTips();
}

void ZVCandidatesView::mousePressEvent(QMouseEvent* event) { downAction(viewPoint(event->position())); }

void ZVCandidatesView::mouseMoveEvent(QMouseEvent* event) {
  const JXPoint p = viewPoint(event->position());
  // Every move also runs downAction, with the same effects as a press at that point.
  downAction(p);
  // The cells of the last drawing: entering one shows its debug tip.
  int cell = -1;
  for (size_t i = 0; i < m_trackingRects.size(); ++i)
    if (holds(m_trackingRects[i], p)) cell = int(i);
  // The tip is redone only when the pointer changes cells.
  if (cell != m_enteredCell) {
    if (m_enteredCell >= 0) mouseExitedCell();
    m_enteredCell = cell;
    if (cell >= 0) mouseEnteredCell(p);
  }
}

void ZVCandidatesView::mouseReleaseEvent(QMouseEvent* event) { upAction(viewPoint(event->position())); }

void ZVCandidatesView::leaveEvent(QEvent*) {
  // Leaving the view hides any shown tip and forgets the entered cell.
  if (m_enteredCell >= 0) mouseExitedCell();
  m_enteredCell = -1;
}
