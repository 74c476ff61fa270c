/*
 * Keeps a line of text as runs of font and colour, and measures and draws it run by run. Edits cut
 * runs at unit indices and then merge neighbours, so no two adjacent runs share attributes after
 * setAttributes. Every size and draw goes through the shared text measurer, so the width and
 * heights match across calls.
 */
#include "ZVAttributedString.h"

#include "platform/draw/JXTextMeasurer.h"

#include <algorithm>

ZVAttributedString::ZVAttributedString(const QString& text, const JXTextAttributes& attributes) {
  // An empty text makes no run, so every stored run holds at least one unit and isEmpty() agrees
  // with length() == 0.
  if (!text.isEmpty()) m_runs.push_back({text, attributes});
}

QString ZVAttributedString::string() const {
  QString all;
  for (const ZVAttributedRun& run : m_runs) all += run.text;
  return all;
}

int ZVAttributedString::length() const {
  int n = 0;
  for (const ZVAttributedRun& run : m_runs) n += int(run.text.size());
  return n;
}

JXTextAttributes ZVAttributedString::attributesAtIndex(int index) const {
  if (m_runs.empty()) return {};
  int start = 0;
  for (const ZVAttributedRun& run : m_runs) {
    // Runs "ab" and "cde": index 3 passes the first run (3 < 2 fails), then 3 < 5 picks the
    // second. A negative index falls in the first run.
    if (index < start + int(run.text.size())) return run.attributes;
    start += int(run.text.size());
  }
  return m_runs.back().attributes;
}

void ZVAttributedString::setAttributes(int start, int length, const JXTextAttributes& attributes) {
  const int total = this->length();
  start = std::clamp(start, 0, total);
  // Clamped to the text: with total 5, start 3 and length 10, the range is [3, 5). A range of zero
  // length changes nothing.
  const int end = std::clamp(start + std::max(length, 0), start, total);
  if (start == end) return;
  std::vector<ZVAttributedRun> out;
  int at = 0;
  for (const ZVAttributedRun& run : m_runs) {
    const int runEnd = at + int(run.text.size());
    // Each run splits into at most three pieces: before, inside and after the range. Run "cde" at
    // 2 with the range [3, 4) gives "c", then "d" with the new attributes, then "e".
    const int cutA = std::clamp(start, at, runEnd), cutB = std::clamp(end, at, runEnd);
    if (cutA > at) out.push_back({run.text.mid(0, cutA - at), run.attributes});
    if (cutB > cutA) out.push_back({run.text.mid(cutA - at, cutB - cutA), attributes});
    if (runEnd > cutB) out.push_back({run.text.mid(cutB - at), run.attributes});
    at = runEnd;
  }
  m_runs = std::move(out);
  merge();
}

void ZVAttributedString::merge() {
  std::vector<ZVAttributedRun> out;
  for (ZVAttributedRun& run : m_runs) {
    // Only font and colour are compared, the same two fields run equality uses.
    if (!out.empty() && out.back().attributes.font == run.attributes.font &&
        out.back().attributes.color == run.attributes.color)
      out.back().text += run.text;
    else
      out.push_back(std::move(run));
  }
  m_runs = std::move(out);
}

// Cuts run by run without merging, since runs that were already distinct stay distinct.
ZVAttributedString ZVAttributedString::prefix(int length) const {
  ZVAttributedString out;
  int left = std::max(length, 0);
  for (const ZVAttributedRun& run : m_runs) {
    if (left <= 0) break;
    const int take = std::min(left, int(run.text.size()));
    out.m_runs.push_back({run.text.left(take), run.attributes});
    left -= take;
  }
  return out;
}

double ZVAttributedString::descent() const {
  const JXTextMeasurer& m = JXTextMeasurer::shared();
  double d = 0;
  for (const ZVAttributedRun& run : m_runs) d = std::max(d, m.descent(run.attributes.font));
  return d;
}

JXSize ZVAttributedString::size() const {
  const JXTextMeasurer& m = JXTextMeasurer::shared();
  double width = 0, ascent = 0, descent = 0;
  for (const ZVAttributedRun& run : m_runs) {
    const JXSize s = m.sizeOfString(run.text, run.attributes.font);
    const double d = m.descent(run.attributes.font);
    width += s.width;
    // A run's ascent is its height less its descent, so the line's height is the tallest ascent
    // plus the deepest descent, even when they come from different runs.
    ascent = std::max(ascent, s.height - d);
    descent = std::max(descent, d);
  }
  return {width, ascent + descent};
}

void ZVAttributedString::draw(JXCanvas& canvas, JXPoint origin) const {
  const JXTextMeasurer& m = JXTextMeasurer::shared();
  // The common baseline lies the deepest descent above the origin. Each run is placed its own
  // descent below it: with a line descent of 4 and a run descent of 3, that run is drawn at
  // origin.y + 1, so its baseline also lands at origin.y + 4.
  const double baseline = origin.y + descent();
  double x = origin.x;
  for (const ZVAttributedRun& run : m_runs) {
    canvas.drawText(run.text, {x, baseline - m.descent(run.attributes.font)}, run.attributes);
    x += m.sizeOfString(run.text, run.attributes.font).width;
  }
}
