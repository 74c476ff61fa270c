// GIF files into AnimationFrames, through the byte-level reader
// (gif_reader.h: canvases, transparency, interlace, disposal). Every frame
// is a canvas of the logical screen; GIF animations always loop; "@2x"
// files show at half their pixel size. Main thread only.
#pragma once

#include "AnimationFrames.h"
#include "RawImageDecoder.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class GIFDecoder : public RawImageDecoder {
 public:
  // -1 no such file, 0 not a GIF (or a file above the decoders' 64 MB
  // limit), 1 a GIF whose image count so far is below 2 (right after its
  // screen descriptor it is 0), 2 otherwise. The one-argument form lets the
  // file go afterwards; with `autoCloseFile` false it stays open for
  // loading.
  int checkGIF(const QString& path) { return checkGIF(path, true); }
  int checkGIF(const QString& path, bool autoCloseFile);

  // The frames (an animation without frames when none decodes), or null
  // when the file is no GIF or its screen is beyond the decoders' limits
  // (or memory runs out).
  std::shared_ptr<AnimationFrames> loadImageAtPath(const QString& path);

  // Base reset; no transparent colour (255).
  void reset() override;
  int transColor() const { return m_transColor; }

 private:
  std::shared_ptr<AnimationFrames> load(const QString& path);

  std::vector<uint8_t> m_gifFileIn;
  uint8_t m_transColor = 255;
};
