/*
 * Delivered notices flow from deliverNotification, which styles each one from the skin's banner or
 * growl nodes (or built-in animation numbers), drops duplicate alerts and retires visible notices
 * of the same kind, into presentedNotification, which lists the notice, builds its view in the
 * shared overlay window and restacks the banners and alerts. A repeating one-second check, started
 * by startNotification and stopped once the list is empty, sends banners and growl-style notices
 * away after their stay and drops notices that are neither visible nor animating. After restacks
 * and checks the window's mask is rebuilt from the notices' animation views, so clicks elsewhere
 * pass through. Notices call back through the delegate interface and the frameChanged hook;
 * removeDeliveredNotification, removeAllDeliveredNotifications and the destructor clear both.
 */
#include "ZVUserNotificationCenter.h"

#include "ZVStrView.h"
#include "platform/window/JXScheduler.h"
#include "platform/window/JXScreens.h"
#include "platform/window/JXWindowLevel.h"
#include "ui/skin/ZVSkinSourceLoader.h"
#include "ui/skin/data/ZVSkinNodes.h"

#include <QApplication>

#include <algorithm>

namespace {

// A skin's source loader as the notices use it: images by name (the
// variant for the screen's density) and the skin's numbered animations on
// the notice's show view, slides as wide as its animation view.
class ZVSkinNotificationSource : public ZVNotificationSourceLoader {
 public:
  // Holds the skin loader by shared pointer, so the skin stays alive as long as any notice keeps
  // this adapter as its source loader.
  explicit ZVSkinNotificationSource(std::shared_ptr<ZVSkinSourceLoader> skin) : m_skin(std::move(skin)) {}
  QImage imageNamed(const QString& name) override { return m_skin->imageByName(name); }
  JXAnimationPtr animationGroup(int number, QWidget* target, QWidget* backgroundTarget) override {
    return m_skin->animationGroupByType(number, target, backgroundTarget);
  }

 private:
  std::shared_ptr<ZVSkinSourceLoader> m_skin;
};

// A node without an image gives a null name, which becomes the notice's background image name.
QString imageNameOf(const std::shared_ptr<ZVImageNode>& node) { return node ? node->imgName : QString(); }

}  // namespace

// Returns null in a process without a QApplication, so callers must check. The first call that
// gets past that check builds the centre over the first screen JXScreens reports, or over an empty
// rect when there is none.
ZVUserNotificationCenter* ZVUserNotificationCenter::defaultUserNotificationCenter() {
  // The check comes before the static, so a call without a GUI application creates nothing, and a
  // later call with one still can.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  // Never freed, as the process's other interface objects.
  static ZVUserNotificationCenter* const center = [] {
    const std::vector<JXScreenInfo> screens = JXScreens::all();
    return new ZVUserNotificationCenter(screens.empty() ? JXRect{} : screens.front().frame);
  }();
  return center;
}

ZVUserNotificationCenter::ZVUserNotificationCenter(const JXRect& screen) : m_screen(screen) {
  // Kept in a QPointer, so the destructor and updateInputRegion see null if the window has been
  // deleted elsewhere.
  m_window = new JXOverlayWindow(JXWindowLevel::kScreenSaver);
  m_window->setAttribute(Qt::WA_TranslucentBackground);
  // Right half of the screen: a 1440×900 screen at (0, 0) gives a frame at x 720, y 0, 720 wide
  // and 900 high.
  m_window->setFrame({screen.x + screen.width * 0.5, screen.y, screen.width * 0.5, screen.height});
}

ZVUserNotificationCenter::~ZVUserNotificationCenter() {
  // Cancelled first, so no scheduled check runs on a centre that is being destroyed.
  if (m_timer) JXScheduler::main().cancel(m_timer);
  for (const auto& d : m_delivered) {
    // Notices may be kept alive by other owners, so their callbacks into this centre are cut
    // before the list is emptied.
    d->delegate = nullptr;
    d->frameChanged = nullptr;
  }
  m_delivered.clear();
  delete m_window.data();
}

// State numbers 1 to 5 get their own labels; 0, negative numbers and anything above 5 fall to the
// default.
QString ZVUserNotificationCenter::showStringByType(int state) {
  switch (state) {
    case 1:
      return QStringLiteral("Abc");
    case 2:
      return QStringLiteral("简体");
    case 3:
      return QStringLiteral("繁体");
    case 4:
      return QStringLiteral("全角");
    case 5:
      return QStringLiteral("半角");
    default:
      return QStringLiteral("中文");
  }
}

