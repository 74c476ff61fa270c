// Helpers of the drawing tests: canvases over offscreen images and pixel
// checks with a small tolerance.
#pragma once

#include "platform/tests/JXQtGuiTestApp.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace jxdrawtest {

// A clear ARGB image of w x h pixels (one pixel per point).
inline QImage blankImage(int w, int h, QColor fill = Qt::transparent) {
  jxqt::guiApp();
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  return image;
}

// The colour of the pixel at (x, y) in the views' coordinates (origin at
// the bottom left) of an image painted through a canvas of its height.
inline QColor pixelAt(const QImage& image, int x, int y) { return image.pixelColor(x, image.height() - 1 - y); }

inline bool near(const QColor& a, const QColor& b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Pixels whose alpha is above `threshold` in the Qt rectangle (x, y, w, h).
inline int inkIn(const QImage& image, int x, int y, int w, int h, int threshold = 64) {
  int n = 0;
  for (int j = y; j < y + h && j < image.height(); ++j)
    for (int i = x; i < x + w && i < image.width(); ++i)
      if (image.pixelColor(i, j).alpha() > threshold) ++n;
  return n;
}

// The PNG encoding of `image`.
inline QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

inline uint32_t crc32(const char* data, qsizetype size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (qsizetype i = 0; i < size; ++i) {
    crc ^= uint8_t(data[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// `png` with the width and height of its header replaced (and the header's
// check sum made right again), so the file claims another size.
inline QByteArray withClaimedSize(QByteArray png, uint32_t w, uint32_t h) {
  auto put = [&](qsizetype at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
  };
  put(16, w);  // signature 8, length 4, "IHDR" 4
  put(20, h);
  put(29, crc32(png.constData() + 12, 17));
  return png;
}

// A little-endian TIFF of 8-bit grey images of the given sizes, each filled
// with its own grey level (10, 20, ...), one strip each, uncompressed.
inline QByteArray greyTiff(const QList<QSize>& sizes) {
  QByteArray out("II*\0", 4);
  auto u16 = [&](uint16_t v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
  };
  u32(8);
  for (qsizetype n = 0; n < sizes.size(); ++n) {
    QSize size = sizes[n];
    const uint16_t entries = 8;
    uint32_t ifdStart = uint32_t(out.size());
    uint32_t pixels = ifdStart + 2 + entries * 12 + 4;
    uint32_t bytes = uint32_t(size.width() * size.height());
    uint32_t next = n + 1 < sizes.size() ? pixels + bytes + (bytes & 1) : 0;
    u16(entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
      u16(tag);
      u16(type);
      u32(1);
      if (type == 3) {
        u16(uint16_t(value));
        u16(0);
      } else {
        u32(value);
      }
    };
    entry(256, 4, uint32_t(size.width()));
    entry(257, 4, uint32_t(size.height()));
    entry(258, 3, 8);
    entry(259, 3, 1);
    entry(262, 3, 1);
    entry(273, 4, pixels);
    entry(278, 4, uint32_t(size.height()));
    entry(279, 4, bytes);
    u32(next);
    out.append(QByteArray(qsizetype(bytes), char(10 * (n + 1))));
    if (bytes & 1) out.append('\0');
  }
  return out;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace jxdrawtest
