/*
 * Creates each decoder on first use and keeps it; decoding tries PNG first and falls back to GIF
 * only on null.
 */
#include "AnimFileDecoder.h"

std::shared_ptr<AnimationFrames> AnimFileDecoder::decodeImageAtPath(const QString& path) {
  if (auto frames = apngDecoder().loadImageAtPath(path)) return frames;
  return gifDecoder().loadImageAtPath(path);
}

bool AnimFileDecoder::isAnimationFile(const QString& path) {
  const int gif = gifDecoder().checkGIF(path);
  // The APNG check runs only when the GIF check gives neither 1 nor 2.
  return gif == 1 || gif == 2 || apngDecoder().checkAPNG(path) == 1;
}

GIFDecoder& AnimFileDecoder::gifDecoder() {
  if (!m_gifDecoder) m_gifDecoder = std::make_unique<GIFDecoder>();
  return *m_gifDecoder;
}

APNGDecoder& AnimFileDecoder::apngDecoder() {
  if (!m_apngDecoder) m_apngDecoder = std::make_unique<APNGDecoder>();
  return *m_apngDecoder;
}
