// The content view of the mode-state popup: shows the badge image. While a
// badge shows, the view is layer-backed and its layer's contents are the
// badge, so the popup's animations (fades, and any of the numbered groups)
// run on it; otherwise it fills its bounds with the image as a pattern.
// Main thread only.
#pragma once

#include <QImage>
#include <QWidget>

class JXAnimLayer;

class ZVInputHummingView : public QWidget {
  Q_OBJECT

 public:
  explicit ZVInputHummingView(QWidget* parent = nullptr);

  const QImage& bgImage() const { return m_bgImage; }
  void setBgImage(const QImage& image);

  // The view's own opacity, 0 to 1, on top of its window's.
  double alphaValue() const { return m_alpha; }
  void setAlphaValue(double alpha);

  // Layer-backed: drawn through its layer (made on first use).
  bool wantsLayer() const { return m_wantsLayer; }
  void setWantsLayer(bool wants);
  JXAnimLayer* layer();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_bgImage;
  double m_alpha = 1;
  bool m_wantsLayer = false;
};
