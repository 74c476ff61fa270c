// A button drawn as a blue link that opens its address with the desktop's
// opener; its title is underlined while the pointer is over it. Shared by
// the About windows of the input method and of the preferences program.
#pragma once

#include <QPushButton>

#include <functional>

class HyperLinkButton : public QPushButton {
  Q_OBJECT
  // Set from a window's layout: the address the button opens.
  Q_PROPERTY(QString urlstring READ theURLString WRITE setTheURLString)

 public:
  // The address starts as the product's home page (the named address
  // "homePage"; empty, so nothing opens, until it is set).
  explicit HyperLinkButton(const QString& title = QString(), QWidget* parent = nullptr);

  QString theURLString() const { return url_; }
  void setTheURLString(const QString& url) { url_ = url; }
  void openURL();
  void updateButtonTitle(bool underline);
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
