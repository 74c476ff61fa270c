/*
 * Shows a page of candidates laid side by side as child layers. updateCandidates reads the list
 * from the data source and pages it with ZVCandidatePageOf. candiLayout measures each row, sets
 * its rectangle, and places the cloud marks on the first two rows and the fetch-more marks on the
 * emoji and contact rows. It then calls the show methods, which copy those stored rectangles and
 * images into text and content layers, created on first use. The data source's cloud status
 * chooses between a looping animation and still marks. Colour changes retint every mark image.
 */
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
// kCloudFrames tinted frames share this time, about 0.08 seconds each, looping.
constexpr double kCloudDuration = 0.8;

QImage markImage(const QString& name) { return JXBundleImage(name); }

QImage tinted(const QImage& image, const QColor& color) {
  // A missing bundle image stays null, so its layer shows nothing.
  if (image.isNull()) return {};
  return JXTintedImage(image, color);
}

}  // namespace

// Both text styles start at a 12-point system font. The remove flags start at -1, and the cloud
// animation layer stays hidden until the status asks for it.
ZVCandTextView::ZVCandTextView(QWidget* parent) : ZVShadowView(parent) {
  m_candsAttr.font = JXSystemFont(12);
  m_onSelectedCandsAttr.font = m_candsAttr.font;
  m_candCanRemove.fill(-1);
  m_cloudLayer = new ZVContentLayer(this);
  m_cloudLayer->hide();
  setMouseResponsible(true);
}

ZVCandTextView::~ZVCandTextView() = default;

// ---- styles and images

void ZVCandTextView::setFont(const QFont& font) {
  m_candsAttr.font = font;
  m_onSelectedCandsAttr.font = font;
}

void ZVCandTextView::setFontSize(double size) { setFont(JXFontWithSize(m_candsAttr.font, size)); }

double ZVCandTextView::fontSize() const { return JXFontSize(m_candsAttr.font); }

void ZVCandTextView::setCandiColor(const QColor& color) {
  // The one-colour setters retint and re-show at once. The two overloads below only retint,
  // leaving the showing to the next layout.
  m_candsAttr.color = color;
  updateCloudImages();
  showCandidates();
  showCloud();
}

void ZVCandTextView::setSelectedCandiColor(const QColor& color) {
  m_onSelectedCandsAttr.color = color;
  updateCloudImages();
  showCandidates();
  showCloud();
}

void ZVCandTextView::setCandiColor(const QColor& color, const QColor& selectedColor) {
  m_candsAttr.color = color;
  m_onSelectedCandsAttr.color = selectedColor;
  updateCloudImages();
}

void ZVCandTextView::setCandiStyle(const JXTextAttributes& style, const JXTextAttributes& hotStyle) {
  m_candsAttr = style;
  m_onSelectedCandsAttr = hotStyle;
  updateCloudImages();
}

void ZVCandTextView::updateCloudImages() {
  // startCloudAnimation does nothing while an animation runs, so the old-coloured frames must be
  // stopped for the new ones to take effect.
  stopCloudAnimation();
  loadCloudPictures(m_candsAttr.color, m_onSelectedCandsAttr.color);
}

void ZVCandTextView::loadCloudPictures(const QColor& ordinary, const QColor& selected) {
  const QImage corner = markImage(QStringLiteral("cloud_mark_s"));
  m_cloudCornerImage = tinted(corner, ordinary);
  m_cloudCornerSelectedImage = tinted(corner, selected);
  const QImage failed = markImage(QStringLiteral("cloud_fail"));
  m_cloudFailedImage = tinted(failed, ordinary);
  m_cloudFailedSelectedImage = tinted(failed, selected);
  m_cloudAnimImgs.clear();
  for (int i = 1; i <= kCloudFrames; ++i)
    m_cloudAnimImgs.append(tinted(markImage(QStringLiteral("cloud_animate_to_right_%1").arg(i)), ordinary));
  const QImage more = markImage(QStringLiteral("fetchMore"));
  m_fetchMoreHighlightImg = tinted(more, selected);
  m_fetchMoreImg = tinted(more, ordinary);
  // Only the size of the fetch-more rectangles comes from the image; candiLayout sets their
  // positions.
  const JXSize size = more.isNull() ? JXSize{} : JXImagePointSize(more);
  for (JXRect& r : m_fetchMoreMarkRect) {
    r.width = size.width;
    r.height = size.height;
  }
}

// ---- the page

