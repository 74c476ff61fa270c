/*
 * Evaluates layer animations against JXScheduler::main()'s clock and draws a widget's layer
 * through a projective QTransform. The JXAnimation factories build descriptions, and progressAt
 * and applyAt turn an elapsed time into a timed progress and write the value into a
 * JXLayerPresentation, recursing into groups. A JXAnimLayer keeps entries of key, animation, start
 * time and ended flag. Every change goes through changed(), which repaints the host and informs
 * the observer. scheduleTick and tick form one self-renewing chain that marks entries ended and
 * fires their didStop callbacks. JXDelayedStep uses the same generation counter idea to keep at
 * most one pending step.
 */
#include "JXAnimation.h"

#include "JXScheduler.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Times within this of an end count as at the end (scheduler sums drift).
constexpr double kTimeSlack = 1e-9;

// A zero or negative duration runs as 0.25 seconds, so the divisions by d in progressAt never see
// zero.
double runDuration(const JXAnimation& a) { return a.duration > 0 ? a.duration : 0.25; }

// Repeat counts at or below 1, including the default 0, run once; fractional counts above 1 are
// kept, so 2.5 runs two and a half times.
double runCount(const JXAnimation& a) { return a.repeatCount > 1 ? a.repeatCount : 1; }

bool fillsForwards(JXFillMode m) { return m == JXFillMode::kForwards || m == JXFillMode::kBoth; }
bool fillsBackwards(JXFillMode m) { return m == JXFillMode::kBackwards || m == JXFillMode::kBoth; }

// x(t) or y(t) of a cubic Bézier from (0, 0) to (1, 1) with control values
// p1 and p2.
double bezier(double t, double p1, double p2) {
  double u = 1 - t;
  // This is the Bernstein form with end values 0 and 1, so the (1−t)³ term drops out; at t = 0.5
  // with p1 = 0.42 and p2 = 1 it gives 0.375·0.42 + 0.375 + 0.125 = 0.6575.
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double solveBezier(double x, double x1, double y1, double x2, double y2) {
  // x(t) is increasing on [0, 1] for control x values in [0, 1]: bisect.
  double lo = 0, hi = 1, t = x;
  // Each pass halves the interval, so the loop ends either within the 1e-10 tolerance or after 60
  // halvings; the y value is then read at the t that was found.
  for (int i = 0; i < 60; ++i) {
    t = (lo + hi) / 2;
    double v = bezier(t, x1, x2);
    if (std::abs(v - x) < 1e-10) break;
    (v < x ? lo : hi) = t;
  }
  return bezier(t, y1, y2);
}

// The progress (0..1, timing applied) of `a` at `t` seconds after its
// parent's start; false when it shows nothing then.
bool progressAt(const JXAnimation& a, double t, double* progress) {
  double d = runDuration(a);
  double local = t - a.beginTime;
  // Before its begin time the animation shows its start value only when it fills backwards;
  // returning false leaves the presentation untouched.
  if (local < 0) {
    if (!fillsBackwards(a.fillMode)) return false;
    *progress = JXAnimation::applyTiming(a.timing, 0);
    return true;
  }
  double active = d * runCount(a);
  // The slack makes a time that drifted just short of the end count as ended, which matches the
  // test in tick().
  if (local >= active - kTimeSlack) {
    if (!fillsForwards(a.fillMode)) return false;
    double reps = runCount(a);
    // After the end it shows the fraction reached in the last partial run: repeatCount 2.5 ends at
    // 0.5, while a whole count ends at 1 rather than at 0.
    double frac = reps - std::floor(reps);
    *progress = JXAnimation::applyTiming(a.timing, frac > 0 ? frac : 1);
    return true;
  }
  // Inside the active time this is the position within the current run: with d = 0.5 and local =
  // 0.7, fmod gives 0.2 and frac is 0.4.
  double frac = std::fmod(local, d) / d;
  *progress = JXAnimation::applyTiming(a.timing, std::clamp(frac, 0.0, 1.0));
  return true;
}

void applyAt(const JXAnimation& a, double t, JXPoint modelPosition, JXLayerPresentation* out) {
  double p = 0;
  // An animation that shows nothing at t is skipped entirely, together with all the children of a
  // group.
  if (!progressAt(a, t, &p)) return;
  switch (a.kind) {
    case JXAnimation::Kind::kGroup:
      for (const JXAnimationPtr& child : a.animations)
        if (child) applyAt(*child, p * runDuration(a), modelPosition, out);
      return;
    case JXAnimation::Kind::kKeyframes: {
      int i = a.frameAt(p);
      // A negative index means there are no frames, and the contents stay as they were.
      if (i >= 0) out->contents = a.frames[static_cast<size_t>(i)];
      return;
    }
    case JXAnimation::Kind::kBasic:
      break;
  }
  // Only basic animations reach this point, and each writes a single field; when several entries
  // touch the same field, the later one wins.
  JXAnimVector v = a.valueAt(p);
  switch (a.keyPath) {
    case JXAnimKeyPath::kOpacity:
      // The value is clamped because from and to may lie outside 0..1.
      out->opacity = std::clamp(v.x, 0.0, 1.0);
      break;
    case JXAnimKeyPath::kTranslation:
      out->transform.translation = v;
      break;
    case JXAnimKeyPath::kScale:
      out->transform.scale = v.x;
      break;
    case JXAnimKeyPath::kRotationX:
      out->transform.rotationX = v.x;
      break;
    case JXAnimKeyPath::kPosition:
      // Position is stored as an offset from the model anchor point: with a model position of
      // (100, 50) and a value of (100, 100), the layer is drawn 50 units higher.
      out->positionOffset = {v.x - modelPosition.x, v.y - modelPosition.y};
      break;
    case JXAnimKeyPath::kContents:
      break;
  }
}

QRectF gravityRect(JXContentsGravity gravity, const QRectF& box, QSizeF natural) {
  // kResize, and any image without a natural size, fill the whole box.
  if (gravity == JXContentsGravity::kResize || natural.isEmpty()) return box;
  QSizeF size = natural;
  // A 20×20 image in a 100×50 box becomes 50×50 under kResizeAspect and 100×100 under
  // kResizeAspectFill, while kCenter keeps 20×20; every result is centred on the box.
  if (gravity == JXContentsGravity::kResizeAspect)
    size = natural.scaled(box.size(), Qt::KeepAspectRatio);
  else if (gravity == JXContentsGravity::kResizeAspectFill)
    size = natural.scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  return {box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(), size.height()};
}

}  // namespace

