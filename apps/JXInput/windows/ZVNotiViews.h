// The views of the in-app notices: a banner (title and subtitle on a
// background image; a click on it activates the notice), an alert (title,
// subtitle and up to two push buttons) and a growl-style notice (one text on
// a speech bubble). Each draws its background image with a soft shadow
// inside a margin (14 points left and right, 19 below, 9 above) and lays
// itself out in reSetView() after its texts and styling were set. Geometry
// is in the system's orientation (y up). Main thread only.
#pragma once

#include "ZVStrView.h"
#include "platform/draw/JXFonts.h"
#include "platform/draw/JXGeometry.h"

#include <QImage>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

class ZVNotiBaseView : public QWidget {
  Q_OBJECT

 public:
  // Told of a click: 0 the body, 1 the action button, 2 the other button.
  using ButtonClick = std::function<void(int index)>;

  const QImage& bgImg() const { return bgImg_; }
  // A null image is ignored.
  void setBgImg(const QImage& image);
  JXRect bgImgRec() const { return bgImgRec_; }
  void setDelegate(ButtonClick delegate) { delegate_ = std::move(delegate); }

  // Lays the view out after its texts and styling were set.
  virtual void reSetView() = 0;

  // The background's rectangle and the view's size for `image`.
  static JXRect backgroundRect(const QImage& image);
  static JXSize viewSize(const QImage& image);

 protected:
  ZVNotiBaseView(const QString& imageName, double shadowBlur, JXPoint shadowOffset, QWidget* parent);
  void applyBackgroundGeometry();
  // Background with its shadow; then the subclass draws its texts.
  void paintBackground(QPainter& painter);
  void paintEvent(QPaintEvent* event) override;
  void report(int index) {
    if (delegate_) delegate_(index);
  }

  QImage bgImg_;
  JXRect bgImgRec_;
  double shadowBlur_ = 14;
  JXPoint shadowOffset_{0, -5};
  ButtonClick delegate_;
};

class ZVNotiGrowView : public ZVNotiBaseView {
  Q_OBJECT

 public:
  explicit ZVNotiGrowView(QWidget* parent = nullptr);

  // The text setters ignore a null string (an empty one is kept).
  const QString& title() const { return title_; }
  void setTitle(const QString& title) {
    if (!title.isNull()) title_ = title;
  }
  const JXTextAttributes& textAttrDict() const { return textAttr_; }
  void setTextAttrDict(const JXTextAttributes& attrs) { textAttr_ = attrs; }
  JXPoint textPos() const { return textPos_; }
  void setTextPos(JXPoint pos) { textPos_ = pos; }
  bool textHidden() const { return textHidden_; }
  void setTextHidden(bool hidden) { textHidden_ = hidden; }
  ZVStrView* attrView() const { return attrView_; }

  void reSetView() override;

 private:
  bool textHidden_ = false;
  QString title_ = QStringLiteral("泽维输入法");
  JXTextAttributes textAttr_;
  JXPoint textPos_{16, 7};
  ZVStrView* attrView_ = nullptr;
};

// The title and subtitle of a banner or an alert.
class ZVNotiTextView : public ZVNotiBaseView {
  Q_OBJECT

 public:
  const QString& title() const { return title_; }
  void setTitle(const QString& title) {
    if (!title.isNull()) title_ = title;
  }
  const QString& subTitle() const { return subTitle_; }
  void setSubTitle(const QString& subTitle) {
    if (!subTitle.isNull()) subTitle_ = subTitle;
  }
  const JXTextAttributes& titleAttrDict() const { return titleAttr_; }
  void setTitleAttrDict(const JXTextAttributes& attrs) { titleAttr_ = attrs; }
  const JXTextAttributes& subTitleAttrDict() const { return subTitleAttr_; }
  void setSubTitleAttrDict(const JXTextAttributes& attrs) { subTitleAttr_ = attrs; }
  JXPoint titlePos() const { return titlePos_; }
  void setTitlePos(JXPoint pos) { titlePos_ = pos; }
  JXPoint subTitlePos() const { return subTitlePos_; }
  void setSubTitlePos(JXPoint pos) { subTitlePos_ = pos; }

  // `text` cut to its first `keep` characters plus "..." when it is wider
  // than `room` in `font` and has more than `keep` characters.
  static QString truncated(const QString& text, const QFont& font, double room, int keep);

 protected:
  ZVNotiTextView(const QString& imageName, JXPoint titlePos, JXPoint subTitlePos, QWidget* parent);

  QString title_;
  QString subTitle_;
  JXTextAttributes titleAttr_;
  JXTextAttributes subTitleAttr_;
  JXPoint titlePos_;
  JXPoint subTitlePos_;
};

class ZVNotiBannerView : public ZVNotiTextView {
  Q_OBJECT

 public:
  explicit ZVNotiBannerView(QWidget* parent = nullptr);
  ZVStrView* attrView() const { return attrView_; }
  void reSetView() override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  ZVStrView* attrView_ = nullptr;
};

class ZVNotiAlertView : public ZVNotiTextView {
  Q_OBJECT

 public:
  explicit ZVNotiAlertView(QWidget* parent = nullptr);

  const QString& actionButtonTitle() const { return actionTitle_; }
  void setActionButtonTitle(const QString& title) {
    if (!title.isNull()) actionTitle_ = title;
  }
  const QString& otherButtonTitle() const { return otherTitle_; }
  void setOtherButtonTitle(const QString& title) {
    if (!title.isNull()) otherTitle_ = title;
  }
  QPushButton* actionButton() const { return actionButton_; }
  QPushButton* otherButton() const { return otherButton_; }

  void reSetView() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeButtons();

  QString actionTitle_;
  QString otherTitle_ = QStringLiteral("关闭");
  QPushButton* actionButton_ = nullptr;
  QPushButton* otherButton_ = nullptr;
};
