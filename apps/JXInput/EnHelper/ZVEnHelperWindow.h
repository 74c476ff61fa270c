// The English helper's window: a frameless input-method window above the
// candidate window's level that never takes the keyboard focus, holding the
// content view (the full panel or the compact strip). The controller places
// it (ZVEnHelper); main thread only.
#pragma once

#include "ZVEnHelperContentView.h"
#include "platform/window/JXOverlayWindow.h"

class ZVEnHelperPreferredView;
class ZVEnHelperView;

class ZVEnHelperWindow : public JXOverlayWindow {
 public:
  static constexpr long kLevel = 2147483629;

  ZVEnHelperWindow();

  ZVEnHelperContentView* contentView() { return m_contentView; }
  ZVEnHelperPreferredView* preferredView() { return m_contentView->preferredView(); }
  ZVEnHelperView* enHelperView() { return m_contentView->enHelperView(); }

 private:
  ZVEnHelperContentView* m_contentView;
};
