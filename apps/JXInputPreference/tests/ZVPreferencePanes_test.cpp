// The preferences window and its panes, driven through their controls on
// the offscreen platform, with the notices read from the bus.
#include "PreferenceTestSupport.h"
#include "apps/JXInputPreference/JXInputConfig.h"
#include "apps/JXInputPreference/ZVAdvanceSet.h"
#include "apps/JXInputPreference/ZVAutoEngSet.h"
#include "apps/JXInputPreference/ZVCommomSet.h"
#include "apps/JXInputPreference/ZVDictPage.h"
#include "apps/JXInputPreference/ZVFacadeSet.h"
#include "apps/JXInputPreference/ZVKeyPressSet.h"
#include "apps/JXInputPreference/ZVPreferenceController.h"
#include "apps/JXInputPreference/ZViCloudSet.h"
#include "apps/JXInputPreference/ZevraPreferenceAppDelegate.h"
#include "platform/JXInputSources.h"
#include "platform/JXPropertyList.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeySequenceEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace zvpref;

namespace {

class PanesTest : public testing::Test {
 protected:
  void SetUp() override {
    m_delegate.exitHandler = [](int) {};
  }

  // Opens the preferences window with the default set and `values` over it.
  ZVPreferenceController* open(const QVariantMap& values = {}) {
    m_delegate.applicationDidFinishLaunching({QStringLiteral("JXInputPreference")});
    QVariantMap request = ZevraPreferenceAppDelegate::defaultPreferences();
    request.remove(kCurrentFont);
    request.insert(values);
    request.insert(kXibName, kPreferencesWindow);
    m_delegate.loadXibNotification({kLoadXib, {}, request});
    m_scheduler->runPending();
    return static_cast<ZVPreferenceController*>(m_delegate.window(kPreferencesWindow));
  }
  // A request through the bus, as the input method sends it; returns once
  // every observer has had it.
  void request(const QVariantMap& info) {
    JXDistributedNotificationCenter::defaultCenter().post({kLoadXib, {}, info});
    m_spy.settle();
  }
  // The pairs sent by what `act` does.
  std::vector<std::string> sent(const std::function<void()>& act) {
    m_spy.settle();
    m_spy.clear();
    act();
    m_spy.settle();
    return m_spy.pairs();
  }
  template <typename T>
  T* pane(int n) {
    return static_cast<T*>(static_cast<ZVPreferenceController*>(m_delegate.window(kPreferencesWindow))->pane(n));
  }

