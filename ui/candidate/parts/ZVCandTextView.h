// The candidate rows of the skinned candidate views: one page of candidates
// as a single horizontal line of numbered rows ("1.候选"), each row a child
// view (ZVTextLayer), with the cloud state on the first two rows (an
// animation while a cloud request runs, a corner mark for a cloud result, a
// faded mark for a failed request) and a fetch-more mark on the emoji and
// the contact candidates. It pulls everything from a candidate data
// source, computes the row rectangles itself and reports paging, clicks and
// deletions to its delegate.
//
// The layout engines call updateCandidates, then
// currentPageCandidatesCount and, when it is above 0, candiLayout, and
// place the view from the returned rectangle and shadowPadding (or margin).
// Every rectangle is in the view's own views' coordinates (origin at the
// bottom left, y upward). A page shows at most 9 rows; a larger page shows
// its first 9. The corner marks stand up to 2 points above the rows; a view
// clips its children, so without a shadow's top padding a host gives the
// view that room above the returned rectangle.
//
// The mouse: a click on a row chooses it, a removable row rises under the
// pointer and may be dragged out of the candidate window to delete it
// (through ZVCandDragSession), and the fetch-more mark opens a tip on hover
// or on click. Main thread only; the data source is asked synchronously.
#pragma once

#include "ZVLayerWidget.h"
#include "ZVPadding.h"
#include "ZVShadowView.h"
#include "ZVTextLayer.h"
#include "platform/draw/JXCanvas.h"
#include "ui/candidate/protocols/ZVCandidateDataSourceProtocol.h"
#include "ui/candidate/protocols/ZVCandidateDelegateProtocol.h"

#include <QImage>
#include <QList>
#include <QPointer>

#include <array>
#include <optional>

class ZVContentLayer;

class ZVCandTextView : public ZVShadowView, public ZVLayerHost {
 public:
  static constexpr int kMaxRows = 9;
  // Rows move to their new places in this many seconds after a layout, and
  // in the default time otherwise (hovering).
  static constexpr double kLayoutMoveDuration = 0.07;
  static constexpr double kDefaultMoveDuration = 0.25;
  // The key of the cloud animation on the cloud layer.
  static constexpr const char* kCloudAnimationKey = "cloud";
  // The private drag type; its data is the dragged row's image as PNG.
  static constexpr const char* kDraggedType = "zvDraggedTypeCandidate";
  // Cloud states of the data source.
  enum CloudStatus {
    kCloudNone = 0,
    kCloudRequesting = 10,
    kCloudFirstOnly = 21,
    kCloudSecond = 22,
    kCloudFirstAndSecond = 23,
    kCloudNothing = 30
  };

  // A cloud mark on row 0 or 1.
  struct CloudMark {
    QImage image;
    JXPoint point;          // the mark's bottom-left corner
    double fraction = 1.0;  // its opacity
    int idx = 0;            // the row
  };

  explicit ZVCandTextView(QWidget* parent = nullptr);
  ~ZVCandTextView() override;

  // Neither is owned; each must outlive the view (or be replaced first).
  void setDataSource(ZVCandidateDataSourceProtocol* dataSource) { m_dataSource = dataSource; }
  void setDelegate(ZVCandidateDelegateProtocol* delegate) { m_delegate = delegate; }
  ZVCandidateDataSourceProtocol* dataSource() const { return m_dataSource; }
  ZVCandidateDelegateProtocol* delegate() const { return m_delegate; }

  // Text styles of the ordinary and of the highlighted row.
  const JXTextAttributes& candsAttr() const { return m_candsAttr; }
  const JXTextAttributes& onSelectedCandsAttr() const { return m_onSelectedCandsAttr; }
  void setCandsAttr(const JXTextAttributes& attributes) { m_candsAttr = attributes; }
  void setOnSelectedCandsAttr(const JXTextAttributes& attributes) { m_onSelectedCandsAttr = attributes; }
  // Sets the font of both styles.
  void setFont(const QFont& font);
  // The ordinary font at another size, through setFont.
  void setFontSize(double size);
  double fontSize() const;
  QColor candiColor() const { return m_candsAttr.color; }
  QColor selectedCandiColor() const { return m_onSelectedCandsAttr.color; }
  // Set one colour, reload the mark images and show rows and cloud again.
  void setCandiColor(const QColor& color);
  void setSelectedCandiColor(const QColor& color);
  // Sets both colours and reloads the mark images (no redisplay).
  void setCandiColor(const QColor& color, const QColor& selectedColor);
  // Takes both styles whole, then reloads the mark images.
  void setCandiStyle(const JXTextAttributes& style, const JXTextAttributes& hotStyle);
  // Stops the cloud animation and reloads every mark image, tinted in the
  // current colours.
  void updateCloudImages();

