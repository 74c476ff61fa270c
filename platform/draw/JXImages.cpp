/*
 * Decodes image bytes and files under size limits, checked in three places: the encoded byte count
 * before decoding, the size the header claims before pixels are read, and the size actually
 * decoded. Byte input is decoded by a QImageReader over a QBuffer with auto-transform off. File
 * input is read with ZVReadRegularFile, capped at the byte limit, and then decoded the same way. A
 * "@2x" name gets density 2 after a successful decode. The rest finds resource images through
 * JXBundle, tints through alpha with DestinationIn compositing, and builds shadows by box-blurring
 * the alpha channel.
 */
#include "JXImages.h"

#include "base/ZVRegularFile.h"
#include "platform/JXBundle.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// An invalid or empty size is refused before each side is checked, and the area is then taken as a
// 64-bit product.
bool sizeWithinLimits(QSize size) {
  if (!size.isValid() || size.isEmpty()) return false;
  if (size.width() > kJXMaxImageSide || size.height() > kJXMaxImageSide) return false;
  return qint64(size.width()) * size.height() <= kJXMaxImagePixels;
}

// PNG stores chunk lengths in big-endian byte order.
quint32 bigEndian32(const uchar* p) {
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

// A PNG must hold its whole chunk chain up to IEND; Qt's reader would hand
// back the rows it got from a file cut short. Other formats pass.
bool pngComplete(const QByteArray& bytes) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  // Input shorter than 8 bytes, or not starting with the PNG signature, counts as complete here,
  // so the decoder alone judges it.
  if (bytes.size() < 8 || std::memcmp(bytes.constData(), kSignature, 8) != 0) return true;
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  qint64 pos = 8, size = bytes.size();
  // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so at least 12 bytes
  // must remain to read another chunk.
  while (size - pos >= 12) {
    quint32 length = bigEndian32(data + pos);
    // Comparing against the bytes left, rather than adding the length to pos, keeps a huge length
    // from overflowing. For example, with 100 bytes and pos 33, a length of 60 fails because 100 -
    // 33 - 12 is 55.
    if (length > quint32(size - pos - 12)) return false;
    if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
    pos += 12 + qint64(length);
  }
  // The bytes ran out before IEND, so the file was cut short.
  return false;
}

// Reads the next image of `reader` within the limits; null when it breaks
// them or does not decode.
QImage readWithinLimits(QImageReader& reader) {
  // The header's claimed size is checked before read() so an oversized image is refused without
  // allocating its pixels. The decoded size is checked again in case it differs.
  if (!sizeWithinLimits(reader.size())) return {};
  QImage image;
  if (!reader.read(&image) || !sizeWithinLimits(image.size())) return {};
  // Density is always 1 here; JXImageFromFile raises it to 2 for "@2x" names.
  image.setDevicePixelRatio(1);
  return image;
}

// The regular file at `path`, opened without blocking and read to one byte
// past the limit whatever its size says; empty for anything else.
QByteArray readFileWithinLimit(const QString& path) {
  // Any status other than Ok gives empty bytes, which JXImageFromData then rejects as absent.
  const ZVFileBytes file = ZVReadRegularFile(QFile::encodeName(path).toStdString(), quint64(kJXMaxImageBytes));
  if (file.status != ZVReadStatus::Ok) return {};
  return QByteArray(file.bytes.data(), qsizetype(file.bytes.size()));
}

}  // namespace

QImage JXImageFromData(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > kJXMaxImageBytes || !pngComplete(bytes)) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // With auto-transform off, the pixels stay in their stored orientation, so the decoded size is
  // the size the limits were checked against.
  reader.setAutoTransform(false);
  return readWithinLimits(reader);
}

QImage JXImageFromData(const uint8_t* bytes, qint64 size) {
  if (bytes == nullptr || size <= 0 || size > kJXMaxImageBytes) return {};
  // fromRawData wraps the caller's bytes without copying them. The QByteArray overload repeats the
  // limit and PNG checks.
  return JXImageFromData(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)));
}

QSize JXImageSizeFromData(const uint8_t* bytes, qint64 size) {
  if (bytes == nullptr || size <= 0 || size > kJXMaxImageBytes) return {};
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  // size() reads only the header and decodes no pixels. The result is kept only if it passes the
  // same limits a decode would.
  const QSize claimed = reader.size();
  return sizeWithinLimits(claimed) ? claimed : QSize();
}

bool JXIsDoubleDensityName(const QString& path) { return QFileInfo(path).completeBaseName().endsWith(u"@2x"); }

QString JXDoubleDensityPath(const QString& path) {
  QFileInfo info(path);
  QString suffix = info.suffix();
  // The suffix and its dot are stripped, so "a/b.png" gives base "a/b". A path without a suffix
  // just gets "@2x" appended.
  QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
  return suffix.isEmpty() ? base + QStringLiteral("@2x") : base + QStringLiteral("@2x.") + suffix;
}

QImage JXImageFromFile(const QString& path) {
  QImage image = JXImageFromData(readFileWithinLimit(path));
  // Density is set only on a decoded image, so a failed load stays null.
  if (!image.isNull() && JXIsDoubleDensityName(path)) image.setDevicePixelRatio(2);
  return image;
}

