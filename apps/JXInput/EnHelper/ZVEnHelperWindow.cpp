/*
 * Creates the overlay window at kLevel and pins its content view to the origin.
 */
#include "ZVEnHelperWindow.h"

ZVEnHelperWindow::ZVEnHelperWindow() : JXOverlayWindow(kLevel), m_contentView(new ZVEnHelperContentView(this)) {
  m_contentView->move(0, 0);
}