  // Computes the page that holds the selection and reports the paging
  // flags to the delegate; true when the list is not empty.
  bool updateCandidates();
  int currentPageCandidatesCount() const { return m_curPageSize; }
  // Lays the page out, shows it and returns the rectangle it takes (empty
  // for an empty page).
  JXRect candiLayout();
  void showCandidates();
  void showCloud();
  // Shows the fetch-more marks, mark `highlighted` (0 emoji, 1 contact, -1
  // neither) in the highlighted colour.
  void showMarksHighlightIdx(int highlighted);

  _ZVPadding margin() const { return m_margin; }
  void setMargin(const _ZVPadding& margin) { m_margin = margin; }
  double contentsScale() const { return m_contentsScale; }
  void setContentsScale(double scale) { m_contentsScale = scale; }
  int fetchMoreActionStyle() const { return m_fetchMoreActionStyle; }
  void setFetchMoreActionStyle(int style) { m_fetchMoreActionStyle = style; }
  bool withoutAnimation() const { return m_withoutAnimation; }
  void setWithoutAnimation(bool without) { m_withoutAnimation = without; }

  // ---- the mouse
  bool mouseResponsible() const { return m_mouseResponsible; }
  void setMouseResponsible(bool responsible);
  // The place of the row under `point`, -1 for none (and for a point with
  // x or y exactly 0).
  int pointToCandidateIdx(JXPoint point) const;
  // Whether the candidate at `place` may be deleted (asked of the data
  // source once per showing).
  bool removableCandiAtIdx(int place);
  // Raises the removable row under `point` and opens or closes the hover
  // tips.
  void candiHoverCheckAtPoint(JXPoint point);
  void showCandiTip(int place);
  void markAreaIn(int place);
  void markAreaOut();
  // Picks the removable row under `point` as the dragged row.
  ZVTextLayer* updateDraggedCandLayer(JXPoint point);
  // True when `windowPoint` (the window's views' coordinates) lies outside
  // every child of the view's parent.
  bool isDragOut(JXPoint windowPoint) const;
  // The platform's mouse handlers, with points in the view's coordinates.
  // Each returns true when it took the event (false: it goes on to the
  // parent).
  bool mouseDown(JXPoint point);
  bool mouseUp(JXPoint point);
  void mouseMoved(JXPoint point);
  void mouseExited();
  void mouseDragged(JXPoint point);
  // The end of a drag, dropped at `windowPoint`.
  void draggingEnded(JXPoint windowPoint);

  // ---- what the layout holds
  int startIndex() const { return m_startIndex; }
  bool canPageUp() const { return m_canPageUp; }
  bool canPageDown() const { return m_canPageDown; }
  // The highlighted place on the page.
  int highlightedPlace() const { return m_highlighted; }
  JXRect layoutRect() const { return m_layoutRect; }
  JXRect candRect(int place) const { return m_candRectArray.at(size_t(place)); }
  double floatOffsetY() const { return m_floatOffsetY; }
  // The rows sit one point below the shadow's bottom edge; without a
  // shadow that is below the view's own bottom, where a child is clipped.
  // The children (rows and marks) then count their places from this line
  // above the bottom edge, so their glyphs show whole: 1 without a shadow,
  // else 0. Mouse points and the tips' places count from it too.
  double layerBaseline() const override { return m_layerBaseline; }
  const std::optional<CloudMark>& cloudMark(int row) const { return m_cloudCandArray.at(size_t(row)); }
  JXRect cloudAnimRect() const { return m_cloudAnimRect; }
  JXRect fetchMoreMarkRect(int k) const { return m_fetchMoreMarkRect.at(size_t(k)); }
  int emojiMarkIdx() const { return m_emojiMarkIdx; }
  int addressMarkIdx() const { return m_addressMarkIdx; }
  int onMarkedIdx() const { return m_onMarkedIdx; }
  int draggedLayerIdx() const { return m_draggedLayerIdx; }
  long savedWindowLevel() const { return m_windowLevel; }
  double cloudFailedImageAlpha() const { return m_cloudFailedImageAlpha; }
  // Row views and mark layers; nullptr until made.
  ZVTextLayer* candLayer(int place) const { return m_candLayers.at(size_t(place)); }
  ZVContentLayer* cloudLayer() const { return m_cloudLayer; }
  ZVContentLayer* cloudMarkLayer(int row) const { return m_cloudMarkLayer.at(size_t(row)); }
  ZVContentLayer* fetchMoreMarkLayer(int k) const { return m_fetchMoreMarkLayer.at(size_t(k)); }
  // True while the cloud animation plays (under the key "cloud").
  bool cloudAnimating() const;
  // The tinted mark images.
  const QImage& cloudCornerImage(bool highlighted) const {
    return highlighted ? m_cloudCornerSelectedImage : m_cloudCornerImage;
  }
  const QImage& cloudFailedImage(bool highlighted) const {
    return highlighted ? m_cloudFailedSelectedImage : m_cloudFailedImage;
  }
  const QImage& fetchMoreImage(bool highlighted) const {
    return highlighted ? m_fetchMoreHighlightImg : m_fetchMoreImg;
  }
  const QList<QImage>& cloudAnimImages() const { return m_cloudAnimImgs; }

