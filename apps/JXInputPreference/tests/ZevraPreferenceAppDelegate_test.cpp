// The delegate: the launch arguments and requests it takes, the windows it
// opens and closes, and the notices it sends.
#include "apps/JXInputPreference/ZevraPreferenceAppDelegate.h"
#include "PreferenceTestSupport.h"
#include "apps/JXInputPreference/JXInputConfig.h"
#include "apps/JXInputPreference/ZVPreferenceController.h"
#include "common/ZVPreferenceLauncher.h"
#include "platform/JXNotificationCenter.h"
#include "platform/JXPropertyList.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace zvpref;

namespace {

// A preference set as the input method holds it: every value distinct.
QVariantMap inputMethodSet() {
  // Each of the 31 keys gets its own number from 100 up, from pinYinMode at 100 to
  // keyTempCnEnSymbolSwitch at 130, so a value landing under the wrong key shows as a mismatch.
  QVariantMap set;
  const QStringList keys = {"pinYinMode",
                            "spUseQuanPin",
                            "spChemeName",
                            "keyCnUseCnSymbol",
                            "fuzzyCode",
                            "keyEnCnSwitch",
                            "keyPressValue",
                            "candPageSize",
                            "keyGrowlSwitch",
                            "upSoftMode",
                            "keyAddPlanSwitch",
                            "autoUpSoftTime",
                            "singleLineMode",
                            "keyCurrentUser",
                            "keyDefaultCnEn",
                            "keyDefaultJianFan",
                            "keyboardSelected",
                            "keyPreferenceTab",
                            "keyDefaultShape",
                            "keyQuanBanSwitch",
                            "keyAutoEngMode",
                            "keyRandomChangeSkinSwitch",
                            "keyNotiSwitch",
                            "keyUseCellDict",
                            "keyJianFanSwitch",
                            "keyAutoSpaces",
                            "keyEngHelper",
                            "keyEngHelperSet",
                            "keyMaciCloudSet",
                            "keyEmojiSwitch",
                            "keyTempCnEnSymbolSwitch"};
  int n = 100;
  for (const QString& k : keys) set.insert(k, QString::number(n++));
  // QMap::insert replaces the earlier value. spChemeName's 102 becomes XiaoHe, and
  // keyPreferenceTab's 117 becomes 1, the tab the launch test expects the window to open on.
  set.insert(QStringLiteral("spChemeName"), QStringLiteral("XiaoHe"));
  set.insert(QStringLiteral("keyPreferenceTab"), QStringLiteral("1"));
  QFont current(QStringLiteral("Noto Sans CJK SC"));
  current.setPointSize(18);
  QFont byDefault(QStringLiteral("DejaVu Sans"));
  byDefault.setPointSize(14);
  // The fonts go in as QFont values with distinct families and sizes, so the tests can tell which
  // one came back where.
  set.insert(kCurrentFont, QVariant::fromValue(current));
  set.insert(kDefaultFont, QVariant::fromValue(byDefault));
  return set;
}

class DelegateTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    // Each exit status is recorded instead of ending the process, so a test can check whether the
    // program would quit and with what status.
    m_delegate.exitHandler = [this](int status) { m_exits.push_back(status); };
  }
  void launch(const QStringList& args) {
    // The arguments get a program path in front as argv[0], the same path the update test expects
    // back under arg0.
    m_delegate.applicationDidFinishLaunching(QStringList{QStringLiteral("/usr/bin/JXInputPreference")} + args);
  }

  // Members are destroyed in reverse order, so the delegate goes before the scheduler and the
  // lock.
  preftest::BusLock m_lock;
  JXScopedManualScheduler m_scheduler;
  ZevraPreferenceAppDelegate m_delegate;
  std::vector<int> m_exits;
};

