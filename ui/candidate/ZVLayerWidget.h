// The small child views the candidate rows view is built of (its row views
// and mark images): a frame kept in the parent's views' coordinates (origin
// at the bottom left, y upward), so a child keeps its place above the
// parent's bottom edge when the parent's height changes (the parent calls
// placeLayerChildren from its resize event), and an opacity applied when
// it paints. They never take the mouse: the parent handles it. Main thread
// only.
#pragma once

#include "JXGeometry.h"

#include <QImage>
#include <QWidget>

class ZVLayerWidget : public QWidget {
 public:
  explicit ZVLayerWidget(QWidget* parent);

  // The frame in the parent's views' coordinates.
  JXRect frame() const { return frame_; }
  void setFrame(const JXRect& frame);
  // Places the widget again from its frame (after the parent's height
  // changed).
  void placeInParent();

  double opacity() const { return opacity_; }
  void setOpacity(double opacity);

  // Places every ZVLayerWidget child of `parent` again.
  static void placeLayerChildren(QWidget* parent);

 private:
  JXRect frame_;
  double opacity_ = 1.0;
};

// A child that shows an image (its contents) filling its frame, the image's
// aspect kept and its overflow cut (the aspect-fill rule).
class ZVContentLayer : public ZVLayerWidget {
 public:
  explicit ZVContentLayer(QWidget* parent) : ZVLayerWidget(parent) {}

  const QImage& contents() const { return contents_; }
  void setContents(const QImage& contents);
  // Draws the contents into the widget's bounds.
  void paintContents(QPainter& painter) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage contents_;
};
