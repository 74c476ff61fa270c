/*
 * The Mac-protocol layout engine builds the candidate view's parts from a skin node tree. When no
 * skin background loads, it uses a built-in drawn look instead. setSkin drops the old skin's
 * resources, keeps the new node and source loader, and runs initEverything, which sets up images,
 * styles, shadows, font, page buttons and decorations, then stacks them by level. layoutEverything
 * computes y-up rectangles around the candidate rows' layout and stores them, shifted so their
 * union starts at the origin. updateView only applies those stored rectangles as Qt geometry, so
 * it shows what the last layoutEverything computed.
 */
#include "ZVMacSkinLayoutEngine.h"

#include "platform/draw/JXFonts.h"
#include "platform/limits/JXDescriptionLimits.h"
#include "ui/anim/AnimationFrames.h"
#include "ui/candidate/parts/ZVAnimBackgroundView.h"
#include "ui/candidate/parts/ZVAnimImageBtn.h"
#include "ui/candidate/parts/ZVCandTextView.h"
#include "ui/candidate/parts/ZVPinyinTextView.h"
#include "ui/candidate/parts/ZVShadowView.h"
#include "ui/skin/ZVSkinLayoutSourceLoaderProtocol.h"
#include "ui/skin/data/ZVSkinNodes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The rectangles' union, an empty one taking no part.
JXRect unite(const JXRect& a, const JXRect& b) {
  // A rectangle counts as empty only when both its width and height are at most zero, so a
  // zero-width rectangle with some height still widens the union. For example, {0,0,0,0} united
  // with {2,3,4,5} gives {2,3,4,5}.
  if (a.width <= 0 && a.height <= 0) return b;
  if (b.width <= 0 && b.height <= 0) return a;
  const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const double x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles are y-up, so the bottom padding lowers the origin. For example, {0,0,100,30} with
// left 11, right 5, top 4 and bottom 5 becomes {-11,-5,116,39}.
JXRect grow(const JXRect& r, const _ZVPadding& p) {
  return {r.x - p.left, r.y - p.bottom, r.width + p.left + p.right, r.height + p.top + p.bottom};
}

JXRect moved(const JXRect& r, double dx, double dy) { return {r.x + dx, r.y + dy, r.width, r.height}; }

// The frame of a child from a rectangle of the view (y up) in a view of
// height `height`.
QRect qtFrame(const JXRect& r, double height) { return JXToQt(r, height).toAlignedRect(); }

// This page-triangle colour is used when there is no candidate node, or when its style colour is
// invalid.
const QColor kDefaultPageColor = QColor::fromRgbF(0, 0, 1, 1);

}  // namespace

void ZVMacSkinLayoutEngine::setSkin(std::shared_ptr<ZVCandViewNode> skin,
                                    std::shared_ptr<ZVSkinLayoutSourceLoaderProtocol> sourceLoader) {
  // The old decorations and shadows go first, so initEverything starts from a cleared view. The
  // loader must be stored before initEverything, because every image is loaded through it.
  releaseSkinResource();
  m_sourceLoader = std::move(sourceLoader);
  m_macSkin = std::move(skin);
  initEverything();
}

void ZVMacSkinLayoutEngine::setPageUpDownColor(const QColor& color) {
  m_pageUpDownColor = color;
  // The inactive page state uses the same colour at 38% alpha.
  m_pageUpDownDisabledColor = color;
  m_pageUpDownDisabledColor.setAlphaF(0.38f);
}

void ZVMacSkinLayoutEngine::setCurrentFont(const QFont& font) {
  m_currentFont = font;
  // The rows get the font only when they exist; otherwise it is just stored.
  if (m_candiView != nullptr && m_candiView->candisView() != nullptr) m_candiView->candisView()->setFont(font);
}

