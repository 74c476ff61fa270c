/*
 * Builds PNG, APNG and GIF test files in memory. For PNGs, FormatOf picks the colour type and, for
 * palettes, collects the colours of every picture; Compress turns a picture into filtered,
 * zlib-compressed rows in that format; PutHeader and PutChunk frame them with lengths and CRCs,
 * and WriteApng adds acTL, fcTL and fdAT chunks under one running sequence number. Chunks, Put32At
 * and FixCrc let tests find a chunk, change it and make its CRC valid again. GIFs go through
 * giflib's encoder, fed colour maps, control blocks and rows in interlace order, its output
 * gathered by a write callback.
 */
#include "ui/anim/tests/kit/anim_writers.h"

#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace animkit {

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

void Put32(Bytes& out, uint32_t v) {
  // Big-endian, most significant byte first: 0x0102A0FF goes out as 01 02 A0 FF, the byte order of
  // every PNG integer.
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
void Put16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
  // Layout: length of the data alone, 4-byte type, data, then a CRC over type and data; start
  // marks where the CRC span begins, after the length.
  Put32(out, uint32_t(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, uint32_t(crc32(0, out.data() + start, uInt(data.size() + 4))));
}

struct Format {
  // The defaults are 8-bit RGBA, PNG colour type 6; palette is filled only for kPalette.
  uint8_t colourType = 6, depth = 8;
  std::vector<Rgba> palette;  // kPalette
};

Format FormatOf(PngColour colour, const std::vector<const Picture*>& pictures) {
  Format f;
  switch (colour) {
    case PngColour::kRgba:
      f.colourType = 6;
      break;
    case PngColour::kRgb:
      f.colourType = 2;
      break;
    case PngColour::kGrey:
      f.colourType = 0;
      break;
    case PngColour::kGreyAlpha:
      f.colourType = 4;
      break;
    case PngColour::kRgba16:
      f.colourType = 6;
      f.depth = 16;
      break;
    case PngColour::kPalette:
      f.colourType = 3;
      // Distinct colours in first-seen order across all pictures, so every APNG frame shares one
      // palette; colours after the 256th are left out, and Compress then writes index 0 for them.
      for (const Picture* p : pictures)
        for (const Rgba& px : p->pixels)
          if (std::find(f.palette.begin(), f.palette.end(), px) == f.palette.end() && f.palette.size() < 256)
            f.palette.push_back(px);
      // A picture with no pixels still gets one default entry, since a PLTE chunk needs at least
      // one.
      if (f.palette.empty()) f.palette.push_back({});
      break;
  }
  return f;
}

// The zlib stream of the picture's rows (filter 0 each).
Bytes Compress(const Picture& p, PngColour colour, const Format& f) {
  Bytes raw;
  for (uint32_t y = 0; y < p.height; ++y) {
    // Each row starts with filter type 0 (none), so the samples follow unchanged.
    raw.push_back(0);
    for (uint32_t x = 0; x < p.width; ++x) {
      const Rgba& px = p.at(x, y);
      switch (colour) {
        case PngColour::kRgba:
          raw.insert(raw.end(), {px.r, px.g, px.b, px.a});
          break;
        case PngColour::kRgb:
          raw.insert(raw.end(), {px.r, px.g, px.b});
          break;
        case PngColour::kGrey:
          raw.push_back(px.r);
          break;
        case PngColour::kGreyAlpha:
          raw.insert(raw.end(), {px.r, px.a});
          break;
        case PngColour::kRgba16:
          // Each 8-bit sample becomes a big-endian 16-bit one whose low byte is its complement:
          // 200 is written 200, 55.
          for (uint8_t s : {px.r, px.g, px.b, px.a}) raw.insert(raw.end(), {s, uint8_t(255 - s)});
          break;
        case PngColour::kPalette: {
          auto it = std::find(f.palette.begin(), f.palette.end(), px);
          raw.push_back(uint8_t(it == f.palette.end() ? 0 : it - f.palette.begin()));
          break;
        }
      }
    }
  }
  // compressBound sizes the buffer for the worst case; compress2 at level 6 sets size to the bytes
  // it wrote, which the resize keeps.
  uLongf size = compressBound(uLong(raw.size()));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), uLong(raw.size()), 6);
  out.resize(size);
  return out;
}