// ---------------------------------------------------------------------------

JXAnimationPtr JXAnimation::basic(JXAnimKeyPath keyPath, JXAnimVector from, JXAnimVector to, double duration) {
  // The fields the factory does not set keep their defaults: linear timing, no fill, one run and
  // removal on completion.
  auto a = std::make_shared<JXAnimation>();
  a->kind = Kind::kBasic;
  a->keyPath = keyPath;
  a->from = from;
  a->to = to;
  a->duration = duration;
  return a;
}

JXAnimationPtr JXAnimation::contentsKeyframes(std::vector<QImage> frames, double duration) {
  auto a = std::make_shared<JXAnimation>();
  a->kind = Kind::kKeyframes;
  a->keyPath = JXAnimKeyPath::kContents;
  a->frames = std::move(frames);
  a->duration = duration;
  return a;
}

JXAnimationPtr JXAnimation::group(std::vector<JXAnimationPtr> animations, double duration) {
  auto a = std::make_shared<JXAnimation>();
  a->kind = Kind::kGroup;
  a->animations = std::move(animations);
  a->duration = duration;
  return a;
}

JXAnimVector JXAnimation::valueAt(double p) const {
  // This is a plain interpolation of each component, because the timing function has already been
  // applied to p.
  return {from.x + (to.x - from.x) * p, from.y + (to.y - from.y) * p, from.z + (to.z - from.z) * p};
}

int JXAnimation::frameAt(double progress) const {
  if (frames.empty()) return -1;
  int n = static_cast<int>(frames.size());
  // Each frame gets an equal slice: with 4 frames, progress 0.6 gives floor(2.4) = 2, and progress
  // 1 gives 4, which is capped at the last index, 3.
  int i = static_cast<int>(std::floor(std::clamp(progress, 0.0, 1.0) * n));
  return std::min(i, n - 1);
}

double JXAnimation::activeEnd() const {
  // An infinite repeat count gives an infinite end, so the entry keeps running until it is
  // removed.
  if (std::isinf(repeatCount)) return std::numeric_limits<double>::infinity();
  return beginTime + runDuration(*this) * runCount(*this);
}

