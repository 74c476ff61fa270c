#include "JXImages.h"

#include "JXBundle.h"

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

bool sizeWithinLimits(QSize size) {
  if (!size.isValid() || size.isEmpty()) return false;
  if (size.width() > kJXMaxImageSide || size.height() > kJXMaxImageSide) return false;
  return qint64(size.width()) * size.height() <= kJXMaxImagePixels;
}

quint32 bigEndian32(const uchar* p) {
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

// A PNG must hold its whole chunk chain up to IEND; Qt's reader would hand
// back the rows it got from a file cut short. Other formats pass.
bool pngComplete(const QByteArray& bytes) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 8 || std::memcmp(bytes.constData(), kSignature, 8) != 0) return true;
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  qint64 pos = 8, size = bytes.size();
  while (size - pos >= 12) {
    quint32 length = bigEndian32(data + pos);
    if (length > quint32(size - pos - 12)) return false;
    if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
    pos += 12 + qint64(length);
  }
  return false;
}

// Reads the next image of `reader` within the limits; null when it breaks
// them or does not decode.
QImage readWithinLimits(QImageReader& reader) {
  if (!sizeWithinLimits(reader.size())) return {};
  QImage image;
  if (!reader.read(&image) || !sizeWithinLimits(image.size())) return {};
  image.setDevicePixelRatio(1);
  return image;
}

QByteArray readFileWithinLimit(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kJXMaxImageBytes) return {};
  QByteArray bytes = file.read(kJXMaxImageBytes + 1);
  if (bytes.size() > kJXMaxImageBytes) return {};
  return bytes;
}

}  // namespace

QImage JXImageFromData(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > kJXMaxImageBytes || !pngComplete(bytes)) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  return readWithinLimits(reader);
}

QImage JXImageFromData(const uint8_t* bytes, qint64 size) {
  if (bytes == nullptr || size <= 0 || size > kJXMaxImageBytes) return {};
  return JXImageFromData(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)));
}

bool JXIsDoubleDensityName(const QString& path) { return QFileInfo(path).completeBaseName().endsWith(u"@2x"); }

QString JXDoubleDensityPath(const QString& path) {
  QFileInfo info(path);
  QString suffix = info.suffix();
  QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
  return suffix.isEmpty() ? base + QStringLiteral("@2x") : base + QStringLiteral("@2x.") + suffix;
}

QImage JXImageFromFile(const QString& path) {
  QImage image = JXImageFromData(readFileWithinLimit(path));
  if (!image.isNull() && JXIsDoubleDensityName(path)) image.setDevicePixelRatio(2);
  return image;
}

QList<QImage> JXImagesFromFile(const QString& path) {
  QList<QImage> images;
  QByteArray bytes = readFileWithinLimit(path);
  if (bytes.isEmpty() || !pngComplete(bytes)) return images;
  // A fresh reader for each image: Qt's TIFF reader loses its place when
  // one reader steps on. A file claims its image count; a count past what
  // it holds ends at the first image that does not decode.
  for (int i = 0; i < 64; ++i) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    if (i >= reader.imageCount() && !(i == 0 && reader.imageCount() <= 0)) break;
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
  QSizeF size = image.deviceIndependentSize();
  return {size.width(), size.height()};
}

QImage JXTintedImage(const QImage& image, const QColor& color) {
  if (image.isNull()) return {};
  QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
  tinted.fill(color);
  QPainter painter(&tinted);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  QImage mask = image;
  mask.setDevicePixelRatio(1);
  painter.drawImage(0, 0, mask);
  painter.end();
  tinted.setDevicePixelRatio(image.devicePixelRatio());
  return tinted;
}