void PutHeader(Bytes& out, uint32_t w, uint32_t h, const Format& f) {
  Bytes ihdr;
  Put32(ihdr, w);
  Put32(ihdr, h);
  // Depth, colour type, then compression, filter and interlace methods, all 0; with the 8 bytes of
  // size, IHDR holds 13 bytes.
  ihdr.insert(ihdr.end(), {f.depth, f.colourType, 0, 0, 0});
  PutChunk(out, "IHDR", ihdr);
  if (f.colourType == 3) {
    Bytes plte, trns;
    bool anyAlpha = false;
    // PLTE holds RGB triples and tRNS one alpha byte per entry; tRNS is written only if some entry
    // is not fully opaque.
    for (const Rgba& c : f.palette) {
      plte.insert(plte.end(), {c.r, c.g, c.b});
      trns.push_back(c.a);
      anyAlpha = anyAlpha || c.a != 255;
    }
    PutChunk(out, "PLTE", plte);
    if (anyAlpha) PutChunk(out, "tRNS", trns);
  }
}

}  // namespace

Bytes WritePng(const Picture& picture, PngColour colour) {
  const Format f = FormatOf(colour, {&picture});
  Bytes out(kSignature, kSignature + 8);
  PutHeader(out, picture.width, picture.height, f);
  PutChunk(out, "IDAT", Compress(picture, colour, f));
  PutChunk(out, "IEND", {});
  return out;
}

Bytes WriteApng(const Apng& apng) {
  // Not animated: no acTL or fcTL, just a PNG of the first frame; frames.at(0) throws
  // std::out_of_range when there are none.
  if (!apng.animated) return WritePng(apng.frames.at(0).picture, apng.colour);
  std::vector<const Picture*> pictures;
  for (const ApngFrame& fr : apng.frames) pictures.push_back(&fr.picture);
  // The hidden default joins the palette scan, so its colours get indices too.
  if (apng.hiddenDefault) pictures.push_back(&*apng.hiddenDefault);
  const Format f = FormatOf(apng.colour, pictures);
  Bytes out(kSignature, kSignature + 8);
  PutHeader(out, apng.width, apng.height, f);
  Bytes actl;
  Put32(actl, apng.declaredFrames.value_or(uint32_t(apng.frames.size())));
  // num_plays 0, which APNG reads as repeat forever.
  Put32(actl, 0);
  // acTL goes before PLTE is allowed anywhere before IDAT; put it last.
  PutChunk(out, "acTL", actl);
  // fcTL and fdAT chunks share this counter in file order: two frames with no hidden default give
  // fcTL 0, IDAT, fcTL 1, fdAT 2; with a hidden default its IDAT comes first and the first frame's
  // data goes to fdAT 1.
  uint32_t sequence = 0;
  if (apng.hiddenDefault) PutChunk(out, "IDAT", Compress(*apng.hiddenDefault, apng.colour, f));
  for (size_t i = 0; i < apng.frames.size(); ++i) {
    const ApngFrame& fr = apng.frames[i];
    Bytes fctl;
    Put32(fctl, sequence++);
    Put32(fctl, fr.picture.width);
    Put32(fctl, fr.picture.height);
    Put32(fctl, fr.x);
    Put32(fctl, fr.y);
    Put16(fctl, fr.delayNum);
    Put16(fctl, fr.delayDen);
    fctl.push_back(fr.dispose);
    fctl.push_back(fr.blend);
    PutChunk(out, "fcTL", fctl);
    const Bytes data = Compress(fr.picture, apng.colour, f);
    // Only the first frame, when there is no hidden default, is stored as IDAT, which takes no
    // sequence number.
    if (i == 0 && !apng.hiddenDefault) {
      PutChunk(out, "IDAT", data);
      continue;
    }
    // With fdatPiece 10, 25 bytes of data go out as fdAT chunks of 10, 10 and 5 bytes, each taking
    // the next sequence number.
    const size_t piece = apng.fdatPiece == 0 ? data.size() : apng.fdatPiece;
    for (size_t at = 0; at < data.size(); at += piece) {
      Bytes fdat;
      Put32(fdat, sequence++);
      fdat.insert(fdat.end(), data.begin() + at, data.begin() + std::min(data.size(), at + piece));
      PutChunk(out, "fdAT", fdat);
    }
  }
  PutChunk(out, "IEND", {});
  return out;
}

std::vector<Chunk> Chunks(const Bytes& png) {
  std::vector<Chunk> out;
  // p starts after the 8 signature bytes; 12 is length, type and CRC, the size of an empty chunk.
  for (size_t p = 8; p + 12 <= png.size();) {
    const uint32_t length =
        (uint32_t(png[p]) << 24) | (uint32_t(png[p + 1]) << 16) | (uint32_t(png[p + 2]) << 8) | png[p + 3];
    out.push_back({p, length, std::string(png.begin() + p + 4, png.begin() + p + 8)});
    // The chunk is listed before its length is checked, so a last entry whose data runs past the
    // end is still reported and the walk stops there; comparing against size - p - 12 cannot
    // overflow, since p + 12 <= size holds here.
    if (length > png.size() - p - 12) break;
    p += 12 + size_t(length);
  }
  return out;
}