JXRect ZVMacSkinLayoutEngine::layoutLayerRect(JXSize size, const JXRect& bg, int align, const ZVSkinPadding* padding) {
  const ZVSkinPadding none;
  const ZVSkinPadding& p = padding != nullptr ? *padding : none;
  // align holds two digits. The ones digit is horizontal (1 left, 3 right, else centred) and the
  // tens digit is vertical (1 top, 3 bottom, else centred), measured y-up from the background's
  // origin. With a 14x18 size on {0,0,200,40} and no padding: align 0 gives x 93 and y 11, and
  // align 13 gives x 186 and y 22.
  const int h = align % 10, v = (align / 10) % 10;
  double x = (bg.width - size.width) * 0.5;
  if (h == 1) x = p.leftPadding;
  if (h == 3) x = bg.width - p.rightPadding - size.width;
  double y = (bg.height - size.height) * 0.5;
  if (v == 1) y = bg.height - p.topPadding - size.height;
  if (v == 3) y = p.bottomPadding;
  return {bg.x + x, bg.y + y, size.width, size.height};
}

QImage ZVMacSkinLayoutEngine::defaultBackgroundImage() {
  // The built-in background is a 16x16 translucent white rounded square with a gray outline and a
  // faint inner highlight. initEverything stretches it around a 3-point border.
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath outer;
  outer.addRoundedRect(QRectF(0.5, 0.5, 15, 15), 2, 2);
  // The gradient runs top to bottom, white to white.
  QLinearGradient gradient(0, 0, 0, 16);
  gradient.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.85f));
  gradient.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.85f));
  painter.fillPath(outer, gradient);
  painter.setPen(QPen(Qt::gray, 1));
  painter.drawPath(outer);
  QPainterPath inner;
  inner.addRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
  painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.6f), 1));
  painter.drawPath(inner);
  return image;
}

