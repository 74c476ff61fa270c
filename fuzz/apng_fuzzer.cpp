// PNG and animated PNG files from outside bytes, as the animation decoder
// reads them: the chunk splitter and every frame's decode keep their limits,
// libpng's errors end a decode without taking the process down, and every
// frame handed out is whole at the size its frame control gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ui/anim/apng_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const jxanim::ApngReader reader(bytes);
  const int code = reader.check();
  if (code != jxanim::kPngAnimated && code != jxanim::kPngStill && code != jxanim::kPngNotPng) std::abort();
  auto whole = [](const jxanim::PixelImage& image) {
    return (image.channels == 3 || image.channels == 4) && jxanim::WithinLimits(image.width, image.height) &&
           image.pixels.size() == size_t(image.width) * image.height * image.channels;
  };
  jxanim::PixelImage still;
  if (reader.decodeStill(still) && !whole(still)) std::abort();
  uint64_t canvas = 0;
  const size_t count = reader.decodeFrames([&](const jxanim::ApngFrameInfo& info, jxanim::PixelImage& image) {
    if (!whole(image) || image.width != info.width || image.height != info.height) std::abort();
    canvas += uint64_t(reader.width()) * reader.height();
    return true;
  });
  if (count > reader.frameCount() || canvas > jxanim::kMaxAnimationPixels) std::abort();
  return 0;
}
