#include "ZVEnHelperWindow.h"

ZVEnHelperWindow::ZVEnHelperWindow() : JXOverlayWindow(kLevel), m_preferredView(new ZVEnHelperPreferredView(this)) {
  m_preferredView->move(0, 0);
}
