/*
 * Puts a widget into the shared test-window form: a top-most titled window that is translucent,
 * unfilled and tracks the mouse, with its content rectangle converted to Qt coordinates.
 */
#include "ZVTestWindowSettings.h"

#include "platform/window/JXScreens.h"

#include <QWidget>

void ZVApplyTestWindowSettings(QWidget* window, const JXRect& contentRect) {
  window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  window->setAttribute(Qt::WA_TranslucentBackground);
  window->setAutoFillBackground(false);
  window->setMouseTracking(true);
  window->setGeometry(JXScreens::toQt(contentRect).toAlignedRect());
}