double JXAnimation::applyTiming(JXTimingFunction timing, double f) {
  // The negated test also sends NaN to 0, and the ends are returned exactly so that a curve never
  // misses 0 or 1.
  if (!(f > 0)) return 0;
  if (f >= 1) return 1;
  switch (timing) {
    case JXTimingFunction::kLinear:
      return f;
    case JXTimingFunction::kDefault:
      return solveBezier(f, 0.25, 0.1, 0.25, 1.0);
    case JXTimingFunction::kEaseIn:
      return solveBezier(f, 0.42, 0.0, 1.0, 1.0);
    case JXTimingFunction::kEaseOut:
      return solveBezier(f, 0.0, 0.0, 0.58, 1.0);
    case JXTimingFunction::kEaseInEaseOut:
      return solveBezier(f, 0.42, 0.0, 0.58, 1.0);
  }
  return f;
}

// ---------------------------------------------------------------------------

JXAnimLayer::JXAnimLayer(QWidget* host) : QObject(host), m_host(host) {}

JXAnimLayer::~JXAnimLayer() = default;

// Only direct children are searched, so the layer of a nested widget is never taken for this
// host's own layer.
JXAnimLayer* JXAnimLayer::layerOf(const QWidget* host) {
  if (!host) return nullptr;
  return host->findChild<JXAnimLayer*>(QString(), Qt::FindDirectChildrenOnly);
}

JXAnimLayer* JXAnimLayer::ensureFor(QWidget* host) {
  if (!host) return nullptr;
  if (JXAnimLayer* layer = layerOf(host)) return layer;
  // The layer is parented to the host, so the host owns it and deletes it.
  return new JXAnimLayer(host);
}

void JXAnimLayer::setOpacity(double opacity) {
  m_opacity = std::clamp(opacity, 0.0, 1.0);
  changed();
}

void JXAnimLayer::setTransform(const JXLayerTransform& transform) {
  m_transform = transform;
  changed();
}

void JXAnimLayer::setAnchorPoint(JXPoint anchor) {
  m_anchor = anchor;
  changed();
}

JXRect JXAnimLayer::frame() const {
  // An empty frame follows the host's current size on every call, so resizing the host needs no
  // update; with no host the stored frame is returned.
  if (!m_frame.isEmpty() || !m_host) return m_frame;
  return {0, 0, static_cast<double>(m_host->width()), static_cast<double>(m_host->height())};
}

void JXAnimLayer::setFrame(const JXRect& frame) {
  m_frame = frame;
  changed();
}

JXPoint JXAnimLayer::position() const {
  JXRect f = frame();
  // With the default anchor (0.5, 0.5) and a 200×100 frame at the origin, this is (100, 50).
  return {f.x + m_anchor.x * f.width, f.y + m_anchor.y * f.height};
}

void JXAnimLayer::setContents(const QImage& image) {
  m_contents = image;
  changed();
}

void JXAnimLayer::setContentsGravity(JXContentsGravity gravity) {
  m_gravity = gravity;
  changed();
}

void JXAnimLayer::setHidden(bool hidden) {
  m_hidden = hidden;
  changed();
}

void JXAnimLayer::add(const JXAnimationPtr& animation, const QString& key) {
  if (!animation) return;
  // An entry already under the same key is stopped first with finished = false.
  remove(key);
  // The start is the scheduler's clock now, and the animation's beginTime counts from this moment.
  m_entries.push_back({key, animation, JXScheduler::main().now(), false});
  changed();
  scheduleTick();
}

void JXAnimLayer::remove(const QString& key) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.key == key; });
  if (it == m_entries.end()) return;
  // The entry is copied and erased, and the host told, before didStop runs, so the callback sees
  // the layer without it and may add or remove animations.
  Entry entry = *it;
  m_entries.erase(it);
  changed();
  if (!entry.ended) stopEntry(entry, false);
}

void JXAnimLayer::removeAll() {
  std::vector<Entry> old;
  // Swapping the list out first lets callbacks add new animations without disturbing this loop.
  old.swap(m_entries);
  changed();
  for (const Entry& e : old)
    if (!e.ended) stopEntry(e, false);
}

