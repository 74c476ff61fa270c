// Limits of an animated image taken from outside (APNG, GIF). Each frame is
// an image within JXImageLimits.h; these bound the animation as a whole.
#pragma once

#include <cstdint>

#include "platform/limits/JXImageLimits.h"

namespace jxlimits {

// At most 64 million canvas pixels over all frames (256 MB decoded): four
// frames of the largest still image, or a few hundred frames of a button.
inline constexpr std::int64_t kMaxAnimationPixels = 64 * 1024 * 1024;
// An animation file is read whole up to the image file limit.
inline constexpr std::int64_t kMaxAnimationFileBytes = kMaxImageFileBytes;

}  // namespace jxlimits
