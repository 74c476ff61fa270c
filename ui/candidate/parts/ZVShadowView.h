// A view that casts a drop shadow configured from a skin and reports how
// much room that shadow needs around the view's content. The base of the
// candidate rows view (ZVCandTextView) and of the skinned candidate views;
// nothing makes a plain one.
//
// The shadow settings go to the view's layer state (LayerShadow below),
// which a graphics effect paints under everything the view and its
// children draw: the content's alpha blurred by the radius, in the colour at
// the opacity, moved by the offset (views' coordinates: (0, -1) is one point
// down). A shadow shows only inside the view's bounds, so a view with a
// shadow keeps its content `shadowPadding` away from its edges.
//
// The two paddings are non-zero only while the shadow is on and the radius
// is not 0. Main thread only.
#pragma once

#include "ZVPadding.h"
#include "platform/draw/JXGeometry.h"

#include <QColor>
#include <QWidget>

#include <memory>

class ZVShadowNode;
class ZVLayerShadowEffect;

class ZVShadowView : public QWidget {
 public:
  // What the view's layer holds of the shadow.
  struct LayerShadow {
    double radius = 0;
    JXSize offset;       // width: x, height: y (views' coordinates)
    QColor color;        // invalid: no colour
    double opacity = 0;  // 0 to 1
    bool masksToBounds = false;
    bool operator==(const LayerShadow&) const = default;
  };

  explicit ZVShadowView(QWidget* parent = nullptr);
  ~ZVShadowView() override;
  ZVShadowView(const ZVShadowView&) = delete;
  ZVShadowView& operator=(const ZVShadowView&) = delete;

  // Takes radius, offset and colour from `node` (nullptr allowed: no
  // shadow) and switches the shadow on for a node; the node's Available
  // flag is not read here (callers follow with setShadowAvailable).
  void setSkinShadow(const ZVShadowNode* node);

  bool shadowAvailable() const { return m_shadowAvailable; }
  // No effect when unchanged. On: applies the stored radius and offset and
  // opacity 1; off: radius 0, offset (0, 0), opacity 0, paddings zero.
  void setShadowAvailable(bool available);

  // The shadow colour; an invalid colour is none. A colour sets the layer's
  // opacity to 1, none to 0, whether or not the shadow is on.
  QColor shadowColor() const { return m_shadowColor; }
  void setShadowColor(const QColor& color);

  double shadowR() const { return m_shadowR; }
  // Store the radius (offset) and apply both to the layer.
  void setShadowR(double radius);
  JXPoint shadowOffset() const { return m_shadowOffset; }
  void setShadowOffset(JXPoint offset);

  // Applies a radius and an offset to the layer and recomputes both
  // paddings, without storing them in shadowR and shadowOffset. Radius 0
  // zeroes the paddings and the layer's radius and offset.
  void setShadowRadius(double radius, JXPoint offset);

  // The room a shadow of `radius` and `offset` takes on each side.
  static _ZVPadding shadowPaddingByRadius(double radius, JXPoint offset);

  _ZVPadding shadowPadding() const { return m_shadowPadding; }
  // All zero while disableShadowLengthPadding is set; otherwise the room at
  // twice the radius.
  _ZVPadding shadowLengthPadding() const;
  bool disableShadowLengthPadding() const { return m_disableShadowLengthPadding; }
  void setDisableShadowLengthPadding(bool disable) { m_disableShadowLengthPadding = disable; }

  const LayerShadow& layerShadow() const { return m_layer; }

 private:
  void applyLayer();

  _ZVPadding m_shadowPadding;
  _ZVPadding m_shadowLengthPadding;
  double m_shadowR = 0;
  JXPoint m_shadowOffset;
  QColor m_shadowColor;
  bool m_shadowAvailable = false;
  bool m_disableShadowLengthPadding = false;
  LayerShadow m_layer;
  ZVLayerShadowEffect* m_effect = nullptr;  // owned by the widget
};
