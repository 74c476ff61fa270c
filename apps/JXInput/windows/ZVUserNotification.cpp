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

ZVUserNotification::UpdateLauncher& updateLauncher() {
  static ZVUserNotification::UpdateLauncher fn = [](const QString* path, const QString& mode, const QString& version) {
    CallUpdateDetailToZevraPreference(path, mode, version);
  };
  return fn;
}

double easeInOut(double t) { return JXAnimation::applyTiming(JXTimingFunction::kEaseInEaseOut, t); }

}  // namespace

void ZVUserNotification::setOpener(Opener fn) {
  opener() = fn ? std::move(fn) : [](const QString& target) { JXProcess::openUrl(target); };
}

void ZVUserNotification::setUpdateLauncher(UpdateLauncher fn) {
  updateLauncher() = fn ? std::move(fn) : [](const QString* path, const QString& mode, const QString& version) {
    CallUpdateDetailToZevraPreference(path, mode, version);
  };
}

ZVNotiShowView::ZVNotiShowView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void ZVNotiShowView::paintEvent(QPaintEvent*) {
  if (JXAnimLayer* layer = JXAnimLayer::layerOf(this)) {
    QPainter painter(this);
    layer->paint(painter);
  }
}

ZVUserNotification::ZVUserNotification(JXSize screenSize)
    : showViewOrigin{screenSize.width * 0.5 - 12, screenSize.height - 22} {}

ZVUserNotification::~ZVUserNotification() {
  cancelMove();
  ++generation_;
  delete animationView_.data();
}

void ZVUserNotification::updateShowView(QWidget* window) {
  cancelMove();
  delete animationView_.data();
  bannerView_ = nullptr;
  alertView_ = nullptr;
  growView_ = nullptr;
  typeView_ = nullptr;
  auto* show = new ZVNotiShowView;
  show->resize(200, 200);
  const auto image = [this](QImage* out) {
    if (sourceLoader && !bgImgName.isEmpty()) *out = sourceLoader->imageNamed(bgImgName);
  };
  if (type == 1) {
    bannerView_ = new ZVNotiBannerView(show);
    if (hasNewData) {
      bannerView_->setTitleAttrDict(titleAttrDict);
      bannerView_->setTitlePos(titlePos);
      bannerView_->setSubTitleAttrDict(subTitleAttrDict);
      bannerView_->setSubTitlePos(subTitlePos);
      QImage bg;
      image(&bg);
      bannerView_->setBgImg(bg);
    }
    bannerView_->setTitle(title);
    bannerView_->setSubTitle(subTitle);
    bannerView_->reSetView();
    bannerView_->setDelegate([this](int index) { buttonClick(index); });
    typeView_ = bannerView_;
  } else if (type == 2) {
    alertView_ = new ZVNotiAlertView(show);
    alertView_->setTitle(title);
    alertView_->setSubTitle(subTitle);
    alertView_->setActionButtonTitle(actionButtonTitle);
    alertView_->setOtherButtonTitle(otherButtonTitle);
    alertView_->reSetView();
    alertView_->setDelegate([this](int index) { buttonClick(index); });
    typeView_ = alertView_;
  } else if (type == 3) {
    growView_ = new ZVNotiGrowView(show);
    if (hasNewData) {
      growView_->setTextPos(titlePos);
      growView_->setTextAttrDict(titleAttrDict);
      QImage bg;
      image(&bg);
      growView_->setBgImg(bg);
    }
    growView_->setTextHidden(hiddenTitle);
    growView_->setTitle(title);
    growView_->reSetView();
    typeView_ = growView_;
  }
  if (typeView_) {
    show->resize(typeView_->size());
    typeView_->move(0, 0);
  }
  const double sw = show->width();
  const double sh = show->height();
  auto* anim = new QWidget(window);
  anim->setAttribute(Qt::WA_TranslucentBackground);
  anim->resize(static_cast<int>(sw + 12), static_cast<int>(sh + 22));
  show->setParent(anim);
  show->move(0, 22);
  showView_ = show;
  animationView_ = anim;
  setAnimationFrame({showViewOrigin.x - sw, showViewOrigin.y - sh, sw + 12, sh + 22});
  anim->show();
}

void ZVUserNotification::setAnimationFrame(const JXRect& frame) {
  if (animationView_) ZVSetFrameYUp(animationView_, frame);
  if (frameChanged) frameChanged();
}

