// Text measuring behind one small interface. Views and the drawing toolbox
// measure through JXTextMeasurer::shared(): real fonts by default; layout
// tests install a JXFixedTextMeasurer, whose numbers are simple enough to
// check a layout formula exactly.
#pragma once

#include "JXFonts.h"
#include "JXGeometry.h"

#include <QString>

class JXTextMeasurer {
 public:
  virtual ~JXTextMeasurer() = default;

  // The size of `text` set on one line in `font`: its advance and the line
  // height (ascent plus descent).
  virtual JXSize sizeOfString(const QString& text, const QFont& font) const = 0;

  // The distance from the bottom of the line box up to the baseline.
  virtual double descent(const QFont& font) const = 0;

  // The height `text` takes when wrapped at `width` points.
  virtual double heightOfWrappedString(const QString& text, const QFont& font, double width) const = 0;

  // The measurer in use: the one installed by JXScopedTextMeasurer, else
  // the real fonts' (JXFontTextMeasurer).
  static const JXTextMeasurer& shared();
};

// The installed fonts' own metrics.
class JXFontTextMeasurer : public JXTextMeasurer {
 public:
  JXSize sizeOfString(const QString& text, const QFont& font) const override;
  double descent(const QFont& font) const override;
  double heightOfWrappedString(const QString& text, const QFont& font, double width) const override;
};

// Every UTF-16 unit advances `advancePerPoint` × the font's size; a line is
// `heightPerPoint` × the font's size high with `descentPerPoint` × the size
// below the baseline. An empty text is zero wide and one line high. Wrapping
// breaks anywhere: the line count is the text's width divided by `width`,
// rounded up.
class JXFixedTextMeasurer : public JXTextMeasurer {
 public:
  explicit JXFixedTextMeasurer(double advancePerPoint = 0.5, double heightPerPoint = 1.25,
                               double descentPerPoint = 0.25)
      : m_advance(advancePerPoint), m_height(heightPerPoint), m_descent(descentPerPoint) {}
  JXSize sizeOfString(const QString& text, const QFont& font) const override;
  double descent(const QFont& font) const override;
  double heightOfWrappedString(const QString& text, const QFont& font, double width) const override;

 private:
  double m_advance, m_height, m_descent;
};

// Installs `measurer` as JXTextMeasurer::shared() for the scope's life
// (main thread; scopes nest).
class JXScopedTextMeasurer {
 public:
  explicit JXScopedTextMeasurer(const JXTextMeasurer& measurer);
  ~JXScopedTextMeasurer();
  JXScopedTextMeasurer(const JXScopedTextMeasurer&) = delete;
  JXScopedTextMeasurer& operator=(const JXScopedTextMeasurer&) = delete;

 private:
  const JXTextMeasurer* m_previous;
};