JXAnimationPtr JXAnimLayer::animationForKey(const QString& key) const {
  for (const Entry& e : m_entries)
    if (e.key == key) return e.animation;
  return nullptr;
}

std::vector<QString> JXAnimLayer::animationKeys() const {
  std::vector<QString> keys;
  for (const Entry& e : m_entries) keys.push_back(e.key);
  return keys;
}

bool JXAnimLayer::hasRunningAnimations() const {
  // Entries kept after completion stay in the list but no longer count as running.
  return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.ended; });
}

JXLayerPresentation JXAnimLayer::presentation() const {
  JXLayerPresentation p;
  p.opacity = m_opacity;
  p.transform = m_transform;
  p.hidden = m_hidden;
  p.contents = m_contents;
  double now = JXScheduler::main().now();
  JXPoint model = position();
  // Entries apply in the order they were added, so later ones override fields written by earlier
  // ones; ended entries that were kept still apply their fill.
  for (const Entry& e : m_entries) applyAt(*e.animation, now - e.start, model, &p);
  return p;
}

QTransform JXAnimLayer::paintTransform(const JXLayerTransform& t, JXPoint a, JXPoint off) {
  // A point q of the host (Qt coordinates) relative to the anchor a, with y
  // turned upward, goes through scale s, rotation about x by θ and the
  // translation, and is projected with w = 1 + m34 · z; then it moves by the
  // position offset. Everything stays a projective map of the plane.
  double s = t.scale, c = std::cos(t.rotationX), sn = std::sin(t.rotationX);
  // This expands the matrix described above. k links y to w through the rotated z, and m31 and m32
  // move the anchor back after scale and rotation, add the translation and negate y for Qt. For
  // the identity with m34 = 0, this reduces to m11 = m22 = m33 = 1, m31 = tx and m32 = −ty.
  double k = t.m34 * s * sn;
  double m33 = k * a.y + 1 + t.m34 * t.translation.z;
  double m23 = -k;
  double m11 = s;
  double m21 = -a.x * k;
  double m31 = a.x * m33 - s * a.x + t.translation.x;
  double m22 = -a.y * k + s * c;
  double m32 = a.y * m33 - s * c * a.y - t.translation.y;
  // Then the offset (dx, dy) in Qt coordinates: X += dx·w, Y += dy·w.
  double dx = off.x, dy = off.y;
  // Adding dx·w to X keeps the offset a plain shift after the perspective divide.
  m21 += dx * m23;
  m31 += dx * m33;
  m22 += dy * m23;
  m32 += dy * m33;
  return QTransform(m11, 0, 0, m21, m22, m23, m31, m32, m33);
}

QTransform JXAnimLayer::paintTransform() const {
  // With no host the zero matrix is returned, so callers see a determinant of 0.
  if (!m_host) return QTransform(0, 0, 0, 0, 0, 0);
  JXLayerPresentation p = presentation();
  JXRect f = frame();
  double h = m_host->height();
  // The anchor is moved to Qt's top-left origin by flipping its y against the host's height.
  JXPoint anchor{f.x + m_anchor.x * f.width, h - (f.y + m_anchor.y * f.height)};
  // The offset's y is negated for the same reason.
  return paintTransform(p.transform, anchor, {p.positionOffset.x, -p.positionOffset.y});
}

void JXAnimLayer::paint(QPainter& painter) const { paintWith(painter, nullptr); }

