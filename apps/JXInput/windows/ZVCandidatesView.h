// The input method's own candidate view drawn from a PC-style skin folder
// (a skin.ini and its pictures): the composition line with its caret, one
// page of numbered candidates, the page buttons (or drawn arrows), the
// skin's extra buttons, the cloud marks and the cloud animation, and a
// watermark on test builds. It reads the current composition straight from
// the engine through the commit layer and acts on the mouse through it.
// Its boxes come from ZVPCSkinLayoutBoxes. Nothing in the input method
// creates it; the developer test windows and the tests do. Main thread
// only.
#pragma once

#include "platform/draw/JXFonts.h"
#include "platform/draw/JXGeometry.h"
#include "ui/skin/ZVPCSkinBoxLayout.h"
#include "ui/skin/ZVSkinSetting.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class JXCanvas;
class QPainter;
class StatusToast;
class ZVBitmap;

// What the view reads from and sends to the input method core. The default
// (ZVCandidatesView::commitLayer()) calls the commit layer's functions and
// the current engine; tests put a fake in its place.
class ZVCandidatesViewSource {
 public:
  virtual ~ZVCandidatesViewSource() = default;
  virtual QString pinyinText() const = 0;
  virtual QStringList candidates() const = 0;
  virtual quint32 displayCursorLocation() const = 0;
  virtual quint32 selectedCandIndex() const = 0;
  // As the engine reports it (0 included).
  virtual quint32 candPageSize() const = 0;
  virtual bool fetchMoreCandidates() = 0;
  virtual bool urlMode() const = 0;
  virtual bool numMode() const = 0;
  virtual QString curSkinPath() const = 0;
  virtual void setCurSkinPath(const QString& path) = 0;
  virtual int curCompStyle() const = 0;
  // The debug text of a candidate; empty when it has none.
  virtual QString tipsForCand(int index) const = 0;
  // The hidden candidate-debug display.
  virtual bool debugDisplay() const = 0;
  virtual int32_t cloudCandidateStatus() const = 0;
  virtual void setPageDown(bool canPageDown) = 0;
  virtual void changeSelectedCand(int index) = 0;
  virtual void commitCurrentCand() = 0;
  virtual void pageUp() = 0;
  virtual void pageDown() = 0;
  // The font the user chose for the candidate window.
  virtual std::optional<QFont> preferedFont() const = 0;
  // The build: an internal or a preview test version, and its version.
  virtual bool isInternalTestVersion() const = 0;
  virtual bool isPreviewTestVersion() const = 0;
  virtual QString inputMethodVersion() const = 0;
};

class ZVCandidatesView : public QWidget {
 public:
  static constexpr int kMaxCells = 9;

  // Loads the current skin (checkCurrentSkin). `source`: not owned, the
  // commit layer's when null.
  explicit ZVCandidatesView(ZVCandidatesViewSource* source = nullptr, QWidget* parent = nullptr);
  ~ZVCandidatesView() override;

  static ZVCandidatesViewSource& commitLayer();

  // The engine's skin folder and composition style; the default skin
  // folder when that skin has no usable background picture.
  void checkCurrentSkin();
  void showSkinAtPath(const QString& folder, const _ZVSkinSetting& setting);
  void setSingleLineMode(bool single);
  // False when a skin other than the default one has no usable background.
  bool loadSkinResources();
  // Makes `font` the drawing font and rebuilds the zoomed skin.
  void overrideFont(const QFont& font);
  QFont defaultFont() const;
  std::optional<QFont> checkPreferedFont() const;

  // The page that holds the selection; whether there are candidates.
  bool updateCandidates();
  // Lays the view out and sizes it.
  void layoutEverything();
  void clearCache();

  quint32 candPageSize() const;
  // The composition with the character at the cursor highlighted.
  struct TextRun {
    QString text;
    bool highlighted = false;
  };
  std::vector<TextRun> pinyinDisplayText() const;

  // A picture of the skin folder: its "@2x.png" twin on a double-scale
  // screen, at the plain picture's size in points; through the
  // transparent colour when the scheme asks. Null for an empty name, a
  // name leaving the folder or a file that is no picture.
  QImage loadImageNamed(const QString& name) const;

  JXSize sizeOfButtonAtIndex(int index) const;
  JXSize sizeOfZoomedButtonAtIndex(int index) const;
  void initZoomedButtonSizesWithRatio(double ratio);

  JXPoint anchorPoint() const { return m_zoomedAnchorPoint; }
  void setAnchorPoint(JXPoint point) { m_anchorPoint = point; }

  // The mouse, in view coordinates (y up).
  void downAction(JXPoint point);
  void upAction(JXPoint point);
  void mouseEnteredCell(JXPoint point);
  void mouseExitedCell();
  // The toast of the debug tips; null until one was shown.
  static StatusToast* debugTipsToast();

  void startCloudAnimation();
  void stopCloudAnimation();
  void updateCloudAnimFrame();
  int cloudFrameIdx() const { return m_cloudFrameIdx; }

