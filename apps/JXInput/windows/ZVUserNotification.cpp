/*
 * Runs one notice through its life. updateShowView nests the type's view in a show view inside an
 * animation view. presentedNotification and moveNotification run entrance and exit transitions on
 * the show view's layer, moveAnimation slides the animation view on a timer, and buttonClick
 * routes clicks to the delegate and the button's action. m_animating, m_visible and m_pendingMove
 * are shared by these steps. m_generation is bumped at each start and end so stale animation
 * callbacks do nothing, and animationFinished, the common end point, keeps or tears down the views
 * by m_visible.
 */
#include "ZVUserNotification.h"

#include "ZVNotiViews.h"
#include "ZVStrView.h"
#include "common/ZVPreferenceLauncher.h"
#include "platform/JXProcess.h"
#include "platform/window/JXAnimationGroups.h"
#include "platform/window/JXScheduler.h"
#include "platform/window/JXScreens.h"
#include "ui/skin/ZVSkinSourceLoader.h"

#include <QPainter>

#include <cmath>

namespace {

ZVUserNotification::Opener& opener() {
  // xdg-open is not waited for: waiting would stop typing until it ends.
  static ZVUserNotification::Opener fn = [](const QString& target) { JXProcess::openUrl(target); };
  return fn;
}

// The default forwards its three arguments unchanged.
ZVUserNotification::UpdateLauncher& updateLauncher() {
  static ZVUserNotification::UpdateLauncher fn = [](const QString* path, const QString& mode, const QString& version) {
    CallUpdateDetailToZevraPreference(path, mode, version);
  };
  return fn;
}

// Maps linear progress t in [0, 1] onto the ease-in-ease-out curve used by the move timer.
double easeInOut(double t) { return JXAnimation::applyTiming(JXTimingFunction::kEaseInEaseOut, t); }

}  // namespace

void ZVUserNotification::setOpener(Opener fn) {
  // A null function restores the default, so opener() is never empty when called.
  opener() = fn ? std::move(fn) : [](const QString& target) { JXProcess::openUrl(target); };
}

void ZVUserNotification::setUpdateLauncher(UpdateLauncher fn) {
  updateLauncher() = fn ? std::move(fn) : [](const QString* path, const QString& mode, const QString& version) {
    CallUpdateDetailToZevraPreference(path, mode, version);
  };
}

ZVNotiShowView::ZVNotiShowView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void ZVNotiShowView::paintEvent(QPaintEvent*) {
  // Only the layer is painted here, and only while one exists. The type view is a child and paints
  // itself when shown.
  if (JXAnimLayer* layer = JXAnimLayer::layerOf(this)) {
    QPainter painter(this);
    layer->paint(painter);
  }
}

ZVUserNotification::ZVUserNotification(JXSize screenSize)
    : showViewOrigin{screenSize.width * 0.5 - 12, screenSize.height - 22} {}

ZVUserNotification::~ZVUserNotification() {
  cancelMove();
  // The bump makes any didStop still pending from a running group find a newer generation and do
  // nothing.
  ++m_generation;
  // Deleting the animation view takes the show view and type view inside it along too.
  delete m_animationView.data();
}

