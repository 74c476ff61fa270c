/*
 * Builds the group animation for a numbered transition and prepares the target widget's layer for
 * it. jxAnimationGroupByType accepts 102–110, 201–210 and 303–310 and takes its run time from
 * jxAnimationDurationForType. It sets the layer's gravity and a perspective transform, and for
 * some numbers also its anchor, frame and z position. It then wraps one or two basic animations in
 * a group that fills forwards and stays on the layer after completion.
 */
#include "JXAnimationGroups.h"

#include <QWidget>

#include <cmath>
#include <numbers>

namespace {

// Numbers outside these ranges yield no group, even though jxAnimationDurationForType gives them a
// duration.
bool inTable(int n) { return (n >= 102 && n <= 110) || (n >= 201 && n <= 210) || (n >= 303 && n <= 310); }

JXAnimationPtr basicAnim(JXAnimKeyPath path, JXAnimVector from, JXAnimVector to, double d,
                         JXFillMode fill = JXFillMode::kRemoved, JXTimingFunction timing = JXTimingFunction::kLinear) {
  JXAnimationPtr a = JXAnimation::basic(path, from, to, d);
  a->fillMode = fill;
  a->timing = timing;
  return a;
}

JXAnimationPtr scalar(JXAnimKeyPath path, double from, double to, double d, JXFillMode fill = JXFillMode::kRemoved,
                      JXTimingFunction timing = JXTimingFunction::kLinear) {
  return basicAnim(path, {from}, {to}, d, fill, timing);
}

}  // namespace

// Numbers below 201 run 0.5 s, 201 to 299 run 0.75 s, and 300 and above run 0.5 s.
double jxAnimationDurationForType(int number) {
  if (number < 201) return 0.5;
  if (number < 300) return 0.75;
  return 0.5;
}