bool ZVCandTextView::updateCandidates() {
  // Without a data source the default page stays empty: start 0, size 0 and no neighbours.
  ZVCandidatePageRange page;
  QStringList list;
  if (m_dataSource != nullptr) {
    list = m_dataSource->candidates();
    const quint32 selected = m_dataSource->selectedCandIndex();
    const quint32 pageSize = m_dataSource->candPageSize();
    page = ZVCandidatePageOf(quint32(list.size()), selected, pageSize);
    // On the last page fetched beyond the first, ask for more.
    if (!page.hasNext && page.selected >= page.pageSize && m_dataSource->fetchMoreCandidates()) {
      list = m_dataSource->candidates();
      page = ZVCandidatePageOf(quint32(list.size()), selected, pageSize);
    }
  }
  m_list = list;
  m_startIndex = int(page.start);
  // The row count is capped at kMaxRows, but the page-down flag still comes from the full page.
  m_curPageSize = std::min(int(page.size), kMaxRows);
  m_highlighted = int(page.selectedOnPage());
  m_canPageUp = page.hasPrevious;
  m_canPageDown = page.hasNext;
  if (m_delegate != nullptr) {
    m_delegate->setCanPageUp(m_canPageUp);
    m_delegate->setCanPageDown(m_canPageDown);
  }
  return !list.isEmpty();
}

ZVAttributedString ZVCandTextView::rowString(int place, int index) const {
  // A row reads "place.candidate" with a 1-based place, so the first row of "word" is "1.word"; an
  // index outside the list leaves only "1.".
  const QString candidate = index >= 0 && index < m_list.size() ? m_list.at(index) : QString();
  return ZVAttributedString(QStringLiteral("%1.%2").arg(place + 1).arg(candidate),
                            place == m_highlighted ? m_onSelectedCandsAttr : m_candsAttr);
}

JXRect ZVCandTextView::candiLayout() {
  const _ZVPadding pad = shadowPadding();
  const double pl = pad.left, pr = pad.right, pt = pad.top, pb = pad.bottom;
  const int status = m_dataSource != nullptr ? m_dataSource->cloudCandidateStatus() : 0;
  m_emojiMarkIdx = m_dataSource != nullptr ? m_dataSource->emojiCandidateIndex().value_or(-1) : -1;
  m_addressMarkIdx = m_dataSource != nullptr ? m_dataSource->contactCandidateIndex().value_or(-1) : -1;

  if (status == kCloudNone) m_cloudCandArray = {};
  // An x of 0 marks a fetch-more mark as absent; showMarksHighlightIdx hides it.
  if (m_emojiMarkIdx < 0) m_fetchMoreMarkRect[0].x = m_fetchMoreMarkRect[0].y = 0;
  if (m_addressMarkIdx < 0) m_fetchMoreMarkRect[1].x = m_fetchMoreMarkRect[1].y = 0;

  m_layoutRect = {};
  if (m_curPageSize <= 0) {
    m_floatOffsetY = 0;
  } else {
    double h = 0;
    for (int n = 0; n < m_curPageSize; ++n) {
      const JXSize size = rowString(n, m_startIndex + n).size();
      const double w = size.width;
      h = size.height;
      // Rows run left to right, each starting at the previous row's right edge, truncated.
      const double x = n == 0 ? whole(pl) : whole(m_candRectArray[size_t(n - 1)].maxX());
      double e = 0, m = 0;
      if (n == m_emojiMarkIdx || n == m_addressMarkIdx) {
        const int k = n == m_emojiMarkIdx ? 0 : 1;
        const double gap = k == 0 ? 6 : 2;
        JXRect& more = m_fetchMoreMarkRect[size_t(k)];
        more.x = x + w + gap + pl;
        more.y = whole(pb) + h + 1 - 9 + pb;
        m = whole(gap + more.width);
        // A row with a fetch-more mark drops any cloud mark recorded for the emoji or contact
        // index.
        for (std::optional<CloudMark>& mark : m_cloudCandArray)
          if (mark && (mark->idx == m_emojiMarkIdx || mark->idx == m_addressMarkIdx)) mark.reset();
      } else if (n < 2 && status != kCloudNone) {
        std::optional<CloudMark>& mark = m_cloudCandArray[size_t(n)];
        const bool corner = status == kCloudFirstAndSecond || (status == kCloudFirstOnly && n == 0) ||
                            (status == kCloudSecond && n == 1);
        // Half the gap between the row height and the corner image, truncated. With h = 15 and a
        // corner height of 10, (16 - 10) >> 1 gives 3.
        const double centred = double(int(whole(h + 1 - m_cloudCornerRect.height)) >> 1);
        if (corner) {
          mark = CloudMark{cloudCornerImage(n == m_highlighted), {x + w + pl, whole(pb) + h + 1 - 9 + pb}, 1.0, n};
          e = whole(m_cloudCornerRect.width);
        } else if (n == 1 && (status == kCloudFirstOnly || status == kCloudNothing)) {
          mark = CloudMark{cloudFailedImage(n == m_highlighted),
                           {x + w + 4 + pl, pb + whole(pb) + centred},
                           m_cloudFailedImageAlpha,
                           1};
          e = whole(m_cloudFailedImageRect.width);
        } else {
          mark.reset();
          if (n == 1 && status == kCloudRequesting) {
            m_cloudAnimRect.x = x + w + 2;
            m_cloudAnimRect.y = whole(pb) + centred;
            e = whole(m_cloudAnimRect.width);
          }
        }
      }
      // The row's width adds 10 plus room for its cloud mark (e) or fetch-more mark (m).
      m_candRectArray[size_t(n)] = {x, whole(pb) - 1, whole(w + 10 + e + m), whole(h + 1) + 1};
    }
    // Uses the last row's height, since h is left from the loop's final pass.
    m_floatOffsetY = (h + 1) / 6;
    m_layerBaseline = std::max(0.0, 1 - whole(pb));
    const JXRect& first = m_candRectArray[0];
    const JXRect& last = m_candRectArray[size_t(m_curPageSize - 1)];
    // The layout box spans the first and last rows, with the padding added on.
    const double minX = std::min(first.x, last.x), minY = std::min(first.y, last.y);
    const double maxX = std::max(first.maxX(), last.maxX()), maxY = std::max(first.maxY(), last.maxY());
    m_layoutRect = {minX, minY, maxX - minX + pl + pr, maxY - minY + pt + pb};
  }

  updateCandidates();
  // The longer move time holds only for the shows below; afterwards the default applies again.
  m_groupDuration = kLayoutMoveDuration;
  showCandidates();
  showCloud();
  // Fetch-more mark 0 belongs to the emoji row and mark 1 to the contact row. The mark whose row
  // is highlighted gets the highlighted image, and -1 highlights neither.
  showMarksHighlightIdx(m_highlighted == m_emojiMarkIdx ? 0 : m_highlighted == m_addressMarkIdx ? 1 : -1);
  m_groupDuration = kDefaultMoveDuration;
  return m_layoutRect;
}

