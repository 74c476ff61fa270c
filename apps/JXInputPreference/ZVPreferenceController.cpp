/*
 * Builds the preferences window from six panes in a stacked widget and a toolbar of checkable
 * actions in one exclusive group; each action shows the pane with its own number. showPane is the
 * only path that changes the visible pane. It reloads the pane, records the tab in the file-wide
 * current tab, and resizes the window around the pane while keeping it on screen. Requests for
 * windows arrive as a distributed notification: changeView closes the open sheets and, for this
 * window, switches tab through the main loop. The observer token is released once, either at close
 * or at destruction.
 */
#include "ZVPreferenceController.h"

#include "ZVAdvanceSet.h"
#include "ZVCommomSet.h"
#include "ZVDictPage.h"
#include "ZVFacadeSet.h"
#include "ZVKeyPressSet.h"
#include "ZVPreferenceNames.h"
#include "ZVPreferenceUI.h"
#include "ZViCloudSet.h"
#include "ZevraPreferenceAppDelegate.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/window/JXScheduler.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStackedWidget>
#include <QToolBar>

#include <algorithm>

namespace {
// Shared by every instance and read through currentTabIndex; showPane and switchTab write it.
int gCurrentTab = 0;
}

ZVPane::ZVPane(ZevraPreferenceAppDelegate* delegate, QSize size, QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_size(size) {}

ZVPreferenceController::ZVPreferenceController(ZevraPreferenceAppDelegate* delegate) : m_delegate(delegate) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(zvui::localized(QStringLiteral("PreferencesTitle")));
  m_token = JXDistributedNotificationCenter::defaultCenter().addObserver(
      zvpref::kLoadXib, [this](const JXNotification& n) { changeView(n); });

  m_panes[kGeneral] = new ZVCommomSet(delegate);
  m_panes[kKeys] = new ZVKeyPressSet(delegate);
  m_panes[kAppearance] = new ZVFacadeSet(delegate);
  m_panes[kDictionaries] = new ZVDictPage(delegate);
  m_panes[kAdvanced] = new ZVAdvanceSet(delegate);
  m_panes[kICloud] = new ZViCloudSet(delegate);

  m_stack = new QStackedWidget(this);
  // Stack order equals the pane numbers, so m_panes, m_stack and m_actions all share the same
  // indices.
  for (ZVPane* p : m_panes) m_stack->addWidget(p);
  setCentralWidget(m_stack);

  m_toolbar = addToolBar(QStringLiteral("panes"));
  m_toolbar->setMovable(false);
  m_toolbar->setFloatable(false);
  m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  m_toolbar->toggleViewAction()->setEnabled(false);
  m_group = new QActionGroup(this);
  const char* const titles[] = {"TabGeneral",      "TabKeys",     "TabAppearance",
                                "TabDictionaries", "TabAdvanced", "TabICloud"};
  for (int n = 0; n < 6; ++n) {
    QAction* a = m_toolbar->addAction(zvui::localized(QString::fromLatin1(titles[n])));
    a->setCheckable(true);
    a->setObjectName(QString::fromLatin1(titles[n]));
    m_group->addAction(a);
    // n is captured by value, so each action shows its own pane.
    connect(a, &QAction::triggered, this, [this, n] { showPane(n); });
    m_actions[n] = a;
  }

  // A missing or non-numeric stored tab reads as 0, the general pane. Values above 3 show the
  // advanced pane through actionFor.
  const int first = zvui::intValue(m_delegate->preDict().value(zvpref::kPreferenceTab));
  if (first >= 0 && first < 6) m_actions[first]->setChecked(true);
  // The window stands above ordinary windows, as a modal panel does.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // The window is not visible yet, so showPane skips its screen clamp here; the window is centred
  // on the primary screen just below instead.
  showPane(actionFor(first));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect g = geometry();
    g.moveCenter(screen->availableGeometry().center());
    move(g.topLeft());
  }
}

ZVPreferenceController::~ZVPreferenceController() {
  // A zero token means closeEvent has already removed the observer.
  if (m_token) JXDistributedNotificationCenter::defaultCenter().removeObserver(m_token);
}

int ZVPreferenceController::currentTabIndex() { return gCurrentTab; }

QRect ZVPreferenceController::getAnimationRc(const QRect& frame, const QSize& pane, int chrome) {
  // Example: a frame at (200, 100), a 600×400 pane and a 40-point toolbar give QRect(200, 100,
  // 600, 440).
  return QRect(frame.x(), frame.y(), pane.width(), pane.height() + chrome);
}

