#include "ZVCandTextView.h"

#include "ZVLayerWidget.h"
#include "platform/draw/JXFonts.h"
#include "platform/draw/JXImages.h"
#include "platform/draw/JXTextMeasurer.h"
#include "ui/candidate/paging/ZVCandidatePaging.h"

#include <QFontDatabase>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// The whole-number part, as the layout takes it.
double whole(double v) { return std::trunc(v); }

// The ten frames of the cloud animation play in 0.8 seconds, repeating.
constexpr int kCloudFrames = 10;
constexpr double kCloudDuration = 0.8;

QImage markImage(const QString& name) { return JXBundleImage(name); }

QImage tinted(const QImage& image, const QColor& color) {
  if (image.isNull()) return {};
  return JXTintedImage(image, color);
}

}  // namespace

ZVCandTextView::ZVCandTextView(QWidget* parent) : ZVShadowView(parent) {
  candsAttr_.font = JXSystemFont(12);
  onSelectedCandsAttr_.font = candsAttr_.font;
  candCanRemove_.fill(-1);
  cloudLayer_ = new ZVContentLayer(this);
  cloudLayer_->hide();
  setMouseResponsible(true);
}

ZVCandTextView::~ZVCandTextView() = default;

// ---- styles and images

void ZVCandTextView::setFont(const QFont& font) {
  candsAttr_.font = font;
  onSelectedCandsAttr_.font = font;
}

void ZVCandTextView::setFontSize(double size) { setFont(JXFontWithSize(candsAttr_.font, size)); }

double ZVCandTextView::fontSize() const { return JXFontSize(candsAttr_.font); }

void ZVCandTextView::setCandiColor(const QColor& color) {
  candsAttr_.color = color;
  updateCloudImages();
  showCandidates();
  showCloud();
}

void ZVCandTextView::setSelectedCandiColor(const QColor& color) {
  onSelectedCandsAttr_.color = color;
  updateCloudImages();
  showCandidates();
  showCloud();
}

void ZVCandTextView::setCandiColor(const QColor& color, const QColor& selectedColor) {
  candsAttr_.color = color;
  onSelectedCandsAttr_.color = selectedColor;
  updateCloudImages();
}

void ZVCandTextView::setCandiStyle(const JXTextAttributes& style, const JXTextAttributes& hotStyle) {
  candsAttr_ = style;
  onSelectedCandsAttr_ = hotStyle;
  updateCloudImages();
}

void ZVCandTextView::updateCloudImages() {
  stopCloudAnimation();
  loadCloudPictures(candsAttr_.color, onSelectedCandsAttr_.color);
}

void ZVCandTextView::loadCloudPictures(const QColor& ordinary, const QColor& selected) {
  const QImage corner = markImage(QStringLiteral("cloud_mark_s"));
  cloudCornerImage_ = tinted(corner, ordinary);
  cloudCornerSelectedImage_ = tinted(corner, selected);
  const QImage failed = markImage(QStringLiteral("cloud_fail"));
  cloudFailedImage_ = tinted(failed, ordinary);
  cloudFailedSelectedImage_ = tinted(failed, selected);
  cloudAnimImgs_.clear();
  for (int i = 1; i <= kCloudFrames; ++i)
    cloudAnimImgs_.append(tinted(markImage(QStringLiteral("cloud_animate_to_right_%1").arg(i)), ordinary));
  const QImage more = markImage(QStringLiteral("fetchMore"));
  fetchMoreHighlightImg_ = tinted(more, selected);
  fetchMoreImg_ = tinted(more, ordinary);
  const JXSize size = more.isNull() ? JXSize{} : JXImagePointSize(more);
  for (JXRect& r : fetchMoreMarkRect_) {
    r.width = size.width;
    r.height = size.height;
  }
}

// ---- the page

