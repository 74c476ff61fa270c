/*
 * Lays out and draws a candidate view through one of two skin engines, Mac or PC, each created on
 * first use; the current engine lays out the child parts made in the constructor. The view
 * forwards clicks, paging, word deletion and tip requests to its data source or delegate.
 * updateView lays everything out again through the current engine, creating a Mac engine with no
 * skin if none was chosen, and capture grabs the laid-out view with its shadow into an image. A
 * tip style read on a pool thread is handed back to the main thread.
 */
#include "ZVCandidatesView3.h"

#include "ZVMacSkinLayoutEngine.h"
#include "ZVPCSkinLayoutEngine.h"
#include "platform/JXBundle.h"
#include "platform/draw/JXFonts.h"
#include "platform/draw/JXImages.h"
#include "ui/candidate/parts/ZVAnimBackgroundView.h"
#include "ui/candidate/parts/ZVAnimImageBtn.h"
#include "ui/candidate/parts/ZVCandTextView.h"
#include "ui/candidate/parts/ZVPinyinTextView.h"
#include "ui/skin/ZVSkinSourceLoader.h"
#include "ui/skin/data/ZVSkinNodes.h"

#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The loader's shared owner when it has one; else a pointer that does not
// own it.
std::shared_ptr<ZVSkinLayoutSourceLoaderProtocol> keep(ZVSkinSourceLoader* loader) {
  // A loader not owned by a shared_ptr comes back through the aliasing constructor with an empty
  // owner: the pointer works but keeps nothing alive, so the loader must outlive the engine's use
  // of it.
  if (loader == nullptr) return nullptr;
  if (std::shared_ptr<ZVSkinSourceLoader> owned = loader->weak_from_this().lock()) return owned;
  return std::shared_ptr<ZVSkinLayoutSourceLoaderProtocol>(std::shared_ptr<void>(), loader);
}

}  // namespace

ZVCandidatesView3::ZVCandidatesView3(QWidget* parent) : ZVShadowView(parent) {
  // The skin draws the whole view: nothing is filled behind it, also when it
  // is grabbed on its own.
  setAttribute(Qt::WA_NoSystemBackground);
  // Each child gets this view as its Qt parent, which deletes it along with the view.
  m_bgView = new ZVAnimBackgroundView(this);
  m_pinyinView = new ZVPinyinTextView(this);
  m_candisView = new ZVCandTextView(this);
  m_candisView->setDelegate(this);
  m_pageUpBtn = new ZVAnimImageBtn(this);
  m_pageDownBtn = new ZVAnimImageBtn(this);
  m_pageUpBtn->stackUnder(m_pinyinView);
  m_pageDownBtn->stackUnder(m_pinyinView);
  m_pageUpBtn->setOnClickAction([this] { pageUpClicked(); });
  m_pageDownBtn->setOnClickAction([this] { pageDownClicked(); });

  // The tip style is read off the main thread and applied on it.
  QPointer<ZVCandidatesView3> self(this);
  // Two guards: alive expires once the destructor has begun, and self turns null when the QObject
  // is gone; the posted lambda applies the style only while neither has happened.
  std::weak_ptr<bool> alive = m_alive;
  QObject* app = QCoreApplication::instance();
  QThreadPool::globalInstance()->start([self, alive, app] {
    int style = 0;
    try {
      // The main bundle's info dictionary is read on a pool thread; running out of memory falls
      // back to style 0.
      style = tipStyleFromInfo(JXBundle::main().infoDictionary());
    } catch (const std::bad_alloc&) {
      style = 0;
    }
    if (app == nullptr) return;
    // Queued on the application object, so applyTipStyle runs on the main thread's event loop.
    QMetaObject::invokeMethod(
        app,
        [self, alive, style] {
          if (alive.expired() || self.isNull()) return;
          self->applyTipStyle(style);
        },
        Qt::QueuedConnection);
  });
}

ZVCandidatesView3::~ZVCandidatesView3() {
  // Resetting m_alive first makes a tip style still in flight skip applyTipStyle.
  m_alive.reset();
  // The engines drop what they made while the parts still exist.
  m_pcSkinEngine.reset();
  m_macSkinEngine.reset();
}

