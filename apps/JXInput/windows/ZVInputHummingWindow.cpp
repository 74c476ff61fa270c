/*
 * Shows the input-state badge: one window, made on first use, placed near the caret and run
 * through a show cycle. showHummingWithType drops any running animations, draws the badge for a
 * state, sets the frame from calculateHummingPoint and hands the image to the layer-backed view
 * with an in and an out animation group. showAnimation runs the in group (or, when the badge is
 * already up and gets none, starts the hold timer at once). The in group's end starts the timer,
 * the timer starts the out group, and the out group's end orders the window out. m_isShowing links
 * these steps; m_hummingNodes and the image cache m_imageDict hold the per-state skin look that
 * setHummingNodes replaces.
 */
#include "ZVInputHummingWindow.h"

#include "apps/JXInput/core/ZevraInputController.h"
#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXImages.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/imk/IMKTextClient.h"
#include "platform/window/JXAnimationGroups.h"
#include "platform/window/JXWindowLevel.h"
#include "ui/skin/data/ZVSkinNodes.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// When set, calculateHummingPoint uses this point instead of the cursor, so tests can place the
// mouse.
std::optional<JXPoint> g_testMouse;

// Indexed by state number: the text the badge shows, the default image name and where the text
// sits on the image.
struct StateLook {
  const char* show;
  const char* image;
  JXPoint textPos;
};

const StateLook kStates[ZVInputHummingWindow::kStateCount] = {
    {"中", "humming.chn", {5, 2}},    {"En", "humming.eng", {4, 2}},  {"简", "humming.simpCN", {5, 2}},
    {"繁", "humming.tradCN", {5, 2}}, {"全", "humming.full", {5, 2}}, {"半", "humming.half", {5, 2}},
};

// The font `name` at `size`, or the system font of that size when the
// family is not installed.
QFont fontOrSystem(const QString& name, double size) {
  return QFontDatabase::hasFamily(JXFontFamilyFor(name)) ? JXFont(name, size) : JXSystemFont(size);
}

QColor grey(int level) { return QColor(level, level, level); }

