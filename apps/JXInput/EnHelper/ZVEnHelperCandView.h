// One row of the English helper's full panel, 350 x 24 points: its number,
// the word in three coloured parts (phrase prefix, typed letters, rest) and
// the Chinese meaning as a link to the online dictionary's page for the
// word. Geometry is in the row's own y-up points; Qt paints it flipped once
// (JXCanvas). Main thread only.
#pragma once

#include "ZVEnHelperProtocols.h"
#include "platform/draw/JXGeometry.h"

#include <QFont>
#include <QPainterPath>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class ZVLinkButton;

class ZVEnHelperCandView : public QWidget {
 public:
  static constexpr double kWidth = 350;
  static constexpr double kHeight = 24;
  static constexpr int kMaxWordLength = 22;
  static constexpr double kMaxMeaningWidth = 160;

  // Measures a text in a font (width, line height); tests install a
  // fixed-advance measurer, nullptr restores the fonts' own metrics.
  using Measurer = std::function<JXSize(const QString& text, const QFont& font)>;
  static void setMeasurerForTesting(Measurer measurer);
  static JXSize getTextVisibleSize(const QString& text, const QFont& font);

  static QFont numberFont();
  static QFont wordFont();
  static QFont meaningFont();

  explicit ZVEnHelperCandView(QWidget* parent = nullptr);

  void setDataSource(ZVEnHelperDataSourceProtocol* dataSource) { m_dataSource = dataSource; }
  void setDelegate(ZVEnHelperDelegateProtocol* delegate) { m_delegate = delegate; }
  void setRowIndex(int index) { m_rowIndex = index; }
  int rowIndex() const { return m_rowIndex; }
  // The online dictionary's base address (empty: the meaning opens
  // nothing).
  void setDictionaryBase(const QString& base) { m_dictionaryBase = base; }
  // Shows `candidate`: texts and rectangles rebuilt, redrawn.
  void setPromptCandDic(const QVariantMap& candidate);

  // The texts and rectangles (y-up row points).
  const QString& numText() const { return m_num; }
  const QString& leftText() const { return m_left; }
  const QString& middleText() const { return m_middle; }
  const QString& restText() const { return m_rest; }
  JXRect numRect() const { return m_numRect; }
  JXRect leftRect() const { return m_leftRect; }
  JXRect middleRect() const { return m_middleRect; }
  JXRect rightRect() const { return m_rightRect; }
  JXRect enStrRect() const { return m_enStrRect; }
  JXRect chineseRect() const { return m_chineseRect; }
  ZVLinkButton* linkButton() const { return m_chBtn; }
  // Whether the row is drawn highlighted, and the highlight's outline
  // (y-up row points): round top corners on row 1 only.
  bool isHighlighted() const;
  QPainterPath highlightPath() const;

  // A click at `p` (y-up row points), as the widget's events deliver it.
  void clickedAt(JXPoint p);

  static const QColor kNumberColor, kLeftColor, kMiddleColor, kRestColor, kHighColor;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void updateAttributeString();
  void updateRect();

  ZVEnHelperDataSourceProtocol* m_dataSource = nullptr;
  ZVEnHelperDelegateProtocol* m_delegate = nullptr;
  QVariantMap m_candDic;
  bool m_hasCandDic = false;
  int m_rowIndex = 1;
  QString m_leftStr, m_middleStr;
  QString m_num, m_left, m_middle, m_rest, m_chinese;
  JXRect m_numRect, m_leftRect, m_middleRect, m_rightRect, m_enStrRect, m_chineseRect;
  QString m_dictionaryBase;
  ZVLinkButton* m_chBtn;
};

// The meaning link's address: the base address, "/", and the whole word
// as one percent-escaped path segment; empty without a base.
QString ZVEnMeaningAddress(const QString& base, const QString& word);