int ZVCandidatesView3::tipStyleFromInfo(const std::optional<QVariantMap>& info) {
  if (!info) return 0;
  const QVariant value = info->value(QStringLiteral("ZVCandiTipClick"));
  // Style 1 only when the ZVCandiTipClick entry exists and converts to true; no dictionary, a
  // missing key or false gives 0.
  return value.isValid() && value.toBool() ? 1 : 0;
}

void ZVCandidatesView3::applyTipStyle(int style) {
  m_fetchMoreActionStyle = style;
  m_candisView->setFetchMoreActionStyle(style);
}

void ZVCandidatesView3::setDataSource(ZVCandidateDataSourceProtocol* dataSource) {
  m_dataSource = dataSource;
  m_candisView->setDataSource(dataSource);
  m_pinyinView->setDataSource(dataSource);
}

void ZVCandidatesView3::setMacSkin(ZVCandViewNode* skin, ZVSkinSourceLoader* sourceLoader) {
  if (!m_macSkinEngine) {
    // Made once and kept, so switching skins back and forth reuses the engine.
    m_macSkinEngine = std::make_unique<ZVMacSkinLayoutEngine>();
    m_macSkinEngine->setCandiView(this);
  }
  // The engine being left releases its skin resources but is not destroyed.
  if (m_pcSkinEngine) m_pcSkinEngine->releaseSkinResource();
  m_macSkinEngine->setSkin(skin != nullptr ? skin->copy() : nullptr, keep(sourceLoader));
  m_currentSkinEngine = m_macSkinEngine.get();
}

void ZVCandidatesView3::setPcSkin(const _ZVSkinSetting& setting, ZVSkinSourceLoader* sourceLoader) {
  if (!m_pcSkinEngine) {
    m_pcSkinEngine = std::make_unique<ZVPCSkinLayoutEngine>();
    m_pcSkinEngine->setCandiView(this);
  }
  if (m_macSkinEngine) m_macSkinEngine->releaseSkinResource();
  // Single-line mode is set before setSkin, from the data source as it is now; without a data
  // source it is off.
  m_pcSkinEngine->setSingleLineMode(m_dataSource != nullptr && m_dataSource->singleLineMod());
  m_pcSkinEngine->setSkin(setting, keep(sourceLoader));
  m_currentSkinEngine = m_pcSkinEngine.get();
}

bool ZVCandidatesView3::isMacSkin() const {
  // False until a skin is set, as both engines start null.
  return m_currentSkinEngine != nullptr && m_currentSkinEngine == m_macSkinEngine.get();
}

double ZVCandidatesView3::currentScaleFactor() {
  // The cache is static and shared by every view: the ratio is read again only when the primary
  // screen pointer changes. Without a QGuiApplication or a primary screen the factor is 1 and
  // nothing is cached.
  static QScreen* lastScreen = nullptr;
  static double factor = 1;
  QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                        ? QGuiApplication::primaryScreen()
                        : nullptr;
  if (screen == lastScreen && screen != nullptr) return factor;
  factor = screen != nullptr ? screen->devicePixelRatio() : 1;
  lastScreen = screen;
  return factor;
}

void ZVCandidatesView3::updateView() {
  m_candisView->setContentsScale(currentScaleFactor());
  // With no skin chosen yet, a Mac engine with no skin and no loader is set up, so the calls below
  // always have an engine.
  if (m_currentSkinEngine == nullptr) setMacSkin(nullptr, nullptr);
  m_currentSkinEngine->layoutEverything();
  m_currentSkinEngine->updateView();
}

