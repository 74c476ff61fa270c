// Plain pixel buffers and file reading shared by the byte-level animation
// readers (apng_reader.h, gif_reader.h). No Qt: these readers are built,
// tested and fuzzed in every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/limits/JXAnimationLimits.h"

namespace jxanim {

// Limits of what the readers decode (limits/JXImageLimits.h,
// limits/JXAnimationLimits.h): no image or canvas side above 8192 pixels, at
// most 16 million pixels an image, at most 64 million canvas pixels over all
// frames of one animation, files of at most 64 MB. A file beyond them does
// not decode (or ends with the frames read within them).
inline constexpr uint32_t kMaxSide = uint32_t(jxlimits::kMaxImageSide);
inline constexpr uint64_t kMaxPixels = uint64_t(jxlimits::kMaxImagePixels);
inline constexpr uint64_t kMaxAnimationPixels = uint64_t(jxlimits::kMaxAnimationPixels);
inline constexpr size_t kMaxFileBytes = size_t(jxlimits::kMaxAnimationFileBytes);

inline bool WithinLimits(uint64_t width, uint64_t height) {
  return width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// An image of 8-bit samples, rows top to bottom without padding: 3 channels
// (red, green, blue) or 4 (red, green, blue, alpha, not premultiplied).
struct PixelImage {
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 4;
  std::vector<uint8_t> pixels;  // width * height * channels
};

// Where the readers' messages go (one line each, no line end); null: nowhere.
using LogSink = std::function<void(const std::string&)>;

enum class FileRead { kOk, kMissing, kTooLarge };
// Reads the regular file at `path` whole into `bytes`. kMissing for no file,
// a folder or an unreadable file; kTooLarge, with nothing read, above
// kMaxFileBytes.
FileRead ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace jxanim
