// PNG images for the skin fixtures through libpng's write and read APIs.
#include "ui/skn/tests/kit/png_gen.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace sknkit {

// Pixels start as `w * h` copies of `fill`; the size is computed in `size_t` so large dimensions
// do not overflow `int`.
Image::Image(int w, int h, Rgba fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

// Pixels are painted row-major through `at`. An empty or negative `w` or `h` paints nothing.
void Image::fill(int x, int y, int w, int h, Rgba colour) {
  // The rectangle is clamped to the image. For example, x = -2 and w = 5 on a 10-wide image gives
  // columns 0 to 2. A rectangle wholly outside the image gives x1 <= x0 or y1 <= y0, so the loops
  // never run.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
  for (int row = y0; row < y1; ++row)
    for (int col = x0; col < x1; ++col) at(col, row) = colour;
}

namespace {

// This is the libpng write callback. `png_get_io_ptr` returns the `Bytes` registered in
// `EncodePng`, and each block libpng emits is appended to it in order.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The output lives in memory, so there is nothing to flush.
void NoFlush(png_structp) {}

// Rows of 4-byte pixels, as libpng wants them.
std::vector<png_bytep> RowPointers(std::vector<uint8_t>& raw, int width, int height) {
  // Row y begins at byte y * width * 4 of `raw`. The pointers alias `raw`, so `raw` must outlive
  // every use of them.
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = raw.data() + static_cast<size_t>(y) * width * 4;
  return rows;
}

}  // namespace

Bytes EncodePng(const Image& image) {
  Bytes out;
  // Zero or negative dimensions return an empty vector before libpng is touched.
  if (image.width <= 0 || image.height <= 0) return out;
  // The buffer is packed r, g, b, a per pixel in the same row-major order as `pixels`.
  std::vector<uint8_t> raw(static_cast<size_t>(image.width) * image.height * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    raw[i * 4] = image.pixels[i].r;
    raw[i * 4 + 1] = image.pixels[i].g;
    raw[i * 4 + 2] = image.pixels[i].b;
    raw[i * 4 + 3] = image.pixels[i].a;
  }
  std::vector<png_bytep> rows = RowPointers(raw, image.width, image.height);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return out;
  png_infop info = png_create_info_struct(png);
  // libpng longjmps back here on any error after this point. The structs are destroyed, and
  // whatever was already appended to `out` is dropped, so failure always yields empty bytes.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return out;
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  // This uses maximum zlib compression. It matters for the noise images, whose encoded size
  // decides which side of the mini-stream cutoff they land on.
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool DecodePng(const Bytes& png_bytes, Image* image) {
  png_image reader;
  std::memset(&reader, 0, sizeof reader);
  reader.version = PNG_IMAGE_VERSION;
  // This uses libpng's simplified read API, where a zero return means the header was refused.
  if (png_image_begin_read_from_memory(&reader, png_bytes.data(), png_bytes.size()) == 0) return false;
  // Setting the format between begin and finish makes libpng convert any colour type or bit depth
  // to 8-bit RGBA.
  reader.format = PNG_FORMAT_RGBA;
  // `PNG_IMAGE_SIZE` sizes the buffer for the chosen format. The row stride of 0 passed below
  // means rows are packed with no padding.
  std::vector<uint8_t> raw(PNG_IMAGE_SIZE(reader));
  if (png_image_finish_read(&reader, nullptr, raw.data(), 0, nullptr) == 0) {
    png_image_free(&reader);
    return false;
  }
  Image result(static_cast<int>(reader.width), static_cast<int>(reader.height));
  for (size_t i = 0; i < result.pixels.size(); ++i)
    result.pixels[i] = Rgba{raw[i * 4], raw[i * 4 + 1], raw[i * 4 + 2], raw[i * 4 + 3]};
  *image = std::move(result);
  return true;
}

Image SolidImage(int width, int height, Rgba colour) { return Image(width, height, colour); }

// The cut points are 0, left, width - right and width, and likewise for y. For example, width 120
// with left 21 and right 23 gives columns [0,21), [21,97) and [97,120). Insets that overlap give a
// negative middle span, which `fill` skips.
Image NinePartImage(const NinePart& s) {
  Image image(s.width, s.height);
  const int xs[4] = {0, s.left, s.width - s.right, s.width};
  const int ys[4] = {0, s.top, s.height - s.bottom, s.height};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      image.fill(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row], s.colours[row * 3 + col]);
  return image;
}

// State i covers x from i * stateWidth up to (i + 1) * stateWidth, so the strip is four state
// widths wide.
Image StripImage(int stateWidth, int height, const Rgba (&states)[4]) {
  Image image(stateWidth * 4, height);
  for (int i = 0; i < 4; ++i) image.fill(i * stateWidth, 0, stateWidth, height, states[i]);
  return image;
}

Image NoiseImage(int width, int height, uint32_t seed) {
  Image image(width, height);
  uint32_t state = seed;
  for (Rgba& pixel : image.pixels) {
    // This is a linear congruential step. The top three bytes of each state become r, g and b with
    // alpha opaque, so the same seed always yields the same pixels.
    state = state * 1664525u + 1013904223u;
    pixel = Rgba{static_cast<uint8_t>(state >> 24), static_cast<uint8_t>(state >> 16), static_cast<uint8_t>(state >> 8),
                 255};
  }
  return image;
}

// Twin pixel (x, y) reads source pixel (x / 2, y / 2), so each source pixel fills a 2 by 2 block.
// For example, (3, 5) reads (1, 2).
Image DoubleImage(const Image& image) {
  Image twin(image.width * 2, image.height * 2);
  for (int y = 0; y < twin.height; ++y)
    for (int x = 0; x < twin.width; ++x) twin.at(x, y) = image.at(x / 2, y / 2);
  return twin;
}

}  // namespace sknkit
