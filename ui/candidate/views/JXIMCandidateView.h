// The brand's candidate view: the composition line with its cursor bar on
// top, one row of numbered candidates below, and two page buttons, drawn in
// the built-in white look, the built-in black look or an installed JX skin
// (an skn file read through the skin-package reader). It lays itself out
// from the text it is given, reports the window size it needs and turns
// clicks into reports to its delegate.
//
// Every number is in points in the views' coordinates: origin at the bottom
// left, y upward. The window width and height are whole numbers. The view
// is fed by its subclass JXAdaptCandidatesView; on each update the order is
// setHotItemId, setCandidates, setComposeString, then getWindowSize (the
// composition line is placed from the height the candidate row gave).
//
// An installed skin's control tree (with every image's raw bytes) is read,
// its images decoded into the view's own copies, and released before
// loadSkin returns. The skin's geometry is held to the ranges of
// limits/JXSkinGeometryLimits.h and the window to its largest size. Main
// thread only.
#pragma once

#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXFonts.h"
#include "platform/draw/JXGeometry.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>

// Receives the clicks of a JXIMCandidateView; each operation is handed the
// rectangle that was hit. Every operation is optional (does nothing here).
class JXIMCandidateViewDelegate {
 public:
  virtual ~JXIMCandidateViewDelegate() = default;
  virtual void CandClk(const JXRect* rect) { (void)rect; }
  virtual void PageUpClk(const JXRect* rect) { (void)rect; }
  virtual void PageDownClk(const JXRect* rect) { (void)rect; }
};

class JXIMCandidateView : public QWidget {
 public:
  // The two built-in looks' identifiers; any other names an installed skin.
  static constexpr const char* kWhiteSkinID = "ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123456";
  static constexpr const char* kBlackSkinID = "ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457";
  // Looks (skinType).
  enum { kWhiteLook = 0, kBlackLook = 1, kInstalledSkin = 2 };