void ZVUserNotification::updateShowView(QWidget* window) {
  cancelMove();
  // The old views go with the old animation view, so the raw pointers to them are cleared as well.
  delete m_animationView.data();
  m_bannerView = nullptr;
  m_alertView = nullptr;
  m_growView = nullptr;
  m_typeView = nullptr;
  auto* show = new ZVNotiShowView;
  // This 200x200 size stays when type is not 1 to 3 and no type view is made.
  show->resize(200, 200);
  const auto image = [this](QImage* out) {
    // Without a loader or a name, out is left untouched, and the view receives that null image.
    if (sourceLoader && !bgImgName.isEmpty()) *out = sourceLoader->imageNamed(bgImgName);
  };
  if (type == 1) {
    m_bannerView = new ZVNotiBannerView(show);
    // Skin positions, styles and background apply only with hasNewData, while the texts are always
    // set. reSetView comes last so it sees all of them.
    if (hasNewData) {
      m_bannerView->setTitleAttrDict(titleAttrDict);
      m_bannerView->setTitlePos(titlePos);
      m_bannerView->setSubTitleAttrDict(subTitleAttrDict);
      m_bannerView->setSubTitlePos(subTitlePos);
      QImage bg;
      image(&bg);
      m_bannerView->setBgImg(bg);
    }
    m_bannerView->setTitle(title);
    m_bannerView->setSubTitle(subTitle);
    m_bannerView->reSetView();
    m_bannerView->setDelegate([this](int index) { buttonClick(index); });
    m_typeView = m_bannerView;
  } else if (type == 2) {
    m_alertView = new ZVNotiAlertView(show);
    m_alertView->setTitle(title);
    m_alertView->setSubTitle(subTitle);
    m_alertView->setActionButtonTitle(actionButtonTitle);
    m_alertView->setOtherButtonTitle(otherButtonTitle);
    m_alertView->reSetView();
    m_alertView->setDelegate([this](int index) { buttonClick(index); });
    m_typeView = m_alertView;
  } else if (type == 3) {
    m_growView = new ZVNotiGrowView(show);
    if (hasNewData) {
      m_growView->setTextPos(titlePos);
      m_growView->setTextAttrDict(titleAttrDict);
      QImage bg;
      image(&bg);
      m_growView->setBgImg(bg);
    }
    m_growView->setTextHidden(hiddenTitle);
    m_growView->setTitle(title);
    m_growView->reSetView();
    m_typeView = m_growView;
  }
  if (m_typeView) {
    show->resize(m_typeView->size());
    m_typeView->move(0, 0);
  }
  const double sw = show->width();
  const double sh = show->height();
  auto* anim = new QWidget(window);
  anim->setAttribute(Qt::WA_TranslucentBackground);
  anim->resize(static_cast<int>(sw + 12), static_cast<int>(sh + 22));
  show->setParent(anim);
  show->move(0, 22);
  m_showView = show;
  m_animationView = anim;
  // The animation view is the show view plus 12 on the right and 22 on top. Subtracting the show
  // size from the anchor puts the show view's top-right corner on it. Anchor (948, 1058) with show
  // 300x80 gives frame {648, 978, 312, 102}: right edge 960, top 1080.
  setAnimationFrame({showViewOrigin.x - sw, showViewOrigin.y - sh, sw + 12, sh + 22});
  anim->show();
}

void ZVUserNotification::setAnimationFrame(const JXRect& frame) {
  if (m_animationView) ZVSetFrameYUp(m_animationView, frame);
  // frameChanged fires even when there is no animation view.
  if (frameChanged) frameChanged();
}

JXAnimationPtr ZVUserNotification::animationGroupByType(int number) {
  if (number < 1 || number > 4 || !m_showView) return nullptr;
  JXAnimLayer* layer = JXAnimLayer::ensureFor(m_showView);
  layer->setContentsGravity(JXContentsGravity::kCenter);
  layer->setTransform(JXLayerTransform::perspective(kJXAnimationGroupPerspective));
  // w is the animation view's width, so slides travel the full container width.
  const double w = m_showView->parentWidget() ? m_showView->parentWidget()->width() : 0;
  JXAnimationPtr one;
  switch (number) {
    case 1:
    case 2:
      one = JXAnimation::opacity(number == 1 ? 0 : 1, number == 1 ? 1 : 0, kAnimationSeconds);
      // Fill mode both holds the start opacity before the fade and the end opacity after it.
      one->fillMode = JXFillMode::kBoth;
      break;
    case 3:
      one = JXAnimation::basic(JXAnimKeyPath::kTranslation, {w, 0, 0}, {}, kAnimationSeconds);
      break;
    default:
      one = JXAnimation::basic(JXAnimKeyPath::kTranslation, {}, {w, 0, 0}, kAnimationSeconds);
      break;
  }
  JXAnimationPtr group = JXAnimation::group({one}, kAnimationSeconds);
  group->timing = JXTimingFunction::kEaseInEaseOut;
  // Forwards fill with no removal keeps the end state on the layer until animationFinished clears
  // it.
  group->fillMode = JXFillMode::kForwards;
  group->removedOnCompletion = false;
  return group;
}

