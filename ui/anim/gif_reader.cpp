/*
 * Decodes a GIF held in memory with giflib, feeding it bytes through a read callback over a
 * MemorySource cursor. DecodeGif opens the handle, then Decode walks the records in file order.
 * Graphics control extensions update the Composer state, and each image record goes through
 * ReadFrame, which paints onto a copy of the background buffer and then updates that buffer by
 * disposal before the canvas goes to the sink. The Composer lives for one Decode call, so a
 * control block's values carry over to later frames of that call only. CheckGif only opens the
 * handle and reads its image count.
 */
#include "gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace jxanim {

namespace {

struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// giflib's read callback copies up to n bytes from the cursor and advances it, so each call
// resumes where the last one ended. Near the end it returns fewer bytes than asked: size 10, pos 8
// and n 4 give 2. Once pos reaches size it returns 0, which is how running out reaches giflib.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int n) {
  auto* src = static_cast<MemorySource*>(gif->UserData);
  if (n <= 0) return 0;
  const size_t take = std::min(size_t(n), src->size - src->pos);
  if (take == 0) return 0;
  std::memcpy(out, src->data + src->pos, take);
  src->pos += take;
  return int(take);
}

// DGifCloseFile frees the handle, and its error code is dropped.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// The handle keeps &source as its UserData and reads through it later, so the MemorySource must
// outlive the returned GifPtr. Both callers declare source before gif, so it is destroyed after
// it. A null result means the header or screen descriptor could not be read.
GifPtr Open(MemorySource& source) {
  int error = 0;
  return GifPtr(DGifOpen(&source, ReadFromMemory, &error));
}

// The state carried from frame to frame.
struct Composer {
  uint32_t width = 0, height = 0;
  int delayMs = 0;
  int transparent = 255;  // 255: none
  int disposal = 0;
  std::vector<uint8_t> background;  // made by the first frame
  PixelImage canvas;
  std::vector<GifPixelType> row;
};

void Log(const LogSink& log, const char* line) {
  if (log) log(line);
}

// A graphics control block: `block[0]` is its length, the data follows.
void ReadControlBlock(const GifByteType* block, Composer& c) {
  // Length 4 is the usual layout: flags, delay low byte, delay high byte, transparent index. The
  // delay is little-endian hundredths of a second, so bytes 5, 0 give 50 ms. The delay keeps its
  // old value when the length is not 4, but disposal is always replaced, from flag bits 2 to 4.
  const int length = block[0];
  const int flags = length >= 1 ? block[1] : 0;
  if (length == 4) c.delayMs = (block[2] | (block[3] << 8)) * 10;
  c.transparent = ((flags & 1) != 0 && length >= 4) ? block[4] : 255;
  c.disposal = (flags >> 2) & 7;
}

// Reads the rest of an image record into the canvas; false when a row
// cannot be read.
bool ReadFrame(GifFileType* gif, Composer& c) {
  const GifImageDesc& desc = gif->Image;
  const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  const int frameWidth = std::max(desc.Width, 0), frameHeight = std::max(desc.Height, 0);
  const uint32_t left = uint32_t(std::max(desc.Left, 0)), top = uint32_t(std::max(desc.Top, 0));
  // These are the frame's columns that land on the screen. Screen width 4 with Left 3 and Width 2
  // gives min(2, 1) = 1. A Left at or past the width gives 0, and then place() draws no row.
  const uint32_t columns = left < c.width ? std::min(uint32_t(frameWidth), c.width - left) : 0;

  // The background is allocated once, on the first frame, as transparent RGBA. The canvas is a
  // fresh copy of it for every frame, so an earlier frame's pixels reach this one only through the
  // background.
  if (c.background.empty()) c.background.assign(size_t(c.width) * c.height * 4, 0);
  c.canvas.width = c.width;
  c.canvas.height = c.height;
  c.canvas.channels = 4;
  c.canvas.pixels = c.background;

  if (frameWidth == 0 || frameHeight == 0) {
    // No pixels: skip the frame's data blocks so the next record parses.
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
    while (block != nullptr)
      if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  } else {
    // The full frame width is read even when fewer columns are placed, because giflib must consume
    // every pixel of the row.
    c.row.assign(size_t(frameWidth), 0);
    // Copies one decoded row onto the canvas at screen row top + r, skipping rows past the screen
    // and stopping at the clipped column count. Every pixel that is not the transparent index
    // becomes opaque.
    auto place = [&](int r) {
      const uint32_t y = top + uint32_t(r);
      if (columns == 0 || y >= c.height) return;
      uint8_t* out = c.canvas.pixels.data() + (size_t(y) * c.width + left) * 4;
      for (uint32_t x = 0; x < columns; ++x, out += 4) {
        const int index = c.row[x];
        if (index == c.transparent) continue;
        if (map != nullptr && index < map->ColorCount) {
          const GifColorType& colour = map->Colors[index];
          out[0] = colour.Red;
          out[1] = colour.Green;
          out[2] = colour.Blue;
        } else {
          out[0] = out[1] = out[2] = 0;
        }
        out[3] = 255;
      }
    };
    if (desc.Interlace) {
      // The passes are rows 0, 8, 16…, then 4, 12…, then 2, 6, 10…, then the odd rows. Lines
      // arrive in that order, so r is the frame row each read belongs to. A 5-row frame is read as
      // rows 0, 4, 2, 1, 3.
      static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int r = kStart[pass]; r < frameHeight; r += kStep[pass]) {
          if (DGifGetLine(gif, c.row.data(), frameWidth) == GIF_ERROR) return false;
          place(r);
        }
    } else {
      for (int r = 0; r < frameHeight; ++r) {
        if (DGifGetLine(gif, c.row.data(), frameWidth) == GIF_ERROR) return false;
        place(r);
      }
    }
  }

  // What the next frame starts from.
  if (c.disposal == 1) {
    // The whole composed canvas, frame included, becomes the next frame's starting point.
    c.background = c.canvas.pixels;
  } else if (c.disposal == 2 && columns > 0 && top < c.height) {
    // Only the clipped rectangle is cleared: screen height 4, Top 3 and Height 2 give rows = 1.
    const uint32_t rows = std::min(uint32_t(frameHeight), c.height - top);
    for (uint32_t r = 0; r < rows; ++r)
      std::memset(c.background.data() + (size_t(top + r) * c.width + left) * 4, 0, size_t(columns) * 4);
  }
  return true;
}

