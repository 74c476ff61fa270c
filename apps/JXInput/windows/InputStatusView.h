// The content of the status toast: text on the speech-bubble image
// "bubble" of the resources folder, with an optional icon at the left. The
// text is white "Lucida Grande" of 27 points; it starts 16 points from the
// left edge, or 56 with an icon (drawn at its natural size with its
// lower-left corner at (14, 9)), and keeps 16 points clear of the right
// edge: a text too long for the view's width is wrapped onto further lines
// below the first, as many as the view's height holds (linesHeld). In a
// view larger than the bubble, the bubble is stretched between its corners
// and its tail. Geometry in the views' coordinates (bottom left, y up).
// Main thread only.
#pragma once

#include "platform/draw/JXFonts.h"
#include "platform/draw/JXGeometry.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

class JXCanvas;

class InputStatusView : public QWidget {
  Q_OBJECT

 public:
  // initWithFrame: a view of `size` with its resources (initRes). That
  // size is its natural size, the one that shows one line.
  explicit InputStatusView(JXSize size, QWidget* parent = nullptr);

  // Font, colour, the default title, the bubble image and the icon point.
  void initRes();

  const QString& title() const { return m_title; }
  // Stores the text, breaks it into the lines the view's width holds (as
  // many as its height holds, linesHeld) and places the first: x 16, y =
  // the view's height (whole points) − the line's height − 7; each further
  // line lies one line's height below.
  void setTitle(const QString& title);
  // The title's lines as drawn (one when it fits the view's width).
  const QStringList& titleLines() const { return m_lines; }
  // Where the title's first line is drawn, before the icon's shift.
  JXPoint titlePoint() const { return m_titPoi; }
  // Where the first line is drawn now: 40 points further right with an
  // icon.
  JXPoint drawnTitlePoint() const;

  const QImage& iconImg() const { return m_iconImg; }
  // The icon; the title is broken again for the room it leaves.
  void setIconImg(const QImage& icon);

  // The size a view needs to show `title` whole, with an icon or not: the
  // natural size when the title fits on one line there; else as wide as
  // one line needs, and, past `most`'s width, that wide with the title
  // wrapped onto as many lines as it takes, up to `most`'s height (the
  // lines that still do not fit are left out, the last shown ending in
  // "…"); as high as those lines need whole (heightHolding: the natural
  // height for one line unless the font's lines are taller). Never smaller
  // than the natural size.
  JXSize sizeToFit(const QString& title, bool withIcon, JXSize most) const;

  // The title's font in place of the default one, the title broken again.
  void setTitleFontForTesting(const QFont& font);

  const QImage& bgImg() const { return m_bgImg; }
  JXRect imgRec() const { return m_imgRec; }
  const JXTextAttributes& titleAttributes() const { return m_titAttr; }

  // The size of `text` set on one line in `font`.
  static JXSize getTextVisibleSize(const QString& text, const QFont& font);

  // Room kept between the title and the view's right edge.
  static constexpr double kTitleRightMargin = 16;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The title's left edge in the view, with an icon or without.
  static double titleX(bool withIcon) { return withIcon ? 56 : 16; }
  // The room above the title's first line.
  static constexpr double kTitleTopGap = 7;
  // The height that holds one line: the natural height, or a line's height
  // and the room above it where those are taller.
  double oneLineHeight(double lineHeight) const;
  // The one count of the title's lines, for setTitle and sizeToFit alike:
  // the lines `lineHeight` high a view `height` high holds, one at least:
  // one in oneLineHeight, and one more in each further line's height.
  qsizetype linesHeld(double height, double lineHeight) const;
  // The height that holds `lines` lines `lineHeight` high: linesHeld's
  // inverse, in whole points.
  double heightHolding(qsizetype lines, double lineHeight) const;
  // `text` broken into lines of at most `width` points, at most
  // `maxLines` of them (the last elided when more were needed).
  QStringList wrap(const QString& text, double width, qsizetype maxLines) const;
  void drawBubble(JXCanvas& canvas) const;

  JXSize m_naturalSize;
  JXTextAttributes m_titAttr;
  QFont m_titFont;
  QString m_title;
  QStringList m_lines;
  JXPoint m_titPoi;
  QImage m_bgImg;
  JXRect m_imgRec;
  QImage m_iconImg;
  JXPoint m_iconPoi{14, 9};
};
