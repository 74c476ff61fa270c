// Buttons drawn as web links: a title without a border, the pointing hand
// over them, the title underlined while the pointer is over it (its colour
// stays). They open their address through the desktop's opener, never
// waited for, so the caller's loop keeps running; an empty address opens
// nothing.
//
// JXLinkButton holds what the two kinds share: the address, the hover
// underline and the "eye box" (the bounds, or a 20 × 20 square centred on
// the pointer while it is inside). HyperLinkButton is a blue link opened by
// a click; ZVLinkButton draws a grey, right-aligned title cut at its end
// and opens on every mouse-up.
#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <functional>

class QAbstractButton;
class QMouseEvent;

namespace JXLinkStyle {

// Styles `button` as a link: no border, blue title (underlined when
// `underline`), the pointing-hand cursor, sized to fit its title.
void apply(QAbstractButton& button, bool underline);
// The same with the title in `color`.
void apply(QAbstractButton& button, bool underline, const QColor& color);

// Opens `url` through the opener (the desktop's by default, not waited
// for); an empty address opens nothing.
void open(const QString& url);
// The opener in place of the desktop's: tests record what would be opened
// (null restores the desktop's opener).
std::function<void(const QString&)>& opener();
void setOpenerForTesting(std::function<void(const QString&)> opener);

}  // namespace JXLinkStyle

class JXLinkButton : public QPushButton {
  Q_OBJECT
  // A layout's "urlstring" attribute sets the address.
  Q_PROPERTY(QString urlstring READ theURLString WRITE setTheURLString)

 public:
  explicit JXLinkButton(const QString& title = {}, QWidget* parent = nullptr);

  void setTheURLString(const QString& url) { m_url = url; }
  const QString& theURLString() const { return m_url; }
  // Kept for the layouts that set them; nothing reads them.
  void setLanguageCodeString(const QString& code) { m_languageCode = code; }
  const QString& languageCodeString() const { return m_languageCode; }
  void setRegionString(const QString& region) { m_region = region; }
  const QString& regionString() const { return m_region; }

  // The hover tracking box, in the button's coordinates.
  QRect eyeBox() const { return m_hovered ? m_eyeBox : rect(); }
  bool isHovered() const { return m_hovered; }

  // Re-styles the title, underlined or not.
  virtual void updateButtonTitle(bool underline) = 0;

  // Opens the address when it is a web link (http or https); any other
  // address, which a layout may carry, opens nothing.
  void openURL();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void followPointer(QPointF at);

  QString m_url;
  QString m_languageCode;
  QString m_region;
  QRect m_eyeBox;
  bool m_hovered = false;
};

class HyperLinkButton : public JXLinkButton {
  Q_OBJECT

 public:
  explicit HyperLinkButton(const QString& title = {}, QWidget* parent = nullptr);
  void updateButtonTitle(bool underline) override { JXLinkStyle::apply(*this, underline); }
  bool isUnderlined() const { return font().underline(); }
};

class ZVLinkButton : public JXLinkButton {
  Q_OBJECT

 public:
  // Told of every mouse-up, after the address was opened.
  using MouseUpDelegate = std::function<void(QMouseEvent* event)>;

  explicit ZVLinkButton(const QString& title = {}, QWidget* parent = nullptr);

  // The title's colour (grey), its hover colour (kept, not drawn) and font
  // (the system font at 12 points).
  const QColor& comColor() const { return m_comColor; }
  void setComColor(const QColor& color);
  const QColor& highColor() const { return m_highColor; }
  void setHighColor(const QColor& color) { m_highColor = color; }
  const QFont& comFont() const { return m_comFont; }
  void setComFont(const QFont& font);
  void setDelegate(MouseUpDelegate delegate) { m_delegate = std::move(delegate); }

  void updateButtonTitle(bool underline) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_comColor = Qt::gray;
  QColor m_highColor;
  QFont m_comFont;
  bool m_underline = false;
  MouseUpDelegate m_delegate;
};
