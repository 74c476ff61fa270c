// The numbered animation groups of the input method's popups and of skins:
// how a badge or a notice comes in (fades, slides, grows, flips) and goes
// out. A number names both the animations and how the target's layer is
// prepared for them; the mode-state popup uses 201 (fade in) and 202 (fade
// out), skins may name any number of the table.
#pragma once

#include "JXAnimation.h"

class QWidget;

// Durations by number: 0.5 s below 201, 0.75 s from 201 to 299, 0.5 s from
// 300 on.
double jxAnimationDurationForType(int number);

// The group of animation `number` for `target` (the widget whose layer moves)
// and `backgroundTarget` (the widget whose width a slide covers; may be
// null). Prepares the target's layer: contents centred, transform the
// identity with perspective m34 = 0.00618, and the anchor, frame and z
// position the number needs. Null when both widgets are null or the number
// is not one of 102…110, 201…210, 303…310 of the table. The group has no
// didStop callback; the caller sets it.
JXAnimationPtr jxAnimationGroupByType(int number, QWidget* target, QWidget* backgroundTarget);

// The perspective entry of the prepared layer.
inline constexpr double kJXAnimationGroupPerspective = 0.00618;
