/*
 * Splits a PNG into chunks in one pass in the constructor, keeping offsets into the caller's bytes
 * rather than copies. decodeFrames rebuilds each frame as a standalone PNG and decodes it through
 * DecodePng. DecodePng runs libpng on an in-memory source, and any libpng error becomes a long
 * jump back into ReadPng.
 */
#include "apng_reader.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <new>

namespace jxanim {

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Ancillary chunks larger than this are not read (text, profiles).
constexpr png_alloc_size_t kMaxChunkBytes = 8u * 1024 * 1024;

uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
// The check sum covers the type and the data but not the length, so it starts after the length is
// written.
void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  Put32(out, uint32_t(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  Put32(out, uint32_t(crc32(0, out.data() + start, uInt(size + 4))));
}
bool TypeIs(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// Compared as remaining bytes so that no addition can overflow; a short read goes to png_error,
// which ends in OnError's long jump.
void ReadFromMemory(png_structp png, png_bytep out, size_t n) {
  auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (n > src->size - src->pos) png_error(png, "read past the end");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}
// libpng's error function must not return; this one jumps back to the setjmp in ReadPng.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// The libpng calls of one decode. Kept apart so that libpng's long jump
// lands in a frame whose locals are never read again: the buffers live in
// the caller's objects, reached through pointers.
bool ReadPng(png_structp png, png_infop info, PixelImage* out, std::vector<png_bytep>* rows) {
  // Nonzero on the long jump back from any libpng error below, which makes the decode fail.
  if (setjmp(png_jmpbuf(png))) return false;
  // libpng then refuses a header beyond the side limit itself; WithinLimits below adds the
  // pixel-count limit.
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!WithinLimits(w, h)) return false;
  const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
  // These transforms bring every colour type and depth to 8-bit RGB or RGBA, which the check after
  // png_read_update_info relies on.
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  // For example, a 100-pixel-wide RGBA row must be exactly 400 bytes, so each row pointer lands on
  // its own row with no padding.
  if (png_get_bit_depth(png, info) != 8 || (channels != 3 && channels != 4) || rowBytes != size_t(w) * channels)
    return false;
  out->width = w;
  out->height = h;
  out->channels = channels;
  out->pixels.assign(rowBytes * h, 0);
  rows->resize(h);
  for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = out->pixels.data() + rowBytes * y;
  png_read_image(png, rows->data());
  return true;
}

}  // namespace

bool DecodePng(std::span<const uint8_t> bytes, PixelImage& out, const LogSink& log) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (png == nullptr) {
    if (log) log(" !! png_create_read_struct error !  :");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    if (log) log(" !! png_create_info_struct error !  :");
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  MemorySource source{bytes.data(), bytes.size(), 0};
  png_set_read_fn(png, &source, ReadFromMemory);
  std::vector<png_bytep> rows;
  bool ok = false;
  // out->pixels.assign or rows->resize can throw bad_alloc, which counts as a failed decode.
  try {
    ok = ReadPng(png, info, &out, &rows);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) out = PixelImage{};
  return ok;
}

// For example, 1/10 gives t 10, so 100 ms; 1/100 gives t 1, raised to 20 ms; 3/0 counts as 3/100,
// so 30 ms.
int ApngDelayMs(uint16_t num, uint16_t den) {
  const unsigned d = den == 0 ? 100 : den;
  const unsigned t = unsigned(num) * 100 / d;
  return t < 2 ? 20 : int(t * 10);
}

ApngReader::ApngReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return;
  m_signature = true;
  bool seenImageData = false;
  bool firstFrameIsImageData = false;  // a frame control came before the image data
  uint32_t sequence = 0;
  // p never passes the end, so the subtraction cannot wrap; the 12 bytes hold a chunk's length,
  // type and check sum.
  for (size_t p = 8; bytes.size() - p >= 12;) {
    const uint32_t length = Be32(&bytes[p]);
    // Compared against what remains, so the chunk cannot run past the buffer.
    if (length > 0x7FFFFFFFu || length > bytes.size() - p - 12) break;  // cut short
    const uint8_t* type = &bytes[p + 4];
    const uint8_t* data = type + 4;
    if (uLong(crc32(0, type, uInt(length + 4))) != Be32(data + length)) break;
    const size_t at = p;
    p += 12 + size_t(length);
    if (TypeIs(type, "IHDR")) {
      if (m_ihdr != 0 || length != 13) break;
      // At least 16, since the chunk follows the signature, so 0 can stand for no header.
      m_ihdr = at + 8;
      m_width = Be32(data);
      m_height = Be32(data + 4);
    } else if (TypeIs(type, "IEND")) {
      break;
    } else if (m_ihdr == 0) {
      break;  // the header must come first
    } else if (TypeIs(type, "acTL")) {
      // Only the first acTL before any image data counts, and only with its 8-byte body.
      if (!seenImageData && !m_animated && length == 8) {
        m_animated = true;
        m_numFrames = Be32(data);
      }
    } else if (TypeIs(type, "PLTE") || TypeIs(type, "tRNS")) {
      // Whole chunks are copied into every standalone frame PNG; ones found after the image data
      // are not used.
      if (!seenImageData) m_sharedChunks.push_back({at, size_t(length) + 12});
    } else if (TypeIs(type, "IDAT")) {
      seenImageData = true;
      // The default image becomes frame 0 only when a frame control came before it; otherwise its
      // IDAT is left out of the frames.
      if (firstFrameIsImageData && m_frames.size() == 1) m_frames[0].data.push_back({at + 8, length});
    } else if (m_animated && TypeIs(type, "fcTL")) {
      // fcTL and fdAT share one sequence counter starting at 0; a gap or a repeat ends the list.
      if (length != 26 || Be32(data) != sequence++) break;
      // No more frames than the animation control counts and the canvas
      // budget allows are kept (decodeFrames would stop there anyway).
      const uint64_t canvas = uint64_t(m_width) * m_height;
      // For example, with a 1000 x 1000 canvas each kept frame costs 1,000,000 canvas pixels, and
      // frames stop once the next one would pass kMaxAnimationPixels.
      if (canvas == 0 || m_frames.size() >= m_numFrames || (m_frames.size() + 1) * canvas > kMaxAnimationPixels) break;
      Frame frame;
      frame.info.width = Be32(data + 4);
      frame.info.height = Be32(data + 8);
      frame.info.x = Be32(data + 12);
      frame.info.y = Be32(data + 16);
      frame.info.delayNum = Be16(data + 20);
      frame.info.delayDen = Be16(data + 22);
      frame.info.dispose = data[24];
      frame.info.blend = data[25];
      if (m_frames.empty() && !seenImageData) firstFrameIsImageData = true;
      m_frames.push_back(std::move(frame));
    } else if (m_animated && TypeIs(type, "fdAT")) {
      if (length < 4 || Be32(data) != sequence++ || m_frames.empty()) break;
      m_frames.back().data.push_back({at + 12, length - 4});
    }
  }
}