namespace {

// One box-blur pass of width 2r+1 over one line (a row, stride 1, or a
// column, stride w): a running sum.
void blurLine(const float* in, float* out, qsizetype base, int len, qsizetype step, int r, float scale) {
  float sum = 0;
  for (int i = 0; i <= r && i < len; ++i) sum += in[base + i * step];
  for (int i = 0; i < len; ++i) {
    out[base + i * step] = sum * scale;
    const int add = i + r + 1, drop = i - r;
    if (add < len) sum += in[base + add * step];
    if (drop >= 0) sum -= in[base + drop * step];
  }
}

// The same over four neighbouring lines at once (`next` apart). Each sum
// takes the steps it would take alone; side by side, the processor
// overlaps the four chains of additions, which alone wait on each other.
void blurFourLines(const float* in, float* out, qsizetype base, qsizetype next, int len, qsizetype step, int r,
                   float scale) {
  const float* in0 = in + base;
  const float* in1 = in0 + next;
  const float* in2 = in1 + next;
  const float* in3 = in2 + next;
  float* out0 = out + base;
  float* out1 = out0 + next;
  float* out2 = out1 + next;
  float* out3 = out2 + next;
  float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  for (int i = 0; i <= r && i < len; ++i) {
    const qsizetype at = i * step;
    s0 += in0[at];
    s1 += in1[at];
    s2 += in2[at];
    s3 += in3[at];
  }
  for (int i = 0; i < len; ++i) {
    const qsizetype at = i * step;
    out0[at] = s0 * scale;
    out1[at] = s1 * scale;
    out2[at] = s2 * scale;
    out3[at] = s3 * scale;
    const int add = i + r + 1, drop = i - r;
    if (add < len) {
      const qsizetype a = add * step;
      s0 += in0[a];
      s1 += in1[a];
      s2 += in2[a];
      s3 += in3[a];
    }
    if (drop >= 0) {
      const qsizetype d = drop * step;
      s0 -= in0[d];
      s1 -= in1[d];
      s2 -= in2[d];
      s3 -= in3[d];
    }
  }
}

// One box-blur pass of width 2r+1 along all rows or all columns.
void boxBlur(const std::vector<float>& in, std::vector<float>& out, int w, int h, int r, bool rows) {
  const int lines = rows ? h : w, len = rows ? w : h;
  const qsizetype step = rows ? 1 : w, next = rows ? w : 1;
  const float scale = 1.0f / float(2 * r + 1);
  int line = 0;
  for (; line + 4 <= lines; line += 4) blurFourLines(in.data(), out.data(), line * next, next, len, step, r, scale);
  for (; line < lines; ++line) blurLine(in.data(), out.data(), line * next, len, step, r, scale);
}

// std::lround of an alpha (0 to 255, or a hair below 0 after the sums),
// without the library call: the truncation and the remainder are exact.
inline int roundAlpha(double v) {
  const int t = int(v);
  return t + (v - t >= 0.5 ? 1 : 0);
}

// The blur's buffers: a window's shadow is made on every paint, and fresh
// buffers of its size cost page faults and clearing. Kept per thread, up
// to a size: a larger image's are let go once it is done.
struct BlurBuffers {
  static constexpr size_t kKeptPixels = size_t{1} << 20;
  std::vector<float> alpha, scratch;
  void fit(size_t pixels) {
    alpha.resize(pixels);
    scratch.resize(pixels);
  }
  void trim() {
    if (alpha.size() <= kKeptPixels) return;
    std::vector<float>().swap(alpha);
    std::vector<float>().swap(scratch);
  }
};

}  // namespace

QImage JXShadowImage(const QImage& image, double blurRadius, const QColor& color) {
  if (image.isNull()) return {};
  QImage source = image.convertToFormat(QImage::Format_ARGB32);
  int w = source.width(), h = source.height();
  thread_local BlurBuffers buffers;
  buffers.fit(size_t(w) * h);
  std::vector<float>& alpha = buffers.alpha;
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = float(qAlpha(line[x]));
  }
  // Three box passes per axis approximate the Gaussian: box width from the
  // standard deviation in pixels.
  double sigma = std::max(0.0, blurRadius) / 2 * image.devicePixelRatio();
  int r = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
  if (r > 0) {
    for (int pass = 0; pass < 3; ++pass) {
      boxBlur(alpha, buffers.scratch, w, h, r, true);
      boxBlur(buffers.scratch, alpha, w, h, r, false);
    }
  }
  QImage shadow(w, h, QImage::Format_ARGB32);
  const QColor rgb = color.toRgb();
  const double colorAlpha = rgb.alphaF();
  const int red = rgb.red(), green = rgb.green(), blue = rgb.blue();
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
    const float* a = alpha.data() + size_t(y) * w;
    for (int x = 0; x < w; ++x) line[x] = qRgba(red, green, blue, std::clamp(roundAlpha(a[x] * colorAlpha), 0, 255));
  }
  buffers.trim();
  shadow.setDevicePixelRatio(image.devicePixelRatio());
  return shadow;
}
