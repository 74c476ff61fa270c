// The small views of the preferences program's windows, besides the link
// button of the window layer: the two image buttons with normal, hover and
// pressed images, the text cell with an icon, the circular account photo
// and the label that reports clicks.
#pragma once

#include "ui/link/HyperLinkButton.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <functional>

// A flat button showing `photo1`, `photo2` while the pointer is over it and
// `photo3` while pressed. ZVStateButton keeps its normal image while it is
// disabled; HyperStateButton does not.
class HyperStateButton : public QPushButton {
  Q_OBJECT

 public:
  explicit HyperStateButton(QWidget* parent = nullptr);
  void setTheImage1(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed);
  const QPixmap& shownImage() const { return m_shown; }
  // What the pointer does (the widget's events call them).
  void pointerEntered();
  void pointerLeft();

 protected:
  virtual bool followsPointer() const { return true; }
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void show(const QPixmap& image);
  QPixmap m_photo1, m_photo2, m_photo3, m_shown;
};

class ZVStateButton : public HyperStateButton {
  Q_OBJECT

 public:
  using HyperStateButton::HyperStateButton;

 protected:
  bool followsPointer() const override { return isEnabled(); }
};

// A text cell with an icon: the image at the left, the title 28 points in.
class CustomCell {
 public:
  QPixmap image;
  QString subtitle;
  QString title;
  QFont font;

  static QRect imageRectForBounds(const QRect& bounds);
  // The title's rectangle for a title whose natural size is `natural`.
  static QRect titleRectForBounds(const QRect& bounds, const QSize& natural);
  QRect titleRectForBounds(const QRect& bounds) const;
  static QRect subtitleRectForBounds(const QRect& bounds, const QRect& titleRect, bool hasSubtitle);
  void draw(QPainter* painter, const QRect& bounds) const;
};

// Draws an item's decoration and display text as a CustomCell.
class CustomCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The account photo: "default_photo" in a 70-point circle under the
// "glass" frame. A click opens the account-centre page.
class ZVUserIconView : public QWidget {
  Q_OBJECT

 public:
  explicit ZVUserIconView(QWidget* parent = nullptr);
  void setPhoto(const QPixmap& photo);  // a null pixmap shows "default_photo"
  // The address a click opens: the account-centre page of the product
  // site; empty when the site is not configured.
  static QString accountPageAddress();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPixmap m_photo, m_glass;
};

// A label that reports clicks to its delegate instead of handling them.
class ClickableTextField : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;
  std::function<void(ClickableTextField*)> clickOnLabel;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};
