// Layer animations of the input method's windows and views, and the player
// that runs them on the main loop.
//
// A JXAnimLayer is the animated drawing state of one widget, or of one area
// inside it: opacity, a transform (translation, uniform scale, rotation
// about x, with a perspective entry m34), an anchor point, a z position, a
// frame, contents (an image) and a hidden flag. Animations are plain
// descriptions (JXAnimation): a basic animation of one key path from one
// value to another, a keyframe animation of the contents through a list of
// images, or a group of animations. Added to a layer under a key, they run
// from that moment on JXScheduler::main()'s clock; the player ticks every
// running layer about 60 times a second, asks its widget to repaint, and
// tells each animation's didStop callback when it ends (finished) or is
// removed before its end (not finished).
//
// The widget draws through its layer in paintEvent: paint() draws the
// contents, paintWith() runs the widget's own drawing, both with the
// presented opacity and the presented transform (translation, scale and the
// rotation about x with its perspective, through a QTransform about the
// anchor point). Geometry is in the host widget's own coordinates with the
// origin at the bottom left and y upward (JXGeometry.h).
#pragma once

#include "platform/draw/JXGeometry.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QPainter;

// The animated property of a basic animation.
enum class JXAnimKeyPath {
  kOpacity,      // from.x → to.x
  kTranslation,  // the transform's translation (x, y, z)
  kScale,        // the transform's uniform scale, from.x → to.x
  kRotationX,    // the transform's rotation about x in radians, from.x → to.x
  kPosition,     // the anchor point's place in the host (x, y): moves the layer
  kContents,     // keyframes: the images of JXAnimation::frames, in turn
};

enum class JXTimingFunction {
  kDefault,  // a gentle ease: cubic Bézier (0.25, 0.1) (0.25, 1)
  kLinear,
  kEaseIn,         // (0.42, 0) (1, 1)
  kEaseOut,        // (0, 0) (0.58, 1)
  kEaseInEaseOut,  // (0.42, 0) (0.58, 1)
};

// What an animation shows outside its active time: kRemoved nothing (the
// layer's own value), kForwards its end value after the end, kBackwards its
// start value before its begin time, kBoth both.
enum class JXFillMode { kRemoved, kForwards, kBackwards, kBoth };

// Repeat count of an animation that runs until removed.
inline constexpr double kJXRepeatForever = std::numeric_limits<double>::infinity();

struct JXAnimVector {
  double x = 0;
  double y = 0;
  double z = 0;
  friend bool operator==(const JXAnimVector&, const JXAnimVector&) = default;
};

// The parts of a layer's transform that the animations touch. The matrix it
// stands for maps a point p (relative to the anchor point) to
// translate(rotateX(scale(p))) projected with w = 1 + m34 · z.
struct JXLayerTransform {
  JXAnimVector translation;
  double scale = 1;
  double rotationX = 0;  // radians
  double m34 = 0;        // perspective entry: 0 is a flat (affine) transform
  friend bool operator==(const JXLayerTransform&, const JXLayerTransform&) = default;

  static JXLayerTransform identity() { return {}; }
  static JXLayerTransform perspective(double m34) {
    JXLayerTransform t;
    t.m34 = m34;
    return t;
  }
};

class JXAnimation;
using JXAnimationPtr = std::shared_ptr<JXAnimation>;

// An animation description. Made with basic(), contentsKeyframes() or
// group(); the fields may be changed until the animation is added to a
// layer. An animation added to a layer is shared, not copied: add the same
// object to one layer at a time.
class JXAnimation {
 public:
  enum class Kind { kBasic, kKeyframes, kGroup };

  // `keyPath` from `from` to `to`; scalar key paths read x.
  static JXAnimationPtr basic(JXAnimKeyPath keyPath, JXAnimVector from, JXAnimVector to, double duration);
  static JXAnimationPtr opacity(double from, double to, double duration) {
    return basic(JXAnimKeyPath::kOpacity, {from}, {to}, duration);
  }
  // The contents through `frames`, each shown for an equal share of the
  // duration (discrete steps, no blending).
  static JXAnimationPtr contentsKeyframes(std::vector<QImage> frames, double duration);
  // A group runs its animations on its own clock: their begin times count
  // from the group's start and a child's active time is cut at the group's
  // duration; the group's timing function bends the time its children see.
  static JXAnimationPtr group(std::vector<JXAnimationPtr> animations, double duration);

  // The value this animation (a basic one) shows at `progress` 0..1 after
  // the timing function.
  JXAnimVector valueAt(double progress) const;
  // The frame index of a keyframe animation at `progress` 0..1 (the last
  // frame at 1).
  int frameAt(double progress) const;
  // The time, from its start, at which the animation ends its active time:
  // beginTime + duration × repeats (infinite for kJXRepeatForever).
  double activeEnd() const;
  // `timing` applied to a fraction 0..1.
  static double applyTiming(JXTimingFunction timing, double fraction);

  Kind kind = Kind::kBasic;
  JXAnimKeyPath keyPath = JXAnimKeyPath::kOpacity;
  JXAnimVector from;
  JXAnimVector to;
  std::vector<QImage> frames;              // kKeyframes
  std::vector<JXAnimationPtr> animations;  // kGroup
  double duration = 0.25;                  // seconds of one run; 0 counts as 0.25
  double beginTime = 0;                    // seconds after the parent's start
  JXTimingFunction timing = JXTimingFunction::kLinear;
  JXFillMode fillMode = JXFillMode::kRemoved;
  double repeatCount = 0;           // 0 and 1 run once
  bool removedOnCompletion = true;  // of an animation added to a layer
  // Told when the animation, added to a layer, ends (finished = true) or is
  // removed or replaced before it ends (finished = false). Runs on the main
  // loop after the layer's state is updated, so it may add or remove
  // animations.
  std::function<void(JXAnimation* animation, bool finished)> didStop;
};

