// Animated PNG (APNG) and plain PNG files into AnimationFrames, through the
// byte-level reader (apng_reader.h). Every animation frame becomes a canvas
// of the full image size holding only that frame's own pixels, placed at
// its offset (so the frames' dispose and blend operations have no effect);
// the default image without a frame control is left out; animations always
// loop. A plain PNG gives one frame, delay 0, not looping. "@2x" files show
// at half their pixel size. Main thread only.
#pragma once

#include "AnimationFrames.h"
#include "RawImageDecoder.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class APNGDecoder : public RawImageDecoder {
 public:
  // 1 an animated PNG, 2 a PNG without animation control, 3 not a PNG (or
  // a file above the decoders' 64 MB limit), 4 no such file. The one-argument
  // form lets the file go afterwards; with `autoCloseFile` false it is kept
  // for loading.
  int checkAPNG(const QString& path) { return checkAPNG(path, true); }
  int checkAPNG(const QString& path, bool autoCloseFile);

  // The frames, or null when the file is no PNG or no frame decodes (or
  // memory runs out).
  std::shared_ptr<AnimationFrames> loadImageAtPath(const QString& path);

  // Base reset, and the file let go.
  void reset() override;

 private:
  std::shared_ptr<AnimationFrames> load(const QString& path);

  std::vector<uint8_t> m_pngHeadData;
};
