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
    m_sepFP = from;
    m_sepTP = to;
  }
  JXPoint separatorFrom() const { return m_sepFP; }
  JXPoint separatorTo() const { return m_sepTP; }
  // The line's colour; an invalid colour draws no line.
  const QColor& sepLineColor() const { return m_sepLineColor; }
  void setSepLineColor(const QColor& color) { m_sepLineColor = color; }

  // Draws the separator line, 1 point wide, when it has a colour.
  void drawSeparator(JXCanvas& canvas) const;

 protected:
  // The current frame, then the line.
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_sepLineColor;
  JXPoint m_sepFP, m_sepTP;
};
