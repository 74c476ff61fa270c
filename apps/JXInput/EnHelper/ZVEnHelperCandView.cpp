/*
 * Lays out and paints one candidate row. setPromptCandDic takes the candidate map plus the data
 * source's prefix and typed letters, updateAttributeString splits the word into number, prefix,
 * typed and rest texts and sets the meaning link, and updateRect measures each text into y-up
 * rectangles placed left to right, with the meaning right-aligned. paintEvent draws the highlight
 * and the texts, while the link button is a child widget that draws itself. Clicks on the row and
 * on the link both reach clickedAt, which uses updateRect's rectangles to choose between selecting
 * and counting. Every measurement goes through one replaceable measurer.
 */
#include "ZVEnHelperCandView.h"

#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXFonts.h"
#include "ui/link/HyperLinkButton.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

const QColor ZVEnHelperCandView::kNumberColor(105, 105, 105);
const QColor ZVEnHelperCandView::kLeftColor(105, 105, 105);
const QColor ZVEnHelperCandView::kMiddleColor(237, 101, 11);
const QColor ZVEnHelperCandView::kRestColor(48, 48, 48);
const QColor ZVEnHelperCandView::kHighColor(181, 203, 255);

namespace {

// One function-static measurer is shared by all rows; while it is empty, getTextVisibleSize uses
// the font metrics.
ZVEnHelperCandView::Measurer& measurer() {
  static ZVEnHelperCandView::Measurer m;
  return m;
}

// A missing key and a null value both give an empty string, so either clears the row's word.
QString textOf(const QVariantMap& candidate, const char* key) {
  const QVariant v = candidate.value(QLatin1String(key));
  return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Empty rectangles count as absent. An empty part sitting at some x therefore does not stretch the
// union to that x: a={20,4,30,18} united with an empty b stays a. With y up, the union's bottom is
// the smaller y.
JXRect unite(const JXRect& a, const JXRect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  const double l = std::min(a.x, b.x), bottom = std::min(a.y, b.y);
  return {l, bottom, std::max(a.maxX(), b.maxX()) - l, std::max(a.maxY(), b.maxY()) - bottom};
}

}  // namespace

QString ZVEnMeaningAddress(const QString& base, const QString& word) {
  if (base.isEmpty()) return {};
  // The word is outside input: escaped whole, a "/", "?", "#" or space in
  // it stays inside its path segment.
  return base + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(word));
}

void ZVEnHelperCandView::setMeasurerForTesting(Measurer m) { measurer() = std::move(m); }

JXSize ZVEnHelperCandView::getTextVisibleSize(const QString& text, const QFont& font) {
  if (measurer()) return measurer()(text, font);
  const QFontMetricsF metrics(font);
  return {metrics.horizontalAdvance(text), metrics.height()};
}

QFont ZVEnHelperCandView::numberFont() { return JXFont(QStringLiteral("Helvetica"), 13); }
QFont ZVEnHelperCandView::wordFont() { return JXFont(QStringLiteral("Helvetica"), 15); }
QFont ZVEnHelperCandView::meaningFont() { return JXSystemFont(13); }

ZVEnHelperCandView::ZVEnHelperCandView(QWidget* parent) : QWidget(parent), m_chBtn(new ZVLinkButton({}, this)) {
  resize(static_cast<int>(kWidth), static_cast<int>(kHeight));
  m_chBtn->setComFont(meaningFont());
  m_chBtn->setComColor(kNumberColor);
  m_chBtn->setTheURLString({});
  m_chBtn->hide();
  // A click on the link opens the page, then reaches the row.
  m_chBtn->setDelegate([this](QMouseEvent* event) {
    // The link's click point is mapped into the row and flipped to y-up with the row height, so it
    // lands inside m_chineseRect and is counted there.
    const QPointF at = m_chBtn->mapTo(this, event->position());
    clickedAt(JXFromQt(at, kHeight));
  });
}

void ZVEnHelperCandView::setPromptCandDic(const QVariantMap& candidate) {
  resize(static_cast<int>(kWidth), static_cast<int>(kHeight));
  m_candDic = candidate;
  m_hasCandDic = true;
  if (m_dataSource != nullptr) {
    // Without a data source, the prefix and typed letters from the previous candidate are kept.
    m_leftStr = m_dataSource->leftEnStr();
    m_middleStr = m_dataSource->midEnStr();
  }
  updateAttributeString();
  updateRect();
  update();
}

void ZVEnHelperCandView::updateAttributeString() {
  if (!m_hasCandDic) return;
  const QString word = textOf(m_candDic, "word");
  if (word.isEmpty()) {
    m_num.clear();
    m_left.clear();
    m_middle.clear();
    m_rest.clear();
  } else {
    // Words over 22 characters keep the first 22 plus "...", and the prefix and typed matching
    // runs on this shown text.
    const QString shown = word.size() > kMaxWordLength ? word.left(kMaxWordLength) + QStringLiteral("...") : word;
    m_num = QStringLiteral("%1.").arg(m_rowIndex);
    qsizetype at = 0;
    m_left.clear();
    m_middle.clear();
    // The prefix matches only at the start, and the typed letters only right after it; if the
    // prefix fails, they are tried at 0. For example, "applesauce" with prefix "apple" and typed
    // "sa" gives "apple", "sa" and "uce".
    if (!m_leftStr.isEmpty() && shown.size() >= m_leftStr.size() && shown.startsWith(m_leftStr)) {
      m_left = m_leftStr;
      at = m_leftStr.size();
    }
    if (!m_middleStr.isEmpty() && shown.size() >= at + m_middleStr.size() &&
        QStringView(shown).mid(at, m_middleStr.size()) == m_middleStr) {
      m_middle = m_middleStr;
      at += m_middleStr.size();
    }
    m_rest = shown.mid(at);
  }

  const QString means = textOf(m_candDic, "means");
  if (means.isEmpty()) {
    // No meaning: the link is cleared too, so it never offers the page of
    // the word this row showed before.
    m_chinese.clear();
    m_chBtn->setText({});
    m_chBtn->setTheURLString({});
    m_chBtn->hide();
    return;
  }
  // A row with a meaning but an empty word still gets its number.
  if (m_num.isEmpty()) m_num = QStringLiteral("%1.").arg(m_rowIndex);
  m_chinese = means;
  // The link is built from the full word, not the truncated one.
  m_chBtn->setTheURLString(ZVEnMeaningAddress(m_dictionaryBase, word));
  m_chBtn->setText(means);
}