  preftest::BusLock m_lock;
  preftest::BusSpy m_spy;
  JXScopedManualScheduler m_scheduler;
  ZevraPreferenceAppDelegate m_delegate;
};

TEST_F(PanesTest, FirstTabComesFromThePreferenceSet) {
  struct Case {
    const char* tab;  // nullptr: no keyPreferenceTab
    int pane;
  } cases[] = {{nullptr, 0}, {"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 4}};
  for (const Case& c : cases) {
    ZevraPreferenceAppDelegate d;
    d.exitHandler = [](int) {};
    QStringList args{QStringLiteral("JXInputPreference")};
    d.applicationDidFinishLaunching(args);
    QVariantMap request{{kXibName, kPreferencesWindow}};
    if (c.tab) request.insert(kPreferenceTab, QString::fromLatin1(c.tab));
    d.loadXibNotification({kLoadXib, {}, request});
    auto* w = static_cast<ZVPreferenceController*>(d.window(kPreferencesWindow));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->currentView(), w->pane(c.pane)) << (c.tab ? c.tab : "none");
  }
  // The appearance pane and the dictionary page are this program's own.
  ZVPreferenceController* w = open({{kPreferenceTab, QStringLiteral("2")}});
  EXPECT_NE(qobject_cast<ZVFacadeSet*>(w->pane(ZVPreferenceController::kAppearance)), nullptr);
  EXPECT_NE(qobject_cast<ZVDictPage*>(w->pane(ZVPreferenceController::kDictionaries)), nullptr);
}

TEST_F(PanesTest, ARepeatedRequestClosesSheetsAndSwitchesTab) {
  ZVPreferenceController* w = open({{kPreferenceTab, QStringLiteral("1")}});
  w->show();
  auto* keys = pane<ZVKeyPressSet>(1);
  keys->openAutoEngSet();
  auto* sheet = qobject_cast<ZVAutoEngSet*>(m_delegate.hasOpenWindow().value(0).data());
  ASSERT_NE(sheet, nullptr);
  sheet->selectApps();
  QPointer<QFileDialog> chooser = sheet->chooser();
  ASSERT_TRUE(chooser && chooser->isVisible());
  ASSERT_EQ(m_delegate.hasOpenWindow().size(), 2);

  // About: the sheets close, the tab stays.
  request({{kXibName, kAboutWindow}});
  m_scheduler->runPending();
  EXPECT_TRUE(!chooser || !chooser->isVisible());
  EXPECT_TRUE(m_delegate.hasOpenWindow().isEmpty());
  EXPECT_EQ(w->currentView(), w->pane(1));
  m_delegate.window(kAboutWindow)->close();

  // The preferences again with tab 0: the general pane, after one turn.
  keys->openAutoEngSet();
  request({{kXibName, kPreferencesWindow}, {kPreferenceTab, QStringLiteral("0")}});
  EXPECT_TRUE(m_delegate.hasOpenWindow().isEmpty());
  EXPECT_EQ(w->currentView(), w->pane(1));
  m_scheduler->runPending();
  EXPECT_EQ(w->currentView(), w->pane(0));
  EXPECT_EQ(w->selectedItem(), 0);
}

TEST_F(PanesTest, PanesResizeTheWindowBelowAFixedTopEdge) {
  ZVPreferenceController* w = open({{kPreferenceTab, QStringLiteral("1")}});
  w->show();
  // At the screen's top: the appearance pane is taller than the offscreen
  // screen, and a window moves up only as far as its screen lets it.
  w->move(100, 0);
  const QRect tall = w->geometry();
  w->showPane(ZVPreferenceController::kICloud);
  const QRect shortOne = w->geometry();
  EXPECT_EQ(shortOne.top(), tall.top());
  EXPECT_EQ(shortOne.left(), tall.left());
  EXPECT_LT(shortOne.height(), tall.height());
  EXPECT_EQ(shortOne.height() - w->pane(ZVPreferenceController::kICloud)->paneSize().height(),
            tall.height() - w->pane(1)->paneSize().height());
  // An empty pane keeps the toolbar only, and the window stays wide
  // enough for the whole toolbar.
  EXPECT_EQ(ZVPreferenceController::getAnimationRc(QRect(10, 20, 480, 400), QSize(0, 0), 40), QRect(10, 20, 0, 40));
  for (int pane : {ZVPreferenceController::kAppearance, ZVPreferenceController::kDictionaries}) {
    w->showPane(pane);
    EXPECT_EQ(w->geometry().top(), tall.top());
    EXPECT_GE(w->width(), w->findChild<QToolBar*>()->sizeHint().width());
    EXPECT_EQ(w->height() - w->pane(pane)->paneSize().height(), tall.height() - w->pane(1)->paneSize().height());
  }
}

// Each pane, with the toolbar, a title bar and a desktop's panel, fits a
// 1366 x 768 laptop screen, and shows its controls at their size hints.
TEST_F(PanesTest, EveryPaneFitsALaptopScreenWithItsPanel) {
  const QRect available(0, 0, 1366, 768 - 48);  // a 48-pixel panel at the bottom
  const QMargins frame(2, 40, 2, 2);            // a title bar of 40 pixels
  ZVPreferenceController* w = open();
  w->show();
  QRect window = w->geometry();
  window.moveCenter(available.center());  // where the window opens
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    w->showPane(n);
    ZVPane* p = w->pane(n);
    const QSize pane = p->paneSize(), least = p->minimumSizeHint(), hint = p->sizeHint();
    EXPECT_TRUE(least.width() <= pane.width() && least.height() <= pane.height());
    EXPECT_TRUE(hint.width() <= pane.width() && hint.height() <= pane.height());
    EXPECT_LE(w->width() + frame.left() + frame.right(), available.width());
    EXPECT_LE(w->height() + frame.top() + frame.bottom(), available.height());
    // Opened on the general pane, then switched to this one.
    window = ZVPreferenceController::keptOnScreen(QRect(window.topLeft(), w->size()), frame, available);
    EXPECT_TRUE(available.contains(window.marginsAdded(frame)));
  }
  EXPECT_EQ(ZVPreferenceController::keptOnScreen(QRect(100, 500, 760, 630), frame, available),
            QRect(100, 88, 760, 630));
  EXPECT_EQ(ZVPreferenceController::keptOnScreen(QRect(1000, 10, 760, 900), frame, available),
            QRect(604, 40, 760, 900));  // taller than the screen: the title bar stays in reach
}

// A window low on its screen moves up when a taller pane would take it past
// the screen's bottom, just as far as it must.
TEST_F(PanesTest, ATallerPaneKeepsTheWindowOnItsScreen) {
  ZVPreferenceController* w = open({{kPreferenceTab, QStringLiteral("5")}});
  w->showPane(ZVPreferenceController::kICloud);
  w->show();
  const QRect screen = w->screen()->availableGeometry();
  w->move(screen.left() + 10, screen.bottom() - w->frameGeometry().height() - 20);
  ASSERT_TRUE(screen.contains(w->frameGeometry()));
  w->showPane(ZVPreferenceController::kKeys);
  ASSERT_LE(w->frameGeometry().height(), screen.height());
  EXPECT_TRUE(screen.contains(w->frameGeometry()));
  EXPECT_EQ(w->frameGeometry().bottom(), screen.bottom());
  EXPECT_EQ(w->frameGeometry().left(), screen.left() + 10);
}

TEST_F(PanesTest, GeneralPaneSendsOnePairPerChange) {
  open({{QStringLiteral("pinYinMode"), QStringLiteral("2")}, {QStringLiteral("spChemeName"), QStringLiteral("Nope")}});
  auto* general = pane<ZVCommomSet>(0);
  // An unknown mode shows full pinyin, an unknown scheme the engine's
  // default (which it then types with), and nothing is sent for either.
  EXPECT_TRUE(general->m_ctrPyMode->button(0)->isChecked());
  EXPECT_FALSE(general->doublePinyinModePopUp->isEnabled());
  EXPECT_EQ(general->spNameFromIndex(general->doublePinyinModePopUp->currentIndex()), QStringLiteral("Zevra"));
  m_spy.settle();
  EXPECT_TRUE(m_spy.pairs().empty());

  QCheckBox* z = general->fuzzyBoxes[0];
  QCheckBox* an = general->fuzzyBoxes[6];
  EXPECT_EQ(sent([&] {
              z->click();
              an->click();
              z->click();
            }),
            (std::vector<std::string>{"fuzzyCode=1", "fuzzyCode=129", "fuzzyCode=128"}));
  EXPECT_EQ(sent([&] {
              general->m_ctrPyMode->button(1)->click();
              general->setDoublePinyinMode(general->spIndexFromName(QStringLiteral("XiaoHe")));
            }),
            (std::vector<std::string>{"pinYinMode=1", "spChemeName=XiaoHe"}));
  EXPECT_TRUE(general->doublePinyinModePopUp->isEnabled());
}

// The popup offers the schemes the engine has, its default "Zevra" among
// them, and shows the one JXInput types with.
TEST_F(PanesTest, SchemePopupListsTheEnginesSchemesAndShowsTheOneInUse) {
  const QString userSchemes = GetUserImPath() + QStringLiteral("ShuangPinSchemes");
  ASSERT_TRUE(QDir().mkpath(userSchemes));
  const QString mine = userSchemes + QStringLiteral("/Mine.ini");
  {
    QFile f(mine);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[\xe5\xa3\xb0\xe6\xaf\x8d]\nzh=V\n");
  }
  open({{QStringLiteral("pinYinMode"), QStringLiteral("1")}, {QStringLiteral("spChemeName"), QStringLiteral("Zevra")}});
  auto* general = pane<ZVCommomSet>(0);
  QComboBox* popup = general->doublePinyinModePopUp;
  QStringList titles;
  for (int i = 0; i < popup->count(); ++i) titles << popup->itemText(i);
  EXPECT_EQ(titles, (QStringList{QStringLiteral("Zevra双拼（默认）"), QStringLiteral("拼音加加"),
                                 QStringLiteral("微软双拼"), QStringLiteral("小鹤双拼"), QStringLiteral("智能ABC"),
                                 QStringLiteral("紫光双拼"), QStringLiteral("自然码"), QStringLiteral("Mine")}));
  EXPECT_EQ(popup->currentText(), QStringLiteral("Zevra双拼（默认）"));
  EXPECT_EQ(sent([&] { general->setDoublePinyinMode(popup->count() - 1); }),
            (std::vector<std::string>{"spChemeName=Mine"}));
  QFile::remove(mine);
  // The user's own scheme is gone: shown again, the pane offers the others.
  m_delegate.preDict().insert(QStringLiteral("spChemeName"), QStringLiteral("ZiRanMa"));
  general->reloadPreSet();
  EXPECT_EQ(popup->count(), 7);
  EXPECT_EQ(popup->currentText(), QStringLiteral("自然码"));
}

TEST_F(PanesTest, KeysPaneSendsPagingSwitchAndHotKeys) {
  open({{QStringLiteral("keyPressValue"), QStringLiteral("31")},
        {QStringLiteral("keyEnCnSwitch"), QStringLiteral("1")}});
  auto* keys = pane<ZVKeyPressSet>(1);
  for (QCheckBox* b : keys->pagingBoxes) EXPECT_TRUE(b->isChecked());
  EXPECT_TRUE(keys->m_keyEnCnSwitchButton->button(1)->isChecked());
  // Tab off keeps the arrows' bit.
  EXPECT_EQ(sent([&] { keys->pagingBoxes[3]->click(); }), std::vector<std::string>{"keyPressValue=23"});
  EXPECT_EQ(sent([&] { keys->m_keyEnCnSwitchButton->button(2)->click(); }),
            (std::vector<std::string>{"enModeToZevraInputController=0", "keyEnCnSwitch=2"}));
  EXPECT_EQ(sent([&] { keys->m_keyEnCnSwitchButton->button(3)->click(); }),
            std::vector<std::string>{"keyEnCnSwitch=3"});
  EXPECT_EQ(sent([&] {
              keys->m_keyJianFanSwitchBtn->setCurrentIndex(0);
              keys->setPopupValue(keys->m_keyJianFanSwitchBtn);
            }),
            std::vector<std::string>{"keyJianFanSwitch=0"});

  // Each recorder shows the keys of its own hot key, and a combination
  // another one shows is "taken".
  const QString shown[] = {QStringLiteral("Shift+Space"), QStringLiteral("Ctrl+Shift+F"), QStringLiteral("Ctrl+.")};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(keys->recorders[i]->keySequence().toString(QKeySequence::PortableText), shown[i]) << i;
    EXPECT_FALSE(keys->isKeyComboTaken(keys->recorders[i], ZVKeyPressSet::shownCombination(i))) << i;
    EXPECT_TRUE(keys->isKeyComboTaken(keys->recorders[i], ZVKeyPressSet::shownCombination((i + 1) % 3))) << i;
  }
  // A recorded combination is dropped: the recorder shows its keys again.
  keys->recorders[1]->setKeySequence(QKeySequence(Qt::META | Qt::Key_9));
  emit keys->recorders[1]->editingFinished();
  EXPECT_EQ(keys->recorders[1]->keySequence().toString(QKeySequence::PortableText), shown[1]);
  // A stored value with bits the input method does not know: a box sends
  // the known bits only.
  m_delegate.preDict().insert(QStringLiteral("keyPressValue"), QStringLiteral("255"));
  keys->reloadPreSet();
  EXPECT_EQ(sent([&] { keys->pagingBoxes[0]->click(); }), std::vector<std::string>{"keyPressValue=30"});
}

