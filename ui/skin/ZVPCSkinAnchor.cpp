/*
 * Finds where a PC skin's candidate window meets the caret. Two-line skins use scheme H1's stored
 * anchor, and one-line skins probe the background picture for its topmost opaque row inside the
 * stretch insets.
 */
#include "ZVPCSkinAnchor.h"

#include "platform/draw/JXImages.h"
#include "ui/draw/ZVDrawingUtils.h"

JXPoint ZVPCSkinAnchorPoint(const ZVSkinSetting& skin, const ZVSkinSchemeH1& scheme, bool singleLine,
                            const QImage& background) {
  if (!singleLine) return {skin.m_schemeH1.m_anchor.x, skin.m_schemeH1.m_anchor.y};
  if (background.isNull()) return {0, -1};
  const JXSize size = JXImagePointSize(background);
  const double l = scheme.m_hLayout.m_loc1, r = scheme.m_hLayout.m_loc2;
  const double t = scheme.m_vLayout.m_loc1, b = scheme.m_vLayout.m_loc2;
  const double h = t + b > size.height ? size.height : size.height - b;
  const JXPoint top = ZVDrawingUtils::topUntransparencePointInRect({l, 0, size.width - l - r, h}, background);
  return {scheme.m_candMargin.m_left, top.y - 1};
}
