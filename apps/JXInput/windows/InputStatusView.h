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

  const QString& title() const { return m_title; }
  // Stores the text and places it: x 16, y = the view's height (whole
  // points) − the text's height − 7.
  void setTitle(const QString& title);
  // Where the title is drawn, before the icon's shift.
  JXPoint titlePoint() const { return m_titPoi; }
  // Where the title is drawn now: 40 points further right with an icon.
  JXPoint drawnTitlePoint() const;

  const QImage& iconImg() const { return m_iconImg; }
  void setIconImg(const QImage& icon) { m_iconImg = icon; }

  const QImage& bgImg() const { return m_bgImg; }
  JXRect imgRec() const { return m_imgRec; }
  const JXTextAttributes& titleAttributes() const { return m_titAttr; }

  // The size of `text` set on one line in `font`.
  static JXSize getTextVisibleSize(const QString& text, const QFont& font);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  JXTextAttributes m_titAttr;
  QFont m_titFont;
  QString m_title;
  JXPoint m_titPoi;
  QImage m_bgImg;
  JXRect m_imgRec;
  QImage m_iconImg;
  JXPoint m_iconPoi{14, 9};
};
