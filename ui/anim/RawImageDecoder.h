// The base of the animation file decoders: the source's path, the
// compositing of a frame onto a canvas, and a debug dump of frames. Images
// are QImages of device pixel ratio 1 (one pixel per point). Main thread
// only.
#pragma once

#include "platform/draw/JXGeometry.h"

#include <QImage>
#include <QString>

class RawImageDecoder {
 public:
  virtual ~RawImageDecoder() = default;

  const QString& imgPath() const { return m_imgPath; }
  void setImgPath(const QString& path) { m_imgPath = path; }
  // Numbers the frames dumpCGImage writes.
  int frameIdx() const { return m_frameIdx; }

  // The image at its pixel size (ratio 1); null for an empty image.
  static QImage getNSImageFromCGImageRef(const QImage& image);

  // A new canvas of `canvasSize` pixels (RGBA, premultiplied), transparent;
  // with a previous canvas and dispose operation 0 that canvas is drawn
  // first and the frame then goes over it by `withBlendMode` (0 replaces
  // what lies under the frame, 1 draws over it). The frame is drawn into
  // `clipRect` (pixels, origin at the canvas's bottom left) and clipped to
  // the canvas. Null for an empty canvas or one beyond the decoders' limits.
  static QImage combineClipCGImage(const QImage& frame, const QImage& toCGImage, int withBlendMode, int disposeOP,
                                   const JXRect& clipRect, JXSize canvasSize);
  // The same with the frame over the whole width x height canvas.
  static QImage combineCGImage(const QImage& frame, const QImage& toCGImage, int withBlendMode, int disposeOP,
                               int width, int height);

  // frameIdx = 0.
  virtual void reset() { m_frameIdx = 0; }

  // Debug: writes `image` as PNG into the desktop folder's
  // "aimg_debug/<source file name>/f_<frameIdx>.png" (folders 0700, file
  // 0600), counts frameIdx up and logs where it went.
  void dumpCGImage(const QImage& image);

 protected:
  // Logs one line of a decoder on standard error.
  static void log(const QString& line);

  QString m_imgPath;
  int m_frameIdx = 0;
};
