// A borderless button shown by three images: normal, pressed (while held
// down) and disabled; the pointing hand over it. The full panel's page
// buttons. Main thread only.
#pragma once

#include <QAbstractButton>
#include <QImage>

class ZVStateBtn : public QAbstractButton {
 public:
  explicit ZVStateBtn(QWidget* parent = nullptr);

  void setImageCom(const QImage& com, const QImage& active, const QImage& noable);
  // Shows the normal image when enabled, the disabled one when not.
  void setEnabled(bool enabled);

  // The image drawn now.
  const QImage& currentImage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_comImg, m_activeImg, m_noableImg;
};
