// GIF files from outside bytes, as the animation decoder reads them: the
// logical screen and the frames' total stay within the limits, every canvas
// handed out is whole, and damage ends the decode with the frames read so
// far.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ui/anim/gif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const int code = jxanim::CheckGif(bytes);
  if (code < 0 || code > 2) std::abort();
  uint64_t canvas = 0;
  const bool gif = jxanim::DecodeGif(bytes, [&](const jxanim::GifCanvas& frame) {
    const jxanim::PixelImage& image = frame.image;
    if (image.channels != 4 || !jxanim::WithinLimits(image.width, image.height) ||
        image.pixels.size() != size_t(image.width) * image.height * 4 || frame.delayMs < 0)
      std::abort();
    canvas += uint64_t(image.width) * image.height;
    return true;
  });
  if (canvas > jxanim::kMaxAnimationPixels || (gif && code == 0)) std::abort();
  return 0;
}
