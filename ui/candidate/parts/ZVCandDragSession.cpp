/*
 * Provides the standard drag session and the hook that swaps it out. A drag builds a QDrag from
 * the row's image and data, sets the hot spot so the image stays under the pointer where it was
 * grabbed, and blocks until the drop. The drop point is then read from the cursor. The puff is a
 * self-closing overlay window stepped along by scheduled callbacks. current() returns an installed
 * session if there is one, else the single standard session.
 */
#include "ZVCandDragSession.h"

#include "platform/window/JXOverlayWindow.h"
#include "platform/window/JXScheduler.h"
#include "platform/window/JXWindowLevel.h"

#include <QCursor>
#include <QDrag>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>

#include <cmath>

namespace {

// The puff of a deleted row: a few grey circles that spread and fade in a
// third of a second, in one of the input method's own windows (no focus,
// no mouse), which then closes itself.
class ZVPoofWindow : public JXOverlayWindow {
 public:
  // Ten repaints spread over 0.35 seconds: step i fires at 0.035 × i seconds.
  static constexpr int kSteps = 10;
  static constexpr double kDuration = 0.35;

  ZVPoofWindow() : JXOverlayWindow(JXWindowLevel::kInputMethod) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);
  }

  void start() {
    // Without compositing the window is cut to this outline.
    QPainterPath outline;
    outline.addEllipse(QRectF(rect()));
    setOutline(outline);
    // The window can be gone before a later step fires, so each callback checks the guarded
    // pointer first.
    QPointer<ZVPoofWindow> self(this);
    JXScheduler& scheduler = JXScheduler::main();
    for (int i = 1; i <= kSteps; ++i) {
      scheduler.schedule(kDuration * i / kSteps, [self, i] {
        if (!self) return;
        self->m_step = i;
        // The last step closes the window, and WA_DeleteOnClose then deletes it.
        if (i == kSteps)
          self->close();
        else
          self->update();
      });
    }
    orderFront();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // t runs from 0.1 to 1. At t = 0.5 the circles sit 0.425 × reach from the centre with radius
    // 0.275 × reach, at half the window's alpha.
    const double t = double(m_step) / kSteps;
    painter.setOpacity(alphaValue() * (1.0 - t));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 200, 200));
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double reach = std::min(width(), height()) / 2.0;
    for (int k = 0; k < 5; ++k) {
      // Five circles at even angles, all turned by 0.3 radians.
      const double angle = k * 2 * M_PI / 5 + 0.3;
      const double distance = reach * 0.2 + reach * 0.45 * t;
      const double radius = reach * (0.35 - 0.15 * t);
      painter.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * distance, radius, radius);
    }
  }

 private:
  int m_step = 0;
};

class ZVStandardDragSession final : public ZVCandDragSession {
 public:
  JXPoint runDrag(QWidget& source, std::unique_ptr<QMimeData> data, const QImage& image, JXPoint origin) override {
    QDrag drag(&source);
    // QDrag takes ownership of the mime data, so the unique pointer gives it up.
    drag.setMimeData(data.release());
    drag.setPixmap(QPixmap::fromImage(image));
    // The hot spot is the pointer's place on the image, whose bottom-left
    // corner sits at `origin`.
    const QPointF pointer = source.mapFromGlobal(QCursor::pos());
    // Converting the y-upward origin gives the image's bottom-left in Qt terms; lifting it by the
    // image's height in points gives the top-left. With a source 30 high, origin (5, 0) and a
    // 60-pixel image at ratio 2, the top-left is (5, 0).
    const QPointF imageTopLeft = JXToQt(JXPoint{origin.x, origin.y}, double(source.height())) -
                                 QPointF(0, image.height() / image.devicePixelRatio());
    drag.setHotSpot((pointer - imageTopLeft).toPoint());
    // Blocks until the drag ends.
    drag.exec(Qt::MoveAction);
    const QWidget* win = source.window();
    // The drop point is the cursor's place after the drag, flipped into the window's y-upward
    // coordinates.
    return JXFromQt(QPointF(win->mapFromGlobal(QCursor::pos())), double(win->height()));
  }

  void showPoof(JXPoint screenPoint, JXSize size) override {
    auto* poof = new ZVPoofWindow;
    // The frame's corner lies half the size left of and below screenPoint, which centres the puff
    // on it.
    poof->setFrame({screenPoint.x - size.width / 2, screenPoint.y - size.height / 2, size.width, size.height});
    poof->start();
  }
};

// A function-local static, so the installed pointer exists before any caller uses it.
ZVCandDragSession*& installed() {
  static ZVCandDragSession* session = nullptr;
  return session;
}

}  // namespace

ZVCandDragSession& ZVCandDragSession::current() {
  static ZVStandardDragSession standard;
  return installed() != nullptr ? *installed() : standard;
}

void ZVCandDragSession::setCurrent(ZVCandDragSession* session) { installed() = session; }
