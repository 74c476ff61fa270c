/*
 * Turns a PNG file into AnimationFrames in two steps over one buffer: checkAPNG reads the whole
 * file into m_pngHeadData and classifies it, and load keeps those bytes so the reader decodes from
 * them, then reset lets them go. loadImageAtPath wraps load and turns an allocation failure into a
 * reset and null. An animated file gives looping frames, each set on a canvas of the full image
 * size, and a still gives one frame with delay 0.
 */
#include "APNGDecoder.h"

#include "apng_reader.h"
#include "platform/draw/JXImages.h"

#include <new>

namespace {

// A QImage of the pixels (3 channels: RGB, no alpha; 4: RGBA, not
// premultiplied).
QImage ToImage(const jxanim::PixelImage& pixels) {
  const auto format = pixels.channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
  // The view wraps the reader's pixels without copying, each row width × channels bytes; copy()
  // gives an image that owns its pixels.
  const QImage view(pixels.pixels.data(), int(pixels.width), int(pixels.height),
                    qsizetype(pixels.width) * pixels.channels, format);
  return view.copy();
}

}  // namespace

int APNGDecoder::checkAPNG(const QString& path, bool autoCloseFile) {
  m_pngHeadData.clear();
  setImgPath(path);
  const jxanim::FileRead read = jxanim::ReadWholeFile(path.toStdString(), m_pngHeadData);
  // Any read result other than missing or ok counts as not a PNG.
  int code = jxanim::kPngNotPng;
  if (read == jxanim::FileRead::kMissing) {
    code = jxanim::kPngNoFile;
  } else if (read == jxanim::FileRead::kOk) {
    code = jxanim::ApngReader(m_pngHeadData).check();
  }
  // With autoCloseFile false the bytes stay for load's reader.
  if (autoCloseFile) m_pngHeadData = {};
  return code;
}

void APNGDecoder::reset() {
  RawImageDecoder::reset();
  m_pngHeadData = {};
}

std::shared_ptr<AnimationFrames> APNGDecoder::loadImageAtPath(const QString& path) {
  try {
    return load(path);
  } catch (const std::bad_alloc&) {
    reset();
    return nullptr;
  }
}

std::shared_ptr<AnimationFrames> APNGDecoder::load(const QString& path) {
  reset();
  // The bytes must stay in m_pngHeadData until the reader below is done, so nothing may reset
  // between here and there.
  const int code = checkAPNG(path, false);
  if (code != jxanim::kPngAnimated && code != jxanim::kPngStill) {
    reset();
    return nullptr;
  }
  const QString source = imgPath();
  // Captures `source` by reference; used only by the decode calls below, while `source` lives.
  const jxanim::LogSink logLine = [&source](const std::string& line) {
    log(QString::fromStdString(line) + QLatin1Char(' ') + source);
  };
  // An "@2x" name gives scale factor 2, so its frames show at half their pixel size.
  auto frames = std::make_shared<AnimationFrames>(JXIsDoubleDensityName(path) ? 2 : 1);
  const jxanim::ApngReader reader(m_pngHeadData);
  if (code == jxanim::kPngAnimated) {
    frames->setLoop(true);
    const JXSize canvas{double(reader.width()), double(reader.height())};
    reader.decodeFrames(
        [&](const jxanim::ApngFrameInfo& info, jxanim::PixelImage& pixels) {
          // The frame's offset counts from the top left; the canvas's
          // rectangles from the bottom left.
          const JXRect at{double(info.x), canvas.height - double(info.y) - double(info.height), double(info.width),
                          double(info.height)};
          // An empty QImage stands as the earlier canvas, so each frame holds only its own pixels
          // at `at`.
          const QImage placed = combineClipCGImage(ToImage(pixels), QImage(), info.blend, info.dispose, at, canvas);
          frames->addFrame(getNSImageFromCGImageRef(placed), jxanim::ApngDelayMs(info.delayNum, info.delayDen));
          return true;
        },
        logLine);
  } else {
    jxanim::PixelImage pixels;
    // A still that fails to decode adds no frame, which the empty check below turns into null.
    if (reader.decodeStill(pixels, logLine)) frames->addFrame(getNSImageFromCGImageRef(ToImage(pixels)), 0);
  }
  reset();
  if (frames->frames().empty()) return nullptr;
  return frames;
}
