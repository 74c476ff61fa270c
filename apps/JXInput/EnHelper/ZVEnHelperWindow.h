// The English helper's window: a frameless input-method window above the
// candidate window's level that never takes the keyboard focus, holding the
// compact strip (the full panel has no content yet). The controller places
// it (ZVEnHelper); main thread only.
#pragma once

#include "JXOverlayWindow.h"
#include "ZVEnHelperPreferredView.h"

class ZVEnHelperWindow : public JXOverlayWindow {
 public:
  static constexpr long kLevel = 2147483629;

  ZVEnHelperWindow();

  ZVEnHelperPreferredView* preferredView() { return m_preferredView; }

 private:
  ZVEnHelperPreferredView* m_preferredView;
};