void ZVEnHelperCandView::updateRect() {
  if (!m_num.isEmpty()) {
    const JXSize size = getTextVisibleSize(m_num, numberFont());
    m_numRect = {15, 5, size.width, size.height};
  } else {
    // With no number, the old number width is kept, so the word parts still start where the
    // previous number ended.
    m_numRect = {15, 5, m_numRect.width, m_numRect.height};
  }
  const auto sized = [](const QString& text, double x, double y) {
    if (text.isEmpty()) return JXRect{x, y, 0, 0};
    const JXSize size = getTextVisibleSize(text, wordFont());
    return JXRect{x, y, size.width, size.height};
  };
  // The word parts are chained: prefix starts 8 points after the number and each later part starts
  // at the previous right edge. Empty parts get zero size at their x and so do not move the next
  // part.
  m_leftRect = sized(m_left, m_numRect.maxX() + 8, 4);
  m_middleRect = sized(m_middle, m_leftRect.maxX(), 4);
  m_rightRect = sized(m_rest, m_middleRect.maxX(), 4);
  m_enStrRect = unite(unite(m_leftRect, m_middleRect), m_rightRect);
  m_chineseRect = {};

  if (m_chinese.isEmpty()) return;
  // The meaning width is min(text, room, 160) + 4, right-aligned 15 from the edge. For example,
  // with the word ending at 150 the room is 185, a 200-wide meaning becomes 164, and x = 350 − 164
  // − 15 = 171.
  const double room = kWidth - 15 - m_enStrRect.maxX();
  const JXSize text = getTextVisibleSize(m_chinese, meaningFont());
  double width = text.width < room ? text.width : room;
  width = std::min(width, kMaxMeaningWidth) + 4;
  m_chineseRect = {kWidth - width - 15, 5, width, text.height};
  const QRectF qt = JXToQt(m_chineseRect, kHeight);
  m_chBtn->setGeometry(qt.toAlignedRect().x(), qt.toAlignedRect().y(), static_cast<int>(std::ceil(width)),
                       static_cast<int>(std::ceil(text.height)));
  m_chBtn->show();
  // With a meaning shown, the word area grows to everything left of it at full height, so a click
  // anywhere there selects.
  m_enStrRect = {0, 0, m_chineseRect.x, kHeight};
}

// Rows are numbered 1 to 9 per page: selection 10 highlights row 2, since 10 % 9 + 1 is 2.
bool ZVEnHelperCandView::isHighlighted() const {
  if (m_dataSource == nullptr) return false;
  // The remainder keeps the selection's sign: no row for -1.
  return m_rowIndex == m_dataSource->selectedCandIndex() % 9 + 1;
}

QPainterPath ZVEnHelperCandView::highlightPath() const {
  QPainterPath path;
  // The square covers all but the top 5 points (y-up), so only row 1's top corners stay rounded.
  if (m_rowIndex == 1) {
    path.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 3.2, 3.2);
    QPainterPath square;
    square.addRect(QRectF(0, 0, kWidth, kHeight - 5));
    return path.united(square);
  }
  path.addRect(QRectF(0, 0, kWidth, kHeight));
  return path;
}

void ZVEnHelperCandView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  JXCanvas canvas(painter, kHeight);
  if (isHighlighted()) canvas.fillPath(highlightPath(), kHighColor);
  const auto draw = [&](const QString& text, const JXRect& r, const QFont& font, const QColor& color) {
    if (text.isEmpty()) return;
    // The baseline sits one font descent above the rectangle's y-up bottom.
    canvas.drawTextAtBaseline(text, {r.x, r.y + QFontMetricsF(font).descent()}, font, color);
  };
  draw(m_num, m_numRect, numberFont(), kNumberColor);
  draw(m_left, m_leftRect, wordFont(), kLeftColor);
  draw(m_middle, m_middleRect, wordFont(), kMiddleColor);
  draw(m_rest, m_rightRect, wordFont(), kRestColor);
}

void ZVEnHelperCandView::clickedAt(JXPoint p) {
  if (m_delegate == nullptr) return;
  // A click on the word area selects the current selection; a click on the meaning area only
  // counts.
  if (m_enStrRect.contains(p)) {
    // Hovering has already made the row under the pointer the selection.
    if (m_dataSource != nullptr) m_delegate->selectePromptAtIndex(m_dataSource->selectedCandIndex());
  } else if (m_chineseRect.contains(p)) {
    m_delegate->addChineseCount();
  }
}

void ZVEnHelperCandView::mouseReleaseEvent(QMouseEvent* event) { clickedAt(JXFromQt(event->position(), kHeight)); }