int ApngReader::check() const {
  if (!m_signature) return kPngNotPng;
  return m_animated ? kPngAnimated : kPngStill;
}

bool ApngReader::decodeStill(PixelImage& out, const LogSink& log) const {
  if (!m_signature) return false;
  return DecodePng(m_bytes, out, log);
}

std::vector<uint8_t> ApngReader::standalone(const Frame& frame) const {
  size_t dataSize = 0;
  for (const Piece& piece : frame.data) dataSize += piece.size;
  std::vector<uint8_t> png;
  png.reserve(8 + 25 + dataSize + 12 + 12 + 256);
  png.insert(png.end(), kSignature, kSignature + 8);
  uint8_t header[13];
  std::memcpy(header, &m_bytes[m_ihdr], 13);
  // Keeps the file header's depth, colour type and interlace bytes, writing only the frame's size
  // over its first 8 bytes.
  for (int i = 0; i < 4; ++i) {
    header[i] = uint8_t(frame.info.width >> (24 - 8 * i));
    header[4 + i] = uint8_t(frame.info.height >> (24 - 8 * i));
  }
  PutChunk(png, "IHDR", header, 13);
  for (const Piece& chunk : m_sharedChunks)
    png.insert(png.end(), m_bytes.begin() + chunk.offset, m_bytes.begin() + chunk.offset + chunk.size);
  // One IDAT of the frame's data (no larger than the file it came from).
  Put32(png, uint32_t(dataSize));
  const size_t start = png.size();
  png.insert(png.end(), {'I', 'D', 'A', 'T'});
  for (const Piece& piece : frame.data)
    png.insert(png.end(), m_bytes.begin() + piece.offset, m_bytes.begin() + piece.offset + piece.size);
  // The check sum runs over the type and then continues over the joined data, as for a single
  // IDAT.
  uLong crc = crc32(0, png.data() + start, 4);
  crc = crc32(crc, png.data() + start + 4, uInt(dataSize));
  Put32(png, uint32_t(crc));
  PutChunk(png, "IEND", nullptr, 0);
  return png;
}

size_t ApngReader::decodeFrames(const std::function<bool(const ApngFrameInfo&, PixelImage&)>& sink,
                                const LogSink& log) const {
  // Zero-sized or oversized canvases hand out nothing; the frame list was already capped in the
  // constructor.
  if (!m_animated || m_ihdr == 0 || !WithinLimits(m_width, m_height) || m_width == 0 || m_height == 0) return 0;
  const uint64_t canvas = uint64_t(m_width) * m_height;
  size_t handed = 0;
  for (const Frame& frame : m_frames) {
    if (handed >= m_numFrames || canvas * (handed + 1) > kMaxAnimationPixels) break;
    if (frame.info.width == 0 || frame.info.height == 0 || frame.data.empty()) break;
    PixelImage image;
    bool ok = false;
    try {
      ok = DecodePng(standalone(frame), image, log);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    // The decoded size must equal the frame control's size, or decoding stops there.
    if (!ok || image.width != frame.info.width || image.height != frame.info.height) break;
    ++handed;
    // The frame counts as handed out even when sink then answers false.
    if (!sink(frame.info, image)) break;
  }
  return handed;
}

}  // namespace jxanim