// A transparent image with the size rounded up to whole pixels, e.g. 24.5 by 20 gives 25 by 20.
QImage blankImage(JXSize size) {
  QImage image(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QPainterPath ellipse(const JXRect& r) {
  QPainterPath path;
  path.addEllipse(QRectF(r.x, r.y, r.width, r.height));
  return path;
}

}  // namespace

ZVInputHummingWindow* ZVInputHummingWindow::sharedInstance() {
  // Windows need a QApplication; without one there is none.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  static ZVInputHummingWindow* const shared = new ZVInputHummingWindow;  // never destroyed
  return shared;
}

const std::vector<std::shared_ptr<ZVHummingStateNode>>& ZVInputHummingWindow::sharedDefaultNodes() {
  // Built once on first call: one node per state, in the order 0, 1, 4, 5, 2, 3, each with white
  // 14-point system text, the state's default image, no in or out animation and a 5-point cursor
  // offset.
  static const std::vector<std::shared_ptr<ZVHummingStateNode>> nodes = [] {
    std::vector<std::shared_ptr<ZVHummingStateNode>> list;
    for (int state : {0, 1, 4, 5, 2, 3}) {
      auto node = std::make_shared<ZVHummingStateNode>();
      node->type = state;
      node->textAttrDict = {JXSystemFont(14), QColor(255, 255, 255)};
      node->textPos = kStates[state].textPos;
      node->imgNode = std::make_shared<ZVImageNode>();
      node->imgNode->imgName = QString::fromUtf8(kStates[state].image);
      node->animIn = 0;
      node->animOut = 0;
      node->cursorOffset = {5, 5};
      node->textHidden = false;
      list.push_back(node);
    }
    return list;
  }();
  return nodes;
}

// Any state outside 1 to kStateCount - 1, state 0 included, gets the first entry's text.
QString ZVInputHummingWindow::getShowStringByType(int state) {
  if (state < 1 || state >= kStateCount) return QString::fromUtf8(kStates[0].show);
  return QString::fromUtf8(kStates[state].show);
}

// Starts with an empty frame and zero opacity, so nothing shows until showHummingWithType sizes
// the window, and with the default nodes.
ZVInputHummingWindow::ZVInputHummingWindow() : JXOverlayWindow(JXWindowLevel::kInputMethod) {
  setFrame({});
  setAlphaValue(0);
  m_customView = new ZVInputHummingView(this);
  m_customView->setGeometry(0, 0, 0, 0);
  // Without a compositor the clear corners around the rounded badge would
  // show black: the window is clipped to the badge, as the candidate window
  // is to its panel.
  setOutline(badgeOutline());
  m_imageDict.reserve(kStateCount);
  m_hummingNodes = sharedDefaultNodes();
}

// Starts again from the defaults, so a node left null or missing in nodes keeps its default; nodes
// past kStateCount are ignored. The image cache is emptied because its images were drawn from the
// old nodes.
void ZVInputHummingWindow::setHummingNodes(const std::vector<std::shared_ptr<ZVHummingStateNode>>& nodes,
                                           ZVSkinSourceLoader* sourceLoader) {
  m_hummingNodes = sharedDefaultNodes();
  m_imageDict.clear();
  const size_t n = std::min<size_t>(kStateCount, nodes.size());
  for (size_t i = 0; i < n; ++i)
    if (nodes[i]) m_hummingNodes[i] = nodes[i];
  m_srcLoader = sourceLoader;
}

// ---------------------------------------------------------------------------
// Showing

void ZVInputHummingWindow::showHummingWithType(int state) {
  // A new show replaces any running cycle: the hold timer and the layer's animations go, while
  // opacity and m_isShowing stay for the steps below.
  clearAllAnimation();
  // The unsigned cast turns a negative state into a huge value, so -1 also lands here.
  if (static_cast<unsigned>(state) >= m_hummingNodes.size()) {
    // Nothing to show: a badge still up would otherwise stay, with its
    // animations and its timer gone.
    stopAnimation();
    m_isShowing = false;
    orderOut();
    return;
  }
  const JXPoint offset = m_hummingNodes[static_cast<size_t>(state)]->cursorOffset;
  const QImage image = getImagebyType(state, true);
  // A state without an image leaves the window as it stands.
  if (image.isNull()) return;
  m_customView->setBgImage(image);
  const JXSize size = JXImagePointSize(image);
  const JXPoint p = calculateHummingPoint(size, offset);
  // The badge's top-left corner lies `offset` right of and below the caret.
  setFrame({p.x + offset.x, p.y - (size.height + offset.y), size.width, size.height});
  m_customView->setGeometry(rect());
  m_customView->setWantsLayer(true);
  m_customView->layer()->setContents(image);
  JXAnimationPtr in = getJXAnimationIn(201);
  JXAnimationPtr out = getJXAnimationOut(202);
  // A badge already up skips the fade-in: with no in group, showAnimation starts the hold timer at
  // once, so a repeated show only restarts the hold.
  setGroupIn(m_isShowing ? nullptr : in);
  setGroupOut(out);
  orderFrontShowing();
}

// Raises the window to the current client's level and takes that client's caret origin (0, 0
// without a client), plus the mouse, from the test point when set or else the cursor turned from
// Qt's top-down coordinates; then places with the pure overload.
JXPoint ZVInputHummingWindow::calculateHummingPoint(JXSize size, JXPoint offset) {
  JXPoint caret;
  if (IMKTextClient* client = ZevraInputController::getCurrentSender()) {
    setLevel(JXWindowLevel::raisedFor(level(), client->windowLevel()));
    const IMKRect r = client->caretRect();
    caret = {r.x, r.y};
  }
  const std::vector<JXScreenInfo> screens = JXScreens::all();
  const JXPoint mouse =
      g_testMouse ? *g_testMouse : JXScreens::fromQt(QPointF(QCursor::pos()), JXScreens::primaryHeight());
  return calculateHummingPoint(size, offset, caret, screens, mouse);
}

// Moves the caret point into the range where the whole badge fits on the screen. Example: screen
// 0, 0, 1440 by 900, badge 24 by 24, offset 5, 5 gives x from -5 to 1411 and y from 29 to 905; a
// caret at 1430, 10 becomes 1411, 29, and the frame showHummingWithType derives, 1416, 0, 24 by
// 24, ends exactly at the screen's right and bottom edges.
JXPoint ZVInputHummingWindow::calculateHummingPoint(JXSize size, JXPoint offset, JXPoint caret,
                                                    const std::vector<JXScreenInfo>& screens, JXPoint mouse) {
  JXRect s = screens.empty() ? JXRect{} : screens.front().frame;
  // With one screen its frame is used; with more, the screen holding the caret, else the first.
  if (screens.size() >= 2)
    if (const JXScreenInfo* holding = JXScreens::screenContaining(caret, screens)) s = holding->frame;
  // Where the caret may be for the whole badge to lie on the screen.
  const JXRect a{s.x - offset.x, s.y + size.height + offset.y, s.width - size.width, s.height - size.height};
  auto inside = [&](JXPoint p) { return p.x >= a.minX() && p.x <= a.maxX() && p.y >= a.minY() && p.y <= a.maxY(); };
  if (inside(caret)) return caret;
  // A client that reports no caret: follow the mouse.
  JXPoint p = caret == JXPoint{0, 0} ? mouse : caret;
  // The max keeps the bounds ordered when the badge is wider or taller than the screen; the point
  // then sits at the range's low edge.
  p.x = std::clamp(p.x, a.minX(), std::max(a.minX(), a.maxX()));
  p.y = std::clamp(p.y, a.minY(), std::max(a.minY(), a.maxY()));
  return p;
}

// ---------------------------------------------------------------------------
// Images

QPainterPath ZVInputHummingWindow::badgeOutline() {
  // Symmetric top to bottom: the same in the badge's drawing (y up) and in
  // the window (y down).
  QPainterPath outline;
  // Inset by 1 on each side with corners rounded by 4; the same path clips the window and shapes
  // the drawn badge.
  outline.addRoundedRect(QRectF(1, 1, kBadgeWidth - 2, kBadgeHeight - 2), 4, 4);
  return outline;
}

// Draws the built-in badge for a state: a shadowed rounded panel, light or dark by white, then the
// state's mark in the contrasting ink. The canvas takes the badge height for its y-up drawing.
QImage ZVInputHummingWindow::generateJXIMHummingImage(int state, bool white) {
  QImage image = blankImage({kBadgeWidth, kBadgeHeight});
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  JXCanvas canvas(painter, kBadgeHeight);
  const QPainterPath outline = badgeOutline();
  const QColor fill = white ? grey(245) : grey(68);
  canvas.beginShadow({0, 0}, 1, QColor::fromRgbF(0, 0, 0, 0.3));
  canvas.fillPath(outline, fill);
  canvas.endShadow();
  canvas.clipTo(outline);
  // A 1-point border inside the outline: the clip keeps the inner half of
  // a line twice as wide, so the border covers whole pixels.
  if (white) canvas.strokePath(outline, grey(205), 2);
  const QColor ink = white ? grey(102) : grey(255);
  auto drawIn = [&](const QString& text, const JXRect& r, const QFont& font) {
    canvas.drawTextInRect(text, r, {font, ink});
  };
  // State 5 draws a disc and covers most of it with a disc of the panel colour shifted 5 left and
  // 3 up, leaving a crescent; state 4 draws the full disc.
  switch (state) {
    case 5:
      canvas.fillPath(ellipse({9, 6, 15, 15}), ink);
      canvas.fillPath(ellipse({4, 9, 15, 15}), fill);
      break;
    case 4:
      canvas.fillPath(ellipse({9, 6, 15, 15}), ink);
      break;
    case 1: {
      const QFont font = fontOrSystem(QStringLiteral("Helvetica"), 14);
      drawIn(QStringLiteral("E"), {8, -8, 15, 30}, font);
      drawIn(QStringLiteral("N"), {17, -8, 15, 30}, font);
      break;
    }
    case 6:
    case 7: {
      // Punctuation badges: nothing asks for them today.
      const QFont font = fontOrSystem(QStringLiteral("AquaKana"), 16);
      const bool cn = state == 6;
      drawIn(cn ? QStringLiteral("。") : QStringLiteral("."), {cn ? 10.0 : 11.0, -3, 15, 30}, font);
      drawIn(cn ? QStringLiteral("，") : QStringLiteral(","), {cn ? 20.0 : 19.0, -3, 15, 30}, font);
      break;
    }
    // Only states 0, 2 and 3 draw text here, centred across the badge by its measured width; any
    // other state leaves the panel blank.
    default: {
      const QFont font = fontOrSystem(QStringLiteral("AquaKana"), 16);
      QString text;
      if (state == 0 || state == 2 || state == 3) text = getShowStringByType(state);
      if (text.isEmpty()) break;
      const JXSize m = JXTextMeasurer::shared().sizeOfString(text, font);
      drawIn(text, {(kBadgeWidth - m.width) * 0.5, (kBadgeHeight - m.height) * 0.5 - 12, 30, 30}, font);
      break;
    }
  }
  return image;
}

// isJX picks the built-in drawing over the skin nodes' images.
QImage ZVInputHummingWindow::getImagebyType(int state, bool isJX) {
  return isJX ? generateJXIMHummingImage(state) : getImageByType(state);
}

// Images are cached under the state's show text until setHummingNodes clears the cache; a node
// with hidden text or a missing image caches the bare base image.
QImage ZVInputHummingWindow::getImageByType(int state) {
  if (static_cast<unsigned>(state) >= m_hummingNodes.size()) return {};
  const QString key = getShowStringByType(state);
  if (auto it = m_imageDict.constFind(key); it != m_imageDict.constEnd()) return *it;
  const ZVHummingStateNode& node = *m_hummingNodes[static_cast<size_t>(state)];
  const QImage base = getImageByName(node.imgNode ? node.imgNode->imgName : QString());
  if (node.textHidden || base.isNull()) {
    m_imageDict.insert(key, base);
    return base;
  }
  const JXSize size = JXImagePointSize(base);
  QImage image = blankImage(size);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(image.rect(), QBrush(base));
    JXCanvas canvas(painter, size.height);
    // The text's top sits textPos.y below the image's top and its left textPos.x from the left,
    // both truncated; e.g. a 24-high image, 17-high text and textPos.y 2 give a y-up origin of 5.
    const double textHeight = JXTextMeasurer::shared().sizeOfString(key, node.textAttrDict.font).height;
    canvas.drawText(key, {std::trunc(node.textPos.x), std::trunc(size.height - textHeight - node.textPos.y)},
                    node.textAttrDict);
  }
  m_imageDict.insert(key, image);
  return image;
}