bool Decode(GifFileType* gif, const std::function<bool(const GifCanvas&)>& sink, const LogSink& log) {
  Composer c;
  c.width = uint32_t(std::max(gif->SWidth, 0));
  c.height = uint32_t(std::max(gif->SHeight, 0));
  // A screen outside WithinLimits ends the decode before anything is allocated, and DecodeGif then
  // answers false.
  if (!WithinLimits(c.width, c.height)) return false;
  // (a screen of no pixels still counts one a frame, so its frames are
  // bounded too)
  const uint64_t canvasPixels = std::max<uint64_t>(uint64_t(c.width) * c.height, 1);
  uint64_t handed = 0;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      Log(log, " DGifGetRecordType failed !");
      break;
    }
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
        Log(log, "gif: DGifGetExtension failed");
        continue;
      }
      while (block != nullptr) {
        if (code == GRAPHICS_EXT_FUNC_CODE) ReadControlBlock(block, c);
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
          Log(log, "gif: DGifGetExtension failed");
          break;
        }
      }
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) Log(log, " DGifGetImageDesc failed !");
      // The budget is checked before the frame's data is read. With a 100 x 100 screen, frame n +
      // 1 is refused once (n + 1) x 10000 exceeds kMaxAnimationPixels, and decoding stops there.
      if ((handed + 1) * canvasPixels > kMaxAnimationPixels) break;
      // A frame whose rows fail is neither counted nor handed out, and the loop moves on to the
      // next record.
      if (!ReadFrame(gif, c)) {
        if (gif->Image.Interlace) Log(log, " GIF ERROR : Interlace Error !");
        continue;
      }
      ++handed;
      // GifCanvas refers to c.canvas, which the next ReadFrame overwrites, so a sink must copy
      // what it keeps. A false answer stops decoding.
      if (!sink(GifCanvas{c.canvas, c.delayMs})) break;
    }
  }
  return true;
}

}  // namespace

int CheckGif(std::span<const uint8_t> bytes) {
  MemorySource source{bytes.data(), bytes.size(), 0};
  GifPtr gif = Open(source);
  if (!gif) return 0;
  return gif->ImageCount < 2 ? 1 : 2;
}

bool DecodeGif(std::span<const uint8_t> bytes, const std::function<bool(const GifCanvas&)>& sink, const LogSink& log) {
  MemorySource source{bytes.data(), bytes.size(), 0};
  GifPtr gif = Open(source);
  if (!gif) return false;
  // Buffers sized from the screen are allocated while decoding and may throw std::bad_alloc.
  // GifPtr closes the handle on either path.
  try {
    return Decode(gif.get(), sink, log);
  } catch (const std::bad_alloc&) {
    return true;  // the frames handed out so far stand
  }
}

}  // namespace jxanim
