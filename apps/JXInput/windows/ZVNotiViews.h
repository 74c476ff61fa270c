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

  const QImage& bgImg() const { return m_bgImg; }
  // A null image is ignored.
  void setBgImg(const QImage& image);
  JXRect bgImgRec() const { return m_bgImgRec; }
  void setDelegate(ButtonClick delegate) { m_delegate = std::move(delegate); }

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
    if (m_delegate) m_delegate(index);
  }

  QImage m_bgImg;
  JXRect m_bgImgRec;
  double m_shadowBlur = 14;
  JXPoint m_shadowOffset{0, -5};
  ButtonClick m_delegate;
};

class ZVNotiGrowView : public ZVNotiBaseView {
  Q_OBJECT

 public:
  explicit ZVNotiGrowView(QWidget* parent = nullptr);

  // The text setters ignore a null string (an empty one is kept).
  const QString& title() const { return m_title; }
  void setTitle(const QString& title) {
    if (!title.isNull()) m_title = title;
  }
  const JXTextAttributes& textAttrDict() const { return m_textAttr; }
  void setTextAttrDict(const JXTextAttributes& attrs) { m_textAttr = attrs; }
  JXPoint textPos() const { return m_textPos; }
  void setTextPos(JXPoint pos) { m_textPos = pos; }
  bool textHidden() const { return m_textHidden; }
  void setTextHidden(bool hidden) { m_textHidden = hidden; }
  ZVStrView* attrView() const { return m_attrView; }

  void reSetView() override;

 private:
  bool m_textHidden = false;
  QString m_title = QStringLiteral("泽维输入法");
  JXTextAttributes m_textAttr;
  JXPoint m_textPos{16, 7};
  ZVStrView* m_attrView = nullptr;
};

// The title and subtitle of a banner or an alert.
class ZVNotiTextView : public ZVNotiBaseView {
  Q_OBJECT

 public:
  const QString& title() const { return m_title; }
  void setTitle(const QString& title) {
    if (!title.isNull()) m_title = title;
  }
  const QString& subTitle() const { return m_subTitle; }
  void setSubTitle(const QString& subTitle) {
    if (!subTitle.isNull()) m_subTitle = subTitle;
  }
  const JXTextAttributes& titleAttrDict() const { return m_titleAttr; }
  void setTitleAttrDict(const JXTextAttributes& attrs) { m_titleAttr = attrs; }
  const JXTextAttributes& subTitleAttrDict() const { return m_subTitleAttr; }
  void setSubTitleAttrDict(const JXTextAttributes& attrs) { m_subTitleAttr = attrs; }
  JXPoint titlePos() const { return m_titlePos; }
  void setTitlePos(JXPoint pos) { m_titlePos = pos; }
  JXPoint subTitlePos() const { return m_subTitlePos; }
  void setSubTitlePos(JXPoint pos) { m_subTitlePos = pos; }

  // `text` cut to its first `keep` characters plus "..." when it is wider
  // than `room` in `font` and has more than `keep` characters.
  static QString truncated(const QString& text, const QFont& font, double room, int keep);

 protected:
  ZVNotiTextView(const QString& imageName, JXPoint titlePos, JXPoint subTitlePos, QWidget* parent);

  QString m_title;
  QString m_subTitle;
  JXTextAttributes m_titleAttr;
  JXTextAttributes m_subTitleAttr;
  JXPoint m_titlePos;
  JXPoint m_subTitlePos;
};

class ZVNotiBannerView : public ZVNotiTextView {
  Q_OBJECT

 public:
  explicit ZVNotiBannerView(QWidget* parent = nullptr);
  ZVStrView* attrView() const { return m_attrView; }
  void reSetView() override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  ZVStrView* m_attrView = nullptr;
};

class ZVNotiAlertView : public ZVNotiTextView {
  Q_OBJECT

 public:
  explicit ZVNotiAlertView(QWidget* parent = nullptr);

  const QString& actionButtonTitle() const { return m_actionTitle; }
  void setActionButtonTitle(const QString& title) {
    if (!title.isNull()) m_actionTitle = title;
  }
  const QString& otherButtonTitle() const { return m_otherTitle; }
  void setOtherButtonTitle(const QString& title) {
    if (!title.isNull()) m_otherTitle = title;
  }
  QPushButton* actionButton() const { return m_actionButton; }
  QPushButton* otherButton() const { return m_otherButton; }

  void reSetView() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeButtons();

  QString m_actionTitle;
  QString m_otherTitle = QStringLiteral("关闭");
  QPushButton* m_actionButton = nullptr;
  QPushButton* m_otherButton = nullptr;
};