bool ZVCandTextView::updateCandidates() {
  ZVCandidatePageRange page;
  QStringList list;
  if (dataSource_ != nullptr) {
    list = dataSource_->candidates();
    const quint32 selected = dataSource_->selectedCandIndex();
    const quint32 pageSize = dataSource_->candPageSize();
    page = ZVCandidatePageOf(quint32(list.size()), selected, pageSize);
    // On the last page fetched beyond the first, ask for more.
    if (!page.hasNext && page.selected >= page.pageSize && dataSource_->fetchMoreCandidates()) {
      list = dataSource_->candidates();
      page = ZVCandidatePageOf(quint32(list.size()), selected, pageSize);
    }
  }
  list_ = list;
  startIndex_ = int(page.start);
  curPageSize_ = std::min(int(page.size), kMaxRows);
  highlighted_ = int(page.selectedOnPage());
  canPageUp_ = page.hasPrevious;
  canPageDown_ = page.hasNext;
  if (delegate_ != nullptr) {
    delegate_->setCanPageUp(canPageUp_);
    delegate_->setCanPageDown(canPageDown_);
  }
  return !list.isEmpty();
}

ZVAttributedString ZVCandTextView::rowString(int place, int index) const {
  const QString candidate = index >= 0 && index < list_.size() ? list_.at(index) : QString();
  return ZVAttributedString(QStringLiteral("%1.%2").arg(place + 1).arg(candidate),
                            place == highlighted_ ? onSelectedCandsAttr_ : candsAttr_);
}

JXRect ZVCandTextView::candiLayout() {
  const _ZVPadding pad = shadowPadding();
  const double pl = pad.left, pr = pad.right, pt = pad.top, pb = pad.bottom;
  const int status = dataSource_ != nullptr ? dataSource_->cloudCandidateStatus() : 0;
  emojiMarkIdx_ = dataSource_ != nullptr ? dataSource_->emojiCandidateIndex().value_or(-1) : -1;
  addressMarkIdx_ = dataSource_ != nullptr ? dataSource_->contactCandidateIndex().value_or(-1) : -1;

  if (status == kCloudNone) cloudCandArray_ = {};
  if (emojiMarkIdx_ < 0) fetchMoreMarkRect_[0].x = fetchMoreMarkRect_[0].y = 0;
  if (addressMarkIdx_ < 0) fetchMoreMarkRect_[1].x = fetchMoreMarkRect_[1].y = 0;

  layoutRect_ = {};
  if (curPageSize_ <= 0) {
    floatOffsetY_ = 0;
  } else {
    double h = 0;
    for (int n = 0; n < curPageSize_; ++n) {
      const JXSize size = rowString(n, startIndex_ + n).size();
      const double w = size.width;
      h = size.height;
      const double x = n == 0 ? whole(pl) : whole(candRectArray_[size_t(n - 1)].maxX());
      double e = 0, m = 0;
      if (n == emojiMarkIdx_ || n == addressMarkIdx_) {
        const int k = n == emojiMarkIdx_ ? 0 : 1;
        const double gap = k == 0 ? 6 : 2;
        JXRect& more = fetchMoreMarkRect_[size_t(k)];
        more.x = x + w + gap + pl;
        more.y = whole(pb) + h + 1 - 9 + pb;
        m = whole(gap + more.width);
        for (std::optional<CloudMark>& mark : cloudCandArray_)
          if (mark && (mark->idx == emojiMarkIdx_ || mark->idx == addressMarkIdx_)) mark.reset();
      } else if (n < 2 && status != kCloudNone) {
        std::optional<CloudMark>& mark = cloudCandArray_[size_t(n)];
        const bool corner = status == kCloudFirstAndSecond || (status == kCloudFirstOnly && n == 0) ||
                            (status == kCloudSecond && n == 1);
        const double centred = double(int(whole(h + 1 - cloudCornerRect_.height)) >> 1);
        if (corner) {
          mark = CloudMark{cloudCornerImage(n == highlighted_), {x + w + pl, whole(pb) + h + 1 - 9 + pb}, 1.0, n};
          e = whole(cloudCornerRect_.width);
        } else if (n == 1 && (status == kCloudFirstOnly || status == kCloudNothing)) {
          mark = CloudMark{cloudFailedImage(n == highlighted_),
                           {x + w + 4 + pl, pb + whole(pb) + centred},
                           cloudFailedImageAlpha_,
                           1};
          e = whole(cloudFailedImageRect_.width);
        } else {
          mark.reset();
          if (n == 1 && status == kCloudRequesting) {
            cloudAnimRect_.x = x + w + 2;
            cloudAnimRect_.y = whole(pb) + centred;
            e = whole(cloudAnimRect_.width);
          }
        }
      }
      candRectArray_[size_t(n)] = {x, whole(pb) - 1, whole(w + 10 + e + m), whole(h + 1) + 1};
    }
    floatOffsetY_ = (h + 1) / 6;
    layerBaseline_ = std::max(0.0, 1 - whole(pb));
    const JXRect& first = candRectArray_[0];
    const JXRect& last = candRectArray_[size_t(curPageSize_ - 1)];
    const double minX = std::min(first.x, last.x), minY = std::min(first.y, last.y);
    const double maxX = std::max(first.maxX(), last.maxX()), maxY = std::max(first.maxY(), last.maxY());
    layoutRect_ = {minX, minY, maxX - minX + pl + pr, maxY - minY + pt + pb};
  }

  updateCandidates();
  groupDuration_ = kLayoutMoveDuration;
  showCandidates();
  showCloud();
  showMarksHighlightIdx(highlighted_ == emojiMarkIdx_ ? 0 : highlighted_ == addressMarkIdx_ ? 1 : -1);
  groupDuration_ = kDefaultMoveDuration;
  return layoutRect_;
}