void JXAnimLayer::paintWith(QPainter& painter, const std::function<void(QPainter&)>& draw) const {
  if (!m_host) return;
  JXLayerPresentation p = presentation();
  if (p.hidden || p.opacity <= 0) return;
  JXRect f = frame();
  double h = m_host->height();
  QRectF box = JXToQt(f, h);
  JXPoint anchor{f.x + m_anchor.x * f.width, h - (f.y + m_anchor.y * f.height)};
  QTransform xf = paintTransform(p.transform, anchor, {p.positionOffset.x, -p.positionOffset.y});
  // A layer folded flat or turned behind the eye shows nothing.
  if (std::abs(xf.determinant()) < 1e-9) return;
  // Every corner of the frame must have a positive w; a corner at or behind the eye would break
  // the projection, so the layer is not drawn.
  for (QPointF corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
    if (xf.m13() * corner.x() + xf.m23() * corner.y() + xf.m33() <= 1e-6) return;
  painter.save();
  // The layer's opacity multiplies the painter's, so nested layers compose.
  painter.setOpacity(painter.opacity() * p.opacity);
  // Combining keeps any transform the caller had already set on the painter.
  painter.setTransform(xf, true);
  // The widget's own drawing goes first, so the contents are drawn over it.
  if (draw) draw(painter);
  if (!p.contents.isNull()) {
    QSizeF natural = p.contents.deviceIndependentSize();
    QRectF target = gravityRect(m_gravity, box, natural);
    // Clipping to the frame cuts a kResizeAspectFill image, or an oversized kCenter image, at the
    // frame's edges.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, p.contents);
  }
  painter.restore();
}

void JXAnimLayer::changed() {
  // Every model or animation change repaints the host and reports the new presentation to the
  // observer.
  if (m_host) m_host->update();
  if (m_observer) m_observer(presentation());
}

void JXAnimLayer::stopEntry(Entry entry, bool finished) {
  if (!entry.animation) return;
  // The callback is copied and the entry is taken by value, so both stay alive even if the
  // callback removes the animation or replaces didStop.
  auto callback = entry.animation->didStop;
  if (callback) callback(entry.animation.get(), finished);
}

void JXAnimLayer::scheduleTick() {
  // When no entry is running the chain stops, and add() starts it again.
  if (!hasRunningAnimations()) return;
  JXScheduler& scheduler = JXScheduler::main();
  double now = scheduler.now();
  double delay = kJXAnimFrameInterval;
  for (const Entry& e : m_entries)
    if (!e.ended) delay = std::min(delay, std::max(0.0, e.start + e.animation->activeEnd() - now));
  // A new generation makes every tick scheduled before this one a no-op, so
  // a layer never runs two chains of ticks (and a tick left in a scheduler
  // that was since replaced is simply never seen again).
  std::uint64_t generation = ++m_tickGeneration;
  // The QPointer drops the tick if the layer was deleted before the timer fired.
  QPointer<JXAnimLayer> self(this);
  scheduler.schedule(delay, [self, generation] {
    if (self && self->m_tickGeneration == generation) self->tick();
  });
}

void JXAnimLayer::tick() {
  double now = JXScheduler::main().now();
  std::vector<Entry> ended;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    // This uses the same slack as progressAt, so an entry is marked ended at the moment its
    // progress switches to the fill value.
    if (!it->ended && now >= it->start + it->animation->activeEnd() - kTimeSlack) {
      it->ended = true;
      ended.push_back(*it);
      // Entries kept after completion stay in the list, marked ended, so their forward fill keeps
      // showing.
      if (it->animation->removedOnCompletion) {
        it = m_entries.erase(it);
        continue;
      }
    }
    ++it;
  }
  // The layer repaints first, so the state is current. Then each ended entry gets didStop(true),
  // and the next tick is planned from whatever the callbacks left.
  changed();
  for (const Entry& e : ended) stopEntry(e, true);
  scheduleTick();
}

// ---------------------------------------------------------------------------

struct JXDelayedStep::State {
  std::uint64_t generation = 0;
  bool pending = false;
};

// The state lives in a shared_ptr, so scheduled lambdas can hold a weak reference that dies with
// this object.
JXDelayedStep::JXDelayedStep() : m_state(std::make_shared<State>()) {}

JXDelayedStep::~JXDelayedStep() = default;

void JXDelayedStep::start(double delay, std::function<void()> step) {
  // Each start raises the generation, so a callback from an earlier start finds a different number
  // and returns; only the latest step can run.
  const std::uint64_t generation = ++m_state->generation;
  m_state->pending = true;
  std::weak_ptr<State> weak = m_state;
  JXScheduler::main().schedule(delay, [weak, generation, step = std::move(step)] {
    std::shared_ptr<State> state = weak.lock();
    // The callback returns when this object has been destroyed or when the step was cancelled or
    // replaced.
    if (!state || state->generation != generation) return;
    // pending is cleared before the step runs, so the step itself may start a new one.
    state->pending = false;
    step();
  });
}

void JXDelayedStep::cancel() {
  // Raising the generation makes the scheduled callback a no-op without reaching into the
  // scheduler.
  ++m_state->generation;
  m_state->pending = false;
}

bool JXDelayedStep::isPending() const { return m_state->pending; }
