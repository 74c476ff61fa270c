// The small child views the candidate rows view is built of (its row views
// and mark images). Each keeps its frame in the parent's views' coordinates
// (origin at the bottom left, y upward), so it stays at its place above the
// parent's bottom edge when the parent's height changes (the parent calls
// placeLayerChildren from its resize event). Each has an animated layer
// state (JXAnimLayer): its opacity and contents are the layer's, a frame
// change may be played as a short move (the layer's translation, applied
// to the child's place), and the layer's contents animations show through
// paint. They never take the mouse: the parent handles it. Main thread
// only.
#pragma once

#include "platform/draw/JXGeometry.h"
#include "platform/window/JXAnimation.h"

#include <QImage>
#include <QWidget>

// A parent whose children's y-up coordinates count from a line `baseline`
// points above its bottom edge rather than from the edge itself.
class ZVLayerHost {
 public:
  virtual ~ZVLayerHost() = default;
  virtual double layerBaseline() const = 0;
};

class ZVLayerWidget : public QWidget {
 public:
  // The key of the move animation.
  static constexpr const char* kMoveKey = "move";

  explicit ZVLayerWidget(QWidget* parent);

  // The frame in the parent's views' coordinates (the model value; during
  // a move the child shows on its way there).
  JXRect frame() const { return m_frame; }
  // Sets the frame. With a duration above 0, a shown child whose origin
  // changes moves there in that many seconds; otherwise it jumps.
  void setFrame(const JXRect& frame, double duration = 0);
  // Places the widget again from its frame and the move under way.
  void placeInParent();

  double opacity() const { return m_layer->opacity(); }
  void setOpacity(double opacity) { m_layer->setOpacity(opacity); }

  JXAnimLayer* layer() const { return m_layer; }

  // Places every ZVLayerWidget child of `parent` again.
  static void placeLayerChildren(QWidget* parent);

 private:
  JXRect m_frame;
  JXAnimLayer* m_layer;
};

// A child that shows an image (the layer's contents, or the frame a
// contents animation presents) filling its frame, the image's aspect kept
// and its overflow cut (the aspect-fill rule).
class ZVContentLayer : public ZVLayerWidget {
 public:
  explicit ZVContentLayer(QWidget* parent);

  const QImage& contents() const { return layer()->contents(); }
  void setContents(const QImage& contents) { layer()->setContents(contents); }
  // The image shown now.
  QImage presentedContents() const;
  // Draws the presented contents into the widget's bounds.
  void paintContents(QPainter& painter) const;

  // Given to the layer for the screen's density (kept; images carry their
  // own density here).
  double contentsScale() const { return m_contentsScale; }
  void setContentsScale(double scale) { m_contentsScale = scale; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double m_contentsScale = 1.0;
};
