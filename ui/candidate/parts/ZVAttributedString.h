// A line of text in runs of attributes (font and colour), as the candidate
// rows and the composition line draw it. Measured through
// JXTextMeasurer::shared() and drawn through JXCanvas. A plain value.
#pragma once

#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXFonts.h"
#include "platform/draw/JXGeometry.h"

#include <QString>

#include <vector>

struct ZVAttributedRun {
  QString text;
  JXTextAttributes attributes;
  bool operator==(const ZVAttributedRun& o) const {
    return text == o.text && attributes.font == o.attributes.font && attributes.color == o.attributes.color;
  }
};

class ZVAttributedString {
 public:
  ZVAttributedString() = default;
  ZVAttributedString(const QString& text, const JXTextAttributes& attributes);

  // The whole text.
  QString string() const;
  int length() const;
  bool isEmpty() const { return m_runs.empty(); }
  const std::vector<ZVAttributedRun>& runs() const { return m_runs; }
  // The attributes of the unit at `index` (of the last run beyond the end;
  // default attributes when empty).
  JXTextAttributes attributesAtIndex(int index) const;

  // Gives the units [start, start + length) the attributes (cut to the
  // text); neighbouring runs with equal attributes merge.
  void setAttributes(int start, int length, const JXTextAttributes& attributes);
  // The first `length` units (cut to the text).
  ZVAttributedString prefix(int length) const;

  // On one line: the runs' advances added, and the tallest ascent plus the
  // deepest descent of the runs.
  JXSize size() const;
  // The distance from the line's bottom up to its baseline.
  double descent() const;
  // Draws the line with the bottom-left of its box at `origin`; every run
  // sits on one baseline.
  void draw(JXCanvas& canvas, JXPoint origin) const;

  bool operator==(const ZVAttributedString&) const = default;

 private:
  void merge();
  std::vector<ZVAttributedRun> m_runs;
};
