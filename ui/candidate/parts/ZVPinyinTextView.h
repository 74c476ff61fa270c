// The composition line of the skinned candidate views: the composition text
// in one style and the text cursor as a thin vertical line. The skin layout
// engines set its font and colour, pull text and cursor from the data
// source (updatePinyinText, updateCursorLocation), ask layoutRect for the
// size the text needs and place it. Main thread only.
#pragma once

#include "ZVAttributedString.h"
#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXGeometry.h"
#include "ui/candidate/protocols/ZVCandidateDataSourceProtocol.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

class ZVPinyinTextView : public QWidget {
 public:
  explicit ZVPinyinTextView(QWidget* parent = nullptr);

  const QString& str() const { return m_str; }
  // Each setter rebuilds the attributed text at once.
  void setText(const QString& text);
  void setFont(const QFont& font);
  void setTextColor(const QColor& color);
  std::optional<QFont> font() const { return m_font; }
  std::optional<QColor> textColor() const { return m_color; }

  // The text with its attributes; nullopt without text.
  const std::optional<ZVAttributedString>& attrStr() const { return m_attrStr; }
  void updateAttributeString();

  // The size the text needs, at (0, 0): the text's width + 4 and its
  // height; without text 0 wide and the font's point size high (0 without
  // a font).
  JXRect layoutRect();

  int cursorLocation() const { return m_cursorLocation; }
  void setCursorLocation(int location) { m_cursorLocation = location; }

  // Not owned; must outlive the view (or be replaced first).
  void setDataSource(ZVCandidateDataSourceProtocol* dataSource) { m_dataSource = dataSource; }
  ZVCandidateDataSourceProtocol* dataSource() const { return m_dataSource; }
  void updatePinyinText();
  void updateCursorLocation();

  // The x of the cursor line: the whole width of the text before the
  // cursor (a location beyond the text counts as its end) + 0.5.
  double cursorLineX() const;
  // Draws the text into the bounds and the cursor line over the full
  // height, in the text colour (black without one).
  void drawRect(JXCanvas& canvas) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  JXTextAttributes attributes() const;

  QString m_str;
  std::optional<QFont> m_font;
  std::optional<QColor> m_color;
  std::optional<ZVAttributedString> m_attrStr;
  JXRect m_layoutRect;
  int m_cursorLocation = 0;
  ZVCandidateDataSourceProtocol* m_dataSource = nullptr;
};