QList<QImage> JXImagesFromFile(const QString& path) {
  QList<QImage> images;
  QByteArray bytes = readFileWithinLimit(path);
  // This path builds its own readers instead of calling JXImageFromData, so the completeness check
  // is repeated here.
  if (bytes.isEmpty() || !pngComplete(bytes)) return images;
  // A fresh reader for each image: Qt's TIFF reader loses its place when
  // one reader steps on. A file claims its image count; a count past what
  // it holds ends at the first image that does not decode.
  for (int i = 0; i < 64; ++i) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    // The loop stops once i reaches the claimed count, and at 64 images in any case. A count of
    // zero or below still gets one attempt at image 0. A claim of 3 tries indices 0 to 2, while -1
    // tries only 0.
    if (i >= reader.imageCount() && !(i == 0 && reader.imageCount() <= 0)) break;
    // A reader that cannot move to index i ends the list there.
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage image = readWithinLimits(reader);
    if (image.isNull()) break;
    images.append(image);
  }
  return images;
}

QString JXBundleImagePath(const QString& name) {
  if (name.isEmpty()) return {};
  JXBundle bundle = JXBundle::main();
  QString path = bundle.pathForResource(name);
  // The ".png" retry happens only for a bare name, so "arrow" can resolve to "arrow.png", but
  // "arrow.gif" is looked up only as given.
  if (path.isEmpty() && QFileInfo(name).suffix().isEmpty())
    path = bundle.pathForResource(name + QStringLiteral(".png"));
  return path;
}

QImage JXBundleImage(const QString& name) {
  QString path = JXBundleImagePath(name);
  return path.isEmpty() ? QImage() : JXImageFromFile(path);
}

JXSize JXImagePointSize(const QImage& image) {
  if (image.isNull()) return {};
  // deviceIndependentSize divides by the density: a 40x20 image at ratio 2 gives 20x10 points.
  QSizeF size = image.deviceIndependentSize();
  return {size.width(), size.height()};
}

QImage JXTintedImage(const QImage& image, const QColor& color) {
  if (image.isNull()) return {};
  QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
  tinted.fill(color);
  QPainter painter(&tinted);
  // The image is filled with the colour first; DestinationIn then keeps that colour scaled by the
  // mask's alpha, so a pixel of alpha 128 gives the colour at about half coverage.
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  QImage mask = image;
  // The mask's density is reset so it draws pixel for pixel. At ratio 2 it would cover only a
  // quarter of the target.
  mask.setDevicePixelRatio(1);
  painter.drawImage(0, 0, mask);
  painter.end();
  tinted.setDevicePixelRatio(image.devicePixelRatio());
  return tinted;
}

namespace {

// One box-blur pass of width 2r+1 along rows (stride 1) or columns.
void boxBlur(std::vector<float>& in, std::vector<float>& out, int w, int h, int r, bool rows) {
  int lines = rows ? h : w, len = rows ? w : h;
  // Along columns, neighbouring samples are one row, w floats, apart.
  qsizetype step = rows ? 1 : w;
  float scale = 1.0f / float(2 * r + 1);
  for (int line = 0; line < lines; ++line) {
    qsizetype base = rows ? qsizetype(line) * w : line;
    float sum = 0;
    for (int i = -r; i <= r; ++i) {
      if (i >= 0 && i < len) sum += in[base + i * step];
    }
    for (int i = 0; i < len; ++i) {
      out[base + i * step] = sum * scale;
      int add = i + r + 1, drop = i - r;
      if (add < len) sum += in[base + add * step];
      if (drop >= 0) sum -= in[base + drop * step];
    }
  }
}

}  // namespace

QImage JXShadowImage(const QImage& image, double blurRadius, const QColor& color) {
  if (image.isNull()) return {};
  // ARGB32 makes every scanline readable as QRgb words whatever the source format.
  QImage source = image.convertToFormat(QImage::Format_ARGB32);
  int w = source.width(), h = source.height();
  std::vector<float> alpha(size_t(w) * h), scratch(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = float(qAlpha(line[x]));
  }
  // Three box passes per axis approximate the Gaussian: box width from the
  // standard deviation in pixels.
  double sigma = std::max(0.0, blurRadius) / 2 * image.devicePixelRatio();
  // Box radius from sigma: sigma 4 gives (sqrt(65) - 1) / 2, about 3.53, which rounds to 4. A
  // sigma below about 0.87 rounds to 0 and skips the blur.
  int r = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
  if (r > 0) {
    for (int pass = 0; pass < 3; ++pass) {
      // Rows blur into scratch and columns blur back into alpha, so alpha holds the result after
      // each pass.
      boxBlur(alpha, scratch, w, h, r, true);
      boxBlur(scratch, alpha, w, h, r, false);
    }
  }
  QImage shadow(w, h, QImage::Format_ARGB32);
  QColor rgb = color.toRgb();
  double colorAlpha = rgb.alphaF();
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // Blurred alpha times the colour's alpha fraction, rounded and clamped: 200 with a colour
      // alpha of 0.5 gives 100.
      int a = std::clamp(int(std::lround(alpha[size_t(y) * w + x] * colorAlpha)), 0, 255);
      line[x] = qRgba(rgb.red(), rgb.green(), rgb.blue(), a);
    }
  }
  shadow.setDevicePixelRatio(image.devicePixelRatio());
  return shadow;
}