// ---- showing

bool ZVCandTextView::isEmojiSequence(QStringView sequence) {
  // Any grapheme longer than one UTF-16 unit counts, so does a surrogate pair's lead unit, and
  // other single units count only when they fall in the listed ranges or values.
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
  // Static, so the font lookup runs once per process.
  static const bool hasEmojiFont =
      QFontDatabase::families().contains(JXFontFamilyFor(QStringLiteral("Apple Color Emoji")));
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int start = 0;
  // toNextBoundary returns -1 after the last boundary, which ends the loop.
  for (int end = int(finder.toNextBoundary()); end > 0; end = int(finder.toNextBoundary())) {
    const QStringView sequence = QStringView(text).mid(start, end - start);
    if (isEmojiSequence(sequence)) {
      const JXTextAttributes attributes = row.attributesAtIndex(start);
      const QFont emoji = JXFont(QStringLiteral("Apple Color Emoji"), JXFontSize(attributes.font));
      const JXTextMeasurer& m = JXTextMeasurer::shared();
      // Descenders point downward: the negated descents.
      *offset = int(whole((-m.descent(emoji) + m.descent(attributes.font)) * 0.5 - 1));
      // The offset is worked out even when the emoji font is absent; only the font change needs
      // the font.
      if (hasEmojiFont) out.setAttributes(start, end - start, {emoji, attributes.color});
    }
    start = end;
  }
  return out;
}

