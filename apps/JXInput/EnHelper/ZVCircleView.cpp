#include "ZVCircleView.h"

#include "ZVEnHelperDrawingCategories.h"
#include "ZVQueue.h"
#include "platform/JXNotificationCenter.h"
#include "ui/draw/ZVDrawingUtils.h"

#include <QPainter>

namespace {

const QString kIn = QStringLiteral("In");
const QString kOut = QStringLiteral("Out");
const QString kCloudBreath = QStringLiteral("cloudBreath");

// The names under which delayed steps are remembered.
constexpr const char* kZoomStep = "zoomAnimation";
constexpr const char* kCloudStep = "cloudAnimation";
constexpr const char* kCircleStep = "circleAnimation";
constexpr const char* kSendStep = "sendAnimCompNot";
constexpr const char* kTransactionEnd = "transactionEnd";

QString typeOf(const QVariant& item) { return item.typeId() == QMetaType::QString ? item.toString() : QString(); }

}  // namespace

struct ZVCircleView::Pending {
  const char* name;
  QString type;
  JXDelayedStep step;
};

ZVCircleView::ZVCircleView(const JXRect& frame, QWidget* parent) : QWidget(parent) {
  const double w = frame.width, h = frame.height;
  resize(static_cast<int>(w), static_cast<int>(h));
  setAttribute(Qt::WA_TranslucentBackground);

  // The circle: the rounded rectangle of the inner rectangle with radii of
  // its width, which the builder clamps to a circle. Its coordinates are
  // kept inside the layer, so it is drawn at twice the inner origin.
  m_innerRect = {w / 4 - 5.5, h / 4 - 5.5, 22, 22};
  m_circleLayer = new JXAnimLayer(this);
  m_circleLayer->setFrame(m_innerRect);
  if (std::optional<QPainterPath> path =
          ZVBezierPath::roundedRect(m_innerRect, m_innerRect.width, m_innerRect.width).newQuartzPath())
    m_circlePath = *path;

  // The cloud, a sublayer of the circle once attached.
  m_cloudLayer = new JXAnimLayer(this);
  const QImage cloud = ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("enHelperCloud"));
  m_cloudLayer->setContents(cloud);
  const QSizeF size = cloud.isNull() ? QSizeF(16, 11) : cloud.deviceIndependentSize();
  m_cloudLayer->setFrame(
      {m_innerRect.x + (w - 16) * 0.5 - 2, m_innerRect.y + (h - 11) * 0.5 - 2, size.width(), size.height()});

  // Shrunk to start with, at once: a starting transaction's end would, were
  // an "In" to come within its half second, stop the new timer and announce
  // an end.
  JXLayerTransform shrunk = JXLayerTransform::identity();
  shrunk.scale = 0.01;
  m_circleLayer->setTransform(shrunk);
  m_cloudLayer->setOpacity(0);

  m_observer = JXNotificationCenter::defaultCenter().addObserver(QLatin1String(kNotificationCircileAnimatinIn),
                                                                 [this](const JXNotification&) { startCheckQueue(); });
}

ZVCircleView::~ZVCircleView() { JXNotificationCenter::defaultCenter().removeObserver(m_observer); }

void ZVCircleView::animationByType(const QString& type) { ZVQueue::enQueue(m_queue, type); }

void ZVCircleView::startCheckQueue() {
  const QVariant first = ZVQueue::deQueue(m_queue);
  if (typeOf(first) == kIn) playAnimatinByType(kIn);
  stopTimer();
  armTimer();
}

void ZVCircleView::armTimer() {
  m_tickPending = true;
  m_timer.start(1.0, [this] {
    // A repeating timer: armed again before the tick's work, which may
    // stop it.
    armTimer();
    playQueueLastAnimation();
  });
}

void ZVCircleView::stopTimer() {
  m_timer.cancel();
  m_tickPending = false;
}

void ZVCircleView::playQueueLastAnimation() {
  // A closing sequence takes exactly a tick (0.5 s delay, 0.5 s transaction):
  // the tick that meets its end must not start a second one, which would
  // announce the end twice.
  if (m_closing) return;
  playAnimatinByType(typeOf(ZVQueue::queueRearItem(m_queue)));
}

void ZVCircleView::playAnimatinByType(const QString& type) {
  if (type == kIn) {
    m_init = true;
    m_closing = false;
    cancelPerform(kSendStep, {});
    circleAnimation(kIn);
    return;
  }
  m_closing = true;
  perform(kZoomStep, type, 0.3, [this, type] { zoomAnimation(type); });
  perform(kCloudStep, type, 0.3, [this, type] { cloudAnimation(type); });
  perform(kCircleStep, type, 0.5, [this, type] { circleAnimation(type); });
}

void ZVCircleView::circleAnimation(const QString& type) {
  if (type == kIn) {
    if (m_hasInZoomOut) return;
    m_hasInZoomOut = true;
  }
  const double scale = type == kIn ? 1.2 : type == kOut ? 0.01 : 1.0;
  const double cloudOpacity = 0;
  transaction(0.5, scale, &cloudOpacity, [this, type] {
    if (type == kIn) {
      perform(kZoomStep, kIn, 0.5, [this] { zoomAnimation(kIn); });
      return;
    }
    m_hasInZoomOut = false;
    m_closing = false;
    stopTimer();
    ZVQueue::emptyQueue(m_queue);
    if (m_init) perform(kSendStep, {}, 1.0, [this] { sendAnimCompNot(); });
  });
}