QImage ZVCandidatesView3::capture() {
  // Animations stay off for the whole capture and are switched back on at each return.
  m_candisView->setWithoutAnimation(true);
  const JXRect rect = m_currentSkinEngine != nullptr ? m_currentSkinEngine->layoutEverything() : JXRect{};
  // No engine or an empty layout gives a null image.
  if (m_currentSkinEngine == nullptr || rect.width <= 0 || rect.height <= 0) {
    m_candisView->setWithoutAnimation(false);
    return {};
  }
  m_currentSkinEngine->updateView();
  // Button states are set again from the stored page flags before the grab.
  m_pageUpBtn->setInactive(!m_canPageUp);
  m_pageDownBtn->setInactive(!m_canPageDown);
  m_candisView->setHidden(false);
  // Only the size follows the layout rect; its x and y are not used.
  setFrame(rect);
  // Grabbed, not rendered through a painter: the candidate rows cast their
  // shadow through a graphics effect, and an effect inside a painter's
  // render is placed a second time by the rows' offset. The view's own
  // effect is set aside meanwhile (an effect grabbed inside another opens a
  // second painter on the image) and its shadow drawn here instead; a view
  // that is a window casts none.
  QGraphicsEffect* ownEffect = graphicsEffect();
  const bool effectWasOn = ownEffect != nullptr && ownEffect->isEnabled();
  if (effectWasOn) ownEffect->setEnabled(false);
  const QImage content = grab(QRect(0, 0, int(std::ceil(rect.width)), int(std::ceil(rect.height))))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (effectWasOn) ownEffect->setEnabled(true);
  // QImage shares its data implicitly, so filling image below detaches it and leaves content
  // intact.
  QImage image = content;
  const LayerShadow& shadow = layerShadow();
  if (effectWasOn && !isWindow() && shadow.color.isValid() && shadow.opacity > 0 && shadow.color.alpha() > 0) {
    QColor color = shadow.color;
    // Alpha is scaled by the shadow opacity: alpha 0.5 at opacity 0.6 gives 0.3.
    color.setAlphaF(float(std::clamp(color.alphaF() * shadow.opacity, 0.0, 1.0)));
    image.fill(Qt::transparent);
    // An offset of (2, -3) draws the shadow at (2, 3) in the image, 3 pixels down, and the content
    // goes on top; the image keeps the content's size, so shadow reaching past it is cut.
    QPainter painter(&image);
    // Views' coordinates grow upward; the image's grow downward.
    painter.drawImage(QPointF(shadow.offset.width, -shadow.offset.height),
                      JXShadowImage(content, shadow.radius, color));
    painter.drawImage(QPointF(0, 0), content);
  }
  m_candisView->setWithoutAnimation(false);
  return image;
}

JXPoint ZVCandidatesView3::anchorPoint() const {
  return m_currentSkinEngine != nullptr ? m_currentSkinEngine->anchorPoint() : JXPoint{};
}

void ZVCandidatesView3::setCurrentFont(const QFont& font) {
  // Without an engine the font is ignored, unlike updateView, which creates one.
  if (m_currentSkinEngine == nullptr) return;
  m_currentSkinEngine->setCurrentFont(font);
  updateView();
}

QFont ZVCandidatesView3::currentFont() const {
  return m_currentSkinEngine != nullptr ? m_currentSkinEngine->currentFont() : QFont();
}

QFont ZVCandidatesView3::defaultFont() const {
  return m_currentSkinEngine != nullptr ? m_currentSkinEngine->skinFont() : QFont();
}

std::optional<QFont> ZVCandidatesView3::userPreferedFont() const {
  if (m_dataSource == nullptr) return std::nullopt;
  const std::optional<ZVCandidateDataSourceProtocol::Font> font = m_dataSource->userPreferedFont();
  if (!font) return std::nullopt;
  // A size of 0 or less becomes 16 points; an empty name means the system font.
  const double size = font->pointSize > 0 ? font->pointSize : 16;
  return font->name.isEmpty() ? JXSystemFont(size) : JXFont(font->name, size);
}

ZVAnimImageView* ZVCandidatesView3::adorningViewAtIndex(int index) const {
  // Out-of-range indices, negative ones included, give null.
  if (index < 0 || index >= int(m_adornings.size())) return nullptr;
  return m_adornings[size_t(index)];
}

void ZVCandidatesView3::addAdorningView(ZVAnimImageView* view) {
  if (view == nullptr) return;
  // The view becomes the Qt parent; null is ignored, and a view added twice is listed twice.
  view->setParent(this);
  view->show();
  m_adornings.push_back(view);
}

