/*
 * Exercises the animation layer under a manual clock: a widget's layer gets animations by key, the
 * test advances the clock, and reads the layer's presentation values or paints through it and
 * counts opaque pixels. Each test scopes its own JXScopedManualScheduler before any widget, so
 * nothing runs unless the test advances it. The checks cover fill modes and repeats, timing
 * curves, groups, didStop callbacks and removal, frame animations, and painting under transforms.
 * JXDelayedStep is tested against one scheduler that is destroyed and a second one that replaces
 * it.
 */
#include "platform/window/JXAnimation.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/window/JXAnimationGroups.h"
#include "platform/window/JXScheduler.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Listed as the first base so that, by C++ base order, its constructor makes the GUI application
// before QWidget's constructor runs.
struct GuiFirst {
  GuiFirst() { jxqt::guiApp(); }
};

// A widget that paints a solid colour through its layer.
class PaintedWidget : private GuiFirst, public QWidget {
 public:
  explicit PaintedWidget(int w = 40, int h = 40) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(w, h);
    // Painting goes through this layer, so its transform, opacity and animations apply to
    // everything that render() draws.
    layer = JXAnimLayer::ensureFor(this);
  }
  // Starts from a transparent image so that only the layer's drawing leaves opaque pixels; the
  // layer draws a red fill of the whole widget.
  QImage render() {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    layer->paintWith(p, [&](QPainter& q) { q.fillRect(rect(), QColor(200, 0, 0)); });
    return image;
  }
  JXAnimLayer* layer = nullptr;
};

// Counts pixels in the half-open box [x0, x1) by [y0, y1) whose alpha is strictly above 128. A
// pixel drawn at half opacity (alpha about 128) is therefore not counted.
int opaqueCount(const QImage& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (image.pixelColor(x, y).alpha() > 128) ++n;
  return n;
}

// Each case animates opacity from 1 to 0 over 1 s on a layer whose own opacity is 0.25. Example:
// with two repeats, 1.25 s is a quarter of the way into the second run, so 1 - 0.25 = 0.75. With
// 1.5 repeats the run stops halfway through at 1.5 s, and forward fill keeps 0.5 showing.
TEST(JXAnimationTest, FillModesAndRepeatsDecideWhatShowsOutsideTheActiveTime) {
  struct Case {
    const char* name;
    JXFillMode fill;
    double beginTime;
    double repeatCount;
    double at;
    double opacity;  // the layer's own value is 0.25
  };
  const Case cases[] = {
      {"removed before begin", JXFillMode::kRemoved, 0.5, 0, 0.25, 0.25},
      {"backwards before begin", JXFillMode::kBackwards, 0.5, 0, 0.25, 1.0},
      {"both before begin", JXFillMode::kBoth, 0.5, 0, 0.25, 1.0},
      {"forwards before begin", JXFillMode::kForwards, 0.5, 0, 0.25, 0.25},
      {"middle", JXFillMode::kRemoved, 0, 0, 0.5, 0.5},
      {"removed after end", JXFillMode::kRemoved, 0, 0, 1.5, 0.25},
      {"forwards after end", JXFillMode::kForwards, 0, 0, 1.5, 0.0},
      {"second run of two", JXFillMode::kRemoved, 0, 2, 1.25, 0.75},
      {"half a run more ends mid-way", JXFillMode::kForwards, 0, 1.5, 3.0, 0.5},
  };
  for (const Case& c : cases) {
    // A fresh clock and widget for each case, so no case sees ticks or animations left by another.
    JXScopedManualScheduler clock;
    PaintedWidget w;
    w.layer->setOpacity(0.25);
    JXAnimationPtr a = JXAnimation::opacity(1, 0, 1.0);
    a->fillMode = c.fill;
    a->beginTime = c.beginTime;
    a->repeatCount = c.repeatCount;
    // Keeps the ended animation on the layer; otherwise removal would hide the forwards-fill
    // values that come after the end.
    a->removedOnCompletion = false;
    w.layer->add(a, "k");
    clock->advance(c.at);
    EXPECT_NEAR(w.layer->presentation().opacity, c.opacity, 1e-6) << c.name;
  }
}