std::shared_ptr<ZVViewAnimation> ZVUserNotification::animationByType(int number, QWidget* target) const {
  if (!target || number < 1 || number > 4) return nullptr;
  const std::vector<JXScreenInfo> screens = JXScreens::all();
  // With no screens the screen rect is empty, so slide 3 starts at y 0 and slide 4 ends at x 0.
  const JXRect screen = screens.empty() ? JXRect{} : screens.front().frame;
  const JXRect frame = target->isWindow() ? JXScreens::fromQt(QRectF(target->frameGeometry())) : ZVFrameYUp(target);
  ZVViewAnimation::Entry entry;
  entry.target = target;
  switch (number) {
    case 1:
      entry.effect = ZVViewAnimation::Effect::kFadeIn;
      break;
    case 2:
      entry.effect = ZVViewAnimation::Effect::kFadeOut;
      break;
    case 3:
      entry.hasFrames = true;
      entry.startFrame = {frame.x, screen.height, frame.width, frame.height};
      entry.endFrame = frame;
      break;
    default:
      entry.hasFrames = true;
      entry.startFrame = frame;
      entry.endFrame = {screen.width * 0.5, frame.y, frame.width, frame.height};
      break;
  }
  auto animation = std::make_shared<ZVViewAnimation>();
  animation->entries.push_back(entry);
  animation->duration = 0.5;
  animation->blocking = false;
  return animation;
}

void ZVUserNotification::presentedNotification() {
  m_actualDeliveryDate = JXScheduler::main().now();
  m_visible = true;
  // While a transition runs, only the date and m_visible change. If that transition is a leave,
  // its end now sees m_visible, keeps the views and shows the type view again.
  if (m_animating) return;
  runTransition(animIn);
}

void ZVUserNotification::moveNotification() {
  // m_visible is cleared first so the transition's end tears the views down and moveAnimation
  // stops accepting moves.
  m_visible = false;
  runTransition(animOut);
}

void ZVUserNotification::runTransition(int number) {
  // A move in progress stops where it is: its end would otherwise cut this
  // transition short.
  cancelMove();
  m_animating = true;
  ++m_generation;
  // Without a show view, or below without a group, the transition ends at once, inside this call.
  if (!m_showView) {
    animationFinished();
    return;
  }
  JXAnimationPtr group =
      sourceLoader ? sourceLoader->animationGroup(number, m_showView, m_animationView) : animationGroupByType(number);
  m_skinAnimation = group;
  if (!group) {
    animationFinished();
    return;
  }
  JXAnimLayer* layer = JXAnimLayer::ensureFor(m_showView);
  // The type view's picture moves through the layer while it animates.
  if (m_typeView) {
    // The real view is hidden and a snapshot of it is drawn by the show view's layer, so the
    // animation moves that picture. animationFinished shows the view again.
    layer->setContents(m_typeView->grab().toImage());
    m_typeView->hide();
  }
  const std::uint64_t generation = m_generation;
  group->didStop = [this, generation](JXAnimation*, bool finished) {
    // Runs stopped before finishing, and runs from an older generation, are ignored.
    if (finished && generation == m_generation) animationFinished();
  };
  layer->add(group, QString());
}

