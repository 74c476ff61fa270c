// The frames of an animation with their delays: handed out forward, once or
// in a loop, and drawn as nine-part images (ZVDrawingUtils). Shared between
// the view that shows it and the task that steps it (std::shared_ptr); the
// frames themselves are shared with whoever holds one. Main thread only.
#pragma once

#include "AnimFrame.h"
#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXGeometry.h"

#include <QImage>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class AnimationFrames {
 public:
  // Empty, not looping, scale factor 1 (or `scaleFactor`: the pixel density
  // of the source images, 2 for "@2x" sources).
  AnimationFrames() = default;
  explicit AnimationFrames(double scaleFactor) : m_scaleFactor(scaleFactor) {}

  // A non-looping animation of the one image with delay 0; null for a null
  // image.
  static std::shared_ptr<AnimationFrames> animationFramesFromImage(const QImage& image);

  // Appends a frame shown `delay` ms; a null image is ignored. With a scale
  // factor other than 1 the image's point size is divided by it.
  void addFrame(const QImage& image, int delay);

  // The next frame, or null: none without frames (the pointer goes back to
  // the start), none after the last frame of a non-looping animation; a
  // looping one starts again.
  std::shared_ptr<AnimFrame> nextFrame();

  void setLoop(bool loop) { m_loop = loop; }
  bool loop() const { return m_loop; }
  // Fewer than two frames.
  bool isSingleFrame() const { return m_frames.size() < 2; }
  // The first frame's size in points; zero without frames.
  JXSize size() const;
  const std::vector<std::shared_ptr<AnimFrame>>& frames() const { return m_frames; }
  // Index of the next frame nextFrame hands out.
  int fp() const { return m_fp; }

  // The fixed centre of the nine-part drawing, in image points, each
  // component cut to a whole number.
  void setCenterRect(const JXRect& rect);
  const JXRect& centerRect() const { return m_centerRect; }
  // How a frame drawn larger than its image is filled: horizontal style x 2
  // + vertical style, each 1 to tile and 0 to stretch.
  void setScaleTpyeWithCenterRect(const JXRect& rect, int horizontal, int vertical);
  int scaleTpye() const { return m_scaleTpye; }

  double scaleFactor() const { return m_scaleFactor; }
  // Rescales every frame's point size by old factor / new factor; nothing
  // when the factor is unchanged or there are no frames.
  void changeScaleFactor(double factor);

  // Draws frame `index` cut by centerRect into `inRect`; nothing for an
  // index outside the frames. A double-density frame whose point size is not
  // whole grows the centre by 0.5 in that direction.
  void drawFrameAtIndext(JXCanvas& canvas, int index, const JXRect& inRect) const;
  // Draws the frame last handed out (nothing before the first).
  void drawCurrentFrameInRect(JXCanvas& canvas, const JXRect& inRect) const;

  // For the owner; nothing here reads them.
  const QString& uid() const { return m_uid; }
  void setUid(const QString& uid) { m_uid = uid; }
  const QVariant& tagObj() const { return m_tagObj; }
  void setTagObj(const QVariant& tag) { m_tagObj = tag; }

 private:
  std::vector<std::shared_ptr<AnimFrame>> m_frames;
  int m_fp = 0;
  bool m_loop = false;
  double m_scaleFactor = 1;
  int m_scaleTpye = 0;
  JXRect m_centerRect;
  QString m_uid;
  QVariant m_tagObj;
};
