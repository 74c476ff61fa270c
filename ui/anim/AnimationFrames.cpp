#include "AnimationFrames.h"

#include "platform/draw/JXImages.h"
#include "ui/draw/ZVDrawingUtils.h"

#include <cmath>

std::shared_ptr<AnimationFrames> AnimationFrames::animationFramesFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto frames = std::make_shared<AnimationFrames>();
  frames->addFrame(image, 0);
  return frames;
}

void AnimationFrames::addFrame(const QImage& image, int delay) {
  if (image.isNull()) return;
  QImage shown = image;
  // The point size is the pixel size over the ratio: dividing the point
  // size by the factor multiplies the ratio by it.
  if (scaleFactor_ != 1 && scaleFactor_ > 0) shown.setDevicePixelRatio(image.devicePixelRatio() * scaleFactor_);
  frames_.push_back(std::make_shared<AnimFrame>(std::move(shown), delay));
}

std::shared_ptr<AnimFrame> AnimationFrames::nextFrame() {
  const int n = static_cast<int>(frames_.size());
  if (n == 0) {
    fp_ = 0;
    return nullptr;
  }
  if (loop_ && fp_ >= n) fp_ = 0;
  if (fp_ >= n) return nullptr;
  return frames_[fp_++];
}

JXSize AnimationFrames::size() const {
  if (frames_.empty()) return {};
  return JXImagePointSize(frames_.front()->image());
}

void AnimationFrames::setCenterRect(const JXRect& rect) {
  centerRect_ = {std::trunc(rect.x), std::trunc(rect.y), std::trunc(rect.width), std::trunc(rect.height)};
}

void AnimationFrames::setScaleTpyeWithCenterRect(const JXRect& rect, int horizontal, int vertical) {
  scaleTpye_ = horizontal * 2 + vertical;
  setCenterRect(rect);
}

void AnimationFrames::changeScaleFactor(double factor) {
  if (factor == scaleFactor_ || frames_.empty() || factor <= 0) return;
  // Point sizes times old / new: ratios times new / old.
  const double ratio = factor / scaleFactor_;
  for (const auto& frame : frames_) {
    QImage image = frame->image();
    image.setDevicePixelRatio(image.devicePixelRatio() * ratio);
    frame->setImage(std::move(image));
  }
  scaleFactor_ = factor;
}

void AnimationFrames::drawFrameAtIndext(JXCanvas& canvas, int index, const JXRect& inRect) const {
  if (index < 0 || index >= static_cast<int>(frames_.size())) return;
  const QImage& image = frames_[index]->image();
  JXRect centre = centerRect_;
  const JXSize points = JXImagePointSize(image);
  if (points.width < image.width()) {
    // A double-density frame of odd pixel size has a fractional point size;
    // the centre takes the half point so the corners stay whole pixels.
    if (points.width != std::floor(points.width)) centre.width += 0.5;
    if (points.height != std::floor(points.height)) centre.height += 0.5;
  }
  ZVDrawingUtils::draw9PatchImage(canvas, image, centre, inRect, scaleTpye_ / 2, scaleTpye_ % 2);
}

void AnimationFrames::drawCurrentFrameInRect(JXCanvas& canvas, const JXRect& inRect) const {
  drawFrameAtIndext(canvas, fp_ - 1, inRect);
}
