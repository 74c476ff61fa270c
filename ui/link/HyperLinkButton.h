// Buttons drawn as web links: a blue title without a border, the pointing
// hand over them. HyperLinkButton opens its address when clicked (through
// the desktop's opener, never waited for) and underlines its title while
// the pointer is over it; an empty address opens nothing.
#pragma once

#include <QPushButton>
#include <QString>

class QAbstractButton;

namespace JXLinkStyle {

// Styles `button` as a link: no border, blue title (underlined when
// `underline`), the pointing-hand cursor, sized to fit its title.
void apply(QAbstractButton& button, bool underline);

}  // namespace JXLinkStyle

class HyperLinkButton : public QPushButton {
  Q_OBJECT

 public:
  explicit HyperLinkButton(const QString& title = {}, QWidget* parent = nullptr);

  void setTheURLString(const QString& url) { url_ = url; }
  const QString& theURLString() const { return url_; }

  // Re-styles the title, underlined or not.
  void updateButtonTitle(bool underline) { JXLinkStyle::apply(*this, underline); }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void openURL();

  QString url_;
};
