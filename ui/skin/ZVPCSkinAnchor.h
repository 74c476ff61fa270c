// The anchor of a PC-protocol skin's candidate window: the point, in the
// window, that is placed at the caret. Shared by every view that lays out a
// skin.ini record, so that they all put the window in the same place.
#pragma once

#include "ZVSkinSetting.h"
#include "platform/draw/JXGeometry.h"

#include <QImage>

// Two lines: scheme H1's anchor. One line: the candidate margin's left edge,
// one point above the topmost opaque pixel of the background picture inside
// its stretch insets (only the picture's height when the vertical insets
// overlap); (0, -1) when the one-line look has no picture.
JXPoint ZVPCSkinAnchorPoint(const ZVSkinSetting& skin, const ZVSkinSchemeH1& scheme, bool singleLine,
                            const QImage& background);