// What a layer shows at a moment: its own values with the running
// animations applied.
struct JXLayerPresentation {
  double opacity = 1;
  JXLayerTransform transform;
  JXPoint positionOffset;  // the position animation's move of the anchor point
  QImage contents;         // null: the layer's own drawing
  bool hidden = false;
};

enum class JXContentsGravity {
  kResize,            // stretched to the frame
  kCenter,            // natural size, centred
  kResizeAspect,      // fitted inside the frame, centred
  kResizeAspectFill,  // filling the frame, centred, cut at its edges
};

// The animated state of a widget (or of an area inside it). The layer is a
// child object of its host and dies with it.
class JXAnimLayer : public QObject {
  Q_OBJECT
 public:
  explicit JXAnimLayer(QWidget* host);
  ~JXAnimLayer() override;

  // The host's own layer, made on first use ("layer-backed" host); null for
  // a null widget. layerOf() only looks.
  static JXAnimLayer* ensureFor(QWidget* host);
  static JXAnimLayer* layerOf(const QWidget* host);

  QWidget* host() const { return m_host; }

  // Model values: what the layer shows without animations.
  double opacity() const { return m_opacity; }
  void setOpacity(double opacity);
  const JXLayerTransform& transform() const { return m_transform; }
  void setTransform(const JXLayerTransform& transform);
  // Unit coordinates inside the frame, (0, 0) bottom left; (0.5, 0.5) at
  // first. Moving the anchor keeps the frame.
  JXPoint anchorPoint() const { return m_anchor; }
  void setAnchorPoint(JXPoint anchor);
  double zPosition() const { return m_zPosition; }
  void setZPosition(double z) { m_zPosition = z; }
  // In the host's coordinates; an empty frame follows the host's whole area.
  JXRect frame() const;
  void setFrame(const JXRect& frame);
  // The anchor point's place in the host.
  JXPoint position() const;
  const QImage& contents() const { return m_contents; }
  void setContents(const QImage& image);
  JXContentsGravity contentsGravity() const { return m_gravity; }
  void setContentsGravity(JXContentsGravity gravity);
  bool isHidden() const { return m_hidden; }
  void setHidden(bool hidden);

  // Adds `animation` under `key`, starting now; an animation already under
  // that key is removed first (its didStop told not finished). A null
  // animation is ignored.
  void add(const JXAnimationPtr& animation, const QString& key);
  // Removes the animation under `key`; didStop is told not finished when it
  // had not ended yet.
  void remove(const QString& key);
  void removeAll();
  JXAnimationPtr animationForKey(const QString& key) const;
  std::vector<QString> animationKeys() const;
  bool hasRunningAnimations() const;

  // The presented state at the scheduler's current time.
  JXLayerPresentation presentation() const;
  // The host-coordinate (Qt, top-left) transform that draws the layer's
  // frame as presented: translation, scale and rotation about x around the
  // anchor point, with perspective, and the position offset. Null (isIdentity
  // false, determinant 0) when the layer collapses to nothing.
  QTransform paintTransform() const;
  static QTransform paintTransform(const JXLayerTransform& t, JXPoint anchorInQt, JXPoint offset);

  // Draws the presented contents into the frame (by the gravity) with the
  // presented opacity and transform. Nothing when hidden or transparent.
  void paint(QPainter& painter) const;
  // Runs `draw` (which paints in the host's Qt coordinates) under the
  // presented opacity and transform, then the contents when there are any.
  void paintWith(QPainter& painter, const std::function<void(QPainter&)>& draw) const;

  // Called on every tick and after each change of the animations with the
  // presented state (a window applies the opacity as its alpha).
  void setPresentationObserver(std::function<void(const JXLayerPresentation&)> observer) {
    m_observer = std::move(observer);
  }

  // Runs one tick now: repaints, ends what has ended, schedules the next.
  void tick();

 private:
  struct Entry {
    QString key;
    JXAnimationPtr animation;
    double start = 0;
    bool ended = false;
  };
  void changed();
  void scheduleTick();
  void stopEntry(Entry entry, bool finished);

  QPointer<QWidget> m_host;
  double m_opacity = 1;
  JXLayerTransform m_transform;
  JXPoint m_anchor{0.5, 0.5};
  double m_zPosition = 0;
  JXRect m_frame;
  QImage m_contents;
  JXContentsGravity m_gravity = JXContentsGravity::kResize;
  bool m_hidden = false;
  std::vector<Entry> m_entries;
  std::function<void(const JXLayerPresentation&)> m_observer;
  std::uint64_t m_tickGeneration = 0;
};

// The tick rate of the player.
inline constexpr double kJXAnimFrameInterval = 1.0 / 60.0;

// At most one pending step on JXScheduler::main(), as a window's hide timer:
// starting it again replaces the pending step, cancel() drops it. A dropped
// or replaced step is never run, even when its timer was left in a
// scheduler that has since been replaced (a test's), so an object that
// lives for the process may outlive the schedulers it used.
class JXDelayedStep {
 public:
  JXDelayedStep();
  ~JXDelayedStep();
  JXDelayedStep(const JXDelayedStep&) = delete;
  JXDelayedStep& operator=(const JXDelayedStep&) = delete;

  void start(double delay, std::function<void()> step);
  void cancel();
  bool isPending() const;

 private:
  struct State;
  std::shared_ptr<State> m_state;
};
