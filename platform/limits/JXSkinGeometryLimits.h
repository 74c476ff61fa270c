// Limits of the geometry a skin gives a candidate window: stretch insets,
// margins, offsets, divider insets, font sizes and the window's size. Values
// from a skin are clamped into these ranges before any arithmetic, which is
// done in 64 bits or in double.
#pragma once

#include <algorithm>
#include <cstdint>

namespace jxlimits {

// The candidate window is at most 8192 points each way: wider than any
// screen, and the largest size a window system takes without trouble.
inline constexpr int kMaxCandidateWindowSide = 8192;
// Text margins, divider insets and button or decoration positions: 0 to
// 1024 points (skins use tens of points; 1024 still leaves the window within
// its largest size with every margin at the limit).
inline constexpr int kMaxSkinMargin = 1024;
// The window's offset from the caret, each way: -1024 to 1024 points.
inline constexpr int kMaxSkinOffset = 1024;
// A PC skin's font size: 6 to 72 points, the range the font pane offers.
inline constexpr int kMinSkinFontSize = 6;
inline constexpr int kMaxSkinFontSize = 72;
// A skin record scaled for the screen's density (at most 4 times) keeps
// its font within this size.
inline constexpr int kMaxScaledSkinFontSize = 4 * kMaxSkinFontSize;

inline constexpr int ClampMargin(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, kMaxSkinMargin));
}
inline constexpr int ClampOffset(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, -kMaxSkinOffset, kMaxSkinOffset));
}
inline constexpr int ClampWindowSide(double value) {
  if (!(value > 0)) return 0;  // NaN and negatives too
  return value >= kMaxCandidateWindowSide ? kMaxCandidateWindowSide : static_cast<int>(value);
}
inline constexpr int ClampFontSize(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, kMinSkinFontSize, kMaxSkinFontSize));
}

}  // namespace jxlimits
