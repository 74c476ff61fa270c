// One frame of an animation: an image and how long it shows. The image's
// size in points is its pixel size over its devicePixelRatio, so a frame of a
// double-density source shows at half its pixel size. Main thread only.
#pragma once

#include <QImage>

class AnimFrame {
 public:
  AnimFrame() = default;
  // `delay`: milliseconds the frame shows.
  AnimFrame(QImage image, int delay) : img_(std::move(image)), dTime_(delay) {}

  const QImage& image() const { return img_; }
  void setImage(QImage image) { img_ = std::move(image); }
  int delayTime() const { return dTime_; }
  void setDelayTime(int delay) { dTime_ = delay; }

 private:
  QImage img_;
  int dTime_ = 0;
};
