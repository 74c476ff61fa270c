// A view that draws a main text and, optionally, a second text below it at
// an offset, and sizes itself to the two. The banner and growl notices draw
// their texts with it. Geometry is in the system's orientation (y up), the
// frame relative to the parent's bottom-left corner. Main thread only.
#pragma once

#include "platform/draw/JXFonts.h"
#include "platform/draw/JXGeometry.h"

#include <QString>
#include <QWidget>

#include <optional>

// A text with its font and colour.
struct ZVAttrString {
  QString text;
  JXTextAttributes attributes;
  friend bool operator==(const ZVAttrString& a, const ZVAttrString& b) {
    return a.text == b.text && a.attributes.font == b.attributes.font && a.attributes.color == b.attributes.color;
  }
};

// The size of `text` laid out in one line with `font` alone.
JXSize ZVTextVisibleSize(const QString& text, const QFont& font);

// Places `w` at `frame` (y up, relative to its parent's bottom-left corner).
void ZVSetFrameYUp(QWidget* w, const JXRect& frame);
// The frame of `w` in its parent, y up.
JXRect ZVFrameYUp(const QWidget* w);

class ZVStrView : public QWidget {
  Q_OBJECT

 public:
  explicit ZVStrView(QWidget* parent = nullptr);

  // Stores the texts and resizes the view: a view with a size keeps its x
  // and its top edge, a fresh one goes to (0, 0). Nothing happens when both
  // texts are those already held.
  void setAttrString(const ZVAttrString& main, const std::optional<ZVAttrString>& sub);
  // x moves the second text right of the main text's left edge (a negative
  // x moves the main text right instead); y is the gap between the lines.
  // Takes effect at the next setAttrString and drawing.
  void setSubOffset(JXPoint offset) { m_subOffset = offset; }
  JXPoint subOffset() const { return m_subOffset; }

  const ZVAttrString& attrString() const { return m_main; }
  const std::optional<ZVAttrString>& attrSubString() const { return m_sub; }

  // Where the two texts are drawn (their bottom-left corners, y up).
  JXPoint mainTextOrigin() const;
  JXPoint subTextOrigin() const;
  // How many times the texts changed (a repeated set changes nothing).
  int changeCount() const { return m_changes; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ZVAttrString m_main;
  std::optional<ZVAttrString> m_sub;
  JXPoint m_subOffset{0, 3};
  int m_changes = 0;
};