  struct Margins {
    double top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const Margins&) const = default;
  };
  // Where a skin image sits: an anchor of calculateRectWithAlign, the
  // offsets from it and the size.
  struct Position {
    int align = 0;
    double x = 0, y = 0, width = 0, height = 0;
  };
  struct Colour {
    double red = 0, green = 0, blue = 0;
    bool operator==(const Colour&) const = default;
  };

  explicit JXIMCandidateView(QWidget* parent = nullptr);
  ~JXIMCandidateView() override;
  JXIMCandidateView(const JXIMCandidateView&) = delete;
  JXIMCandidateView& operator=(const JXIMCandidateView&) = delete;

  // The path of the installed skin `skinID`: "Skin/<id>.skn" in the
  // per-user data folder; empty when the id is not one plain file name
  // (empty, ".", "..", or holding "/" or a zero character), which names no
  // installed skin.
  static QString installedSkinPath(const QString& skinID);
  // The rounded panel the white and black looks fill in a view of
  // `width` × `height`, in the view's coordinates (origin bottom left); the
  // rest of the view holds only its shadow. Corner radius 5.
  static QRectF defaultSkinPanel(double width, double height) { return {8, 13, width - 16, height - 14}; }

  // Chooses and loads the look for `skinID` (a null or the white id: the
  // white look; the black id: the black look; otherwise the installed skin
  // of that id, or the white look when there is none), then sets the
  // candidate font to `font` and the composition font to the same font
  // 2 points smaller.
  void controlWithSkin(const QString& skinID, bool singleUIMode, const QFont& font);
  // Applies the built-in look 0 (white) or 1 (black).
  void loadDefaultSkin(int look, bool singleUIMode);
  // Applies the installed skin in the skn file at `path` (always the
  // two-line layout). A file that cannot be read, or whose distinct image
  // streams claim more decoded pixels in their headers than a skin may
  // have (limits/JXSkinPackageLimits.h), leaves the view in the
  // installed-skin mode without images. Each stream is decoded once, and
  // the controls naming it share its pixels.
  void loadSkin(const QString& path);

  // How many images the last loadSkin decoded, and their pixels.
  struct SkinDecodes {
    int images = 0;
    int64_t pixels = 0;
  };
  static SkinDecodes lastSkinDecodesForTesting();

  // Lays out the composition line; in the two-line layout it may widen the
  // window.
  void setComposeString(const QString& text, quint32 cursorPos);
  // Builds the candidate labels and their frames and computes the window
  // size. `isValid`: the texts are candidates (numbered); `cloudStatus`
  // 1 to 4 puts a cloud mark at the second candidate.
  void setCandidates(const QStringList& candidates, bool isValid, int cloudStatus);
  // A notice drawn once beside the composition line (two-line layout).
  void setNotifyMessage(const QString& message);
  void setPageUpEnabled(bool pageUp, bool pageDown);
  void setHotItemId(int index) { m_hotItemId = index; }
  int getHotItemId() const { return m_hotItemId; }
  JXSize getWindowSize() const { return {double(m_width), double(m_height)}; }
  JXPoint getWindowOffset() const { return m_windowOffset; }

  // The rectangle of size (w, h) placed by one of nine anchors of the view
  // (0 top left, 1 middle left, 2 bottom left, 3 top centre, 4 centre,
  // 5 bottom centre, 6 top right, 7 middle right, 8 bottom right) with the
  // offsets x and y inward from it; whole-number arithmetic. Any other
  // anchor gives (0, 0, w, h).
  JXRect calculateRectWithAlign(int align, int x, int y, int h, int w) const;

  // Text attributes: `font` (the default font when null) in the colour.
  static JXTextAttributes getFont(const QFont* font, double red, double green, double blue, double alpha);
  // A new image of the same size filled with `color` through the image's
  // alpha; absent when the image is.
  static QImage newImageWithRes(const QImage& image, const QColor& color);

  // Draws the whole view (the installed skin or the built-in look).
  void drawRect(JXCanvas& canvas);
  // Draws the candidate row.
  void drawCandidateArea(JXCanvas& canvas);
  // The hit test of a press at `location` (views' coordinates): page up,
  // then page down, then the first candidate frame holding the point
  // (which becomes the highlighted one). Reports to the delegate; true
  // when something was hit.
  bool mouseDown(JXPoint location);

  void setJxCandiDelegate(JXIMCandidateViewDelegate* delegate) { m_jxCandiDelegate = delegate; }
  JXIMCandidateViewDelegate* jxCandiDelegate() const { return m_jxCandiDelegate; }

  // What the layout and the look hold, for the hosting window and tests.
  int skinType() const { return m_skinType; }
  bool singleUIMode() const { return m_singleUIMode; }
  bool isCandValid() const { return m_isCandValid; }
  int cloudStatus() const { return m_cloudStatus; }
  int minFrameWidth() const { return m_minFrameWidth; }
  int minFrameHeight() const { return m_minFrameHeight; }
  int stretchMode() const { return m_stretchMode; }
  const QStringList& candidates() const { return m_candidates; }
  const QList<JXRect>& candidateFrames() const { return m_candidateFrames; }
  const QString& composeString() const { return m_composeString; }
  JXRect composeFrame() const { return m_composeFrame; }
  JXRect cursorPos() const { return m_cursorPos; }
  const QString& notifyMessage() const { return m_notifyMessage; }
  bool pageUpEnabled() const { return m_pageUpEnabled; }
  bool pageDownEnabled() const { return m_pageDownEnabled; }
  JXRect pageUpBtnRect() const { return m_pageUpBtnRect; }
  JXRect pageDownBtnRect() const { return m_pageDownBtnRect; }
  const QFont& candFont() const { return m_candFont; }
  const QFont& compFont() const { return m_compFont; }
  Margins textOutMargin() const { return m_textOutMargin; }
  Margins backGroundMargin() const { return m_backGroundMargin; }
  Margins dividerLine() const { return m_dividerLine; }
  Colour cursorColor() const { return m_cursorColor; }
  Colour composeColor() const { return m_composeColor; }
  Colour normalCandColor() const { return m_normalCandColor; }
  Colour hotCandColor() const { return m_hotCandColor; }
  // The background image and its nine parts in row order from the top
  // (top left, top middle, top right, middle left, middle, middle right,
  // bottom left, bottom middle, bottom right); absent parts are null.
  const QImage& backgroundImage() const { return m_imageRef; }
  const std::array<QImage, 9>& backgroundParts() const { return m_imageBack; }
  const QImage& imageSplit() const { return m_imageSplit; }
  const QImage& imagePageUp() const { return m_imagePageUp; }
  const QImage& imagePageUpDisabled() const { return m_imagePageUpDisabled; }
  const QImage& imagePageDown() const { return m_imagePageDown; }
  const QImage& imagePageDownDisabled() const { return m_imagePageDownDisabled; }
  int normalImageCount() const { return m_normalImageCount; }
  const QImage& imageNormal(int i) const { return m_imageNormals.at(size_t(i)); }
  Position imageNormalPosition(int i) const { return m_imageNormalPositions.at(size_t(i)); }
  Position pageUpPosition() const { return m_pageUpPosition; }
  Position pageDownPosition() const { return m_pageDownPosition; }

 protected:
  // Sets the candidate font and the composition font (2 points smaller).
  void setCandidateFonts(const QFont& font);
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void initResource();
  void releaseResource();
  void drawCustomSkin(JXCanvas& canvas);
  void drawDefaultSkin(JXCanvas& canvas);
  void drawCursorAndComposition(JXCanvas& canvas);
  void drawNotice(JXCanvas& canvas);
  QFont notifyFont();

  std::array<QImage, 9> m_imageBack;
  QImage m_imageRef, m_imageSplit;
  QImage m_imagePageUp, m_imagePageDown, m_imagePageUpDisabled, m_imagePageDownDisabled;
  std::array<QImage, 10> m_imageNormals;
  int m_normalImageCount = 0;
  QFont m_compFont, m_candFont, m_notifyFont;
  bool m_hasNotifyFont = false;
  QString m_composeString;
  JXRect m_composeFrame;
  QStringList m_candidates;
  QList<JXRect> m_candidateFrames;
  QString m_notifyMessage;
  Margins m_textOutMargin, m_backGroundMargin, m_dividerLine;
  Position m_pageUpPosition, m_pageDownPosition;
  std::array<Position, 10> m_imageNormalPositions;
  Colour m_cursorColor, m_composeColor, m_normalCandColor, m_hotCandColor;
  Colour m_defaultSkinColor, m_defaultSkinDividerLineColor, m_defaultSkinPageBtnColor;
  int m_stretchMode = 0;
  JXPoint m_windowOffset;
  JXRect m_cursorPos;
  int m_hotItemId = 0;
  int m_width = 0, m_height = 0;
  int m_minFrameWidth = 0, m_minFrameHeight = 0;
  JXIMCandidateViewDelegate* m_jxCandiDelegate = nullptr;
  bool m_pageUpEnabled = false, m_pageDownEnabled = false;
  int m_cloudStatus = 0;
  bool m_singleUIMode = true, m_isCandValid = true;
  int m_skinType = kWhiteLook;
  JXRect m_pageUpBtnRect, m_pageDownBtnRect;
};