TEST_F(DelegateTest, LaunchArgumentsFillThePreferenceSet) {
  const QVariantMap set = inputMethodSet();
  // ZVPreferenceArguments turns the set into launch arguments, and the delegate must rebuild every
  // value from them.
  launch(ZVPreferenceArguments(set));
  ASSERT_NE(m_delegate.window(kPreferencesWindow), nullptr);
  EXPECT_TRUE(m_delegate.userInfo().contains(kPreferencesWindow));
  for (auto it = set.cbegin(); it != set.cend(); ++it) {
    // The fonts are skipped here because they are compared below by family and point size.
    if (it.key() == kCurrentFont || it.key() == kDefaultFont) continue;
    EXPECT_EQ(m_delegate.preDict().value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
  }
  // Each font's size and name become one font.
  const QFont current = m_delegate.preDict().value(kCurrentFont).value<QFont>();
  EXPECT_EQ(current.family(), QStringLiteral("Noto Sans CJK SC"));
  EXPECT_EQ(current.pointSize(), 18);
  const QFont byDefault = m_delegate.preDict().value(kDefaultFont).value<QFont>();
  EXPECT_EQ(byDefault.family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(byDefault.pointSize(), 14);
  // The window opened on the tab the set names.
  EXPECT_EQ(ZVPreferenceController::currentTabIndex(), 1);
}

TEST_F(DelegateTest, LaunchWithoutValuesOrWindow) {
  // Launch forms that carry no preference values. With no arguments, or only a process serial
  // number, nothing opens. A known window name opens that window with the defaults. An unknown
  // name opens the preferences window as a fallback, with the defaults, but leaves it out of
  // userInfo.
  struct Case {
    const char* what;
    QStringList args;
    bool window;    // the preferences window opens
    bool recorded;  // as a window of userInfo
    bool defaults;  // with the default set
  } cases[] = {
      {"no arguments: waits", {}, false, false, false},
      {"process serial number: waits", {QStringLiteral("-psn_0_1")}, false, false, false},
      {"window name alone: defaults", {QStringLiteral("-ZVPreferences")}, true, true, true},
      {"unknown name: fallback window with defaults", {QStringLiteral("-ZVNothing")}, true, false, true},
  };
  for (const Case& c : cases) {
    // A fresh delegate per row, not the fixture's, so a window or set from one row cannot reach
    // the next.
    ZevraPreferenceAppDelegate d;
    d.exitHandler = [](int) {};
    d.applicationDidFinishLaunching(QStringList{QStringLiteral("JXInputPreference")} + c.args);
    EXPECT_EQ(d.window(kPreferencesWindow) != nullptr, c.window) << c.what;
    EXPECT_EQ(d.userInfo().contains(kPreferencesWindow), c.recorded) << c.what;
    // The default set is recognised by spChemeName being Zevra and, below, by the set being as
    // large as defaultPreferences.
    EXPECT_EQ(d.preDict().value(QStringLiteral("spChemeName")).toString() == QStringLiteral("Zevra"), c.defaults)
        << c.what;
    if (c.defaults) {
      EXPECT_EQ(d.preDict().size(), ZevraPreferenceAppDelegate::defaultPreferences().size()) << c.what;
    }
  }
}

// Qt's own dialogs and buttons speak the user's language, as the program's
// texts do: the launch loads Qt's translation of the locale.
TEST_F(DelegateTest, QtsOwnButtonsSpeakTheUsersLanguage) {
  const auto cancel = [] {
    // The box is built anew on each call, so its text reflects whatever translation is loaded at
    // that moment.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
  };
  // The default locale is saved, then restored with one last launch, so later tests run with the
  // translation of the locale they started with.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  // Each launch loads Qt's translation for the default locale as it stands then, so the same
  // button's text follows the locale set just before.
  launch({});
  EXPECT_EQ(cancel(), QStringLiteral("取消"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  launch({});
  EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
  QLocale::setDefault(before);
  launch({});
}

TEST_F(DelegateTest, UpdateArgumentsLoseOneHyphenEach) {
  // As the input method's launcher builds them: every value with a hyphen.
  launch({QStringLiteral("-ZVUpdateDetail"), QStringLiteral("--/tmp/p.deb"), QStringLiteral("-UpdateByPkg"),
          QStringLiteral("2.0.0.1")});
  EXPECT_EQ(m_delegate.preDict().value(QStringLiteral("UpdatePkgPath")).toString(), QStringLiteral("-/tmp/p.deb"));
  EXPECT_EQ(m_delegate.preDict().value(QStringLiteral("UpdateMode")).toString(), QStringLiteral("UpdateByPkg"));
  EXPECT_EQ(m_delegate.preDict().value(QStringLiteral("UpdateVersion")).toString(), QStringLiteral("2.0.0.1"));
  EXPECT_NE(m_delegate.window(kUpdateWindow), nullptr);
  // The update window's userInfo entry keeps argv[0] under arg0.
  EXPECT_EQ(m_delegate.userInfo().value(kUpdateWindow).value(QStringLiteral("arg0")).toString(),
            QStringLiteral("/usr/bin/JXInputPreference"));
}

TEST_F(DelegateTest, RequestsOpenWindowsOnceAndTheLastCloseEndsTheProgram) {
  // A bare launch opens no window, so windows come only from the load requests that follow.
  launch({});
  EXPECT_EQ(m_delegate.window(kPreferencesWindow), nullptr);
  // The request carries the whole set, so the preferences window opens with the set's current
  // font.
  m_delegate.loadXibNotification({kLoadXib, {}, ZVPreferenceNotificationInfo(inputMethodSet())});
  QWidget* prefs = m_delegate.window(kPreferencesWindow);
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(m_delegate.preDict().value(kCurrentFont).value<QFont>().family(), QStringLiteral("Noto Sans CJK SC"));

  // A second request for an open window opens nothing; About opens beside it.
  m_delegate.loadXibNotification({kLoadXib, {}, ZVPreferenceNotificationInfo(inputMethodSet())});
  // The second request leaves the same window in place, compared by pointer.
  EXPECT_EQ(m_delegate.window(kPreferencesWindow), prefs);
  m_delegate.loadXibNotification({kLoadXib, {}, {{kXibName, kAboutWindow}}});
  QWidget* about = m_delegate.window(kAboutWindow);
  ASSERT_NE(about, nullptr);
  // A name nobody knows is ignored while windows are open.
  m_delegate.loadXibNotification({kLoadXib, {}, {{kXibName, QStringLiteral("ZVNothing")}}});
  // Still two entries, preferences and About, so the unknown name added nothing.
  EXPECT_EQ(m_delegate.userInfo().size(), 2);

  // Closing About leaves the preferences window open, so there is no exit. Closing that last
  // window calls the exit handler once, with status 0.
  about->close();
  EXPECT_TRUE(m_exits.empty());
  prefs->close();
  EXPECT_EQ(m_exits, std::vector<int>{0});
}

TEST_F(DelegateTest, AWholeSetFromTheInputMethodIsMergedAndAnnounced) {
  launch({QStringLiteral("-ZVPreferences")});
  int announced = 0;
  const int token =
      JXNotificationCenter::defaultCenter().addObserver(kUserChangeNoti, [&](const JXNotification&) { ++announced; });
  // Merging a whole set posts kUserChangeNoti exactly once and takes the set's values, fonts
  // included.
  m_delegate.handleEnvChange({kEnvChange, {}, ZVPreferenceNotificationInfo(inputMethodSet())});
  // Removed right after the call, because the callback holds announced by reference and must not
  // run once the test returns.
  JXNotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(m_delegate.preDict().value(QStringLiteral("spChemeName")).toString(), QStringLiteral("XiaoHe"));
  EXPECT_EQ(m_delegate.preDict().value(kDefaultFont).value<QFont>().pointSize(), 14);
}

TEST_F(DelegateTest, EveryChangeIsOneNotice) {
  preftest::BusSpy spy;
  launch({QStringLiteral("-ZVPreferences")});
  // One changed key gives exactly one notice carrying that key and value, and the delegate's own
  // set takes the new value too.
  m_delegate.changePreferenceSet({{QStringLiteral("candPageSize"), QStringLiteral("7")}});
  ASSERT_TRUE(spy.settle());
  EXPECT_EQ(spy.pairs(), std::vector<std::string>{"candPageSize=7"});
  EXPECT_EQ(m_delegate.preDict().value(QStringLiteral("candPageSize")).toString(), QStringLiteral("7"));
}

TEST_F(DelegateTest, RestoreAllSendsTheDefaultsAndRewritesTheLists) {
  // The phrase file holds two entries with negative positions, -3 and -1, and the symbol list
  // holds one checked entry, so the restore has something to rewrite in each.
  preftest::writeFile(JXInputConfig::phrasesPath(), preftest::utf16(QStringLiteral("yx,-3=邮箱\nsj,-1=手机\n")));
  ASSERT_TRUE(JXPropertyList::writeFile(
      preftest::userFile(QStringLiteral("symbolSubsitute.plist")),
      QVariantList{QVariantMap{
          {QStringLiteral("key"), "."}, {QStringLiteral("value"), "。"}, {QStringLiteral("isCheck"), "1"}}}));
  preftest::BusSpy spy;
  launch({QStringLiteral("-ZVPreferences")});
  // candPageSize is moved off its default of 5, so the restore must visibly put it back.
  m_delegate.preDict().insert(QStringLiteral("candPageSize"), QStringLiteral("9"));
  m_delegate.restoreAll();
  ASSERT_TRUE(spy.settle());

  std::vector<std::string> expected;
  // The expected pairs are every default except the current font, as key=value text, in the map's
  // key order.
  const QVariantMap defaults = ZevraPreferenceAppDelegate::defaultPreferences();
  for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
    if (it.key() != kCurrentFont)
      expected.push_back(it.key().toStdString() + "=" + it.value().toString().toStdString());
  // The set of a fresh install: the engine's scheme, the two-line
  // composition, no iCloud sync.
  ASSERT_EQ(expected.size(), 18u);
  EXPECT_EQ(defaults.value(QStringLiteral("spChemeName")).toString(), QStringLiteral("Zevra"));
  EXPECT_EQ(defaults.value(QStringLiteral("singleLineMode")).toString(), QStringLiteral("1"));
  EXPECT_EQ(defaults.value(QStringLiteral("keyMaciCloudSet")).toString(), QStringLiteral("0"));
  std::vector<std::string> pairs = spy.pairs();
  // 20 value notices: the 18 default pairs first, then the two font notices at 18 and 19.
  ASSERT_EQ(pairs.size(), 20u);
  // The font goes as the appearance pane sends one, to both receivers: the
  // engine's dynamic font, as on a fresh install.
  for (int i = 18; i < 20; ++i) {
    // Each font notice names the font by fontName and gives fontSize as fixed-point text,
    // 16.000000.
    const QVariantMap font = spy.named(kSetPreferences)[i].first().toMap();
    EXPECT_EQ(font.value(QStringLiteral("fontName")).toString(), QStringLiteral("动态字体"));
    EXPECT_EQ(font.value(QStringLiteral("fontSize")).toString(), QStringLiteral("16.000000"));
  }
  EXPECT_EQ(spy.notes[18].userInfo.firstKey(), QStringLiteral("currentFontToCandidatesWindow"));
  EXPECT_EQ(spy.notes[19].userInfo.firstKey(), QStringLiteral("currentFontToZevraInput"));
  // With the font notices cut off, the rest must match the defaults pair for pair, in order.
  pairs.resize(18);
  EXPECT_EQ(pairs, expected);
  // After the 20 value notices come the list notices: the abbreviation notice with an empty
  // userInfo, then the symbol notice, 22 in all.
  ASSERT_EQ(spy.notes.size(), 22u);
  EXPECT_EQ(spy.notes[20].name, kAbbrChange);
  EXPECT_TRUE(spy.notes[20].userInfo.isEmpty());
  EXPECT_EQ(spy.notes[21].name, kSymbolSubChange);

  // The restore also reset the delegate's own set: candPageSize is back to 5 and the current font
  // is the default one.
  EXPECT_EQ(m_delegate.preDict().value(QStringLiteral("candPageSize")).toString(), QStringLiteral("5"));
  EXPECT_EQ(m_delegate.preDict().value(kCurrentFont).value<QFont>().family(), QStringLiteral("动态字体"));
  const QByteArray phrases = preftest::readFile(JXInputConfig::phrasesPath());
  // The first two bytes are skipped and the rest read as UTF-16, two bytes per unit. The negative
  // positions -3 and -1 come back as 3 and 1.
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(phrases.constData() + 2), (phrases.size() - 2) / 2),
            QStringLiteral("yx,3=邮箱\nsj,1=手机\n"));
  // Phrases are switched on, and the single symbol entry comes back unchecked, with isCheck 0.
  EXPECT_EQ(JXInputConfig::sharedInstance().objectForKey(QStringLiteral("PhraseEnabled")).toString(),
            QStringLiteral("1"));
  const auto symbols = JXPropertyList::readArray(preftest::userFile(QStringLiteral("symbolSubsitute.plist")));
  ASSERT_TRUE(symbols.has_value());
  EXPECT_EQ(symbols->value(0).toMap().value(QStringLiteral("isCheck")).toString(), QStringLiteral("0"));
}

TEST_F(DelegateTest, AFailedListWriteSuppressesOnlyItsNotice) {
  // No symbol list in the per-user folder (no pane has seeded it): its
  // notice is not sent.
  QFile::remove(preftest::userFile(QStringLiteral("symbolSubsitute.plist")));
  preftest::BusSpy spy;
  // A bare launch is enough, since restoreAll runs here without any open window.
  launch({});
  m_delegate.restoreAll();
  ASSERT_TRUE(spy.settle());
  EXPECT_EQ(spy.named(kAbbrChange).size(), 1u);
  // The abbreviation list still announces once; only the symbol notice is absent.
  EXPECT_EQ(spy.named(kSymbolSubChange).size(), 0u);
}

}  // namespace
