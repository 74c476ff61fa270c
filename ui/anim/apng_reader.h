// PNG and animated PNG (APNG) from bytes, on the stock libpng (which has no
// APNG support): the chunks are split here, and each animation frame is
// rewritten as a standalone PNG in memory (the header with the frame's size,
// the palette and transparency chunks, the frame's data as IDAT) that libpng
// decodes. Every decode has its own libpng state and catches libpng's errors:
// a damaged file ends the decode, never the process.
//
// Samples come out as 8 bits: 16-bit samples stripped, palettes expanded to
// RGB, low bit depths expanded, a transparency chunk expanded to alpha, grey
// made RGB; so 3 channels (RGB) or 4 (RGBA).
//
// Damage: a chunk cut short, a bad check sum or a sequence number out of
// order ends the chunk list there; what lies before it is used. Runs on the
// caller's thread; keeps nothing between calls.
#pragma once

#include "anim_bytes.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace jxanim {

// The codes of a PNG check.
inline constexpr int kPngAnimated = 1;  // an animation control chunk before the image data
inline constexpr int kPngStill = 2;     // a PNG without one
inline constexpr int kPngNotPng = 3;    // no PNG signature
inline constexpr int kPngNoFile = 4;    // (for the file-level check)

// A frame's control chunk.
struct ApngFrameInfo {
  uint32_t width = 0, height = 0;
  uint32_t x = 0, y = 0;  // offset from the canvas's top left
  uint16_t delayNum = 0, delayDen = 0;
  uint8_t dispose = 0, blend = 0;
};

// How long a frame with this delay fraction shows, in ms: a denominator of
// 0 counts as 100; t = numerator * 100 / denominator in hundredths of a
// second (whole part); 20 ms when t < 2, else t * 10.
int ApngDelayMs(uint16_t num, uint16_t den);

class ApngReader {
 public:
  // `bytes` must outlive the reader.
  explicit ApngReader(std::span<const uint8_t> bytes);

  // kPngAnimated, kPngStill or kPngNotPng.
  int check() const;
  // The header's size (0 without a readable header).
  uint32_t width() const { return m_width; }
  uint32_t height() const { return m_height; }
  // The frame count of the animation control chunk (0 for a still PNG).
  uint32_t frameCount() const { return m_numFrames; }

  // Decodes the whole PNG (its default image); false when it does not
  // decode or breaks the limits.
  bool decodeStill(PixelImage& out, const LogSink& log = nullptr) const;

  // Decodes the frames that have a frame control, in file order, at most
  // frameCount() of them, handing each to `sink` (which may take the
  // pixels); the default image without a frame control is left out. Stops
  // at the first frame that does not decode, when the canvas breaks the
  // limits or the frames together would exceed kMaxAnimationPixels of
  // canvas, or when `sink` answers false. Answers the number handed out.
  size_t decodeFrames(const std::function<bool(const ApngFrameInfo&, PixelImage&)>& sink,
                      const LogSink& log = nullptr) const;

 private:
  struct Piece {
    size_t offset = 0, size = 0;
  };
  struct Frame {
    ApngFrameInfo info;
    std::vector<Piece> data;  // zlib data, in order
  };

  std::span<const uint8_t> m_bytes;
  bool m_signature = false;
  bool m_animated = false;
  uint32_t m_width = 0, m_height = 0;
  uint32_t m_numFrames = 0;
  size_t m_ihdr = 0;                  // offset of the header's 13 data bytes (0: none)
  std::vector<Piece> m_sharedChunks;  // whole chunks (length to check sum): PLTE, tRNS
  std::vector<Frame> m_frames;

  std::vector<uint8_t> standalone(const Frame& frame) const;
};

// Decodes a whole PNG from bytes with the conversions above; false when
// libpng refuses it or it breaks the limits. When libpng's state cannot be
// made, `log` hears " !! png_create_read_struct error !  :" or
// " !! png_create_info_struct error !  :" (the caller adds what was read).
bool DecodePng(std::span<const uint8_t> png, PixelImage& out, const LogSink& log = nullptr);

}  // namespace jxanim
