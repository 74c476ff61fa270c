// The front of the animation file decoders: an image file into
// AnimationFrames, tried as PNG (animated or not) first, then as GIF. Main
// thread only.
#pragma once

#include "APNGDecoder.h"
#include "AnimationFrames.h"
#include "GIFDecoder.h"

#include <QString>

#include <memory>

class AnimFileDecoder {
 public:
  // The PNG decoder's frames when it has any, else the GIF decoder's; null
  // for other files.
  std::shared_ptr<AnimationFrames> decodeImageAtPath(const QString& path);
  // A GIF (check 1 or 2) or an animated PNG.
  bool isAnimationFile(const QString& path);

  // Made on first use.
  GIFDecoder& gifDecoder();
  APNGDecoder& apngDecoder();

 private:
  std::unique_ptr<GIFDecoder> m_gifDecoder;
  std::unique_ptr<APNGDecoder> m_apngDecoder;
};