// ---- showing

bool ZVCandTextView::isEmojiSequence(QStringView sequence) {
  if (sequence.size() > 1) return true;
  if (sequence.isEmpty()) return false;
  const char16_t u = sequence.at(0).unicode();
  if (QChar::isHighSurrogate(u)) return true;
  if ((u >= 0x2100 && u <= 0x27FF) || (u >= 0x2B05 && u <= 0x2B07) || (u >= 0x2934 && u <= 0x2935) ||
      (u >= 0x3297 && u <= 0x3299))
    return true;
  switch (u) {
    case 0x00A9:
    case 0x00AE:
    case 0x2B1B:
    case 0x2B1C:
    case 0x2B50:
    case 0x2B55:
    case 0x3030:
    case 0x303D:
      return true;
    default:
      return false;
  }
}

ZVAttributedString ZVCandTextView::withEmojiFont(const ZVAttributedString& row, int* offset) {
  *offset = 0;
  ZVAttributedString out = row;
  const QString text = row.string();
  static const bool hasEmojiFont =
      QFontDatabase::families().contains(JXFontFamilyFor(QStringLiteral("Apple Color Emoji")));
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int start = 0;
  for (int end = int(finder.toNextBoundary()); end > 0; end = int(finder.toNextBoundary())) {
    const QStringView sequence = QStringView(text).mid(start, end - start);
    if (isEmojiSequence(sequence)) {
      const JXTextAttributes attributes = row.attributesAtIndex(start);
      const QFont emoji = JXFont(QStringLiteral("Apple Color Emoji"), JXFontSize(attributes.font));
      const JXTextMeasurer& m = JXTextMeasurer::shared();
      // Descenders point downward: the negated descents.
      *offset = int(whole((-m.descent(emoji) + m.descent(attributes.font)) * 0.5 - 1));
      if (hasEmojiFont) out.setAttributes(start, end - start, {emoji, attributes.color});
    }
    start = end;
  }
  return out;
}