// Every curve must keep 0 at 0 and 1 at 1. Ease-in lags the straight line early, ease-out leads
// it, and ease-in-out crosses it at the midpoint.
TEST(JXAnimationTest, TimingFunctionsBendTheProgress) {
  EXPECT_DOUBLE_EQ(JXAnimation::applyTiming(JXTimingFunction::kLinear, 0.3), 0.3);
  for (auto t : {JXTimingFunction::kDefault, JXTimingFunction::kEaseIn, JXTimingFunction::kEaseOut,
                 JXTimingFunction::kEaseInEaseOut}) {
    EXPECT_NEAR(JXAnimation::applyTiming(t, 0), 0, 1e-9);
    EXPECT_NEAR(JXAnimation::applyTiming(t, 1), 1, 1e-9);
  }
  EXPECT_LT(JXAnimation::applyTiming(JXTimingFunction::kEaseIn, 0.25), 0.25);
  EXPECT_GT(JXAnimation::applyTiming(JXTimingFunction::kEaseOut, 0.25), 0.25);
  EXPECT_NEAR(JXAnimation::applyTiming(JXTimingFunction::kEaseInEaseOut, 0.5), 0.5, 1e-6);
  EXPECT_LT(JXAnimation::applyTiming(JXTimingFunction::kEaseInEaseOut, 0.2), 0.2);
}

// The child fades 0 to 1 over the same 0.75 s as its group. The group reports an end exactly once,
// at 0.75, as finished, because it was not removed first.
TEST(JXAnimationTest, GroupEndsOnceAtItsEndAndStaysWhenNotRemoved) {
  JXScopedManualScheduler clock;
  PaintedWidget w;
  JXAnimationPtr fade = JXAnimation::opacity(0, 1, 0.75);
  fade->fillMode = JXFillMode::kBoth;
  JXAnimationPtr g = JXAnimation::group({fade}, 0.75);
  g->fillMode = JXFillMode::kForwards;
  g->removedOnCompletion = false;
  std::vector<std::string> stops;
  g->didStop = [&](JXAnimation* a, bool finished) {
    EXPECT_EQ(a, g.get());
    // std::to_string prints six decimals, which gives the "0.750000" in the expected text.
    stops.push_back((finished ? "finished@" : "removed@") + std::to_string(clock->now()));
  };
  w.layer->add(g, "In");
  EXPECT_NEAR(w.layer->presentation().opacity, 0, 1e-9);
  clock->advance(0.375);
  EXPECT_NEAR(w.layer->presentation().opacity, 0.5, 1e-6);
  EXPECT_TRUE(stops.empty());
  clock->advance(0.375);
  EXPECT_EQ(stops, std::vector<std::string>{"finished@0.750000"});
  // Kept on the layer, filling forwards, and no more ticks are pending.
  EXPECT_EQ(w.layer->animationForKey("In"), g);
  // The animation stays on the layer, but it is no longer running and nothing else is scheduled;
  // the later advance of 5 s must leave no pending tick.
  EXPECT_FALSE(w.layer->hasRunningAnimations());
  clock->advance(5);
  EXPECT_NEAR(w.layer->presentation().opacity, 1, 1e-9);
  EXPECT_EQ(clock->pendingCount(), 0u);
  // Removing an ended animation does not tell it again.
  w.layer->removeAll();
  EXPECT_EQ(stops.size(), 1u);
  EXPECT_EQ(w.layer->animationForKey("In"), nullptr);
}

// "a" is replaced at 0.5 and "c" is removed at 0.75, so both are told not finished. "b" starts at
// 0.5, lasts 1 s and ends at 1.5, before the clock reaches 1.75. Removing an absent key reports
// nothing.
TEST(JXAnimationTest, RemovedOrReplacedAnimationsAreToldNotFinished) {
  JXScopedManualScheduler clock;
  PaintedWidget w;
  std::vector<std::string> stops;
  auto make = [&](const char* name) {
    JXAnimationPtr a = JXAnimation::opacity(1, 0, 1.0);
    a->didStop = [&stops, name](JXAnimation*, bool finished) {
      stops.push_back(name + std::string(finished ? "+" : "-"));
    };
    return a;
  };
  w.layer->add(make("a"), "k");
  clock->advance(0.5);
  w.layer->add(make("b"), "k");  // replaces a
  w.layer->add(make("c"), "other");
  clock->advance(0.25);
  w.layer->remove("other");
  w.layer->remove("missing");
  clock->advance(1.0);  // b ends at 1.5 and is removed on completion
  EXPECT_EQ(stops, (std::vector<std::string>{"a-", "c-", "b+"}));
  EXPECT_TRUE(w.layer->animationKeys().empty());
  // Once every animation has gone, the presentation is the layer's own opacity again.
  EXPECT_NEAR(w.layer->presentation().opacity, 1, 1e-9);
}

