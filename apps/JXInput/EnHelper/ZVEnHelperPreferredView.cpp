/*
 * Draws the compact strip and turns pointer events into data source changes. updateView reads the
 * selection, the cloud status and the first word, then caches the word's parts and their
 * rectangles. paintEvent only draws from that cache, so updateView must run after the data changes
 * for the strip to follow. Entering the strip selects the first candidate. A release either asks
 * for the full panel, when it lands on the arrow, or commits the selected candidate.
 */
#include "ZVEnHelperPreferredView.h"

#include "platform/draw/JXCanvas.h"
#include "ui/draw/ZVDrawingUtils.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kMaxWordLength = 22;
const QColor kHighColor(181, 203, 255);
const QColor kLeftColor(105, 105, 105);
const QColor kMiddleColor(237, 101, 11);
const QColor kRestColor(48, 48, 48);
// The background's stretchable centre.
constexpr JXRect kPreferredBgCentre{10, 10, 50, 10};
// The arrow's size when its image is missing.
constexpr double kArrowSide = 16;

QFont wordFont() {
  QFont font(QStringLiteral("Helvetica"));
  font.setPixelSize(15);
  return font;
}

// Measured with the same font paintEvent draws in, so the part rectangles match the drawn text; an
// empty part measures as zero and takes no width.
JXSize textSize(const QString& text) {
  if (text.isEmpty()) return {};
  const QFontMetricsF metrics(wordFont());
  return {metrics.horizontalAdvance(text), metrics.height()};
}

}  // namespace

ZVEnWordParts ZVEnSplitWord(const QString& word, const QString& leftStr, const QString& middleStr) {
  ZVEnWordParts parts;
  if (word.isEmpty()) return parts;
  // Longer words are cut to 22 characters and given "...", 25 characters in all.
  const QString shown = word.size() > kMaxWordLength ? word.left(kMaxWordLength) + QStringLiteral("...") : word;
  qsizetype at = 0;
  // The typed letters are matched right after a matched prefix, or at the start when the prefix
  // did not match. For example, "hello world" with left "hello " and middle "wo" gives "hello ",
  // "wo" and "rld"; with middle "wx" it gives "hello ", an empty middle and "world".
  if (!leftStr.isEmpty() && shown.startsWith(leftStr)) {
    parts.left = leftStr;
    at = leftStr.size();
  }
  // The length check keeps a short tail from being compared against longer typed letters.
  if (!middleStr.isEmpty() && shown.size() >= at + middleStr.size() && shown.mid(at, middleStr.size()) == middleStr) {
    parts.middle = middleStr;
    at += middleStr.size();
  }
  parts.rest = shown.mid(at);
  return parts;
}

ZVEnHelperPreferredView::ZVEnHelperPreferredView(QWidget* parent) : QWidget(parent) {
  resize(static_cast<int>(kWidth), static_cast<int>(kHeight));
  setMouseTracking(true);
  m_normalBg = ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("en_pre_bg_normal"));
  m_normalCloud = ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("en_pre_cloud_normal"));
  m_activeCloud = ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("en_pre_cloud_active"));
  m_normalBtn = ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("en_pre_btn_normal"));
  m_activeBtn = ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("en_pre_btn_active"));
}

JXRect ZVEnHelperPreferredView::arrowRect() const {
  // Without a button image there is still a 16-point clickable square. It sits 8 points from the
  // right edge and spans y 8 to 24 of the 32-point strip.
  const QSizeF size = m_normalBtn.isNull() ? QSizeF(kArrowSide, kArrowSide) : m_normalBtn.deviceIndependentSize();
  return {kWidth - size.width() - 8, 8, size.width(), size.height()};
}

void ZVEnHelperPreferredView::updateView() {
  if (m_dataSource == nullptr) return;
  // Any non-negative selected index highlights the strip.
  setActiveState(m_dataSource->selectedCandIndex() >= 0);
  // The cloud image is shown only for cloud status 20.
  m_cloudShown = m_dataSource->getCloudCandidateStatus() == 20;
  updateCandText();
  update();
}

