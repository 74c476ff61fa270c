#include "InputStatusView.h"

#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXImages.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/window/JXOverlayWindow.h"
#include "ui/draw/ZVDrawingUtils.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// The bubble image's edges that keep their size when it stretches: the
// rounded corners, and at the lower left the tail.
constexpr double kBubbleLeft = 40;
constexpr double kBubbleRight = 12;
constexpr double kBubbleBottom = 14;
constexpr double kBubbleTop = 12;

}  // namespace

InputStatusView::InputStatusView(JXSize size, QWidget* parent) : QWidget(parent), m_naturalSize(size) {
  setAttribute(Qt::WA_TranslucentBackground);
  resize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
  initRes();
}

void InputStatusView::initRes() {
  m_titFont = JXFont(QStringLiteral("Lucida Grande"), 27);
  // The title is opaque white.
  m_titAttr = {m_titFont, QColor(255, 255, 255)};
  setTitle(QStringLiteral("泽维输入法"));
  m_bgImg = JXBundleImage(QStringLiteral("bubble"));
  if (m_bgImg.isNull()) {
    m_imgRec = {};
  } else {
    JXSize size = JXImagePointSize(m_bgImg);
    m_imgRec = {0, 0, size.width, size.height};
  }
  m_iconPoi = {14, 9};
}

void InputStatusView::setTitle(const QString& title) {
  m_title = title;
  const double lineHeight = getTextVisibleSize(m_title, m_titFont).height;
  m_titPoi = {titleX(false), std::trunc(static_cast<double>(height())) - lineHeight - kTitleTopGap};
  m_lines = wrap(m_title, width() - titleX(!m_iconImg.isNull()) - kTitleRightMargin, linesHeld(height(), lineHeight));
}

void InputStatusView::setTitleFontForTesting(const QFont& font) {
  m_titFont = font;
  m_titAttr.font = font;
  setTitle(m_title);
}

double InputStatusView::oneLineHeight(double lineHeight) const {
  return std::max(m_naturalSize.height, std::ceil(kTitleTopGap + lineHeight));
}

qsizetype InputStatusView::linesHeld(double height, double lineHeight) const {
  if (lineHeight <= 0) return 1;
  return 1 + qsizetype(std::max(0.0, std::trunc(height) - oneLineHeight(lineHeight)) / lineHeight);
}

double InputStatusView::heightHolding(qsizetype lines, double lineHeight) const {
  return oneLineHeight(lineHeight) + std::ceil(double(std::max<qsizetype>(lines, 1) - 1) * lineHeight);
}

void InputStatusView::setIconImg(const QImage& icon) {
  m_iconImg = icon;
  setTitle(m_title);
}

JXPoint InputStatusView::drawnTitlePoint() const {
  return m_iconImg.isNull() ? m_titPoi : JXPoint{m_titPoi.x + 40, m_titPoi.y};
}

JXSize InputStatusView::sizeToFit(const QString& title, bool withIcon, JXSize most) const {
  const JXSize line = getTextVisibleSize(title, m_titFont);
  const double room = titleX(withIcon) + kTitleRightMargin;
  if (room + line.width <= m_naturalSize.width) return m_naturalSize;
  const double width = std::max(m_naturalSize.width, std::min(std::ceil(room + line.width), most.width));
  // Grown: one line, or as many as `most`'s height holds; as high as they
  // need.
  const qsizetype lines =
      room + line.width <= width ? 1 : wrap(title, width - room, linesHeld(most.height, line.height)).size();
  return {width, heightHolding(lines, line.height)};
}

QStringList InputStatusView::wrap(const QString& text, double width, qsizetype maxLines) const {
  const auto fits = [&](const QString& part) { return getTextVisibleSize(part, m_titFont).width <= width; };
  if (fits(text) || maxLines < 1) return {text};
  // Breaks between characters (never inside one), at the last place the
  // line-breaking rules allow when that keeps at least half of the line,
  // else wherever the line is full.
  QList<qsizetype> characters, breaks;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) characters.append(at);
  QTextBoundaryFinder lineBreaks(QTextBoundaryFinder::Line, text);
  for (qsizetype at = lineBreaks.toNextBoundary(); at > 0; at = lineBreaks.toNextBoundary()) breaks.append(at);
  QStringList lines;
  qsizetype start = 0;
  qsizetype next = 0;  // the first character end past `start`
  while (start < text.size()) {
    if (lines.size() + 1 == maxLines) {
      const QString rest = text.mid(start);
      lines.append(fits(rest) ? rest : QFontMetricsF(m_titFont).elidedText(rest, Qt::ElideRight, width));
      break;
    }
    qsizetype end = characters[next];  // one character at least
    qsizetype i = next + 1;
    while (i < characters.size() && fits(text.mid(start, characters[i] - start))) end = characters[i++];
    if (end < text.size()) {
      for (auto b = breaks.crbegin(); b != breaks.crend(); ++b) {
        if (*b > end) continue;
        if (*b > start && (*b - start) * 2 >= end - start) end = *b;
        break;
      }
    }
    lines.append(text.mid(start, end - start).trimmed());
    start = end;
    while (next < characters.size() && characters[next] <= start) ++next;
  }
  return lines;
}

JXSize InputStatusView::getTextVisibleSize(const QString& text, const QFont& font) {
  return JXTextMeasurer::shared().sizeOfString(text, font);
}

void InputStatusView::paintEvent(QPaintEvent*) {
  if (m_title.isEmpty()) initRes();
  QPainter painter(this);
  // The toast fades through its window's alpha; it shows in a grab too.
  if (auto* window = qobject_cast<JXOverlayWindow*>(this->window())) painter.setOpacity(window->alphaValue());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  JXCanvas canvas(painter, height());
  drawBubble(canvas);
  if (!m_iconImg.isNull()) {
    JXSize size = JXImagePointSize(m_iconImg);
    canvas.drawImage(m_iconImg, {m_iconPoi.x, m_iconPoi.y, size.width, size.height});
  }
  // The first line at the title point, each further one a line lower.
  const double lineHeight = getTextVisibleSize(m_title, m_titFont).height;
  JXPoint at = drawnTitlePoint();
  for (const QString& line : m_lines) {
    canvas.drawText(line, at, m_titAttr);
    at.y -= lineHeight;
  }
}

void InputStatusView::drawBubble(JXCanvas& canvas) const {
  if (m_bgImg.isNull()) return;
  const JXRect view{0, 0, double(width()), double(height())};
  if (view.width <= m_imgRec.width && view.height <= m_imgRec.height) {
    canvas.drawImage(m_bgImg, m_imgRec, m_imgRec);
    return;
  }
  // A larger toast: the rounded corners and the tail at the lower left
  // keep their size; the body between them stretches.
  const JXRect body{kBubbleLeft, kBubbleBottom, m_imgRec.width - kBubbleLeft - kBubbleRight,
                    m_imgRec.height - kBubbleBottom - kBubbleTop};
  ZVDrawingUtils::draw9PatchImage(canvas, m_bgImg, body, view);
}