void ZVCandidatesView3::removeAdorningView(ZVAnimImageView* view) {
  auto it = std::find(m_adornings.begin(), m_adornings.end(), view);
  // A view not in the list is neither removed nor deleted; only the first match goes.
  if (it == m_adornings.end()) return;
  m_adornings.erase(it);
  delete view;
}

void ZVCandidatesView3::removeAllAdorningView() {
  std::vector<ZVAnimImageView*> views;
  // The list is emptied before any delete, so code run during a delete finds no entries left.
  views.swap(m_adornings);
  for (ZVAnimImageView* view : views) delete view;
}

ZVAnimImageBtn* ZVCandidatesView3::createDefaultSubAnimBtn() {
  auto* button = new ZVAnimImageBtn(this);
  // Owned by this view through its Qt parent, and stacked below the pinyin view like the page
  // buttons.
  button->stackUnder(m_pinyinView);
  return button;
}

void ZVCandidatesView3::setFrame(const JXRect& frame) {
  // Only the size changes, rounded up: 120.2 x 40.5 becomes 121 x 41.
  resize(int(std::ceil(frame.width)), int(std::ceil(frame.height)));
}

void ZVCandidatesView3::addSubviewOnTop(QWidget* child) {
  if (child == nullptr) return;
  // Reparented only when needed, then raised above its siblings.
  if (child->parentWidget() != this) child->setParent(this);
  child->raise();
}

bool ZVCandidatesView3::isContentViewOfWindow() const {
  const QWidget* parent = parentWidget();
  // True when the direct parent is a window, the one fitWindow resizes.
  return parent != nullptr && parent->isWindow();
}

void ZVCandidatesView3::fitWindow() {
  if (!isContentViewOfWindow()) return;
  parentWidget()->resize(size());
}

void ZVCandidatesView3::pageUpClicked() {
  // Acts only inside a window with a data source: page, lay out again, close tips, then fit the
  // window to the new size.
  if (!isContentViewOfWindow() || m_dataSource == nullptr) return;
  m_dataSource->pageUp();
  updateView();
  closeCandidateTipsAtIndex(-1);
  fitWindow();
}

void ZVCandidatesView3::pageDownClicked() {
  if (!isContentViewOfWindow() || m_dataSource == nullptr) return;
  m_dataSource->pageDown();
  updateView();
  closeCandidateTipsAtIndex(-1);
  fitWindow();
}

void ZVCandidatesView3::selecteCandidateAtIndex(int32_t index) {
  if (m_delegate != nullptr) m_delegate->commitCandidateAtIndex(index);
}

void ZVCandidatesView3::setCanPageUp(bool canPageUp) {
  // The flag is stored because capture applies it to the button again.
  m_canPageUp = canPageUp;
  m_pageUpBtn->setInactive(!canPageUp);
}

void ZVCandidatesView3::setCanPageDown(bool canPageDown) {
  m_canPageDown = canPageDown;
  m_pageDownBtn->setInactive(!canPageDown);
}

void ZVCandidatesView3::prepareDeleteWordAtIndex(int32_t place) {
  if (m_delegate != nullptr) m_delegate->prepareDeleteWordAtIndex(place);
}

void ZVCandidatesView3::submitDeleteWord() {
  // The view is laid out again and the window fitted even without a delegate.
  if (m_delegate != nullptr) m_delegate->submitDeleteWord();
  updateView();
  fitWindow();
}

bool ZVCandidatesView3::showCandidateTips(const JXRect& screenRect, int32_t place) {
  if (m_delegate == nullptr) return false;
  // The screen rect is passed on as a QRectF with its values unchanged.
  return m_delegate->showCandidateTips(QRectF(screenRect.x, screenRect.y, screenRect.width, screenRect.height), place);
}

bool ZVCandidatesView3::closeCandidateTipsAtIndex(int32_t place) {
  return m_delegate != nullptr && m_delegate->closeCandidateTipsAtIndex(place);
}

void ZVCandidatesView3::mouseReleaseEvent(QMouseEvent* event) {
  // Tips are closed before the base class handles the release.
  closeCandidateTipsAtIndex(-1);
  ZVShadowView::mouseReleaseEvent(event);
}
