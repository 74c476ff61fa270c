#include "JXOverlayWindow.h"

#include "JXScreens.h"
#include "JXWindowLevel.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QRegion>
#include <QResizeEvent>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int g_testCompositing = -1;
int g_testPlacesAtCaret = -1;

// The overlay windows of the process, to restack them in level order.
std::vector<JXOverlayWindow*>& overlays() {
  static auto* list = new std::vector<JXOverlayWindow*>();
  return *list;
}

bool x11Compositing() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return true;
  xcb_connection_t* c = x11->connection();
  // A compositing manager owns the selection _NET_WM_CM_S<screen> (EWMH).
  int screen = 0;
  if (const char* display = std::getenv("DISPLAY")) {
    const char* dot = std::strrchr(display, '.');
    const char* colon = std::strrchr(display, ':');
    if (dot != nullptr && colon != nullptr && dot > colon) screen = std::atoi(dot + 1);
  }
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  if (atom == nullptr) return false;
  const xcb_atom_t id = atom->atom;
  std::free(atom);
  if (id == XCB_ATOM_NONE) return false;  // nobody ever asked for it
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, id), nullptr);
  if (owner == nullptr) return false;
  const bool owned = owner->owner != XCB_NONE;
  std::free(owner);
  return owned;
}

// Qt raises a tool-tip window each time it shows it, and a headless
// platform, which cannot raise, warns each time: on every key that shows a
// window. While one of these lives on such a platform, that warning is
// dropped; every other message goes on as before.
class QuietRaise {
 public:
  QuietRaise() {
    if (JXOverlayWindow::platformRaises() || s_active) return;
    s_active = true;
    s_previous = qInstallMessageHandler(&QuietRaise::filter);
  }
  ~QuietRaise() {
    if (!s_active || !m_owner) return;
    qInstallMessageHandler(s_previous);
    s_previous = nullptr;
    s_active = false;
  }
  QuietRaise(const QuietRaise&) = delete;
  QuietRaise& operator=(const QuietRaise&) = delete;

 private:
  static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("This plugin does not support raise()")) return;
    if (s_previous != nullptr) {
      s_previous(type, context, message);
      return;
    }
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
  }

  bool m_owner = !s_active;
  static inline bool s_active = false;
  static inline QtMessageHandler s_previous = nullptr;
};

}  // namespace

JXOverlayWindow::JXOverlayWindow(long level) : QWidget(nullptr), m_level(level) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_X11DoNotAcceptFocus);
  setFocusPolicy(Qt::NoFocus);
  applyLevelFlags();
  overlays().push_back(this);
}

JXOverlayWindow::~JXOverlayWindow() { std::erase(overlays(), this); }

void JXOverlayWindow::applyLevelFlags() {
  // A tool-tip type window: never activated (also on the offscreen
  // platform, which activates every other shown window), no decorations;
  // on X11 it and the bypass hint make it override-redirect. Unlike
  // Qt::Popup it grabs neither the keyboard nor the mouse.
  Qt::WindowFlags flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint;
  if (m_level > JXWindowLevel::kNormal) flags |= Qt::WindowStaysOnTopHint;
  if (windowFlags() == flags) return;
  const bool shown = isVisible();
  setWindowFlags(flags);  // hides a shown window
  if (shown) {
    QuietRaise quiet;
    show();
  }
}

void JXOverlayWindow::setLevel(long level) {
  if (level == m_level) return;
  m_level = level;
  applyLevelFlags();
  if (isVisible()) restackVisible();
}

// The window moved last goes last among its level.
void JXOverlayWindow::moveToEndOfLevel() {
  auto& list = overlays();
  std::erase(list, this);
  list.push_back(this);
}

void JXOverlayWindow::setFrame(const JXRect& frame) {
  m_frame = frame;
  const QRectF qt = JXScreens::toQt(frame);
  setGeometry(QRect(qRound(qt.x()), qRound(qt.y()), std::max(0, qRound(qt.width())), std::max(0, qRound(qt.height()))));
  if (isVisible()) {
    moveToEndOfLevel();
    restackVisible();
  }
}

void JXOverlayWindow::orderFront() {
  if (!isVisible()) {
    QuietRaise quiet;
    show();
  }
  moveToEndOfLevel();
  restackVisible();
}

void JXOverlayWindow::orderOut() { hide(); }

void JXOverlayWindow::setAlphaValue(double alpha) {
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (alpha == m_alpha) return;
  m_alpha = alpha;
  setWindowOpacity(m_alpha);
  update();
}

void JXOverlayWindow::setOutline(const QPainterPath& outline) {
  m_outline = outline;
  updateMask();
}

void JXOverlayWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateMask();
}

void JXOverlayWindow::updateMask() {
  if (compositing() || m_outline.isEmpty()) {
    clearMask();
    return;
  }
  setMask(QRegion(m_outline.toFillPolygon().toPolygon()));
}

bool JXOverlayWindow::compositing() {
  if (g_testCompositing >= 0) return g_testCompositing != 0;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  static const bool answer = x11Compositing();
  return answer;
}

void JXOverlayWindow::setCompositingForTesting(int compositing) { g_testCompositing = compositing; }

bool JXOverlayWindow::placesAtCaret() {
  if (g_testPlacesAtCaret >= 0) return g_testPlacesAtCaret != 0;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qgetenv("XDG_SESSION_TYPE") != QByteArrayLiteral("wayland");
}

void JXOverlayWindow::setPlacesAtCaretForTesting(int places) { g_testPlacesAtCaret = places; }

void JXOverlayWindow::restackVisible() {
  std::vector<JXOverlayWindow*> shown;
  for (JXOverlayWindow* w : overlays())
    if (w->isVisible()) shown.push_back(w);
  std::stable_sort(shown.begin(), shown.end(),
                   [](const JXOverlayWindow* a, const JXOverlayWindow* b) { return a->m_level < b->m_level; });
  for (JXOverlayWindow* w : shown) raiseWindow(w);
}

bool JXOverlayWindow::platformRaises() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && !platform.startsWith(QLatin1String("minimal"));
}

void JXOverlayWindow::raiseWindow(QWidget* w) {
  if (w != nullptr && platformRaises()) w->raise();
}
