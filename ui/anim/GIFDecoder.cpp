/*
 * Turns a GIF file into a looping AnimationFrames. checkGIF reads the whole file into m_gifFileIn
 * and classifies it. load then resets the decoder and hands each decoded canvas, copied into its
 * own QImage, to the frames. The file bytes are released after every load, whatever its outcome.
 */
#include "GIFDecoder.h"

#include "gif_reader.h"
#include "platform/draw/JXImages.h"

#include <new>

int GIFDecoder::checkGIF(const QString& path, bool autoCloseFile) {
  m_gifFileIn.clear();
  const jxanim::FileRead read = jxanim::ReadWholeFile(path.toStdString(), m_gifFileIn);
  int code = 0;
  if (read == jxanim::FileRead::kMissing) {
    code = -1;
  } else if (read == jxanim::FileRead::kOk) {
    code = jxanim::CheckGif(m_gifFileIn);
  }
  // A missing file gives -1 and an oversized or unreadable one gives 0; in every such case nothing
  // is kept.
  if (autoCloseFile || code <= 0) m_gifFileIn = {};
  return code;
}

void GIFDecoder::reset() {
  RawImageDecoder::reset();
  m_transColor = 255;
}

std::shared_ptr<AnimationFrames> GIFDecoder::loadImageAtPath(const QString& path) {
  try {
    return load(path);
  } catch (const std::bad_alloc&) {
    m_gifFileIn = {};
    return nullptr;
  }
}

std::shared_ptr<AnimationFrames> GIFDecoder::load(const QString& path) {
  const int code = checkGIF(path, false);
  reset();
  setImgPath(path);
  if (code != 1) {
    m_gifFileIn = {};
    return nullptr;
  }
  // Scale 2 for a double-density name, so the frames show at half their pixel size.
  auto frames = std::make_shared<AnimationFrames>(JXIsDoubleDensityName(path) ? 2 : 1);
  frames->setLoop(true);
  const bool decoded = jxanim::DecodeGif(
      m_gifFileIn,
      [&](const jxanim::GifCanvas& canvas) {
        const jxanim::PixelImage& pixels = canvas.image;
        // The QImage wraps the canvas's buffer, and copy() gives each frame pixels of its own.
        const QImage view(pixels.pixels.data(), int(pixels.width), int(pixels.height), qsizetype(pixels.width) * 4,
                          QImage::Format_RGBA8888);
        frames->addFrame(getNSImageFromCGImageRef(view.copy()), canvas.delayMs);
        return true;
      },
      [](const std::string& line) { log(QString::fromStdString(line)); });
  m_gifFileIn = {};
  if (!decoded) return nullptr;
  return frames;
}