// Type 1 is a banner, 2 an alert and 3 a growl-style notice. Any other type is presented as it is,
// without styling, de-duplication or retiring.
void ZVUserNotificationCenter::deliverNotification(std::shared_ptr<ZVUserNotification> notice) {
  if (!notice) return;
  // Compares by raw pointer, so delivering the same object again is recognised even after its
  // fields have been restyled.
  const auto listed = [this](const ZVUserNotification* n) {
    return std::any_of(m_delivered.begin(), m_delivered.end(), [n](const auto& d) { return d.get() == n; });
  };
  // Visible notices of `type` leave: at once, replaced in place, when
  // `replace`; else with their own animation.
  const auto retire = [this, &notice](int type, bool replace) {
    // Builds a new list instead of erasing in place. A replaced notice is dropped right after it
    // is told to leave. Without replace, the leaving notice stays listed until the check finds it
    // neither visible nor animating.
    std::vector<std::shared_ptr<ZVUserNotification>> keep;
    for (const auto& d : m_delivered) {
      // Skips the incoming notice itself, so delivering it again never retires it.
      if (d != notice && d->type == type && d->isVisible()) {
        if (replace) {
          d->animOut = 0;
          notice->animIn = 0;
        }
        d->moveNotification();
        if (replace) continue;
      }
      keep.push_back(d);
    }
    m_delivered = std::move(keep);
  };
  switch (notice->type) {
    case 1:
      // Only overwrites the notice's loader when a skin loader is set, so a loader already on the
      // notice survives otherwise.
      if (m_sourceLoader) notice->sourceLoader = m_sourceLoader;
      if (m_bannerData) {
        const ZVBannerNode& node = *m_bannerData;
        notice->hasNewData = true;
        notice->titleAttrDict = node.titleAttrDict;
        notice->titlePos = node.titlePos;
        // The banner node's content fields fill the notice's subtitle fields.
        notice->subTitleAttrDict = node.contentAttrDict;
        notice->subTitlePos = node.contentPos;
        notice->bgImgName = imageNameOf(node.bgImg);
        notice->animIn = node.animIn;
        notice->animOut = node.animOut;
      } else {
        // The built-in look slides in from the right and out to it.
        notice->hasNewData = false;
        notice->animIn = 3;
        notice->animOut = 4;
      }
      // Delivering a listed banner again only restyles and re-presents it; other banners are not
      // retired.
      if (listed(notice.get())) {
        presentedNotification(notice);
        return;
      }
      // A new banner takes the visible banner's place at once, with the old one's out-animation
      // and the new one's in-animation both set to 0.
      retire(1, true);
      m_delivered.push_back(notice);
      presentedNotification(notice);
      return;
    case 2:
      // Only the alert path uses de-duplication: an alert whose trimmed texts match a visible
      // alert is dropped.
      if (existDeliveredNotification(*notice)) return;
      notice->animIn = 3;
      notice->animOut = 2;
      // An alert sends visible banners away with their own animations instead of replacing them.
      retire(1, false);
      m_delivered.push_back(notice);
      presentedNotification(notice);
      return;
    case 3:
      // The title comes from the state before any styling, so the built-in look shows the state
      // label too.
      notice->title = showStringByType(notice->growStat);
      if (m_sourceLoader) notice->sourceLoader = m_sourceLoader;
      if (!m_growData.empty()) {
        // A state without a node keeps the notice as it is.
        const std::size_t state = static_cast<std::size_t>(notice->growStat);
        // With three growl nodes, state 2 uses m_growData[2]. State 5, state −1 or a null entry
        // leaves the notice's earlier fields as they are.
        if (notice->growStat >= 0 && state < m_growData.size() && m_growData[state]) {
          const ZVGrowlStateNode& node = *m_growData[state];
          notice->hasNewData = true;
          notice->hiddenTitle = node.textHidden;
          notice->titleAttrDict = node.textAttrDict;
          notice->titlePos = node.textPos;
          notice->animIn = node.animIn;
          notice->animOut = node.animOut;
          notice->bgImgName = imageNameOf(node.imgNode);
        }
      } else {
        // The built-in look appears at once and fades out.
        notice->hasNewData = false;
        notice->hiddenTitle = false;
        notice->animIn = 0;
        notice->animOut = 2;
      }
      if (listed(notice.get())) {
        presentedNotification(notice);
        return;
      }
      // A new growl-style notice replaces the visible one at once, as a new banner does.
      retire(3, true);
      m_delivered.push_back(notice);
      presentedNotification(notice);
      return;
    default:
      presentedNotification(notice);
      return;
  }
}

