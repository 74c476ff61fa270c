// Limits of a still image taken from outside (a skin's picture, a bundle
// image, an image stream of a skin package). An image beyond them is absent,
// as if it did not decode.
#pragma once

#include <cstdint>

namespace jxlimits {

// No side above 8192 pixels: twice the widest screen a candidate window or a
// popup is drawn on, at double density.
inline constexpr std::int64_t kMaxImageSide = 8192;
// At most 16 million pixels (64 MB decoded at 4 bytes a pixel), so a small
// file that claims a huge canvas costs no more than this.
inline constexpr std::int64_t kMaxImagePixels = 16 * 1024 * 1024;
// At most 64 MB of encoded bytes: a PNG of the largest allowed canvas,
// uncompressed, fits.
inline constexpr std::int64_t kMaxImageFileBytes = 64 * 1024 * 1024;

inline constexpr bool ImageWithinLimits(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

}  // namespace jxlimits
