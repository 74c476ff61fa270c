// One frame of an animation: an image and how long it shows. The image's
// size in points is its pixel size over its devicePixelRatio, so a frame of a
// double-density source shows at half its pixel size. Main thread only.
#pragma once

#include <QImage>

class AnimFrame {
 public:
  AnimFrame() = default;
  // `delay`: milliseconds the frame shows.
  AnimFrame(QImage image, int delay) : m_img(std::move(image)), m_dTime(delay) {}

  const QImage& image() const { return m_img; }
  void setImage(QImage image) { m_img = std::move(image); }
  int delayTime() const { return m_dTime; }
  void setDelayTime(int delay) { m_dTime = delay; }

 private:
  QImage m_img;
  int m_dTime = 0;
};