void Put32At(Bytes& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (24 - 8 * i));
}

void FixCrc(Bytes& png, size_t offset) {
  const uint32_t length = (uint32_t(png[offset]) << 24) | (uint32_t(png[offset + 1]) << 16) |
                          (uint32_t(png[offset + 2]) << 8) | png[offset + 3];
  // The CRC sits after the 4 length bytes, 4 type bytes and length data bytes, and covers type and
  // data; offset must point at a chunk's length field.
  Put32At(png, offset + 8 + length, uint32_t(crc32(0, png.data() + offset + 4, uInt(length + 4))));
}

namespace {

int WriteToBytes(GifFileType* gif, const GifByteType* data, int n) {
  // UserData is the Bytes that EGifOpen got; returning n reports every byte as written.
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

ColorMapObject* MakeMap(const std::vector<Rgba>& colours) {
  // Map sizes are powers of two from 2 to 256: 1 colour gives 2 entries, 3 give 4, 5 give 8; extra
  // entries stay black, and alpha is dropped because GIF maps are RGB.
  int size = 2;
  while (size < int(colours.size()) && size < 256) size *= 2;
  std::vector<GifColorType> entries(size_t(size), GifColorType{0, 0, 0});
  for (size_t i = 0; i < colours.size() && i < 256; ++i) entries[i] = {colours[i].r, colours[i].g, colours[i].b};
  return GifMakeMapObject(size, entries.data());
}

}  // namespace

Bytes WriteGif(const Gif& gif) {
  Bytes out;
  int error = 0;
  GifFileType* file = EGifOpen(&out, WriteToBytes, &error);
  if (file == nullptr) return {};
  // Marks the output as GIF89, the version that allows the graphics control extensions written
  // below.
  EGifSetGifVersion(file, true);
  ColorMapObject* global = gif.globalMap.empty() ? nullptr : MakeMap(gif.globalMap);
  // 8 is the colour resolution and 0 the background index; a null global map writes a screen with
  // none.
  bool ok = EGifPutScreenDesc(file, int(gif.width), int(gif.height), 8, 0, global) == GIF_OK;
  for (const GifFrame& fr : gif.frames) {
    if (!ok) break;
    if (fr.control) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = fr.disposal;
      gcb.UserInputFlag = false;
      gcb.DelayTime = fr.delay;
      gcb.TransparentColor = fr.transparent;
      GifByteType block[4];
      // EGifGCBToExtension packs disposal, delay and transparent index into the 4-byte extension
      // body and returns its length.
      const size_t n = EGifGCBToExtension(&gcb, block);
      ok = EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, int(n), block) == GIF_OK;
    }
    ColorMapObject* local = fr.localMap.empty() ? nullptr : MakeMap(fr.localMap);
    if (local == nullptr && file->Image.ColorMap != nullptr) {
      // giflib's encoder drops the previous frame's local map without
      // freeing it when a frame has none.
      GifFreeMapObject(file->Image.ColorMap);
      file->Image.ColorMap = nullptr;
    }
    ok = ok && EGifPutImageDesc(file, int(fr.left), int(fr.top), int(fr.width), int(fr.height), fr.interlace, local) ==
                   GIF_OK;
    // The encoder keeps its own map in file->Image.ColorMap, so the local map is freed right away;
    // that kept map is what the check above frees for a frame without one.
    if (local != nullptr) GifFreeMapObject(local);
    std::vector<uint32_t> order;
    if (fr.interlace) {
      // Interlaced frames take rows in four passes: every 8th from 0, every 8th from 4, every 4th
      // from 2, every 2nd from 1; for 10 rows that gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
      const uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (uint32_t r = start[pass]; r < fr.height; r += step[pass]) order.push_back(r);
    } else {
      for (uint32_t r = 0; r < fr.height; ++r) order.push_back(r);
    }
    for (uint32_t r : order) {
      // Once any call fails, later writes are skipped, but the file is still closed below so
      // giflib's state is freed.
      if (!ok) break;
      std::vector<GifPixelType> line(fr.indices.begin() + size_t(r) * fr.width,
                                     fr.indices.begin() + size_t(r + 1) * fr.width);
      ok = EGifPutLine(file, line.data(), int(fr.width)) == GIF_OK;
    }
  }
  if (global != nullptr) GifFreeMapObject(global);
  if (EGifCloseFile(file, &error) != GIF_OK) ok = false;
  // Any failure gives an empty buffer, never a partial file.
  return ok ? out : Bytes{};
}

}  // namespace animkit