void ZVCircleView::zoomAnimation(const QString& type) {
  const double scale = type == kIn ? 1.0 : type == kOut ? 1.2 : 1.0;
  transaction(0.25, scale, nullptr, [this, type] { cloudAnimation(type); });
}

void ZVCircleView::cloudAnimation(const QString&) {
  m_cloudAttached = true;
  // From 0.3 to 0.8 and back, each way 0.8 s with ease-in-out, for ever;
  // adding it again replaces the running one.
  auto up = JXAnimation::opacity(0.3, 0.8, 0.8);
  up->timing = JXTimingFunction::kEaseInEaseOut;
  auto down = JXAnimation::opacity(0.8, 0.3, 0.8);
  down->timing = JXTimingFunction::kEaseInEaseOut;
  down->beginTime = 0.8;
  auto breath = JXAnimation::group({up, down}, 1.6);
  breath->repeatCount = kJXRepeatForever;
  m_cloudLayer->add(breath, kCloudBreath);
  update();
}

void ZVCircleView::sendAnimCompNot() {
  JXNotificationCenter::defaultCenter().post({QLatin1String(kNotificationAnimationComplete), {}, {}});
}

void ZVCircleView::cancelAnimation() {
  for (const char* name : {kZoomStep, kCloudStep, kCircleStep}) cancelPerform(name, kOut);
  cancelPerform(kSendStep, {});
  m_hasInZoomOut = false;
  // The detached cloud is not drawn: its breathing stops too, so that a
  // hidden window runs no animation ticks.
  m_cloudAttached = false;
  m_cloudLayer->remove(kCloudBreath);
  // Only the pending "Out" steps went: a typeless close or a shrink already
  // running still ends.
  m_closing = hasPending(kCircleStep) || hasPending(kTransactionEnd);
  update();
}

bool ZVCircleView::isBreathing() const {
  return m_cloudAttached && m_cloudLayer->animationForKey(kCloudBreath) != nullptr;
}

double ZVCircleView::presentedScale() const { return m_circleLayer->presentation().transform.scale; }

double ZVCircleView::presentedCloudOpacity() const { return m_cloudLayer->presentation().opacity; }

void ZVCircleView::perform(const char* name, const QString& type, double delay, std::function<void()> step) {
  auto pending = std::make_unique<Pending>();
  Pending* raw = pending.get();
  raw->name = name;
  raw->type = type;
  m_pending.push_back(std::move(pending));
  raw->step.start(delay, [this, raw, step = std::move(step)] {
    // Forget the entry before the step runs: the step may schedule more.
    auto fn = step;
    m_pending.remove_if([raw](const std::unique_ptr<Pending>& p) { return p.get() == raw; });
    fn();
  });
}

bool ZVCircleView::hasPending(const char* name) const {
  for (const auto& p : m_pending)
    if (std::string_view(p->name) == name) return true;
  return false;
}

void ZVCircleView::cancelPerform(const char* name, const QString& type) {
  m_pending.remove_if(
      [&](const std::unique_ptr<Pending>& p) { return std::string_view(p->name) == name && p->type == type; });
}

void ZVCircleView::transaction(double duration, double scale, const double* cloudOpacity, std::function<void()> done) {
  JXLayerTransform target = JXLayerTransform::identity();
  target.scale = scale;
  auto grow = JXAnimation::basic(JXAnimKeyPath::kScale, {presentedScale()}, {scale}, duration);
  grow->timing = JXTimingFunction::kEaseInEaseOut;
  m_circleLayer->setTransform(target);
  m_circleLayer->add(grow, QStringLiteral("transform"));
  if (cloudOpacity != nullptr) {
    auto fade = JXAnimation::opacity(m_cloudLayer->opacity(), *cloudOpacity, duration);
    fade->timing = JXTimingFunction::kEaseInEaseOut;
    m_cloudLayer->setOpacity(*cloudOpacity);
    m_cloudLayer->add(fade, QStringLiteral("opacity"));
  }
  perform(kTransactionEnd, {}, duration, std::move(done));
}

void ZVCircleView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double h = height();
  m_circleLayer->paintWith(painter, [&](QPainter& p) {
    // The circle path is in y-up view points.
    QTransform flip(1, 0, 0, -1, 0, h);
    p.setPen(QPen(QColor(ZVColorCategory::colorWithCGColor(ZVColorCategory::CGColor(Qt::lightGray))), 1, Qt::SolidLine,
                  Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(ZVColorCategory::colorWithCGColor(ZVColorCategory::CGColor(Qt::white)));
    p.drawPath(flip.map(m_circlePath.translated(m_innerRect.x, m_innerRect.y)));
    if (m_cloudAttached) m_cloudLayer->paint(p);
  });
}