void ZVCandTextView::showCandidates() {
  if (m_dataSource == nullptr) return;
  const int listSize = int(m_list.size());
  for (int i = 0; i < kMaxRows; ++i) {
    // The remove flags are cleared for every row on each show.
    m_candCanRemove[size_t(i)] = -1;
    QPointer<ZVTextLayer>& row = m_candLayers[size_t(i)];
    // Rows outside the page are hidden, not deleted, and are used again later.
    if (i >= m_curPageSize || m_startIndex + i >= listSize) {
      if (row) row->hide();
      continue;
    }
    if (!row) row = new ZVTextLayer(this);
    int emojiOffset = 0;
    const ZVAttributedString text = withEmojiFont(rowString(i, m_startIndex + i), &emojiOffset);
    row->setString(text);
    if (emojiOffset != 0) row->setDrawOffset({0, double(emojiOffset)});
    row->update();
    // A row that was on screen moves to its new place; one coming into
    // view appears there.
    const bool wasVisible = row->isVisible();
    row->show();
    row->setFrame(m_candRectArray[size_t(i)], wasVisible ? moveDuration(m_groupDuration) : 0);
  }
  // Any dragged row is made fully opaque again, and the view stops tracking it.
  if (m_draggedLayer) m_draggedLayer->setOpacity(1.0);
  m_draggedLayer = nullptr;
}

ZVContentLayer* ZVCandTextView::makeMarkLayer() {
  auto* layer = new ZVContentLayer(this);
  layer->hide();
  return layer;
}

bool ZVCandTextView::cloudAnimating() const {
  // Counts as animating while an animation sits under the cloud key.
  return m_cloudLayer && m_cloudLayer->layer()->animationForKey(QString::fromLatin1(kCloudAnimationKey)) != nullptr;
}

void ZVCandTextView::startCloudAnimation() {
  if (cloudAnimating()) return;
  std::vector<QImage> frames(m_cloudAnimImgs.begin(), m_cloudAnimImgs.end());
  auto animation = JXAnimation::contentsKeyframes(std::move(frames), kCloudDuration);
  // It repeats until stopCloudAnimation removes it by its key.
  animation->repeatCount = kJXRepeatForever;
  animation->removedOnCompletion = true;
  m_cloudLayer->layer()->add(animation, QString::fromLatin1(kCloudAnimationKey));
}

void ZVCandTextView::stopCloudAnimation() {
  if (m_cloudLayer) m_cloudLayer->layer()->remove(QString::fromLatin1(kCloudAnimationKey));
}

void ZVCandTextView::showCloud() {
  const int status = m_dataSource != nullptr ? m_dataSource->cloudCandidateStatus() : 0;
  // With no cloud status, every cloud layer and mark is hidden.
  if (status == kCloudNone) {
    stopCloudAnimation();
    m_cloudLayer->hide();
    for (auto& layer : m_cloudMarkLayer)
      if (layer) layer->hide();
    return;
  }
  // While a request is running, the animation plays in the rectangle candiLayout left for it, and
  // the still marks are hidden.
  if (status == kCloudRequesting) {
    startCloudAnimation();
    m_cloudLayer->setContentsScale(m_contentsScale);
    m_cloudLayer->setFrame(m_cloudAnimRect);
    m_cloudLayer->show();
    for (auto& layer : m_cloudMarkLayer)
      if (layer) layer->hide();
    return;
  }
  stopCloudAnimation();
  m_cloudLayer->hide();
  for (int row = 0; row < 2; ++row) {
    QPointer<ZVContentLayer>& layer = m_cloudMarkLayer[size_t(row)];
    const std::optional<CloudMark>& mark = m_cloudCandArray[size_t(row)];
    if (!mark) {
      if (layer) layer->hide();
      continue;
    }
    if (!layer) layer = makeMarkLayer();
    // The failure image goes only on the second row, for the same two statuses candiLayout gave it
    // to.
    const bool failed = row == 1 && (status == kCloudFirstOnly || status == kCloudNothing);
    const JXSize size = failed ? m_cloudFailedImageRect.size() : m_cloudCornerRect.size();
    layer->setFrame({mark->point.x, mark->point.y, size.width, size.height});
    layer->setContents(mark->image);
    layer->setOpacity(mark->fraction);
    layer->show();
  }
}

void ZVCandTextView::showMarksHighlightIdx(int highlighted) {
  for (int j = 0; j < 2; ++j) {
    QPointer<ZVContentLayer>& layer = m_fetchMoreMarkLayer[size_t(j)];
    // candiLayout sets x to 0 when a row has no such mark.
    if (m_fetchMoreMarkRect[size_t(j)].x == 0) {
      if (layer) layer->hide();
      continue;
    }
    if (!layer) layer = makeMarkLayer();
    layer->setContents(fetchMoreImage(j == highlighted));
    layer->setFrame(m_fetchMoreMarkRect[size_t(j)]);
    layer->show();
  }
}

void ZVCandTextView::resizeEvent(QResizeEvent* event) {
  ZVShadowView::resizeEvent(event);
  // After a resize the layer children are placed again to fit the new size.
  ZVLayerWidget::placeLayerChildren(this);
}
