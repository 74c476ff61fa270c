/*
 * Picks the active text measurer through a global pointer, which JXScopedTextMeasurer sets and
 * restores in nested order. Without an installed measurer, it falls back to a static font-metrics
 * measurer. The fixed measurer scales per-point constants by the font's size.
 */
#include "JXTextMeasurer.h"

#include <QFontMetricsF>

#include <cmath>

namespace {
const JXTextMeasurer* g_installed = nullptr;
}

const JXTextMeasurer& JXTextMeasurer::shared() {
  static const JXFontTextMeasurer real;
  return g_installed != nullptr ? *g_installed : real;
}

JXSize JXFontTextMeasurer::sizeOfString(const QString& text, const QFont& font) const {
  QFontMetricsF metrics(font);
  return {metrics.horizontalAdvance(text), metrics.height()};
}

double JXFontTextMeasurer::descent(const QFont& font) const { return QFontMetricsF(font).descent(); }

double JXFontTextMeasurer::heightOfWrappedString(const QString& text, const QFont& font, double width) const {
  QFontMetricsF metrics(font);
  // The box's height is effectively unbounded so it grows with the wrapped lines. A negative width
  // is clamped to 0.
  QRectF box = metrics.boundingRect(QRectF(0, 0, std::max(width, 0.0), 1e9), Qt::TextWordWrap, text);
  return box.height();
}

JXSize JXFixedTextMeasurer::sizeOfString(const QString& text, const QFont& font) const {
  double size = JXFontSize(font);
  // With the defaults and a 12-point font, "abc" is 3 × 0.5 × 12 = 18 wide and 15 high.
  return {text.size() * m_advance * size, m_height * size};
}

double JXFixedTextMeasurer::descent(const QFont& font) const { return m_descent * JXFontSize(font); }

double JXFixedTextMeasurer::heightOfWrappedString(const QString& text, const QFont& font, double width) const {
  JXSize one = sizeOfString(text, font);
  // A width of 5 wrapped at 2 gives ceil(2.5) = 3 lines. An empty text, or a width of zero or
  // less, gives one line.
  double lines = width > 0 ? std::max(1.0, std::ceil(one.width / width)) : 1.0;
  return lines * one.height;
}

JXScopedTextMeasurer::JXScopedTextMeasurer(const JXTextMeasurer& measurer) : m_previous(g_installed) {
  g_installed = &measurer;
}

JXScopedTextMeasurer::~JXScopedTextMeasurer() { g_installed = m_previous; }