  // The methods nothing in the input method sends.
  void drawPreviewImage(QPainter& painter);
  void drawLayoutRects(QPainter& painter);
  void layoutAdjustByFont();
  void layoutPrintRects() {}

  // State, for the test windows and the tests.
  const QString& curSkinPath() const { return m_curSkinPath; }
  const _ZVSkinSetting& skinSetting() const { return *m_skinSetting; }
  int currentDisplayMode() const { return m_currentDisplayMode; }
  const ZVPCSkinBoxes& boxes() const { return *m_boxes; }
  quint32 startIndex() const { return m_startIndex; }
  quint32 curPageSize() const { return m_curPageSize; }
  bool canPageUp() const { return m_canPageUp; }
  bool canPageDown() const { return m_canPageDown; }
  JXRect cellRect(int i) const { return m_candRectArray.at(size_t(i)); }
  struct CloudMark {
    QImage image;
    JXRect rect;
    JXPoint point;
    double fraction = 1;
  };
  const std::optional<CloudMark>& cloudMark(int i) const { return m_cloudCandArray.at(size_t(i)); }
  JXRect cloudAnimFrameDrawRect() const { return m_cloudAnimFrameDrawRect; }
  const QImage& bgImage() const { return m_bgImage; }
  double realTextHeight() const { return m_realTextHeight; }
  const QFont& realFont() const { return m_realFont; }
  double caretX() const;
  const std::vector<JXRect>& trackingRects() const { return m_trackingRects; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  const ZVSkinSchemeH1& schemeOf(const ZVSkinSetting& setting) const;
  void loadFonts();
  void loadColors();
  void loadButtonImages();
  void initButtonSizesWithSkinScheme(const ZVSkinSchemeH1& scheme);
  void zoomEverything();
  QImage resourceImage(const QString& name) const;
  JXPoint viewPoint(const QPointF& qt) const;
  JXTextAttributes attributes(const QColor& color) const;
  void drawBackground(JXCanvas& canvas, const ZVSkinSchemeH1& scheme);
  void drawWatermark(JXCanvas& canvas);

  ZVCandidatesViewSource* m_source;

  std::array<JXSize, kZVSkinButtonSlots> m_btnSizes{}, m_zoomedBtnSizes{};
  std::array<JXRect, kMaxCells> m_candRectArray{};
  std::unique_ptr<ZVPCSkinBoxes> m_boxes;
  quint32 m_curPageSize = 0, m_startIndex = 0, m_selected = 0;
  bool m_canPageDown = false, m_canPageUp = false, m_isMouseUp = false;
  QString m_curSkinPath;
  std::unique_ptr<_ZVSkinSetting> m_skinSetting, m_zoomedSkinSetting;
  JXPoint m_anchorPoint, m_zoomedAnchorPoint;
  QString m_iniFontName;
  double m_iniFontSize = 0, m_iniTextHeight = 0;
  QFont m_iniFont;
  QColor m_pyColor, m_candColor, m_candFirstColor;
  QColor m_pageUpDownColor, m_pageUpDownDisabledColor, m_sepLineColor, m_secondSepLineColor;
  QImage m_bgImage, m_pageupActiveImage, m_pageupInactiveImage, m_pagedownActiveImage, m_pagedownInactiveImage,
      m_passportActiveImage, m_passportInactiveImage;
  JXSize m_bgImgActualSize, m_zoomedBgImgActualSize;
  unsigned int m_totalBtnCount = 0;
  std::array<QImage, kZVSkinButtonSlots> m_btnImages, m_zoomedBtnImages;
  QString m_realFontName;
  double m_realFontSize = 0, m_realTextHeight = 0;
  QFont m_realFont;
  double m_zoomRatio = 1;
  QImage m_zoomedBgImage, m_zoomedPageupActiveImage, m_zoomedPageupInactiveImage, m_zoomedPagedownActiveImage,
      m_zoomedPagedownInactiveImage, m_zoomedPassportActiveImage, m_zoomedPassportInactiveImage;
  std::array<std::optional<CloudMark>, 2> m_cloudCandArray;
  std::array<QImage, 10> m_cloudAnimFrame;
  JXRect m_cloudAnimFrameRect, m_cloudAnimFrameDrawRect;
  int m_cloudFrameIdx = -1;
  std::uint64_t m_cloudAnimTimer = 0;
  QImage m_cloudCornerFirstImage, m_cloudCornerImage, m_cloudFailedImage, m_cloudFailedSelectedImage;
  JXRect m_cloudCornerImageRect, m_cloudFailedImageRect;
  double m_cloudFailedImageAlpha = 63 / 255.0;
  int m_displayMode = 0, m_currentDisplayMode = 0;
  std::unique_ptr<ZVBitmap> pageUpTransBitmap, pageDownTransBitmap;
  // The cells of the last drawing, replaced at each drawing; the one the
  // pointer is in (-1: none).
  std::vector<JXRect> m_trackingRects;
  int m_enteredCell = -1;
};
