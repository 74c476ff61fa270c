// Makes the handwriting pad's guide: an animated view playing an APNG (or
// GIF) file, the image chosen for the screen's density by the "@2x" rules
// of pathToImageByName. One shared instance. Main thread only.
#pragma once

#include "platform/draw/JXGeometry.h"
#include "ui/anim/AnimFileDecoder.h"
#include "ui/anim/AnimationFrames.h"

#include <QImage>
#include <QString>

#include <memory>

class ZVAnimImageView;

class ZVGuidedHandViewGenerator {
 public:
  static ZVGuidedHandViewGenerator& sharedInstance();

  // A new view (the caller owns it) playing the animation at `path`: the
  // search folder becomes the path's folder and the frames are those of its
  // file name. A file that cannot be read gives a view with nothing to play.
  ZVAnimImageView* generatorWithAPNGPath(const QString& path);

  // The frames of the image `name` in the search folder: decoded as an
  // animation (APNG, then GIF), else the still image as one frame; null
  // for an empty name or a file that cannot be read. Kept as the frames
  // last decoded.
  std::shared_ptr<AnimationFrames> animationFramesByName(const QString& name) {
    return animationFramesByName(name, true);
  }
  std::shared_ptr<AnimationFrames> animationFramesByName(const QString& name, bool atomically);

  // The file to load for `name` in the search folder S. Without
  // `atomically` S/name. With it, on a screen of scale above 1: a plain
  // name's "@2x" twin when that file exists, else S/name; an "@2x" name
  // itself when it exists, else its plain twin (existing or not). On other
  // screens: S/name when it exists, else its twin when that exists, else
  // S/name.
  QString pathToImageByName(const QString& name, bool atomically) const;

  // Whether a screen has a scale factor above 1; decided once per process
  // and shared with the drawing toolbox's answer (ZVDrawingUtils::isRetina),
  // whose rule is the same.
  static bool isRetina();

  // A new image of `inRect`'s size holding `image` drawn as a nine-part
  // image cut by `centerRect` (image points), each axis stretched (type 0)
  // or tiled (type 1).
  static QImage draw9Patch(const QImage& image, const JXRect& centerRect, const JXRect& inRect, int vType, int hType);

  const QString& searchingPath() const { return m_searchingPath; }
  void setSearchingPath(const QString& folder) { m_searchingPath = folder; }
  const std::shared_ptr<AnimationFrames>& animFrames() const { return m_animFrames; }

 private:
  ZVGuidedHandViewGenerator() = default;

  AnimFileDecoder m_animDecoder;
  std::shared_ptr<AnimationFrames> m_animFrames;
  QString m_searchingPath;
};