// A table of installed sources for the layout popup: two of the common
// layouts, three others, two of which share a name.
class LayoutTable {
 public:
  LayoutTable() {
    QVariantList rows;
    const char* const layouts[][2] = {{"com.apple.keylayout.US", "美国"},      {"com.apple.keylayout.German", "德国"},
                                      {"com.apple.keylayout.British", "英国"}, {"com.apple.keylayout.French", "法国"},
                                      {"org.example.twin1", "双胞胎"},         {"org.example.twin2", "双胞胎"}};
    for (const auto& [id, name] : layouts)
      rows << QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)},
                          {QStringLiteral("kind"), JXInputSources::kKindKeyboardLayout},
                          {QStringLiteral("localizedName"), QString::fromUtf8(name)}};
    m_path = QDir::homePath() + QStringLiteral("/sources.plist");
    JXPropertyList::writeFile(m_path, rows);
    JXInputSources::setInstalledSourcesPathForTesting(m_path);
  }
  ~LayoutTable() { JXInputSources::setInstalledSourcesPathForTesting(QString()); }

 private:
  QString m_path;
};

TEST_F(PanesTest, KeyboardLayoutPopupKeepsOneOtherLayout) {
  LayoutTable table;
  open({{QStringLiteral("keyboardSelected"), QStringLiteral("com.apple.keylayout.German")}});
  auto* keys = pane<ZVKeyPressSet>(1);
  QComboBox* popup = keys->m_keyboardButton;
  // Eight common layouts (titled by id when not installed), the current
  // other one between separators, then the item of the other layouts.
  ASSERT_EQ(popup->count(), 12);
  EXPECT_EQ(popup->itemText(0), QStringLiteral("美国"));
  EXPECT_EQ(popup->itemText(1), QStringLiteral("com.apple.keylayout.ABC"));
  EXPECT_EQ(popup->currentIndex(), 9);
  EXPECT_EQ(popup->itemText(9), QStringLiteral("德国"));
  EXPECT_EQ(keys->otherMenu->actions().size(), 4);

  EXPECT_EQ(sent([&] { keys->selectKeyboardItem(QStringLiteral("法国")); }),
            std::vector<std::string>{"keyboardSelected=com.apple.keylayout.French"});
  EXPECT_EQ(popup->count(), 12);
  EXPECT_EQ(popup->itemText(9), QStringLiteral("法国"));
  // Two layouts of one name: both are sent, the input method keeps the last.
  EXPECT_EQ(sent([&] { keys->selectKeyboardItem(QStringLiteral("双胞胎")); }),
            (std::vector<std::string>{"keyboardSelected=org.example.twin1", "keyboardSelected=org.example.twin2"}));
  EXPECT_EQ(popup->count(), 12);
  EXPECT_EQ(sent([&] { keys->selectCommonKeyboardItem(4); }),
            std::vector<std::string>{"keyboardSelected=com.apple.keylayout.British"});
  EXPECT_EQ(popup->count(), 9);
  EXPECT_EQ(popup->currentText(), QStringLiteral("英国"));
}

