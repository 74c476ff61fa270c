#include "AnimFileDecoder.h"

std::shared_ptr<AnimationFrames> AnimFileDecoder::decodeImageAtPath(const QString& path) {
  if (auto frames = apngDecoder().loadImageAtPath(path)) return frames;
  return gifDecoder().loadImageAtPath(path);
}

bool AnimFileDecoder::isAnimationFile(const QString& path) {
  const int gif = gifDecoder().checkGIF(path);
  return gif == 1 || gif == 2 || apngDecoder().checkAPNG(path) == 1;
}

GIFDecoder& AnimFileDecoder::gifDecoder() {
  if (!gifDecoder_) gifDecoder_ = std::make_unique<GIFDecoder>();
  return *gifDecoder_;
}

APNGDecoder& AnimFileDecoder::apngDecoder() {
  if (!apngDecoder_) apngDecoder_ = std::make_unique<APNGDecoder>();
  return *apngDecoder_;
}
