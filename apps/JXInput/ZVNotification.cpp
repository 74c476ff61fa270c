/*
 * Passes a mode-state badge request to the shared humming popup when one exists.
 */
#include "ZVNotification.h"

#include "ZVInputHummingWindow.h"

void ZVNotification::showGrowWithType(int state) {
  if (ZVInputHummingWindow* popup = ZVInputHummingWindow::sharedInstance()) popup->showHummingWithType(state);
}