void ZVCandTextView::showCandidates() {
  if (dataSource_ == nullptr) return;
  const int listSize = int(list_.size());
  for (int i = 0; i < kMaxRows; ++i) {
    candCanRemove_[size_t(i)] = -1;
    QPointer<ZVTextLayer>& row = candLayers_[size_t(i)];
    if (i >= curPageSize_ || startIndex_ + i >= listSize) {
      if (row) row->hide();
      continue;
    }
    if (!row) row = new ZVTextLayer(this);
    int emojiOffset = 0;
    const ZVAttributedString text = withEmojiFont(rowString(i, startIndex_ + i), &emojiOffset);
    row->setString(text);
    if (emojiOffset != 0) row->setDrawOffset({0, double(emojiOffset)});
    row->update();
    // A row that was on screen moves to its new place; one coming into
    // view appears there.
    const bool wasVisible = row->isVisible();
    row->show();
    row->setFrame(candRectArray_[size_t(i)], wasVisible ? moveDuration(groupDuration_) : 0);
  }
  if (draggedLayer_) draggedLayer_->setOpacity(1.0);
  draggedLayer_ = nullptr;
}

ZVContentLayer* ZVCandTextView::makeMarkLayer() {
  auto* layer = new ZVContentLayer(this);
  layer->hide();
  return layer;
}

bool ZVCandTextView::cloudAnimating() const {
  return cloudLayer_ && cloudLayer_->layer()->animationForKey(QString::fromLatin1(kCloudAnimationKey)) != nullptr;
}

void ZVCandTextView::startCloudAnimation() {
  if (cloudAnimating()) return;
  std::vector<QImage> frames(cloudAnimImgs_.begin(), cloudAnimImgs_.end());
  auto animation = JXAnimation::contentsKeyframes(std::move(frames), kCloudDuration);
  animation->repeatCount = kJXRepeatForever;
  animation->removedOnCompletion = true;
  cloudLayer_->layer()->add(animation, QString::fromLatin1(kCloudAnimationKey));
}

void ZVCandTextView::stopCloudAnimation() {
  if (cloudLayer_) cloudLayer_->layer()->remove(QString::fromLatin1(kCloudAnimationKey));
}

void ZVCandTextView::showCloud() {
  const int status = dataSource_ != nullptr ? dataSource_->cloudCandidateStatus() : 0;
  if (status == kCloudNone) {
    stopCloudAnimation();
    cloudLayer_->hide();
    for (auto& layer : cloudMarkLayer_)
      if (layer) layer->hide();
    return;
  }
  if (status == kCloudRequesting) {
    startCloudAnimation();
    cloudLayer_->setContentsScale(contentsScale_);
    cloudLayer_->setFrame(cloudAnimRect_);
    cloudLayer_->show();
    for (auto& layer : cloudMarkLayer_)
      if (layer) layer->hide();
    return;
  }
  stopCloudAnimation();
  cloudLayer_->hide();
  for (int row = 0; row < 2; ++row) {
    QPointer<ZVContentLayer>& layer = cloudMarkLayer_[size_t(row)];
    const std::optional<CloudMark>& mark = cloudCandArray_[size_t(row)];
    if (!mark) {
      if (layer) layer->hide();
      continue;
    }
    if (!layer) layer = makeMarkLayer();
    const bool failed = row == 1 && (status == kCloudFirstOnly || status == kCloudNothing);
    const JXSize size = failed ? cloudFailedImageRect_.size() : cloudCornerRect_.size();
    layer->setFrame({mark->point.x, mark->point.y, size.width, size.height});
    layer->setContents(mark->image);
    layer->setOpacity(mark->fraction);
    layer->show();
  }
}

void ZVCandTextView::showMarksHighlightIdx(int highlighted) {
  for (int j = 0; j < 2; ++j) {
    QPointer<ZVContentLayer>& layer = fetchMoreMarkLayer_[size_t(j)];
    if (fetchMoreMarkRect_[size_t(j)].x == 0) {
      if (layer) layer->hide();
      continue;
    }
    if (!layer) layer = makeMarkLayer();
    layer->setContents(fetchMoreImage(j == highlighted));
    layer->setFrame(fetchMoreMarkRect_[size_t(j)]);
    layer->show();
  }
}

void ZVCandTextView::resizeEvent(QResizeEvent* event) {
  ZVShadowView::resizeEvent(event);
  ZVLayerWidget::placeLayerChildren(this);
}