void ZVUserNotification::animationFinished() {
  ++m_generation;
  if (m_showView) {
    if (JXAnimLayer* layer = JXAnimLayer::layerOf(m_showView)) {
      // The layer is reset fully; otherwise the group's forwards fill would leave its last opacity
      // or translation in place.
      layer->removeAll();
      layer->setContents({});
      layer->setTransform(JXLayerTransform::identity());
      layer->setOpacity(1);
    }
    m_showView->update();
  }
  m_animating = false;
  if (m_visible) {
    if (m_typeView) m_typeView->show();
    // Only the first completed entrance sets the finish date.
    if (!m_finishAniDate) m_finishAniDate = JXScheduler::main().now();
    // A move requested during the entrance runs now, to the last origin stored.
    if (m_pendingMove) {
      const JXPoint origin = *m_pendingMove;
      m_pendingMove.reset();
      moveAnimation(origin);
    }
  } else {
    m_actualDeliveryDate.reset();
    m_pendingMove.reset();
    cancelMove();
    if (m_animationView) {
      m_animationView->hide();
      // deleteLater defers deletion to the event loop, because this code is reached from inside
      // the layer's didStop and the move timer's callback.
      m_animationView->deleteLater();
      m_animationView = nullptr;
    }
    if (frameChanged) frameChanged();
    m_typeView = nullptr;
    m_bannerView = nullptr;
    m_alertView = nullptr;
    m_growView = nullptr;
  }
}

void ZVUserNotification::cancelMove() {
  if (m_moveTimer) JXScheduler::main().cancel(m_moveTimer);
  // Zero means no move is in progress; isMoving reads it.
  m_moveTimer = 0;
}

void ZVUserNotification::moveAnimation(JXPoint origin) {
  if (!m_animationView) return;
  if (m_animating) {
    // Only the latest origin is kept, and a leaving notice drops moves altogether.
    if (m_visible) m_pendingMove = origin;
    return;
  }
  const JXRect start = ZVFrameYUp(m_animationView);
  const JXRect end{origin.x, origin.y, start.width, start.height};
  // When already there, no timer starts and animationFinished is not called.
  if (start == end) return;
  cancelMove();
  JXScheduler& scheduler = JXScheduler::main();
  const double began = scheduler.now();
  // A repeating timer runs at the frame interval, and elapsed time rather than tick count sets
  // progress. After 0.3 s, t = 0.3 / 0.75 = 0.4 and x = start.x + (end.x - start.x) *
  // easeInOut(0.4).
  m_moveTimer = scheduler.schedule(
      kJXAnimFrameInterval,
      [this, start, end, began] {
        const double t = std::min(1.0, (JXScheduler::main().now() - began) / kAnimationSeconds);
        const double k = easeInOut(t);
        setAnimationFrame({start.x + (end.x - start.x) * k, start.y + (end.y - start.y) * k, end.width, end.height});
        if (t >= 1) {
          cancelMove();
          // The last tick ends through animationFinished. With the notice visible, that re-shows
          // the type view and keeps the first finish date.
          animationFinished();
        }
      },
      true);
}

void ZVUserNotification::buttonClick(int index) {
  // A delegate can veto the click; without a delegate, the click always proceeds.
  if (delegate && !delegate->userNotificationWillActivate(this)) return;
  if (index == 0) {
    m_activationType = 1;
  } else {
    m_activationType = 2;
    // Index 1 reads the action button's map, and any other nonzero index reads the other button's.
    const QVariantMap& button = index == 1 ? actionButtonInfo : otherButtonInfo;
    const int action = button.value(QLatin1String(kNotifyButtonActionType)).toInt();
    const QVariantMap info = button.value(QLatin1String(kZVNotifyButtonAdditionalInformation)).toMap();
    const QString factorKey = QLatin1String(kZVNotifyButtonActionOpenFactor);
    if (action == 2) {
      const QString path = info.value(factorKey).toString();
      // The path pointer is null when the key is absent, so the launcher can tell no path from an
      // empty one.
      updateLauncher()(info.contains(factorKey) ? &path : nullptr, info.value(QLatin1String(kUpdateMode)).toString(),
                       info.value(QLatin1String(kUpdateVersion)).toString());
    } else if (action == 1) {
      openTarget(info.value(factorKey).toString());
    }
  }
  // Action types other than 1 and 2 do nothing, yet the delegate is still told of a button
  // activation.
  if (delegate) delegate->userNotificationDidActivateType(this, m_activationType);
}

void ZVUserNotification::openTarget(const QString& target) {
  // The button's target comes with the notice, from any process of the
  // user: only a web link is opened, never a file or another handler.
  if (JXProcess::isWebAddress(target)) opener()(target);
}