// Starts the check first. The notice is listed if absent (compared by shared pointer). Only a
// notice that is not yet visible gets the callbacks and its view in the window. Every call ends
// with a restack.
void ZVUserNotificationCenter::presentedNotification(const std::shared_ptr<ZVUserNotification>& notice) {
  startNotification();
  if (std::find(m_delivered.begin(), m_delivered.end(), notice) == m_delivered.end()) m_delivered.push_back(notice);
  if (!notice->isVisible()) {
    notice->delegate = this;
    // Lets the notice's own moves refresh the click mask.
    notice->frameChanged = [this] { updateInputRegion(); };
    notice->updateShowView(m_window);
    // Adding a banner or alert view would cover growl-style views, so those are raised back on
    // top.
    if (notice->type != 3) {
      // Growl-style notices stay in front.
      for (const auto& d : m_delivered)
        if (d->type == 3 && d->isVisible() && d->animationView()) d->animationView()->raise();
    }
    notice->presentedNotification();
  }
  sortVisibleNotifications();
}

void ZVUserNotificationCenter::startNotification() {
  if (m_window) m_window->orderFront();
  // A nonzero m_timer means the check is scheduled; later calls only bring the window to the
  // front.
  if (m_timer) return;
  JXScheduler& scheduler = JXScheduler::main();
  m_timer = scheduler.schedule(
      1.0, [this] { checkMethod(); }, true);
  // The first check runs at once (at the next turn of the loop).
  scheduler.post([this] {
    if (m_timer) checkMethod();
  });
}

void ZVUserNotificationCenter::stopNotification() {
  if (m_timer) JXScheduler::main().cancel(m_timer);
  // Zeroed so the next startNotification schedules a fresh check.
  m_timer = 0;
  if (m_window) m_window->orderOut();
}

// Only visible notices of types other than 0 and 3 are stacked, so growl-style notices keep their
// own place. A missing delivery date counts as 0, which puts that notice last.
void ZVUserNotificationCenter::sortVisibleNotifications() {
  std::vector<std::shared_ptr<ZVUserNotification>> stack;
  // Newest first; the list is in delivery order, so equal dates keep it.
  for (auto it = m_delivered.rbegin(); it != m_delivered.rend(); ++it)
    if ((*it)->isVisible() && (*it)->type != 3 && (*it)->type != 0) stack.push_back(*it);
  std::stable_sort(stack.begin(), stack.end(), [](const auto& a, const auto& b) {
    return a->actualDeliveryDate().value_or(0) > b->actualDeliveryDate().value_or(0);
  });
  // Positions are y-up, measured from the window's bottom. With a 900-high window and an 80-high
  // first animation view, the first notice sits at y 820. A second notice with a 70-high show view
  // goes to 820 − 76 = 744.
  const double windowHeight = m_window ? m_window->height() : 0;
  double y = 0;
  bool full = false;
  for (std::size_t i = 0; i < stack.size(); ++i) {
    const auto& n = stack[i];
    // Index 10 onwards, and everything after the first notice that overflows, is sent away.
    if (full || i >= static_cast<std::size_t>(kMaxStacked)) {
      n->moveNotification();
      continue;
    }
    // A notice without views is neither placed nor sent away, and y stays where the last placed
    // notice left it.
    if (!n->animationView() || !n->showView()) continue;
    const JXRect frame = ZVFrameYUp(n->animationView());
    // The animation view's origin is the bottom of the notice it shows.
    const double next = i == 0 ? windowHeight - frame.height : y - (n->showView()->height() + kGap);
    // The newest notice is always placed, even if it is taller than the window.
    if (i > 0 && next < 0) {
      // It would run off the bottom of the screen: it and the older ones
      // leave, as those past the tenth do.
      full = true;
      n->moveNotification();
      continue;
    }
    y = next;
    n->moveAnimation({frame.x, y});
  }
  // Run after the moves, so the mask follows the new positions.
  updateInputRegion();
}

void ZVUserNotificationCenter::updateInputRegion() {
  if (!m_window) return;
  // Clicks pass through where no notice is drawn: the window's shape is
  // the notices' areas (leaving ones too, while they are on screen).
  QRegion region;
  // Every listed notice with a view counts, whatever its type or state.
  for (const auto& d : m_delivered)
    if (d->animationView()) region += d->animationView()->geometry();
  // An empty QRegion given to setMask removes the mask and makes the whole window take clicks, so
  // a 1×1 region stands in.
  if (region.isEmpty()) region = QRect(0, 0, 1, 1);
  QPainterPath outline;
  outline.addRegion(region);
  // The outline and the mask are set from the same region.
  m_window->setOutline(outline);
  m_window->setMask(region);
}

