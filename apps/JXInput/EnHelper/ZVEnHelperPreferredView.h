// The English helper's compact form: a 260 x 32 strip at the caret showing
// the first candidate word (typed letters in their own colour), an arrow
// that asks for the full panel, and a cloud image while cloud words are
// shown. Geometry is in the strip's own y-up points; Qt paints it flipped
// once, through JXCanvas. Main thread only.
#pragma once

#include "ZVEnHelperProtocols.h"
#include "platform/draw/JXGeometry.h"

#include <QImage>
#include <QWidget>

// The three coloured parts of a word: the phrase prefix, the typed
// letters and the rest.
struct ZVEnWordParts {
  QString left, middle, rest;
  friend bool operator==(const ZVEnWordParts&, const ZVEnWordParts&) = default;
};

// Splits `word`, cut at 22 characters + "...", into the prefix `leftStr`,
// the typed letters `middleStr` when they follow exactly, and the rest.
ZVEnWordParts ZVEnSplitWord(const QString& word, const QString& leftStr, const QString& middleStr);

class ZVEnHelperPreferredView : public QWidget {
 public:
  static constexpr double kWidth = 260;
  static constexpr double kHeight = 32;

  explicit ZVEnHelperPreferredView(QWidget* parent = nullptr);

  void setDataSource(ZVEnHelperDataSourceProtocol* dataSource) { m_dataSource = dataSource; }
  void setDelegate(ZVEnHelperUIDelegateProtocal* delegate) { m_delegate = delegate; }

  // Follows the data source: highlighted while a candidate is selected,
  // the cloud image only with cloud words, the first word's parts.
  void updateView();
  void setActiveState(bool active) { m_isActiveState = active; }

  bool isActiveState() const { return m_isActiveState; }
  bool isCloudShown() const { return m_cloudShown; }
  const ZVEnWordParts& parts() const { return m_parts; }
  // The arrow's and the word parts' rectangles (y-up strip points).
  JXRect arrowRect() const;
  JXRect leftRect() const { return m_leftRect; }
  JXRect middleRect() const { return m_middleRect; }
  JXRect rightRect() const { return m_rightRect; }

  // The pointer, as the widget's events deliver it (public for tests).
  void pointerEntered();
  void clickedAt(JXPoint p);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void updateCandText();

  ZVEnHelperDataSourceProtocol* m_dataSource = nullptr;
  ZVEnHelperUIDelegateProtocal* m_delegate = nullptr;
  QImage m_normalBg, m_normalCloud, m_activeCloud, m_normalBtn, m_activeBtn;
  bool m_isActiveState = false;
  bool m_cloudShown = false;
  ZVEnWordParts m_parts;
  JXRect m_leftRect, m_middleRect, m_rightRect;
};