  // The row's text with emoji set in the colour emoji font; `offset`
  // receives the draw offset's y for the emoji (0 without emoji).
  static ZVAttributedString withEmojiFont(const ZVAttributedString& row, int* offset);
  // Whether a composed character sequence counts as an emoji.
  static bool isEmojiSequence(QStringView sequence);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void loadCloudPictures(const QColor& ordinary, const QColor& selected);
  ZVAttributedString rowString(int place, int index) const;
  ZVContentLayer* makeMarkLayer();
  void startCloudAnimation();
  void stopCloudAnimation();
  // Seconds a row takes to move to a new place (0: at once).
  double moveDuration(double grouped) const { return m_withoutAnimation ? 0 : grouped; }
  QImage dragImage(const ZVTextLayer& row) const;
  long windowLevel() const;
  void setWindowLevel(long level);
  JXPoint viewPoint(const QPointF& qtPoint) const;

  JXTextAttributes m_candsAttr;
  JXTextAttributes m_onSelectedCandsAttr;
  std::array<std::optional<CloudMark>, 2> m_cloudCandArray;
  double m_cloudFailedImageAlpha = 63.0 / 255.0;
  JXRect m_cloudFailedImageRect{0, 0, 29, 12};
  QStringList m_list;  // the candidates as the last page computation read them
  int m_curPageSize = 0;
  int m_startIndex = 0;
  int m_highlighted = 0;
  bool m_canPageDown = false, m_canPageUp = false;
  JXRect m_layoutRect;
  std::array<JXRect, kMaxRows> m_candRectArray{};
  ZVCandidateDataSourceProtocol* m_dataSource = nullptr;
  ZVCandidateDelegateProtocol* m_delegate = nullptr;
  long m_windowLevel = 0;
  std::array<QPointer<ZVTextLayer>, kMaxRows> m_candLayers{};
  std::array<int, kMaxRows> m_candCanRemove{};
  QPointer<ZVContentLayer> m_cloudLayer;
  std::array<QPointer<ZVContentLayer>, 2> m_cloudMarkLayer{};
  QList<QImage> m_cloudAnimImgs;
  JXRect m_cloudAnimRect{0, 0, 29, 12};
  QImage m_cloudCornerImage, m_cloudCornerSelectedImage;
  JXRect m_cloudCornerRect{0, 0, 14, 10};
  QImage m_cloudFailedImage, m_cloudFailedSelectedImage;
  QPointer<ZVTextLayer> m_draggedLayer;
  int m_draggedLayerIdx = -1;
  double m_floatOffsetY = 2.0;
  double m_layerBaseline = 0;
  _ZVPadding m_margin;
  double m_contentsScale = 1.0;
  bool m_mouseResponsible = false;
  int m_emojiMarkIdx = -1, m_addressMarkIdx = -1;
  std::array<JXRect, 2> m_fetchMoreMarkRect{};
  QImage m_fetchMoreImg, m_fetchMoreHighlightImg;
  std::array<QPointer<ZVContentLayer>, 2> m_fetchMoreMarkLayer{};
  int m_fetchMoreActionStyle = 0;
  int m_onMarkedIdx = -1;
  bool m_withoutAnimation = false;
  // How long the moves of the rows shown now take: the layout's short
  // group, else the platform's usual quarter second.
  double m_groupDuration = kDefaultMoveDuration;
};