TEST_F(PanesTest, AdvancedPaneModesAndSymbolSwitch) {
  ASSERT_TRUE(JXPropertyList::writeFile(
      preftest::userFile(QStringLiteral("symbolSubsitute.plist")),
      QVariantList{
          QVariantMap{{QStringLiteral("key"), "."}, {QStringLiteral("value"), "。"}, {QStringLiteral("isCheck"), "1"}},
          QVariantMap{
              {QStringLiteral("key"), ","}, {QStringLiteral("value"), "，"}, {QStringLiteral("isCheck"), "0"}}}));
  open({{kPreferenceTab, QStringLiteral("4")}, {QStringLiteral("keyCnUseCnSymbol"), QStringLiteral("0")}});
  auto* adv = pane<ZVAdvanceSet>(4);
  EXPECT_TRUE(adv->m_cnEnPop->button(0)->isChecked());
  EXPECT_TRUE(adv->m_cnUserCnSymbolButton->isChecked());
  EXPECT_FALSE(adv->m_symbolSubsituteButton->isChecked());
  EXPECT_EQ(sent([&] {
              adv->m_cnEnPop->button(1)->click();
              adv->m_jianFanPop->button(1)->click();
              adv->m_cnUserCnSymbolButton->click();
              adv->m_cnUseSquare->click();
            }),
            (std::vector<std::string>{"keyDefaultCnEn=0", "keyDefaultJianFan=1", "keyCnUseCnSymbol=1"}));

  m_spy.clear();
  adv->m_symbolSubsituteButton->click();
  m_spy.settle();
  EXPECT_EQ(m_spy.named(kSymbolSubChange).size(), 1u);
  const QVariantList saved =
      JXPropertyList::readArray(preftest::userFile(QStringLiteral("symbolSubsitute.plist"))).value_or(QVariantList());
  ASSERT_EQ(saved.size(), 2);
  for (const QVariant& v : saved) EXPECT_EQ(v.toMap().value(QStringLiteral("isCheck")).toString(), QStringLiteral("1"));
}

