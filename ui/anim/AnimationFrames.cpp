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
  if (m_scaleFactor != 1 && m_scaleFactor > 0) shown.setDevicePixelRatio(image.devicePixelRatio() * m_scaleFactor);
  m_frames.push_back(std::make_shared<AnimFrame>(std::move(shown), delay));
}

std::shared_ptr<AnimFrame> AnimationFrames::nextFrame() {
  const int n = static_cast<int>(m_frames.size());
  if (n == 0) {
    m_fp = 0;
    return nullptr;
  }
  if (m_loop && m_fp >= n) m_fp = 0;
  if (m_fp >= n) return nullptr;
  return m_frames[m_fp++];
}

JXSize AnimationFrames::size() const {
  if (m_frames.empty()) return {};
  return JXImagePointSize(m_frames.front()->image());
}

void AnimationFrames::setCenterRect(const JXRect& rect) {
  m_centerRect = {std::trunc(rect.x), std::trunc(rect.y), std::trunc(rect.width), std::trunc(rect.height)};
}

void AnimationFrames::setScaleTpyeWithCenterRect(const JXRect& rect, int horizontal, int vertical) {
  m_scaleTpye = horizontal * 2 + vertical;
  setCenterRect(rect);
}

void AnimationFrames::changeScaleFactor(double factor) {
  if (factor == m_scaleFactor || m_frames.empty() || factor <= 0) return;
  // Point sizes times old / new: ratios times new / old.
  const double ratio = factor / m_scaleFactor;
  for (const auto& frame : m_frames) {
    QImage image = frame->image();
    image.setDevicePixelRatio(image.devicePixelRatio() * ratio);
    frame->setImage(std::move(image));
  }
  m_scaleFactor = factor;
}

void AnimationFrames::drawFrameAtIndext(JXCanvas& canvas, int index, const JXRect& inRect) const {
  if (index < 0 || index >= static_cast<int>(m_frames.size())) return;
  const QImage& image = m_frames[index]->image();
  JXRect centre = m_centerRect;
  const JXSize points = JXImagePointSize(image);
  if (points.width < image.width()) {
    // A double-density frame of odd pixel size has a fractional point size;
    // the centre takes the half point so the corners stay whole pixels.
    if (points.width != std::floor(points.width)) centre.width += 0.5;
    if (points.height != std::floor(points.height)) centre.height += 0.5;
  }
  ZVDrawingUtils::draw9PatchImage(canvas, image, centre, inRect, m_scaleTpye / 2, m_scaleTpye % 2);
}

void AnimationFrames::drawCurrentFrameInRect(JXCanvas& canvas, const JXRect& inRect) const {
  drawFrameAtIndext(canvas, m_fp - 1, inRect);
}
