// Generated PNG images for skin fixtures, written with libpng (no Qt): solid
// regions, nine-part backgrounds whose nine pieces each have their own
// colour, four-state button strips and double-size "@2x" twins. The bytes
// depend only on the arguments, so fixtures can be compared byte for byte.
#ifndef JX_UI_SKN_TESTS_KIT_PNG_GEN_H
#define JX_UI_SKN_TESTS_KIT_PNG_GEN_H

#include <cstdint>
#include <vector>

#include "ui/skn/tests/kit/cfb_writer.h"

namespace sknkit {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// An RGBA image, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // width * height

  Image() = default;
  Image(int w, int h, Rgba fill = {});
  Rgba& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  const Rgba& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Paints the rectangle (x, y, w, h), clipped to the image.
  void fill(int x, int y, int w, int h, Rgba colour);
};

// 8-bit RGBA PNG of the image (no time or text chunks).
Bytes EncodePng(const Image& image);
// Reads a PNG back as 8-bit RGBA; false when libpng refuses the bytes.
bool DecodePng(const Bytes& png, Image* image);

// A solid image.
Image SolidImage(int width, int height, Rgba colour);

// A nine-part background: corners, edges and middle cut by the insets left,
// top, right and bottom. Colours in row order: top left, top, top right,
// left, middle, right, bottom left, bottom, bottom right.
struct NinePart {
  int width = 0, height = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  Rgba colours[9];
};
Image NinePartImage(const NinePart& parts);

// A button strip: four equal states side by side (normal, hover, pressed,
// disabled), each `stateWidth` wide and painted in its own colour.
Image StripImage(int stateWidth, int height, const Rgba (&states)[4]);

// Pixels from a fixed pseudo-random sequence of `seed`: an image whose PNG
// barely compresses, for streams above the mini-stream cutoff.
Image NoiseImage(int width, int height, uint32_t seed);

// The "@2x" twin: every pixel doubled in both directions.
Image DoubleImage(const Image& image);

}  // namespace sknkit

#endif  // JX_UI_SKN_TESTS_KIT_PNG_GEN_H