// Every name gets the same 24 by 24 image, drawn on the first call.
QImage ZVInputHummingWindow::getImageByName(const QString&) {
  // A skin's images come from its source loader, which only a loaded skin
  // folder has; until one is handed over every node shows the default.
  static const QImage shared = createImageWithSize({24, 24});
  return shared;
}

// A dark grey rounded panel inset by 1 with 3-point corners.
QImage ZVInputHummingWindow::createImageWithSize(JXSize size) {
  QImage image = blankImage(size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  JXCanvas canvas(painter, size.height);
  QPainterPath path;
  path.addRoundedRect(QRectF(1, 1, size.width - 2, size.height - 2), 3, 3);
  canvas.fillPath(path, grey(68));
  return image;
}

// ---------------------------------------------------------------------------
// Animations and the show cycle

JXAnimationPtr ZVInputHummingWindow::getJXAnimationIn(int number) {
  // The in and out groups are looked up the same way; only the number passed picks the group.
  return jxAnimationGroupByType(number, m_customView, this);
}

JXAnimationPtr ZVInputHummingWindow::getJXAnimationOut(int number) {
  return jxAnimationGroupByType(number, m_customView, this);
}

// The same group returns early, so its callback is not rebound; the old group loses its callback,
// so its later stop no longer reaches animationDidStop.
void ZVInputHummingWindow::setGroupIn(const JXAnimationPtr& group) {
  if (group == m_groupIn) return;
  if (m_groupIn) m_groupIn->didStop = nullptr;
  m_groupIn = group;
  if (m_groupIn) m_groupIn->didStop = [this](JXAnimation* a, bool finished) { animationDidStop(a, finished); };
}

void ZVInputHummingWindow::setGroupOut(const JXAnimationPtr& group) {
  if (group == m_groupOut) return;
  if (m_groupOut) m_groupOut->didStop = nullptr;
  m_groupOut = group;
  if (m_groupOut) m_groupOut->didStop = [this](JXAnimation* a, bool finished) { animationDidStop(a, finished); };
}

void ZVInputHummingWindow::orderFrontShowing() {
  showAnimation();
  orderFront();
}

void ZVInputHummingWindow::showAnimation() {
  m_isShowing = true;
  setAlphaValue(1);
  m_customView->setAlphaValue(1);
  if (m_groupIn)
    m_customView->layer()->add(m_groupIn, QStringLiteral("In"));
  else
    addTimer();
}

// Any stop restores both opacities to 1. Only a finished group moves the cycle on: the group under
// the key In starts the hold timer, any other one (the out group) ends the show.
void ZVInputHummingWindow::animationDidStop(JXAnimation* animation, bool finished) {
  setAlphaValue(1);
  m_customView->setAlphaValue(1);
  if (!finished) return;
  const JXAnimationPtr in = m_customView->layer()->animationForKey(QStringLiteral("In"));
  if (in && in.get() == animation) {
    addTimer();
    return;
  }
  removeTimer();
  m_isShowing = false;
  // The faded badge shows nothing any more; ordered out, its window cannot
  // take the clicks meant for the client below it.
  orderOut();
}

void ZVInputHummingWindow::addTimer() {
  // Holds the badge for kHoldSeconds, then starts its disappearance.
  m_timer.start(kHoldSeconds, [this] { disappearAnimation(); });
}

void ZVInputHummingWindow::removeTimer() { m_timer.cancel(); }

// Without an out group the badge vanishes at once through zero opacity and the end of its layer
// backing.
void ZVInputHummingWindow::disappearAnimation() {
  if (m_groupOut) {
    m_customView->layer()->add(m_groupOut, QStringLiteral("Out"));
    return;
  }
  stopAnimation();
  m_isShowing = false;
}

// Ends every animation and the timer and makes view and window fully transparent; dropping the
// layer backing makes the view next paint its image directly.
void ZVInputHummingWindow::stopAnimation() {
  m_customView->layer()->removeAll();
  removeTimer();
  m_customView->setAlphaValue(0);
  m_customView->setWantsLayer(false);
  setAlphaValue(0);
}

// Unlike stopAnimation, keeps opacity and layer backing, for a show that follows at once.
void ZVInputHummingWindow::clearAllAnimation() {
  removeTimer();
  m_customView->layer()->removeAll();
}

void ZVInputHummingWindow::setMouseLocationForTesting(std::optional<JXPoint> mouse) { g_testMouse = mouse; }