JXAnimationPtr jxAnimationGroupByType(int number, QWidget* target, QWidget* background) {
  // When both widgets are null or the number is not in the table, no animation is made and no
  // layer is touched.
  if (!target && !background) return nullptr;
  if (!inTable(number)) return nullptr;
  const double d = jxAnimationDurationForType(number);
  const double pi = std::numbers::pi;

  // A null target gives a null layer; the animations are still built, and the layer steps below
  // are skipped.
  JXAnimLayer* layer = JXAnimLayer::ensureFor(target);
  // The target's frame (its size is what the layer covers) and the width a
  // slide crosses.
  JXRect f =
      target ? JXRect{0, 0, static_cast<double>(target->width()), static_cast<double>(target->height())} : JXRect{};
  // b is the distance that a slide or a position move crosses: the background's width, or 0
  // without a background.
  const double b = background ? background->width() : 0;
  if (layer) {
    layer->setContentsGravity(JXContentsGravity::kCenter);
    // This replaces the layer's whole transform with a pure perspective, so any translation, scale
    // or rotation it held is dropped.
    layer->setTransform(JXLayerTransform::perspective(kJXAnimationGroupPerspective));
  }
  // The layer keeps its frame and turns about its centre (or the given
  // point); "flat" sets the frame to the target's whole area, "lifted" also
  // brings it forward by half its height.
  auto centre = [&](JXPoint anchor = {0.5, 0.5}) {
    if (layer) layer->setAnchorPoint(anchor);
  };
  auto flat = [&](JXPoint anchor = {0.5, 0.5}) {
    if (!layer) return;
    layer->setAnchorPoint(anchor);
    layer->setFrame(f);
  };
  auto lifted = [&](JXPoint anchor = {0.5, 0.5}) {
    flat(anchor);
    // The layer is brought forward by half the target's height, rounded up, so a 31-pixel-high
    // target gets z = 16.
    if (layer) layer->setZPosition(std::ceil(f.height * 0.5));
  };
  // lf is read before the switch, so c uses the layer's frame as it was (the host's whole area
  // when that frame is empty), not a frame set by flat().
  JXRect lf = layer ? layer->frame() : f;
  // For a 200×100 target whose layer frame is empty, c is (100, 50).
  const JXPoint c{f.x + lf.width / 2, f.y + lf.height / 2};

  std::vector<JXAnimationPtr> anims;
  // Ease-in-ease-out is the default group timing; the slides switch to ease-out when entering and
  // ease-in when leaving, and the position moves use linear.
  JXTimingFunction groupTiming = JXTimingFunction::kEaseInEaseOut;
  const auto both = JXFillMode::kBoth;
  const auto fwd = JXFillMode::kForwards;
  using K = JXAnimKeyPath;
  switch (number) {
    case 201:
    case 303:
      anims = {scalar(K::kOpacity, 0, 1, d, both)};
      break;
    case 102:
    case 202:
    case 304:
      anims = {scalar(K::kOpacity, 1, 0, d, both)};
      break;
    case 103:
    case 203:
      anims = {basicAnim(K::kTranslation, {b, 0, 0}, {0, 0, 0}, d)};
      groupTiming = JXTimingFunction::kEaseOut;
      break;
    case 104:
    case 204:
      anims = {basicAnim(K::kTranslation, {0, 0, 0}, {b, 0, 0}, d)};
      groupTiming = JXTimingFunction::kEaseIn;
      break;
    case 105:
    case 205:
    case 305:
      centre();
      anims = {scalar(K::kScale, 0, 1, d, both)};
      break;
    case 106:
    case 206:
    case 306:
      flat();
      anims = {scalar(K::kScale, 1, 0, d, both)};
      break;
    case 107:
    case 207:
    case 307:
      centre();
      anims = {scalar(K::kRotationX, -pi, 0, d), scalar(K::kOpacity, 0, 1, d, both)};
      break;
    case 108:
    case 208:
    case 308:
      lifted();
      anims = {scalar(K::kRotationX, 0, -pi, d), scalar(K::kOpacity, 1, 0, d, both)};
      break;
    case 109:
    case 209:
      centre();
      // The layer turns in from a quarter turn while dropping 50 units onto its centre, both
      // easing out; the rotation does not fill, so it reverts to the model value once the group is
      // past its end.
      anims = {scalar(K::kRotationX, -pi / 2, 0, d, JXFillMode::kRemoved, JXTimingFunction::kEaseOut),
               basicAnim(K::kPosition, {c.x, c.y + 50}, {c.x, c.y}, d, fwd, JXTimingFunction::kEaseOut)};
      groupTiming = JXTimingFunction::kLinear;
      break;
    case 110:
    case 210:
      flat();
      // The layer moves right by the background's width while it fades out.
      anims = {basicAnim(K::kPosition, {c.x, c.y}, {c.x + b, c.y}, d, fwd), scalar(K::kOpacity, 1, 0, d, both)};
      groupTiming = JXTimingFunction::kLinear;
      break;
    case 309:
      centre();
      // The layer turns in from a quarter turn the other way while it grows from 80% to full size.
      anims = {scalar(K::kRotationX, pi / 2, 0, d), scalar(K::kScale, 0.8, 1, d, fwd, JXTimingFunction::kDefault)};
      break;
    case 310:
      // With the anchor at (0.6, 0.8), the shrink and the turn pivot toward the upper right of the
      // frame.
      lifted({0.6, 0.8});
      anims = {scalar(K::kScale, 1, 0.8, d, fwd, JXTimingFunction::kDefault), scalar(K::kRotationX, 0, pi / 2, d)};
      break;
    default:
      return nullptr;
  }
  JXAnimationPtr group = JXAnimation::group(std::move(anims), d);
  group->timing = groupTiming;
  // The forward fill, together with removedOnCompletion set to false, keeps the final state
  // showing after the group ends; the layer returns to its model values only when the group is
  // removed.
  group->fillMode = JXFillMode::kForwards;
  group->removedOnCompletion = false;
  return group;
}
