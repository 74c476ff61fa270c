// The iCloud pane: one box for keyMaciCloudSet and a link to the mobile
// input method's page.
#pragma once

#include "ZVPane.h"

class QCheckBox;
class HyperLinkButton;

class ZViCloudSet : public ZVPane {
  Q_OBJECT

 public:
  explicit ZViCloudSet(ZevraPreferenceAppDelegate* delegate);

  // Not called when the pane is shown: the box keeps the value read when
  // the window opened, plus the user's clicks.
  void readAndShow();
  void setiCloudState(bool on);

  QCheckBox* m_iCloudSetBtn = nullptr;
  HyperLinkButton* m_hyperLinkBtn = nullptr;

 private:
  int m_iCloudSet = 0;
};
