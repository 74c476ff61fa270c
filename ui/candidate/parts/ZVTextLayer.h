// One candidate row of the candidate rows view: a child view that draws one
// attributed line at its draw offset (views' coordinates inside the row:
// the bottom-left of the line box). Main thread only.
#pragma once

#include "ZVAttributedString.h"
#include "ZVLayerWidget.h"

class ZVTextLayer : public ZVLayerWidget {
 public:
  explicit ZVTextLayer(QWidget* parent) : ZVLayerWidget(parent) {}

  const ZVAttributedString& string() const { return m_string; }
  // Nothing when equal to the current string; otherwise replaces it and
  // puts the draw offset back to (0, 1).
  void setString(const ZVAttributedString& string);

  JXPoint drawOffset() const { return m_drawOffset; }
  void setDrawOffset(JXPoint offset);

  // Draws the string at the draw offset into a canvas of the row's height.
  void drawRect(JXCanvas& canvas) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ZVAttributedString m_string;
  JXPoint m_drawOffset{0, 1};
};
