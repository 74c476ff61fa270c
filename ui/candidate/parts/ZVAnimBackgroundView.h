// The background of the skinned candidate views: an animation view that
// draws a straight separator line over its current frame. Main thread
// only.
#pragma once

#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXGeometry.h"
#include "ui/anim/ZVAnimImageView.h"

#include <QColor>

class ZVAnimBackgroundView : public ZVAnimImageView {
 public:
  explicit ZVAnimBackgroundView(QWidget* parent = nullptr) : ZVAnimImageView(parent) {}

  // Stores the line's ends (views' coordinates); it shows at the next
  // redraw.
  void setSeparatorLineFrom(JXPoint from, JXPoint to) {
    sepFP_ = from;
    sepTP_ = to;
  }
  JXPoint separatorFrom() const { return sepFP_; }
  JXPoint separatorTo() const { return sepTP_; }
  // The line's colour; an invalid colour draws no line.
  const QColor& sepLineColor() const { return sepLineColor_; }
  void setSepLineColor(const QColor& color) { sepLineColor_ = color; }

  // Draws the separator line, 1 point wide, when it has a colour.
  void drawSeparator(JXCanvas& canvas) const;

 protected:
  // The current frame, then the line.
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor sepLineColor_;
  JXPoint sepFP_, sepTP_;
};
