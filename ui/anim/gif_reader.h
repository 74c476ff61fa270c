// GIF animations from bytes, through giflib: every image record becomes a
// full canvas of the logical screen (RGBA, not premultiplied), composed the
// way the input method's animations are drawn:
//
// - a frame starts as a copy of the background buffer (transparent before
//   the first frame); its pixels take their colour-map entry (the frame's
//   own map, else the global one) at alpha 255, and pixels of the
//   transparent index keep what lies under them;
// - the frame's rectangle is clipped to the screen; rows and columns beyond
//   it are read (so the following records parse) and dropped;
// - interlaced frames are read in the format's four passes;
// - disposal 1 keeps the frame in the background buffer for the next frame,
//   disposal 2 clears the frame's clipped rectangle in it, any other value
//   leaves the buffer as it was before the frame;
// - the delay (graphics control value x 10 ms), the transparent index and
//   the disposal carry over to later frames until the next control block.
//
// An index beyond the colour map (or a frame without any map) gives opaque
// black. A frame whose rows cannot be read is dropped. Runs on the caller's
// thread; keeps nothing between calls.
#pragma once

#include "anim_bytes.h"

#include <cstdint>
#include <functional>
#include <span>

namespace jxanim {

// The codes of a GIF check of bytes: 0 not a GIF; 1 a GIF whose image count
// so far (right after its screen descriptor: 0) is below 2; 2 otherwise.
int CheckGif(std::span<const uint8_t> bytes);

struct GifCanvas {
  const PixelImage& image;  // the logical screen, 4 channels
  int delayMs;
};

// Decodes the GIF in `bytes`, handing each frame's canvas to `sink` in file
// order until the trailer, a record that cannot be read, `sink` answering
// false, or the canvases together reaching kMaxAnimationPixels. A logical
// screen beyond the limits decodes nothing. Messages of damage go to `log`.
// Answers false when `bytes` is not a GIF (or its screen breaks the limits),
// true otherwise, frames or none.
bool DecodeGif(std::span<const uint8_t> bytes, const std::function<bool(const GifCanvas&)>& sink,
               const LogSink& log = nullptr);

}  // namespace jxanim