JXAnimationPtr ZVUserNotification::animationGroupByType(int number) {
  if (number < 1 || number > 4 || !showView_) return nullptr;
  JXAnimLayer* layer = JXAnimLayer::ensureFor(showView_);
  layer->setContentsGravity(JXContentsGravity::kCenter);
  layer->setTransform(JXLayerTransform::perspective(kJXAnimationGroupPerspective));
  const double w = showView_->parentWidget() ? showView_->parentWidget()->width() : 0;
  JXAnimationPtr one;
  switch (number) {
    case 1:
    case 2:
      one = JXAnimation::opacity(number == 1 ? 0 : 1, number == 1 ? 1 : 0, kAnimationSeconds);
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
  group->fillMode = JXFillMode::kForwards;
  group->removedOnCompletion = false;
  return group;
}

std::shared_ptr<ZVViewAnimation> ZVUserNotification::animationByType(int number, QWidget* target) const {
  if (!target || number < 1 || number > 4) return nullptr;
  const std::vector<JXScreenInfo> screens = JXScreens::all();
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
  actualDeliveryDate_ = JXScheduler::main().now();
  visible_ = true;
  if (animating_) return;
  runTransition(animIn);
}

void ZVUserNotification::moveNotification() {
  visible_ = false;
  runTransition(animOut);
}

void ZVUserNotification::runTransition(int number) {
  // A move in progress stops where it is: its end would otherwise cut this
  // transition short.
  cancelMove();
  animating_ = true;
  ++generation_;
  if (!showView_) {
    animationFinished();
    return;
  }
  JXAnimationPtr group =
      sourceLoader ? sourceLoader->animationGroup(number, showView_, animationView_) : animationGroupByType(number);
  skinAnimation_ = group;
  if (!group) {
    animationFinished();
    return;
  }
  JXAnimLayer* layer = JXAnimLayer::ensureFor(showView_);
  // The type view's picture moves through the layer while it animates.
  if (typeView_) {
    layer->setContents(typeView_->grab().toImage());
    typeView_->hide();
  }
  const std::uint64_t generation = generation_;
  group->didStop = [this, generation](JXAnimation*, bool finished) {
    if (finished && generation == generation_) animationFinished();
  };
  layer->add(group, QString());
}

void ZVUserNotification::animationFinished() {
  ++generation_;
  if (showView_) {
    if (JXAnimLayer* layer = JXAnimLayer::layerOf(showView_)) {
      layer->removeAll();
      layer->setContents({});
      layer->setTransform(JXLayerTransform::identity());
      layer->setOpacity(1);
    }
    showView_->update();
  }
  animating_ = false;
  if (visible_) {
    if (typeView_) typeView_->show();
    if (!finishAniDate_) finishAniDate_ = JXScheduler::main().now();
    if (pendingMove_) {
      const JXPoint origin = *pendingMove_;
      pendingMove_.reset();
      moveAnimation(origin);
    }
  } else {
    actualDeliveryDate_.reset();
    pendingMove_.reset();
    cancelMove();
    if (animationView_) {
      animationView_->hide();
      animationView_->deleteLater();
      animationView_ = nullptr;
    }
    if (frameChanged) frameChanged();
    typeView_ = nullptr;
    bannerView_ = nullptr;
    alertView_ = nullptr;
    growView_ = nullptr;
  }
}

void ZVUserNotification::cancelMove() {
  if (moveTimer_) JXScheduler::main().cancel(moveTimer_);
  moveTimer_ = 0;
}

void ZVUserNotification::moveAnimation(JXPoint origin) {
  if (!animationView_) return;
  if (animating_) {
    if (visible_) pendingMove_ = origin;
    return;
  }
  const JXRect start = ZVFrameYUp(animationView_);
  const JXRect end{origin.x, origin.y, start.width, start.height};
  if (start == end) return;
  cancelMove();
  JXScheduler& scheduler = JXScheduler::main();
  const double began = scheduler.now();
  moveTimer_ = scheduler.schedule(
      kJXAnimFrameInterval,
      [this, start, end, began] {
        const double t = std::min(1.0, (JXScheduler::main().now() - began) / kAnimationSeconds);
        const double k = easeInOut(t);
        setAnimationFrame({start.x + (end.x - start.x) * k, start.y + (end.y - start.y) * k, end.width, end.height});
        if (t >= 1) {
          cancelMove();
          animationFinished();
        }
      },
      true);
}

void ZVUserNotification::buttonClick(int index) {
  if (delegate && !delegate->userNotificationWillActivate(this)) return;
  if (index == 0) {
    activationType_ = 1;
  } else {
    activationType_ = 2;
    const QVariantMap& button = index == 1 ? actionButtonInfo : otherButtonInfo;
    const int action = button.value(QLatin1String(kNotifyButtonActionType)).toInt();
    const QVariantMap info = button.value(QLatin1String(kZVNotifyButtonAdditionalInformation)).toMap();
    const QString factorKey = QLatin1String(kZVNotifyButtonActionOpenFactor);
    if (action == 2) {
      const QString path = info.value(factorKey).toString();
      updateLauncher()(info.contains(factorKey) ? &path : nullptr, info.value(QLatin1String(kUpdateMode)).toString(),
                       info.value(QLatin1String(kUpdateVersion)).toString());
    } else if (action == 1) {
      openTarget(info.value(factorKey).toString());
    }
  }
  if (delegate) delegate->userNotificationDidActivateType(this, activationType_);
}

void ZVUserNotification::openTarget(const QString& target) {
  // The button's target comes with the notice, from any process of the
  // user: only a web link is opened, never a file or another handler.
  if (JXProcess::isWebAddress(target)) opener()(target);
}
