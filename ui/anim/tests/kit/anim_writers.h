// Writers of animation test files: APNGs of our own (any size, offset,
// delay, colour type, dispose and blend operation, hidden default image,
// data split over several fdAT chunks) and GIFs through giflib's encoder
// (frames anywhere on the screen, local or global colour maps, control
// blocks with delay, transparency and disposal, interlaced frames). Plus
// helpers to find and damage chunks. No Qt; the tests and the fuzz seeds
// use them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace animkit {

using Bytes = std::vector<uint8_t>;

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// Pixels of a w x h picture, rows top to bottom.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<Rgba> pixels;
  Picture() = default;
  Picture(uint32_t w, uint32_t h, Rgba fill = {}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Rgba& at(uint32_t x, uint32_t y) { return pixels[size_t(y) * width + x]; }
  const Rgba& at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// How the samples are stored: 8-bit RGBA, RGB (alpha dropped), grey (the
// red sample), grey with alpha, a palette of the picture's colours (alpha
// through tRNS), or 16-bit RGBA.
enum class PngColour { kRgba, kRgb, kGrey, kGreyAlpha, kPalette, kRgba16 };

struct ApngFrame {
  Picture picture;
  uint32_t x = 0, y = 0;
  uint16_t delayNum = 1, delayDen = 10;
  uint8_t dispose = 0, blend = 0;
};

struct Apng {
  uint32_t width = 0, height = 0;
  PngColour colour = PngColour::kRgba;
  std::vector<ApngFrame> frames;
  // Without acTL and fcTL: a plain PNG of the first frame's picture.
  bool animated = true;
  // A default image of its own (IDAT before the first fcTL) that is not part
  // of the animation; else the first frame is the IDAT.
  std::optional<Picture> hiddenDefault;
  // fdAT data cut into pieces of this many bytes (0: one chunk a frame).
  size_t fdatPiece = 0;
  // The acTL's frame count when set, else the number of frames.
  std::optional<uint32_t> declaredFrames;
};

Bytes WriteApng(const Apng& apng);
// A plain PNG of the picture.
Bytes WritePng(const Picture& picture, PngColour colour = PngColour::kRgba);

// A chunk of a PNG file: its offset (of the length field), data length and
// type.
struct Chunk {
  size_t offset = 0;
  uint32_t length = 0;
  std::string type;
};
std::vector<Chunk> Chunks(const Bytes& png);
// Recomputes the check sum of the chunk at `offset` (after changing it).
void FixCrc(Bytes& png, size_t offset);
// Writes a big-endian 32-bit value.
void Put32At(Bytes& bytes, size_t offset, uint32_t value);

struct GifFrame {
  uint32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> indices;  // width * height, rows top to bottom
  std::vector<Rgba> localMap;    // empty: the global map
  bool interlace = false;
  // A graphics control block before the frame.
  bool control = true;
  uint16_t delay = 0;    // hundredths of a second
  int transparent = -1;  // -1: none
  int disposal = 0;
};

struct Gif {
  uint32_t width = 0, height = 0;
  std::vector<Rgba> globalMap;  // up to 256 colours; padded to a power of 2
  std::vector<GifFrame> frames;
};

// Encoded with giflib; empty when giflib refuses.
Bytes WriteGif(const Gif& gif);

}  // namespace animkit
