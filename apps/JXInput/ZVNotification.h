// In-app notices of the input method. The mode-state notice after a mode
// switch goes to the mode-state popup; the banners and alerts of the
// notification centre come later.
#pragma once

class ZVNotification {
 public:
  // Shows the badge of mode state `state` (0 中, 1 En, 2 简, 3 繁, 4 全,
  // 5 半) at the caret; nothing without a GUI application.
  static void showGrowWithType(int state);
};
