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
int gCurrentTab = 0;
}

ZVPane::ZVPane(ZevraPreferenceAppDelegate* delegate, QSize size, QWidget* parent)
    : QWidget(parent), delegate_(delegate), size_(size) {}

ZVPreferenceController::ZVPreferenceController(ZevraPreferenceAppDelegate* delegate) : delegate_(delegate) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(zvui::localized(QStringLiteral("PreferencesTitle")));
  token_ = JXDistributedNotificationCenter::defaultCenter().addObserver(
      zvpref::kLoadXib, [this](const JXNotification& n) { changeView(n); });

  panes_[kGeneral] = new ZVCommomSet(delegate);
  panes_[kKeys] = new ZVKeyPressSet(delegate);
  panes_[kAppearance] = new ZVFacadeSet(delegate);
  panes_[kDictionaries] = new ZVDictPage(delegate);
  panes_[kAdvanced] = new ZVAdvanceSet(delegate);
  panes_[kICloud] = new ZViCloudSet(delegate);

  stack_ = new QStackedWidget(this);
  for (ZVPane* p : panes_) stack_->addWidget(p);
  setCentralWidget(stack_);

  toolbar_ = addToolBar(QStringLiteral("panes"));
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar_->toggleViewAction()->setEnabled(false);
  group_ = new QActionGroup(this);
  const char* const titles[] = {"TabGeneral",      "TabKeys",     "TabAppearance",
                                "TabDictionaries", "TabAdvanced", "TabICloud"};
  for (int n = 0; n < 6; ++n) {
    QAction* a = toolbar_->addAction(zvui::localized(QString::fromLatin1(titles[n])));
    a->setCheckable(true);
    a->setObjectName(QString::fromLatin1(titles[n]));
    group_->addAction(a);
    connect(a, &QAction::triggered, this, [this, n] { showPane(n); });
    actions_[n] = a;
  }

  const int first = zvui::intValue(delegate_->preDict().value(zvpref::kPreferenceTab));
  if (first >= 0 && first < 6) actions_[first]->setChecked(true);
  // The window stands above ordinary windows, as a modal panel does.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  showPane(actionFor(first));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect g = geometry();
    g.moveCenter(screen->availableGeometry().center());
    move(g.topLeft());
  }
}

ZVPreferenceController::~ZVPreferenceController() {
  if (token_) JXDistributedNotificationCenter::defaultCenter().removeObserver(token_);
}

int ZVPreferenceController::currentTabIndex() { return gCurrentTab; }

QRect ZVPreferenceController::getAnimationRc(const QRect& frame, const QSize& pane, int chrome) {
  return QRect(frame.x(), frame.y(), pane.width(), pane.height() + chrome);
}

QRect ZVPreferenceController::keptOnScreen(const QRect& target, const QMargins& margins, const QRect& available) {
  if (available.isEmpty()) return target;
  const QRect outer = target.marginsAdded(margins);
  int dx = 0, dy = 0;
  if (outer.right() > available.right()) dx = available.right() - outer.right();
  if (outer.left() + dx < available.left()) dx = available.left() - outer.left();
  if (outer.bottom() > available.bottom()) dy = available.bottom() - outer.bottom();
  if (outer.top() + dy < available.top()) dy = available.top() - outer.top();
  return target.translated(dx, dy);
}

int ZVPreferenceController::selectedItem() const {
  QAction* checked = group_->checkedAction();
  for (int n = 0; n < 6; ++n)
    if (actions_[n] == checked) return n;
  return -1;
}

void ZVPreferenceController::showPane(int number) {
  ZVPane* p = panes_[number];
  actions_[number]->setChecked(true);
  if (current_ == p) return;
  gCurrentTab = number;
  p->reloadPreSet();
  current_ = p;
  stack_->setCurrentWidget(p);
  const int chrome = toolbar_->sizeHint().height();
  QRect target = getAnimationRc(geometry(), p->paneSize(), chrome);
  // An empty pane keeps the toolbar whole, so the other panes stay in reach.
  target.setWidth(std::max(target.width(), toolbar_->sizeHint().width()));
  // A tall pane below a top edge kept from a short one would reach past
  // the bottom of a laptop's screen (and hide the pane's last buttons).
  if (const QScreen* screen = this->screen(); screen != nullptr && isVisible()) {
    const QRect frame = frameGeometry(), inner = geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    target = keptOnScreen(target, margins, screen->availableGeometry());
  }
  setFixedSize(target.size());
  setGeometry(target);
}

void ZVPreferenceController::switchTab(int number) {
  gCurrentTab = number;
  if (number >= 0 && number < 6) actions_[number]->setChecked(true);
  QPointer<ZVPreferenceController> self(this);
  JXScheduler::main().post([self, number] {
    if (self) self->showPane(actionFor(number));
  });
}

void ZVPreferenceController::changeView(const JXNotification& note) {
  // Taken out of the list first: a sheet that closes takes itself out too.
  const QList<QPointer<QWidget>> open = delegate_->hasOpenWindow();
  delegate_->hasOpenWindow().clear();
  for (qsizetype i = open.size() - 1; i >= 0; --i) {
    QWidget* w = open[i];
    if (!w) continue;
    if (auto* dialog = qobject_cast<QDialog*>(w))
      dialog->reject();
    else
      w->close();
  }
  if (note.userInfo.value(zvpref::kXibName).toString() != zvpref::kPreferencesWindow) return;
  const int tab = zvui::intValue(note.userInfo.value(zvpref::kPreferenceTab));
  if (selectedItem() == tab) return;
  switchTab(tab);
}

void ZVPreferenceController::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    JXDistributedNotificationCenter::defaultCenter().removeObserver(token_);
    token_ = 0;
    delegate_->closeXib(zvpref::kPreferencesWindow);
  }
  event->accept();
}