QImage ZVMacSkinLayoutEngine::defaultPageImage(bool pageUp, const QColor& color) {
  // This draws a 14x18 triangle: its apex at x 0 points left for page up, and at x 14 points right
  // for page down.
  QImage image(14, 18, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The triangle is symmetric about y = 9, so the y-up points draw as they
  // are.
  QPolygonF triangle;
  if (pageUp)
    triangle << QPointF(0, 9) << QPointF(9, 13.5) << QPointF(9, 4.5);
  else
    triangle << QPointF(14, 9) << QPointF(5, 13.5) << QPointF(5, 4.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPolygon(triangle);
  return image;
}

std::shared_ptr<AnimationFrames> ZVMacSkinLayoutEngine::loadAnimationFramesByImageNode(const ZVImageNode* node) {
  // A Mac-protocol loader is asked with the whole node first. If it reports answered, its result
  // stands even when null, and answered starts true, so a loader that leaves the flag alone is
  // final. Otherwise the lookup falls back to the image name, giving null when there is none.
  if (node == nullptr || !m_sourceLoader) return nullptr;
  if (auto* mac = dynamic_cast<ZVMacSkinLayoutSourceLoaderProtocol*>(m_sourceLoader.get())) {
    bool answered = true;
    std::shared_ptr<AnimationFrames> frames = mac->animationFramesByImageNode(*node, &answered);
    if (answered) return frames;
  }
  if (node->imgName.isEmpty()) return nullptr;
  return m_sourceLoader->animationFramesByName(node->imgName);
}

// `pageButton`: 1 page up, 2 page down, 0 neither.
void ZVMacSkinLayoutEngine::setupViewImages(ZVAnimImageView* view, const ZVImageLayerNode* node, int pageButton) {
  if (view == nullptr || node == nullptr) return;
  auto* button = dynamic_cast<ZVAnimImageBtn*>(view);
  // Buttons take four image nodes, in the order normal, hover, pressed and inactive, while plain
  // views take one. A node with fewer leaves the view's images and size untouched.
  const size_t states = button != nullptr ? 4 : 1;
  if (node->imageNodes.size() < states) return;
  std::shared_ptr<AnimationFrames> frames[4];
  for (size_t i = 0; i < states; ++i) {
    frames[i] = loadAnimationFramesByImageNode(node->imageNodes[i].get());
    // Each frame set is tagged with the address of the image node it came from.
    if (frames[i]) frames[i]->setTagObj(QVariant::fromValue(quintptr(node->imageNodes[i].get())));
  }
  // For page buttons, a missing normal or inactive image becomes the drawn triangle in the page
  // colour or its faded copy. Hover and pressed images may stay null.
  if (pageButton != 0) {
    if (!frames[0])
      frames[0] = AnimationFrames::animationFramesFromImage(defaultPageImage(pageButton == 1, m_pageUpDownColor));
    if (!frames[3])
      frames[3] =
          AnimationFrames::animationFramesFromImage(defaultPageImage(pageButton == 1, m_pageUpDownDisabledColor));
  }
  if (button != nullptr) {
    button->setAnimationFrames(frames[0]);
    button->setHoverAnimationFrames(frames[1]);
    button->setOnPressAnimationFrames(frames[2]);
    button->setInactiveAniFramesAnimationFrames(frames[3]);
  } else {
    view->setAnimationFrames(frames[0]);
  }
  // The view takes the largest frame size, rounded up; for example, 13.2x17.5 becomes 14x18.
  const JXSize size = view->maxImageSize();
  view->resize(int(std::ceil(size.width)), int(std::ceil(size.height)));
}

bool ZVMacSkinLayoutEngine::initEverything() {
  // This returns false on every path. Without the view, its background, rows or shadow view,
  // nothing is set up.
  if (m_candiView == nullptr) return false;
  ZVAnimBackgroundView* bg = m_candiView->bgView();
  ZVCandTextView* cands = m_candiView->candisView();
  ZVShadowView* view = m_candiView->shadowView();
  if (bg == nullptr || cands == nullptr || view == nullptr) return false;
  // An invalid colour is passed for the separator line, and the pinyin line is hidden because this
  // engine never places it.
  bg->setSepLineColor(QColor());
  if (m_candiView->pinyinView() != nullptr) m_candiView->pinyinView()->setHidden(true);

  const ZVCandViewNode* skin = m_macSkin.get();
  const ZVBGLayerNode* bgNode = skin != nullptr ? skin->bgNode.get() : nullptr;
  const ZVCandLayerNode* candNode = skin != nullptr ? skin->candLayerNode.get() : nullptr;

  // If the skin has no background image, or it fails to load, the else branch applies the whole
  // built-in look, including style and margin, even when the skin has a candidate node.
  std::shared_ptr<AnimationFrames> bgFrames;
  if (bgNode != nullptr && bgNode->imgNode) {
    bgFrames = loadAnimationFramesByImageNode(bgNode->imgNode.get());
    if (bgFrames)
      bgFrames->setScaleTpyeWithCenterRect(bgNode->imgNode->stretchCenter, bgNode->imgNode->stretchTypeH,
                                           bgNode->imgNode->stretchTypeV);
  }
  JXPoint anchor;
  JXTextAttributes style, hotStyle;
  bool hasStyle = false;  // a style with a font (the skin's or the built-in one)
  if (bgFrames) {
    view->setSkinShadow(bgNode->shadowNode.get());
    view->setShadowAvailable(bgNode->shadowNode && bgNode->shadowNode->available);
    if (candNode != nullptr) {
      style = candNode->style;
      hotStyle = candNode->hotStyle;
      // hasStyle becomes true only when the skin's font names a family, and it decides the font
      // fallback below.
      hasStyle = !style.font.family().isEmpty();
      setPageUpDownColor(candNode->style.color.isValid() ? candNode->style.color : kDefaultPageColor);
      m_skinFont = candNode->style.font;
      cands->setCandiStyle(style, hotStyle);
      _ZVPadding margin;
      // Without skin padding, the rows get a default-constructed margin.
      if (candNode->padding) {
        margin = {double(candNode->padding->leftPadding), double(candNode->padding->rightPadding),
                  double(candNode->padding->topPadding), double(candNode->padding->bottomPadding)};
      }
      cands->setMargin(margin);
    } else {
      setPageUpDownColor(kDefaultPageColor);
    }
    // The background's cursor offset is the starting anchor, and the shadow adjusts it further
    // below.
    anchor = bgNode->cursorOffset;
  } else {
    bgFrames = AnimationFrames::animationFramesFromImage(defaultBackgroundImage());
    bgFrames->setScaleTpyeWithCenterRect({3, 3, 10, 10}, 0, 0);
    ZVShadowNode shadow;
    // The built-in shadow has radius 3, an offset of 5 points downward in y-up terms, and black at
    // 63/255 alpha.
    shadow.radius = 3;
    shadow.offset = {0, -5};
    shadow.color = QColor::fromRgbF(0, 0, 0, 63.0f / 255.0f);
    shadow.available = true;
    view->setSkinShadow(&shadow);
    view->setShadowAvailable(true);
    // The page colour is kept if one was already set, so an earlier skin's colour survives a
    // switch to the built-in look.
    if (!m_pageUpDownColor.isValid()) setPageUpDownColor(kDefaultPageColor);
    style = {JXSystemFont(18), QColor::fromRgbF(0, 0, 0, 0.8f)};
    hotStyle = {JXSystemFont(18), QColor::fromRgbF(0, 128.0f / 255.0f, 1, 1)};
    hasStyle = true;
    cands->setCandiStyle(style, hotStyle);
    cands->setMargin({11, 5, 4, 5});
    anchor = {0, 1};
  }
  // The rows' shadow follows the candidate node in both branches.
  if (candNode != nullptr) {
    cands->setSkinShadow(candNode->shadowNode.get());
    cands->setShadowAvailable(candNode->shadowNode && candNode->shadowNode->available);
  } else {
    cands->setSkinShadow(nullptr);
    cands->setShadowAvailable(false);
  }
  bg->setAnimationFrames(bgFrames);
  bg->resize(int(std::ceil(bgFrames->size().width)), int(std::ceil(bgFrames->size().height)));

  QFont font;
  // The font is chosen in this order: the user's preferred font, then the style font, then a
  // 16-point system font. Only that last case also becomes the skin font and is pushed to the rows
  // here.
  if (std::optional<QFont> preferred = m_candiView->userPreferedFont()) {
    font = *preferred;
  } else if (hasStyle) {
    font = style.font;
  } else {
    font = JXSystemFont(16);
    m_skinFont = font;
    cands->setFont(font);
  }
  m_currentFont = font;

  if (skin != nullptr) {
    setupViewImages(m_candiView->pageUpBtn(), skin->pageUpNode.get(), 1);
    setupViewImages(m_candiView->pageDownBtn(), skin->pageDownNode.get(), 2);
  } else {
    // The built-in look's page buttons are the drawn triangles.
    ZVImageLayerNode defaults;
    setupViewImages(m_candiView->pageUpBtn(), &defaults, 1);
    setupViewImages(m_candiView->pageDownBtn(), &defaults, 2);
  }
  // Each page rectangle starts at the origin with the button's image size; layoutEverything
  // positions it later. The tag holds the skin node's address, or 0 when there is no skin.
  if (ZVAnimImageBtn* up = m_candiView->pageUpBtn()) {
    up->setTagObj(QVariant::fromValue(quintptr(skin != nullptr ? skin->pageUpNode.get() : nullptr)));
    m_pageUpRect = {0, 0, up->maxImageSize().width, up->maxImageSize().height};
  }
  if (ZVAnimImageBtn* down = m_candiView->pageDownBtn()) {
    down->setTagObj(QVariant::fromValue(quintptr(skin != nullptr ? skin->pageDownNode.get() : nullptr)));
    m_pageDownRect = {0, 0, down->maxImageSize().width, down->maxImageSize().height};
  }

  // Decorations come from charNodesArr, up to kMaxSkinDecorations of them, and null nodes are
  // skipped without counting. m_adorRects and m_adorNodes stay index-aligned with the views added
  // to the candidate view, and layout and stacking rely on that.
  m_adorRects.clear();
  m_adorNodes.clear();
  if (skin != nullptr) {
    for (const std::shared_ptr<ZVImageLayerNode>& node : skin->charNodesArr) {
      if (m_adorNodes.size() >= size_t(jxlimits::kMaxSkinDecorations)) break;
      if (!node) continue;
      auto* image = new ZVAnimImageView;
      setupViewImages(image, node.get(), 0);
      image->setTagObj(QVariant::fromValue(quintptr(node.get())));
      m_candiView->addAdorningView(image);
      m_adorRects.push_back({0, 0, double(image->width()), double(image->height())});
      m_adorNodes.push_back(node.get());
    }
  }
  viewsLevelSort();

  // Unless the shadow view disables it, the anchor moves outward by the shadow, where r is twice
  // the radius. With radius 3 and offset {0,-5}, r is 6, x gains -6 and y loses 1, so the built-in
  // {0,1} becomes {-6,0}.
  if (!view->disableShadowLengthPadding()) {
    const double r = view->shadowR() * 2;
    const JXPoint offset = view->shadowOffset();
    anchor.x += std::min(0.0, offset.x - r);
    anchor.y -= std::max(0.0, offset.y + r);
  }
  // y is negated, and both coordinates drop their fractions toward zero.
  m_anchorPoint = {std::trunc(anchor.x), std::trunc(-anchor.y)};
  return false;
}

void ZVMacSkinLayoutEngine::viewsLevelSort() {
  if (m_candiView == nullptr) return;
  const ZVCandViewNode* skin = m_macSkin.get();
  // A view without a node gets level 0, and so does any decoration past the end of m_adorNodes.
  auto levelOf = [](const ZVSkinLayerNode* node) { return node != nullptr ? node->level : 0; };
  struct ViewLevel {
    QWidget* view;
    int level;
  };
  std::vector<ViewLevel> pairs;
  pairs.push_back({m_candiView->bgView(), levelOf(skin != nullptr ? skin->bgNode.get() : nullptr)});
  pairs.push_back({m_candiView->candisView(), levelOf(skin != nullptr ? skin->candLayerNode.get() : nullptr)});
  pairs.push_back({m_candiView->pageUpBtn(), levelOf(skin != nullptr ? skin->pageUpNode.get() : nullptr)});
  pairs.push_back({m_candiView->pageDownBtn(), levelOf(skin != nullptr ? skin->pageDownNode.get() : nullptr)});
  const std::vector<ZVAnimImageView*>& adorning = m_candiView->adorningViews();
  for (size_t i = 0; i < adorning.size(); ++i) {
    const ZVImageLayerNode* node = i < m_adorNodes.size() ? m_adorNodes[i] : nullptr;
    pairs.push_back({adorning[i], levelOf(node)});
  }
  // The stable sort keeps equal levels in the order background, rows, page up, page down, then
  // decorations in skin order. Raising each view to the top in turn leaves the highest level in
  // front.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const ViewLevel& a, const ViewLevel& b) { return a.level < b.level; });
  for (const ViewLevel& p : pairs)
    if (p.view != nullptr) m_candiView->addSubviewOnTop(p.view);
}

JXRect ZVMacSkinLayoutEngine::layoutEverything() {
  // The result is reset first, so a failed update or an empty page returns zero width, which
  // updateView treats as hide.
  m_wholeRect = {};
  if (m_candiView == nullptr || m_candiView->candisView() == nullptr) return m_wholeRect;
  ZVCandTextView* cands = m_candiView->candisView();
  if (!cands->updateCandidates() || cands->currentPageCandidatesCount() <= 0) return m_wholeRect;
  m_candiRect = cands->candiLayout();
  // The background is the rows grown by their margin, widened to at least the largest background
  // image. Its origin stays put, so the extra size goes right and up.
  m_bgRect = grow(m_candiRect, cands->margin());
  if (ZVAnimBackgroundView* bg = m_candiView->bgView()) {
    const JXSize most = bg->maxImageSize();
    m_bgRect.width = std::max(m_bgRect.width, most.width);
    m_bgRect.height = std::max(m_bgRect.height, most.height);
  }
  const ZVCandViewNode* skin = m_macSkin.get();
  auto place = [&](const JXRect& r, const ZVImageLayerNode* node) {
    return layoutLayerRect({r.width, r.height}, m_bgRect, node != nullptr ? node->align : 0,
                           node != nullptr ? node->padding.get() : nullptr);
  };
  // Only the stored width and height are used, so any position left from an earlier layout is
  // ignored. Each part is placed against the background by its node's align and padding.
  m_pageUpRect = place(m_pageUpRect, skin != nullptr ? skin->pageUpNode.get() : nullptr);
  m_pageDownRect = place(m_pageDownRect, skin != nullptr ? skin->pageDownNode.get() : nullptr);
  JXRect whole = unite(unite(unite(m_candiRect, m_bgRect), m_pageUpRect), m_pageDownRect);
  for (size_t i = 0; i < m_adorRects.size(); ++i) {
    m_adorRects[i] = place(m_adorRects[i], m_adorNodes[i]);
    whole = unite(whole, m_adorRects[i]);
  }
  // The whole area grows by the shadow's padding so the shadow is not clipped.
  if (ZVShadowView* view = m_candiView->shadowView()) whole = grow(whole, view->shadowLengthPadding());
  // Every rectangle is shifted so the union's origin becomes (0,0); for example, a union at
  // {-17,-11,…} moves everything by (17,11).
  if (whole.x != 0 || whole.y != 0) {
    const double dx = -whole.x, dy = -whole.y;
    m_bgRect = moved(m_bgRect, dx, dy);
    m_candiRect = moved(m_candiRect, dx, dy);
    m_pageUpRect = moved(m_pageUpRect, dx, dy);
    m_pageDownRect = moved(m_pageDownRect, dx, dy);
    for (JXRect& r : m_adorRects) r = moved(r, dx, dy);
    whole = moved(whole, dx, dy);
  }
  m_wholeRect = whole;
  return m_wholeRect;
}

void ZVMacSkinLayoutEngine::updateView() {
  if (m_candiView == nullptr) return;
  // Only a width of exactly zero hides the view.
  if (m_wholeRect.width == 0) {
    m_candiView->setHidden(true);
    return;
  }
  // Converting y-up rectangles to Qt frames needs the whole height, and toAlignedRect rounds each
  // frame outward to whole pixels.
  const double h = m_wholeRect.height;
  auto put = [h](QWidget* w, const JXRect& r) {
    if (w != nullptr) w->setGeometry(qtFrame(r, h));
  };
  put(m_candiView->bgView(), m_bgRect);
  put(m_candiView->candisView(), m_candiRect);
  put(m_candiView->pageUpBtn(), m_pageUpRect);
  put(m_candiView->pageDownBtn(), m_pageDownRect);
  const std::vector<ZVAnimImageView*>& adorning = m_candiView->adorningViews();
  for (size_t i = 0; i < adorning.size() && i < m_adorRects.size(); ++i) put(adorning[i], m_adorRects[i]);
  // Animations start only after every part has its geometry. The view is shown and framed last.
  if (m_candiView->bgView() != nullptr) m_candiView->bgView()->showAnimations();
  if (m_candiView->pageUpBtn() != nullptr) m_candiView->pageUpBtn()->showAnimations();
  if (m_candiView->pageDownBtn() != nullptr) m_candiView->pageDownBtn()->showAnimations();
  for (ZVAnimImageView* v : adorning) v->showAnimations();
  m_candiView->setHidden(false);
  m_candiView->setFrame(m_wholeRect);
}

void ZVMacSkinLayoutEngine::releaseSkinResource() {
  // Only shadows, decorations, the loader and the skin node are dropped here. Background and
  // page-button images, fonts and the page colour stay until initEverything replaces them.
  if (m_candiView != nullptr) {
    if (m_candiView->candisView() != nullptr) {
      m_candiView->candisView()->setSkinShadow(nullptr);
      m_candiView->candisView()->setShadowAvailable(false);
    }
    if (m_candiView->shadowView() != nullptr) {
      m_candiView->shadowView()->setSkinShadow(nullptr);
      m_candiView->shadowView()->setShadowAvailable(false);
    }
    m_candiView->removeAllAdorningView();
  }
  m_adorRects.clear();
  m_adorNodes.clear();
  m_sourceLoader.reset();
  m_macSkin.reset();
}
