// The content of the status toast: one line of text on the speech-bubble
// image "bubble" of the resources folder, with an optional icon at the left.
// The text is white "Lucida Grande" of 27 points; it starts 16 points from
// the left edge, or 56 with an icon (drawn at its natural size with its
// lower-left corner at (14, 9)). Geometry in the views' coordinates (bottom
// left, y up). Main thread only.
#pragma once

#include "platform/draw/JXFonts.h"
#include "platform/draw/JXGeometry.h"

#include <QImage>
#include <QString>
#include <QWidget>

class InputStatusView : public QWidget {
  Q_OBJECT

 public:
  // initWithFrame: a view of `size` with its resources (initRes).
  explicit InputStatusView(JXSize size, QWidget* parent = nullptr);

  // Font, colour, the default title, the bubble image and the icon point.
  void initRes();

  const QString& title() const { return title_; }
  // Stores the text and places it: x 16, y = the view's height (whole
  // points) − the text's height − 7.
  void setTitle(const QString& title);
  // Where the title is drawn, before the icon's shift.
  JXPoint titlePoint() const { return titPoi_; }
  // Where the title is drawn now: 40 points further right with an icon.
  JXPoint drawnTitlePoint() const;

  const QImage& iconImg() const { return iconImg_; }
  void setIconImg(const QImage& icon) { iconImg_ = icon; }

  const QImage& bgImg() const { return bgImg_; }
  JXRect imgRec() const { return imgRec_; }
  const JXTextAttributes& titleAttributes() const { return titAttr_; }

  // The size of `text` set on one line in `font`.
  static JXSize getTextVisibleSize(const QString& text, const QFont& font);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  JXTextAttributes titAttr_;
  QFont titFont_;
  QString title_;
  JXPoint titPoi_;
  QImage bgImg_;
  JXRect imgRec_;
  QImage iconImg_;
  JXPoint iconPoi_{14, 9};
};
