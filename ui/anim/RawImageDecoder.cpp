/*
 * Holds what the animation decoders share: setting images to ratio 1, building a fresh canvas for
 * each frame from the previous canvas and the frame, and dumping frames as PNGs for debugging.
 * combineCGImage is combineClipCGImage with the frame spread over the whole canvas.
 */
#include "RawImageDecoder.h"

#include "anim_bytes.h"
#include "platform/draw/JXCanvas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>

#include <cstdio>

QImage RawImageDecoder::getNSImageFromCGImageRef(const QImage& image) {
  if (image.isNull() || image.width() == 0 || image.height() == 0) return {};
  QImage out = image;
  out.setDevicePixelRatio(1);
  return out;
}

QImage RawImageDecoder::combineClipCGImage(const QImage& frame, const QImage& toCGImage, int withBlendMode,
                                           int disposeOP, const JXRect& clipRect, JXSize canvasSize) {
  const double w = canvasSize.width, h = canvasSize.height;
  // Written as a negation so that a NaN size fails too; the limits are checked before the canvas
  // is allocated.
  if (!(w >= 1 && h >= 1) || !jxanim::WithinLimits(uint64_t(w), uint64_t(h))) return {};
  QImage canvas(int(w), int(h), QImage::Format_RGBA8888_Premultiplied);
  if (canvas.isNull()) return {};
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  JXCanvas drawing(painter, canvas.height());
  auto mode = QPainter::CompositionMode_SourceOver;
  // Dispose 0 keeps the previous canvas under the frame; blend 0 then makes the frame replace
  // those pixels, its transparent ones included, instead of drawing over them.
  if (!toCGImage.isNull() && disposeOP == 0) {
    QImage previous = toCGImage;
    previous.setDevicePixelRatio(1);
    painter.drawImage(QPointF(0, 0), previous);
    if (withBlendMode == 0) mode = QPainter::CompositionMode_Source;
  }
  // Only the part of the frame inside the canvas is drawn, cut here rather
  // than by the painter: a frame's offset may be anywhere in 32 bits.
  const JXRect inside = clipRect.intersected(JXRect{0, 0, w, h});
  if (!frame.isNull() && !inside.isEmpty()) {
    QImage pixels = frame;
    pixels.setDevicePixelRatio(1);
    // Scales from canvas units to frame pixels: a frame 40 pixels wide in a clipRect at x -10 with
    // width 20 gives sx 2 and inside x 0, width 10, so the source starts at pixel 20 with width
    // 20, which is the frame's right half.
    const double sx = pixels.width() / clipRect.width, sy = pixels.height() / clipRect.height;
    const JXRect source{(inside.x - clipRect.x) * sx, (inside.y - clipRect.y) * sy, inside.width * sx,
                        inside.height * sy};
    drawing.drawImage(pixels, inside, source, mode);
  }
  // Ends the painting before the canvas is handed back.
  painter.end();
  return canvas;
}

QImage RawImageDecoder::combineCGImage(const QImage& frame, const QImage& toCGImage, int withBlendMode, int disposeOP,
                                       int width, int height) {
  return combineClipCGImage(frame, toCGImage, withBlendMode, disposeOP, JXRect{0, 0, double(width), double(height)},
                            JXSize{double(width), double(height)});
}

void RawImageDecoder::dumpCGImage(const QImage& image) {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (desktop.isEmpty() || image.isNull()) return;
  const QString debug = desktop + QStringLiteral("/aimg_debug");
  const QString folder = debug + QLatin1Char('/') + QFileInfo(m_imgPath).fileName();
  if (!QDir().mkpath(folder)) return;
  const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  // Both folders are made owner-only, even when they existed before.
  QFile::setPermissions(debug, owner);
  QFile::setPermissions(folder, owner);
  // The index counts up before the file is opened, so a failed open or save still uses up a
  // number.
  const QString path = QStringLiteral("%1/f_%2.png").arg(folder).arg(m_frameIdx++);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  if (!image.save(&file, "PNG")) return;
  log(QStringLiteral("\n Save to : %1").arg(path));
}

void RawImageDecoder::log(const QString& line) { std::fprintf(stderr, "%s\n", line.toUtf8().constData()); }