// The didStop callback adds a new animation from inside the tick that ends "in". That new
// animation counts from 0.5, so at 0.75 it is half done at 0.5. At 1.25 it has ended and holds 0
// by forward fill.
TEST(JXAnimationTest, ACallbackMayStartTheNextAnimation) {
  JXScopedManualScheduler clock;
  PaintedWidget w;
  JXAnimationPtr out = JXAnimation::opacity(1, 0, 0.5);
  out->fillMode = JXFillMode::kForwards;
  out->removedOnCompletion = false;
  JXAnimationPtr in = JXAnimation::opacity(0, 1, 0.5);
  in->didStop = [&](JXAnimation*, bool finished) {
    if (finished) w.layer->add(out, "Out");
  };
  w.layer->add(in, "In");
  clock->advance(0.75);
  EXPECT_NEAR(w.layer->presentation().opacity, 0.5, 1e-6);
  clock->advance(0.5);
  EXPECT_NEAR(w.layer->presentation().opacity, 0, 1e-9);
}

// Ten frames over 0.8 s show 0.08 s each. The clock totals are 0.04, 0.44, 0.84, 1.56 and 101.56.
// Reduced modulo 0.8 and divided by 0.08, these give frames 0, 5, 0, 9 and 9.
TEST(JXAnimationTest, ContentsKeyframesRepeatForeverUntilRemoved) {
  JXScopedManualScheduler clock;
  PaintedWidget w(29, 12);
  std::vector<QImage> frames;
  for (int i = 0; i < 10; ++i) {
    QImage f(29, 12, QImage::Format_ARGB32_Premultiplied);
    // The red channel i * 20 makes every frame's colour different, so a single pixel identifies
    // the frame.
    f.fill(QColor(i * 20, 0, 0));
    frames.push_back(f);
  }
  JXAnimationPtr a = JXAnimation::contentsKeyframes(frames, 0.8);
  a->repeatCount = kJXRepeatForever;
  int stops = 0;
  a->didStop = [&](JXAnimation*, bool finished) {
    EXPECT_FALSE(finished);
    ++stops;
  };
  w.layer->add(a, "cloud");
  struct Step {
    double advance;
    int frame;
  };
  // Each frame shows for 0.08 s; the times fall inside frames.
  for (Step s : {Step{0.04, 0}, Step{0.4, 5}, Step{0.4, 0}, Step{0.72, 9}, Step{100.0, 9}}) {
    clock->advance(s.advance);
    QImage shown = w.layer->presentation().contents;
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(3, 3), frames[static_cast<size_t>(s.frame)].pixelColor(3, 3)) << clock->now();
  }
  // An animation that repeats forever never finishes on its own, so it is still running after more
  // than 100 s.
  EXPECT_TRUE(w.layer->hasRunningAnimations());
  // The painted contents are the current frame.
  QImage painted(29, 12, QImage::Format_ARGB32_Premultiplied);
  painted.fill(Qt::transparent);
  {
    QPainter p(&painted);
    w.layer->paint(p);
  }
  EXPECT_EQ(painted.pixelColor(10, 6), frames[9].pixelColor(10, 6));
  // Removal is the only way it stops, so didStop is called once, with finished false, and the
  // frame contents are cleared.
  w.layer->remove("cloud");
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(w.layer->presentation().contents.isNull());
}