QRect ZVPreferenceController::keptOnScreen(const QRect& target, const QMargins& margins, const QRect& available) {
  // An empty available area leaves the target where it is.
  if (available.isEmpty()) return target;
  const QRect outer = target.marginsAdded(margins);
  int dx = 0, dy = 0;
  // Right is tested before left, so the left edge wins when the window is wider than the area;
  // bottom and top work the same way. Example: with available bottom 899 and an outer rectangle
  // from top 472 to bottom 999, dy = −100. The new top, 372, stays inside, so the window moves up
  // 100.
  if (outer.right() > available.right()) dx = available.right() - outer.right();
  if (outer.left() + dx < available.left()) dx = available.left() - outer.left();
  if (outer.bottom() > available.bottom()) dy = available.bottom() - outer.bottom();
  if (outer.top() + dy < available.top()) dy = available.top() - outer.top();
  return target.translated(dx, dy);
}

int ZVPreferenceController::selectedItem() const {
  QAction* checked = m_group->checkedAction();
  for (int n = 0; n < 6; ++n)
    if (m_actions[n] == checked) return n;
  return -1;
}

void ZVPreferenceController::showPane(int number) {
  ZVPane* p = m_panes[number];
  m_actions[number]->setChecked(true);
  // The action is checked even when the pane is already current, so clicking the current item
  // leaves it selected.
  if (m_current == p) return;
  // The tab is recorded and the pane reloaded only when the pane actually changes.
  gCurrentTab = number;
  p->reloadPreSet();
  m_current = p;
  m_stack->setCurrentWidget(p);
  const int chrome = m_toolbar->sizeHint().height();
  QRect target = getAnimationRc(geometry(), p->paneSize(), chrome);
  // An empty pane keeps the toolbar whole, so the other panes stay in reach.
  target.setWidth(std::max(target.width(), m_toolbar->sizeHint().width()));
  // A tall pane below a top edge kept from a short one would reach past
  // the bottom of a laptop's screen (and hide the pane's last buttons).
  if (const QScreen* screen = this->screen(); screen != nullptr && isVisible()) {
    const QRect frame = frameGeometry(), inner = geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    target = keptOnScreen(target, margins, screen->availableGeometry());
  }
  // A fixed size stops the user from resizing the window away from the pane's size.
  setFixedSize(target.size());
  setGeometry(target);
}

void ZVPreferenceController::switchTab(int number) {
  // The raw number is recorded even when actionFor maps it to another pane.
  gCurrentTab = number;
  if (number >= 0 && number < 6) m_actions[number]->setChecked(true);
  // The window deletes itself on close; the guard drops the posted call if the window is gone
  // before the main loop runs it.
  QPointer<ZVPreferenceController> self(this);
  JXScheduler::main().post([self, number] {
    if (self) self->showPane(actionFor(number));
  });
}

void ZVPreferenceController::changeView(const JXNotification& note) {
  // Taken out of the list first: a sheet that closes takes itself out too.
  const QList<QPointer<QWidget>> open = m_delegate->hasOpenWindow();
  m_delegate->hasOpenWindow().clear();
  // Walks the list from its end to its start, skipping windows that are already destroyed.
  for (qsizetype i = open.size() - 1; i >= 0; --i) {
    QWidget* w = open[i];
    if (!w) continue;
    // Dialogs are rejected rather than just closed, so their rejection handling runs.
    if (auto* dialog = qobject_cast<QDialog*>(w))
      dialog->reject();
    else
      w->close();
  }
  if (note.userInfo.value(zvpref::kXibName).toString() != zvpref::kPreferencesWindow) return;
  const int tab = zvui::intValue(note.userInfo.value(zvpref::kPreferenceTab));
  // A request for the tab that is already selected does nothing more.
  if (selectedItem() == tab) return;
  switchTab(tab);
}

void ZVPreferenceController::closeEvent(QCloseEvent* event) {
  // The flag keeps a second close event from repeating the delegate call. Zeroing the token keeps
  // the destructor from removing the observer again.
  if (!m_closed) {
    m_closed = true;
    JXDistributedNotificationCenter::defaultCenter().removeObserver(m_token);
    m_token = 0;
    m_delegate->closeXib(zvpref::kPreferencesWindow);
  }
  event->accept();
}
