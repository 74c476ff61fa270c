// The tabbed preferences window: a toolbar whose items follow the pane
// numbers (0 general, 1 keys, 2 appearance, 3 dictionaries, 4 advanced,
// then iCloud), one pane shown at a time and reloaded from preDict when it
// becomes visible, the window resized to each pane with its top edge kept
// (moved up only as far as it must to stay on its screen), and a repeated
// open-window request answered by switching tabs.
#pragma once

#include "platform/JXNotification.h"

#include <QMainWindow>

#include <array>

class QActionGroup;
class QStackedWidget;
class ZVPane;
class ZevraPreferenceAppDelegate;

class ZVPreferenceController : public QMainWindow {
  Q_OBJECT

 public:
  enum Pane { kGeneral = 0, kKeys = 1, kAppearance = 2, kDictionaries = 3, kAdvanced = 4, kICloud = 5 };

  explicit ZVPreferenceController(ZevraPreferenceAppDelegate* delegate);
  ~ZVPreferenceController() override;

  // The actions of the toolbar: shows the pane, reloading it, unless it is
  // shown already.
  void showPane(int number);
  // Selects the toolbar item at `number` and, at the next turn of the main
  // loop, shows that pane (above 3: the advanced pane).
  void switchTab(int number);
  // A request for a window while this one is open.
  void changeView(const JXNotification& note);

  static int currentTabIndex();
  // The window's geometry for a pane of `pane` size: left and top edges
  // kept, the pane's width, its height plus the toolbar's `chrome`.
  static QRect getAnimationRc(const QRect& frame, const QSize& pane, int chrome);
  // `target` (the window without its frame) moved the least so that with
  // its frame `margins` it lies inside `available`: up and left first, but
  // never past the top or left edge, so a window taller than the screen
  // keeps its title bar in reach.
  static QRect keptOnScreen(const QRect& target, const QMargins& margins, const QRect& available);

  ZVPane* pane(int number) const { return m_panes[number]; }
  ZVPane* currentView() const { return m_current; }
  int selectedItem() const;  // the toolbar position selected, -1 for none
  QAction* toolbarAction(int number) const { return m_actions[number]; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  static int actionFor(int tab) { return tab >= 0 && tab <= 3 ? tab : kAdvanced; }

  ZevraPreferenceAppDelegate* m_delegate;
  QToolBar* m_toolbar = nullptr;
  QActionGroup* m_group = nullptr;
  QStackedWidget* m_stack = nullptr;
  std::array<ZVPane*, 6> m_panes{};
  std::array<QAction*, 6> m_actions{};
  ZVPane* m_current = nullptr;
  int m_token = 0;
  bool m_closed = false;
};