void ZVEnHelperPreferredView::updateCandText() {
  // Only the first prompt is used, and no prompts gives three empty parts. This method is called
  // only after updateView has checked that the data source is not null.
  const QList<QVariantMap> prompts = m_dataSource->candPrompts();
  const QString word = prompts.isEmpty() ? QString() : prompts.first().value(QStringLiteral("word")).toString();
  m_parts = ZVEnSplitWord(word, m_dataSource->leftEnStr(), m_dataSource->midEnStr());
  const JXSize left = textSize(m_parts.left), middle = textSize(m_parts.middle), rest = textSize(m_parts.rest);
  // The parts run left to right from x 8, each starting where the previous one ends.
  m_leftRect = {8, 0, left.width, left.height};
  m_middleRect = {m_leftRect.maxX(), 0, middle.width, middle.height};
  m_rightRect = {m_middleRect.maxX(), 0, rest.width, rest.height};
}

void ZVEnHelperPreferredView::pointerEntered() {
  if (m_dataSource == nullptr) return;
  // Selecting index 0 also puts the strip into its highlighted state when updateView reads the
  // selection back.
  m_dataSource->setSelectedCandIndex(0);
  updateView();
}

void ZVEnHelperPreferredView::clickedAt(JXPoint p) {
  const JXRect arrow = arrowRect();
  // Points on the arrow's edges count as inside it.
  if (p.x >= arrow.minX() && p.x <= arrow.maxX() && p.y >= arrow.minY() && p.y <= arrow.maxY()) {
    // The arrow asks for the full panel and commits nothing.
    if (m_dataSource != nullptr) m_dataSource->setEnCurView(1);
    if (m_delegate != nullptr) m_delegate->changeView();
    return;
  }
  if (m_delegate != nullptr && m_dataSource != nullptr)
    m_delegate->commitCandidateAtIndex(m_dataSource->selectedCandIndex());
}

void ZVEnHelperPreferredView::enterEvent(QEnterEvent*) { pointerEntered(); }

void ZVEnHelperPreferredView::mouseReleaseEvent(QMouseEvent* event) {
  // Qt's y grows downward, so it is flipped with the strip's height; a release at Qt y 10 becomes
  // y-up 22.
  clickedAt({event->position().x(), kHeight - event->position().y()});
}

void ZVEnHelperPreferredView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  JXCanvas canvas(painter, kHeight);
  canvas.save();
  if (m_isActiveState) {
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, kWidth - 2, kHeight - 2), 2, 2);
    // The highlighted state replaces the nine-patch background with a rounded rectangle inset by 1
    // point.
    canvas.fillPath(path, kHighColor);
  } else if (!m_normalBg.isNull()) {
    ZVDrawingUtils::draw9PatchImageRep(canvas, m_normalBg, kPreferredBgCentre, {0, 0, kWidth, kHeight});
  }
  canvas.restore();

  // The word's parts, in the cell at (1, 8).
  const QFont font = wordFont();
  const QFontMetricsF metrics(font);
  const std::pair<const QString*, std::pair<JXRect, QColor>> runs[] = {
      {&m_parts.left, {m_leftRect, kLeftColor}},
      {&m_parts.middle, {m_middleRect, kMiddleColor}},
      {&m_parts.rest, {m_rightRect, kRestColor}},
  };
  for (const auto& [text, where] : runs) {
    if (text->isEmpty()) continue;
    const JXRect& r = where.first;
    // With each part's y at 0, every baseline lies one descent above y 8, and each x is shifted 1
    // point right.
    canvas.drawTextAtBaseline(*text, {1 + r.x, 8 + r.y + metrics.descent()}, font, where.second);
  }

  // The active images fall back to the normal ones when they are missing.
  const QImage& btn = m_isActiveState && !m_activeBtn.isNull() ? m_activeBtn : m_normalBtn;
  if (!btn.isNull()) canvas.drawImage(btn, arrowRect());
  if (m_cloudShown) {
    const QImage& cloud = m_isActiveState && !m_activeCloud.isNull() ? m_activeCloud : m_normalCloud;
    if (!cloud.isNull()) {
      // The position is taken from the normal cloud image's size, even when the active image is
      // drawn.
      const QSizeF size = m_normalCloud.deviceIndependentSize();
      canvas.drawImage(cloud, {kWidth - size.width() - 1, 1, size.width(), size.height()});
    }
  }
}