void ZVUserNotificationCenter::checkMethod() {
  if (m_delivered.empty()) {
    stopNotification();
    return;
  }
  // While any notice animates the whole check is skipped, so nothing is timed out or removed
  // mid-animation. The next tick tries again.
  if (std::any_of(m_delivered.begin(), m_delivered.end(), [](const auto& d) { return d->isAnimating(); })) return;
  const double now = JXScheduler::main().now();
  // Works on a copy because moveNotification, the restack and removal all change m_delivered.
  const auto copy = m_delivered;
  for (const auto& n : copy) {
    if (n->isAnimating() || n->isVisible()) {
      // Alerts get −1 and never time out. A banner that finished entering at time 100 leaves at
      // the first check at or after 105.
      const double stay = n->type == 1 ? kBannerStay : n->type == 3 ? kGrowStay : -1;
      if (n->isVisible() && stay >= 0 && n->finishAniDate() && now - *n->finishAniDate() >= stay) {
        n->moveNotification();
        sortVisibleNotifications();
      }
    } else {
      // Removal also clears the notice's callbacks.
      removeDeliveredNotification(n.get());
    }
  }
  updateInputRegion();
}

bool ZVUserNotificationCenter::stringIsEqual(const QString& a, const QString& b) {
  // Two null strings are equal, but a null string never equals an empty one. Otherwise " Hi "
  // equals "Hi".
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  return a.trimmed() == b.trimmed();
}

bool ZVUserNotificationCenter::existDeliveredNotification(const ZVUserNotification& notice) const {
  if (notice.type == 2) {
    return std::any_of(m_delivered.begin(), m_delivered.end(), [&](const auto& d) {
      return d->type == 2 && d->isVisible() && stringIsEqual(d->title, notice.title) &&
             stringIsEqual(d->subTitle, notice.subTitle) &&
             stringIsEqual(d->actionButtonTitle, notice.actionButtonTitle);
    });
  }
  if (notice.type == 1)
    return std::any_of(m_delivered.begin(), m_delivered.end(),
                       [](const auto& d) { return d->type == 1 && d->isVisible(); });
  return false;
}

// Clears the callbacks of every entry holding this pointer, then erases them all.
void ZVUserNotificationCenter::removeDeliveredNotification(const ZVUserNotification* notice) {
  for (const auto& d : m_delivered) {
    if (d.get() == notice) {
      d->delegate = nullptr;
      d->frameChanged = nullptr;
    }
  }
  m_delivered.erase(
      std::remove_if(m_delivered.begin(), m_delivered.end(), [notice](const auto& d) { return d.get() == notice; }),
      m_delivered.end());
}

void ZVUserNotificationCenter::removeAllDeliveredNotifications() {
  // The moved-from vector is left valid but unspecified, so it is cleared explicitly before use.
  const auto gone = std::move(m_delivered);
  m_delivered.clear();
  for (const auto& d : gone) {
    d->delegate = nullptr;
    d->frameChanged = nullptr;
  }
  // With the list empty, the mask falls back to the 1×1 region.
  updateInputRegion();
}

void ZVUserNotificationCenter::scheduleNotification(const std::shared_ptr<ZVUserNotification>&) {}

bool ZVUserNotificationCenter::userNotificationWillActivate(ZVUserNotification*) {
  return std::none_of(m_delivered.begin(), m_delivered.end(), [](const auto& d) { return d->isAnimating(); });
}

// The activation type is ignored: the clicked notice leaves and the remaining stack closes up.
void ZVUserNotificationCenter::userNotificationDidActivateType(ZVUserNotification* notice, int) {
  notice->moveNotification();
  sortVisibleNotifications();
}

void ZVUserNotificationCenter::setBannerData(std::shared_ptr<ZVBannerNode> banner,
                                             const std::vector<std::shared_ptr<ZVGrowlStateNode>>& growDatas,
                                             ZVSkinSourceLoader* sourceLoader) {
  m_bannerData = std::move(banner);
  m_growData = growDatas;
  // Reset first, so a call without a loader, or with one not owned by a shared pointer, drops the
  // previous adapter.
  m_sourceLoader.reset();
  // Kept alive for the notices styled with it; a loader not owned by a
  // shared pointer cannot be kept and is not used.
  if (sourceLoader)
    if (std::shared_ptr<ZVSkinSourceLoader> skin = sourceLoader->weak_from_this().lock())
      m_sourceLoader = std::make_shared<ZVSkinNotificationSource>(std::move(skin));
}