TEST_F(PanesTest, RestoreWithAnAccountSwitchesBothListsOff) {
  const QString sync = preftest::userFile(QStringLiteral("users/0000ABCD"));
  QDir().mkpath(sync);
  // The account is signed out again afterwards: the tests after this one
  // read the user's own lists.
  const QScopeGuard signOut([&] {
    QFile::remove(preftest::userFile(QStringLiteral("users/accs.dat")));
    QDir(sync).removeRecursively();
  });
  ASSERT_TRUE(JXPropertyList::writeFile(
      preftest::userFile(QStringLiteral("users/accs.dat")),
      QVariantMap{
          {QStringLiteral("kCurrentUserState"), "1"},
          {QStringLiteral("kCurrentUser"), "someone"},
          {QStringLiteral("kAccounts"),
           QVariantMap{{QStringLiteral("someone"), QVariantMap{{QStringLiteral("kUserDirectory"), "x/0000ABCD"}}}}}}));
  const QVariantList on{
      QVariantMap{{QStringLiteral("key"), "."}, {QStringLiteral("value"), "。"}, {QStringLiteral("isCheck"), "1"}}};
  ASSERT_TRUE(JXPropertyList::writeFile(preftest::userFile(QStringLiteral("symbolSubsitute.plist")), on));
  ASSERT_TRUE(JXPropertyList::writeFile(sync + QStringLiteral("/symbolSubsitute.plist"), on));
  open({{kPreferenceTab, QStringLiteral("4")}, {QStringLiteral("candPageSize"), QStringLiteral("8")}});
  auto* adv = pane<ZVAdvanceSet>(4);
  EXPECT_EQ(adv->symbolSubPath(), sync + QStringLiteral("/symbolSubsitute.plist"));

  // "Cancel" does nothing; the default button restores.
  m_spy.settle();
  m_spy.clear();
  adv->restoreButton->click();
  auto* box = adv->window()->findChild<QMessageBox*>(QStringLiteral("restoreAllAlert"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->informativeText(), QStringLiteral("您确认全部恢复为默认设置？"));
  box->buttons().value(box->buttonRole(box->buttons()[0]) == QMessageBox::RejectRole ? 0 : 1)->click();
  m_spy.settle();
  EXPECT_TRUE(m_spy.notes.empty());
  adv->restoreButton->click();
  box = adv->window()->findChild<QMessageBox*>(QStringLiteral("restoreAllAlert"));
  ASSERT_NE(box, nullptr);
  box->defaultButton()->click();
  m_spy.settle();
  EXPECT_EQ(m_spy.named(kSymbolSubChange).size(), 2u);
  EXPECT_EQ(m_spy.named(kAbbrChange).size(), 1u);
  EXPECT_EQ(m_delegate.preDict().value(QStringLiteral("candPageSize")).toString(), QStringLiteral("5"));
  for (const QString& path :
       {preftest::userFile(QStringLiteral("symbolSubsitute.plist")), sync + QStringLiteral("/symbolSubsitute.plist")})
    EXPECT_EQ(JXPropertyList::readArray(path).value().value(0).toMap().value(QStringLiteral("isCheck")).toString(),
              QStringLiteral("0"))
        << path.toStdString();
  // Signed out again: the later tests of this process use the per-user lists.
  QFile::remove(preftest::userFile(QStringLiteral("users/accs.dat")));
}

// Restore defaults switches the custom phrases on; when that save is
// refused (a phrase file that cannot be decoded is never rewritten), an
// alert says so, with how to save the file so that it reads, and the file
// stays as it was.
TEST_F(PanesTest, RestoreSaysWhenThePhrasesAreNotSaved) {
  const QString path = JXInputConfig::phrasesPath();
  QByteArray lone = preftest::utf16(QStringLiteral("ok,-1=好\r\nlone,1=A"));
  lone.append("\x00\xD8", 2);
  // "甲\r" in UTF-8 is no GBK, "乙" in GBK no UTF-8.
  const QByteArray neither = QStringLiteral("ok,-1=甲\r\n").toUtf8() + QByteArray("yi,-2=\xD2\xD2\r\n");
  const QScopeGuard readable([&] {
    QFile::remove(path);
    JXInputConfig::sharedInstance().loadConfig();
  });
  open({{kPreferenceTab, QStringLiteral("4")}});
  auto* adv = pane<ZVAdvanceSet>(4);
  for (const QByteArray& unreadable : {lone, neither}) {
    SCOPED_TRACE(unreadable.toHex().toStdString());
    preftest::writeFile(path, unreadable);
    JXInputConfig::sharedInstance().loadConfig();
    adv->restoreButton->click();
    auto* box = adv->window()->findChild<QMessageBox*>(QStringLiteral("restoreAllAlert"));
    ASSERT_NE(box, nullptr);
    box->setObjectName(QString());  // the next click finds its own
    box->setProperty("taken", true);
    box->defaultButton()->click();
    m_spy.settle();
    const QStringList alerts = preftest::takeAlerts(adv);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("提示|自定义短语未保存。\n") + path)) << alerts[0].toStdString();
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("另存为 UTF-16 或带 BOM 的 UTF-8"))) << alerts[0].toStdString();
    EXPECT_EQ(preftest::readFile(path), unreadable);
  }
}

TEST_F(PanesTest, ICloudBoxSendsItsState) {
  open({{kPreferenceTab, QStringLiteral("1")}});
  auto* cloud = pane<ZViCloudSet>(5);
  EXPECT_FALSE(cloud->m_iCloudSetBtn->isChecked());
  // No address for the mobile page: its link shows disabled.
  EXPECT_FALSE(cloud->m_hyperLinkBtn->isEnabled());
  EXPECT_EQ(sent([&] {
              cloud->m_iCloudSetBtn->click();
              cloud->m_iCloudSetBtn->click();
            }),
            (std::vector<std::string>{"keyMaciCloudSet=1", "keyMaciCloudSet=0"}));
}

TEST_F(PanesTest, ShowingAPaneReloadsItOnlyWhenItWasHidden) {
  ZVPreferenceController* w = open();
  auto* general = pane<ZVCommomSet>(0);
  m_delegate.preDict().insert(QStringLiteral("fuzzyCode"), QStringLiteral("1"));
  w->showPane(0);
  EXPECT_FALSE(general->fuzzyBoxes[0]->isChecked());
  w->showPane(1);
  w->showPane(0);
  EXPECT_TRUE(general->fuzzyBoxes[0]->isChecked());
}

}  // namespace
