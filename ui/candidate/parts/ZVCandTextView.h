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
  void setDataSource(ZVCandidateDataSourceProtocol* dataSource) { dataSource_ = dataSource; }
  void setDelegate(ZVCandidateDelegateProtocol* delegate) { delegate_ = delegate; }
  ZVCandidateDataSourceProtocol* dataSource() const { return dataSource_; }
  ZVCandidateDelegateProtocol* delegate() const { return delegate_; }

  // Text styles of the ordinary and of the highlighted row.
  const JXTextAttributes& candsAttr() const { return candsAttr_; }
  const JXTextAttributes& onSelectedCandsAttr() const { return onSelectedCandsAttr_; }
  void setCandsAttr(const JXTextAttributes& attributes) { candsAttr_ = attributes; }
  void setOnSelectedCandsAttr(const JXTextAttributes& attributes) { onSelectedCandsAttr_ = attributes; }
  // Sets the font of both styles.
  void setFont(const QFont& font);
  // The ordinary font at another size, through setFont.
  void setFontSize(double size);
  double fontSize() const;
  QColor candiColor() const { return candsAttr_.color; }
  QColor selectedCandiColor() const { return onSelectedCandsAttr_.color; }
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
  int currentPageCandidatesCount() const { return curPageSize_; }
  // Lays the page out, shows it and returns the rectangle it takes (empty
  // for an empty page).
  JXRect candiLayout();
  void showCandidates();
  void showCloud();
  // Shows the fetch-more marks, mark `highlighted` (0 emoji, 1 contact, -1
  // neither) in the highlighted colour.
  void showMarksHighlightIdx(int highlighted);

  _ZVPadding margin() const { return margin_; }
  void setMargin(const _ZVPadding& margin) { margin_ = margin; }
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double scale) { contentsScale_ = scale; }
  int fetchMoreActionStyle() const { return fetchMoreActionStyle_; }
  void setFetchMoreActionStyle(int style) { fetchMoreActionStyle_ = style; }
  bool withoutAnimation() const { return withoutAnimation_; }
  void setWithoutAnimation(bool without) { withoutAnimation_ = without; }

  // ---- the mouse
  bool mouseResponsible() const { return mouseResponsible_; }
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
  int startIndex() const { return startIndex_; }
  bool canPageUp() const { return canPageUp_; }
  bool canPageDown() const { return canPageDown_; }
  // The highlighted place on the page.
  int highlightedPlace() const { return highlighted_; }
  JXRect layoutRect() const { return layoutRect_; }
  JXRect candRect(int place) const { return candRectArray_.at(size_t(place)); }
  double floatOffsetY() const { return floatOffsetY_; }
  // The rows sit one point below the shadow's bottom edge; without a
  // shadow that is below the view's own bottom, where a child is clipped.
  // The children (rows and marks) then count their places from this line
  // above the bottom edge, so their glyphs show whole: 1 without a shadow,
  // else 0. Mouse points and the tips' places count from it too.
  double layerBaseline() const override { return layerBaseline_; }
  const std::optional<CloudMark>& cloudMark(int row) const { return cloudCandArray_.at(size_t(row)); }
  JXRect cloudAnimRect() const { return cloudAnimRect_; }
  JXRect fetchMoreMarkRect(int k) const { return fetchMoreMarkRect_.at(size_t(k)); }
  int emojiMarkIdx() const { return emojiMarkIdx_; }
  int addressMarkIdx() const { return addressMarkIdx_; }
  int onMarkedIdx() const { return onMarkedIdx_; }
  int draggedLayerIdx() const { return draggedLayerIdx_; }
  long savedWindowLevel() const { return windowLevel_; }
  double cloudFailedImageAlpha() const { return cloudFailedImageAlpha_; }
  // Row views and mark layers; nullptr until made.
  ZVTextLayer* candLayer(int place) const { return candLayers_.at(size_t(place)); }
  ZVContentLayer* cloudLayer() const { return cloudLayer_; }
  ZVContentLayer* cloudMarkLayer(int row) const { return cloudMarkLayer_.at(size_t(row)); }
  ZVContentLayer* fetchMoreMarkLayer(int k) const { return fetchMoreMarkLayer_.at(size_t(k)); }
  // True while the cloud animation plays (under the key "cloud").
  bool cloudAnimating() const;
  // The tinted mark images.
  const QImage& cloudCornerImage(bool highlighted) const {
    return highlighted ? cloudCornerSelectedImage_ : cloudCornerImage_;
  }
  const QImage& cloudFailedImage(bool highlighted) const {
    return highlighted ? cloudFailedSelectedImage_ : cloudFailedImage_;
  }
  const QImage& fetchMoreImage(bool highlighted) const { return highlighted ? fetchMoreHighlightImg_ : fetchMoreImg_; }
  const QList<QImage>& cloudAnimImages() const { return cloudAnimImgs_; }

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
  double moveDuration(double grouped) const { return withoutAnimation_ ? 0 : grouped; }
  QImage dragImage(const ZVTextLayer& row) const;
  long windowLevel() const;
  void setWindowLevel(long level);
  JXPoint viewPoint(const QPointF& qtPoint) const;

  JXTextAttributes candsAttr_;
  JXTextAttributes onSelectedCandsAttr_;
  std::array<std::optional<CloudMark>, 2> cloudCandArray_;
  double cloudFailedImageAlpha_ = 63.0 / 255.0;
  JXRect cloudFailedImageRect_{0, 0, 29, 12};
  QStringList list_;  // the candidates as the last page computation read them
  int curPageSize_ = 0;
  int startIndex_ = 0;
  int highlighted_ = 0;
  bool canPageDown_ = false, canPageUp_ = false;
  JXRect layoutRect_;
  std::array<JXRect, kMaxRows> candRectArray_{};
  ZVCandidateDataSourceProtocol* dataSource_ = nullptr;
  ZVCandidateDelegateProtocol* delegate_ = nullptr;
  long windowLevel_ = 0;
  std::array<QPointer<ZVTextLayer>, kMaxRows> candLayers_{};
  std::array<int, kMaxRows> candCanRemove_{};
  QPointer<ZVContentLayer> cloudLayer_;
  std::array<QPointer<ZVContentLayer>, 2> cloudMarkLayer_{};
  QList<QImage> cloudAnimImgs_;
  JXRect cloudAnimRect_{0, 0, 29, 12};
  QImage cloudCornerImage_, cloudCornerSelectedImage_;
  JXRect cloudCornerRect_{0, 0, 14, 10};
  QImage cloudFailedImage_, cloudFailedSelectedImage_;
  QPointer<ZVTextLayer> draggedLayer_;
  int draggedLayerIdx_ = -1;
  double floatOffsetY_ = 2.0;
  double layerBaseline_ = 0;
  _ZVPadding margin_;
  double contentsScale_ = 1.0;
  bool mouseResponsible_ = false;
  int emojiMarkIdx_ = -1, addressMarkIdx_ = -1;
  std::array<JXRect, 2> fetchMoreMarkRect_{};
  QImage fetchMoreImg_, fetchMoreHighlightImg_;
  std::array<QPointer<ZVContentLayer>, 2> fetchMoreMarkLayer_{};
  int fetchMoreActionStyle_ = 0;
  int onMarkedIdx_ = -1;
  bool withoutAnimation_ = false;
  // How long the moves of the rows shown now take: the layout's short
  // group, else the platform's usual quarter second.
  double groupDuration_ = kDefaultMoveDuration;
};
