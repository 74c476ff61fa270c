/*
 * ZVLayerWidget keeps a child's place as a y-up frame and turns it into Qt geometry inside its
 * parent, less the host's layer baseline. setFrame animates a move as a translation from the old
 * place back to zero, and on each presentation step the observer places the widget again, so a
 * move is shown by moving the widget. ZVContentLayer paints the layer's image, filling its box
 * with the aspect kept and cropped, at the presented opacity.
 */
#include "ZVLayerWidget.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ZVLayerWidget::ZVLayerWidget(QWidget* parent) : QWidget(parent), m_layer(JXAnimLayer::ensureFor(this)) {
  // Clicks pass through to the view underneath, which does all hit testing itself.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  // The move's translation is applied to the child's place, not painted.
  m_layer->setPresentationObserver([this](const JXLayerPresentation&) { placeInParent(); });
}

void ZVLayerWidget::setFrame(const JXRect& frame, double duration) {
  const JXRect old = m_frame;
  m_frame = frame;
  // Moving from x = 10 to x = 30 gives dx = -20. The animation runs from -20 (plus any offset
  // still shown) to 0, so the child starts where it is seen and eases into place.
  const double dx = old.x - frame.x, dy = old.y - frame.y;
  if (duration > 0 && isVisible() && (dx != 0 || dy != 0)) {
    // From where the child shows now to its new place.
    const JXAnimVector shown = m_layer->presentation().transform.translation;
    auto move = JXAnimation::basic(JXAnimKeyPath::kTranslation, {dx + shown.x, dy + shown.y}, {0, 0}, duration);
    move->timing = JXTimingFunction::kDefault;
    m_layer->add(move, QString::fromLatin1(kMoveKey));
  } else if (dx != 0 || dy != 0) {
    // A hidden child, or a zero duration, jumps at once, and any running move is dropped. An
    // unchanged frame lets a running move finish.
    m_layer->remove(QString::fromLatin1(kMoveKey));
  }
  placeInParent();
}

void ZVLayerWidget::placeInParent() {
  const JXAnimVector shift = m_layer->presentation().transform.translation;
  // The place depends on the parent's height, since y is flipped against it. Without a parent, the
  // frame flips against its own top.
  double parentHeight = parentWidget() != nullptr ? double(parentWidget()->height()) : m_frame.maxY();
  if (const auto* host = dynamic_cast<const ZVLayerHost*>(parentWidget())) parentHeight -= host->layerBaseline();
  const QRectF r = JXToQt(m_frame.offset(shift.x, shift.y), parentHeight);
  setGeometry(int(std::lround(r.x())), int(std::lround(r.y())), std::max(0, int(std::lround(r.width()))),
              std::max(0, int(std::lround(r.height()))));
}

// Places every layer child again, as needed when the parent's height changes.
void ZVLayerWidget::placeLayerChildren(QWidget* parent) {
  for (QObject* child : parent->children())
    if (auto* layer = dynamic_cast<ZVLayerWidget*>(child)) layer->placeInParent();
}

ZVContentLayer::ZVContentLayer(QWidget* parent) : ZVLayerWidget(parent) {
  layer()->setContentsGravity(JXContentsGravity::kResizeAspectFill);
}

QImage ZVContentLayer::presentedContents() const {
  const JXLayerPresentation p = layer()->presentation();
  // While an animation supplies contents they are shown; otherwise the layer's own image is.
  return p.contents.isNull() ? layer()->contents() : p.contents;
}

void ZVContentLayer::paintContents(QPainter& painter) const {
  const QImage image = presentedContents();
  if (image.isNull() || width() <= 0 || height() <= 0) return;
  const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
  if (size.isEmpty()) return;
  // The larger ratio covers the box. A 20×10 image in a 10×10 box stays 20×10 at x = -5, and the
  // clip crops the sides.
  const double scale = std::max(width() / size.width(), height() / size.height());
  const QSizeF drawn = size * scale;
  const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(), drawn.height());
  painter.save();
  painter.setClipRect(rect());
  painter.setOpacity(painter.opacity() * layer()->presentation().opacity);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  painter.restore();
}

void ZVContentLayer::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  paintContents(painter);
}