// Expected counts for the 40 x 40 square allow 40 pixels of tolerance (10 for the left quarter).
// Half scale leaves a 20 x 20 square over x 10 to 30, so 400 pixels in all and none in x below 10.
// A 20-point shift leaves half the square, 800 pixels, and nothing in the left quarter.
TEST(JXAnimationTest, PaintingFollowsScaleRotationTranslationAndOpacity) {
  JXScopedManualScheduler clock;
  struct Case {
    const char* name;
    JXLayerTransform transform;
    double opacity;
    int ink;  // opaque pixels of the 40 x 40 square
    int inkLeftQuarter;
  };
  JXLayerTransform half;
  half.scale = 0.5;
  JXLayerTransform none;
  none.scale = 0;
  JXLayerTransform edgeOn;
  edgeOn.rotationX = std::numbers::pi / 2;
  JXLayerTransform right;
  right.translation = {20, 0, 0};
  const Case cases[] = {
      {"identity", {}, 1, 1600, 400},
      {"half scale about the centre", half, 1, 400, 0},
      {"scale 0 shows nothing", none, 1, 0, 0},
      {"edge-on rotation shows nothing", edgeOn, 1, 0, 0},
      {"translated half out of the widget", right, 1, 800, 0},
      {"transparent", {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PaintedWidget w;
    w.layer->setTransform(c.transform);
    w.layer->setOpacity(c.opacity);
    QImage image = w.render();
    EXPECT_NEAR(opaqueCount(image, 0, 0, 40, 40), c.ink, 40) << c.name;
    EXPECT_NEAR(opaqueCount(image, 0, 0, 10, 40), c.inkLeftQuarter, 10) << c.name;
  }
  // Half opacity halves the alpha.
  PaintedWidget w;
  w.layer->setOpacity(0.5);
  // At half opacity the alpha is about 128. That is not above opaqueCount's threshold, so this
  // case is checked by alpha instead of by count.
  EXPECT_NEAR(w.render().pixelColor(20, 20).alpha(), 128, 2);
}

// With a 45-degree tilt, the visible height is about 60 x cos 45°, roughly 42. Widths are read one
// row inside the top and bottom edges to avoid the partly covered edge rows.
TEST(JXAnimationTest, PerspectiveMakesTheNearEdgeWiderThanTheFarOne) {
  JXScopedManualScheduler clock;
  PaintedWidget w(60, 60);
  JXLayerTransform t = JXLayerTransform::perspective(kJXAnimationGroupPerspective);
  t.rotationX = std::numbers::pi / 4;
  w.layer->setTransform(t);
  QImage image = w.render();
  auto rowWidth = [&](int y) { return opaqueCount(image, 0, y, 60, y + 1); };
  int top = -1, bottom = -1;
  for (int y = 0; y < 60; ++y)
    if (rowWidth(y) > 0) {
      if (top < 0) top = y;
      bottom = y;
    }
  ASSERT_GE(top, 0);
  // Tilted about x, the square is shorter than 60 and a trapezoid: one of its
  // horizontal edges is clearly shorter than the other.
  EXPECT_LT(bottom - top, 50);
  EXPECT_GT(std::abs(rowWidth(top + 1) - rowWidth(bottom - 1)), 4);
}

TEST(JXAnimationTest, PositionAnimationMovesTheDrawing) {
  JXScopedManualScheduler clock;
  PaintedWidget w(40, 40);
  JXPoint c = w.layer->position();
  EXPECT_EQ(c, (JXPoint{20, 20}));
  // The animation starts 20 above the layer's position (20, 20) and returns to it over 1 s. At
  // time 0 the drawing covers only y 0 to 20, which is 800 pixels.
  JXAnimationPtr move = JXAnimation::basic(JXAnimKeyPath::kPosition, {c.x, c.y + 20}, {c.x, c.y}, 1.0);
  w.layer->add(move, "move");
  // Moved 20 points up: the lower half of the widget is empty.
  QImage image = w.render();
  EXPECT_EQ(opaqueCount(image, 0, 20, 40, 40), 0);
  EXPECT_EQ(opaqueCount(image, 0, 0, 40, 20), 800);
  clock->advance(1.0);
  EXPECT_EQ(opaqueCount(w.render(), 0, 0, 40, 40), 1600);
}

// The layer is destroyed with its widget while a tick is pending. That tick must not schedule
// another one, so nothing remains pending.
TEST(JXAnimationTest, LayerOfALostWidgetStopsTicking) {
  JXScopedManualScheduler clock;
  auto* w = new PaintedWidget;
  w->layer->add(JXAnimation::opacity(0, 1, 1.0), "k");
  EXPECT_GT(clock->pendingCount(), 0u);
  delete w;
  clock->advance(2.0);  // the pending tick finds no layer and does nothing
  EXPECT_EQ(clock->pendingCount(), 0u);
}

// The restart at 1.0 replaces the first step, so the only run is "second", at 3.0. The "orphan"
// step is left pending in a clock that is then destroyed, and it must never run once the next
// clock replaces it.
TEST(JXDelayedStepTest, RestartReplacesCancelDropsAndASwappedSchedulerLeavesNoStaleStep) {
  JXDelayedStep step;
  std::vector<std::string> ran;
  {
    JXScopedManualScheduler clock;
    step.start(2.0, [&] { ran.push_back("first"); });
    clock->advance(1.0);
    step.start(2.0, [&] { ran.push_back("second"); });  // replaces the first
    clock->advance(1.5);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(step.isPending());
    clock->advance(0.5);
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
    EXPECT_FALSE(step.isPending());
    step.start(1.0, [&] { ran.push_back("cancelled"); });
    step.cancel();
    clock->advance(2.0);
    EXPECT_EQ(ran.size(), 1u);
    // Left pending in a scheduler that goes away.
    step.start(1.0, [&] { ran.push_back("orphan"); });
  }
  JXScopedManualScheduler next;
  step.start(0.5, [&] { ran.push_back("third"); });
  next->advance(2.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"second", "third"}));
}

}  // namespace
