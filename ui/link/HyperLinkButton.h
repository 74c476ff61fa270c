// Buttons drawn as web links: a blue title without a border, the pointing
// hand over them. HyperLinkButton opens its address when clicked (through
// the desktop's opener, never waited for) and underlines its title while
// the pointer is over it; an empty address opens nothing. Shared by the
// About windows of the input method and of the preferences program and by
// the uninstaller.
#pragma once

#include <QPushButton>
#include <QString>

#include <functional>

class QAbstractButton;

namespace JXLinkStyle {

// Styles `button` as a link: no border, blue title (underlined when
// `underline`), the pointing-hand cursor, sized to fit its title.
void apply(QAbstractButton& button, bool underline);

}  // namespace JXLinkStyle

class HyperLinkButton : public QPushButton {
  Q_OBJECT
  // Set from a window's layout: the address the button opens.
  Q_PROPERTY(QString urlstring READ theURLString WRITE setTheURLString)

 public:
  // The address starts as the product's home page (the named address
  // "homePage"; empty, so nothing opens, until it is set).
  explicit HyperLinkButton(const QString& title = {}, QWidget* parent = nullptr);

  QString theURLString() const { return url_; }
  void setTheURLString(const QString& url) { url_ = url; }
  void openURL();

  // Re-styles the title, underlined or not.
  void updateButtonTitle(bool underline) { JXLinkStyle::apply(*this, underline); }
  bool isUnderlined() const { return font().underline(); }

  // Opens an address; an empty address opens nothing. Tests replace the
  // opener (the desktop's opener by default).
  static void openUrlWithUrlString(const QString& url);
  static std::function<void(const QString&)>& opener();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString url_;
};
