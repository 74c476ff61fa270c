// The preferences program's panes with JXInput itself running on the same
// bus, in fresh per-user folders: every value a pane sends is one JXInput
// takes (it answers the value back in its preference set), and after
// Restore All every setting JXInput applies is what it had on a fresh
// install.
#include "PreferenceTestSupport.h"
#include "apps/JXInputPreference/ZVAdvanceSet.h"
#include "apps/JXInputPreference/ZVCommomSet.h"
#include "apps/JXInputPreference/ZVFacadeSet.h"
#include "apps/JXInputPreference/ZVKeyPressSet.h"
#include "apps/JXInputPreference/ZVPreferenceController.h"
#include "apps/JXInputPreference/ZViCloudSet.h"
#include "apps/JXInputPreference/ZevraPreferenceAppDelegate.h"
#include "platform/JXPropertyList.h"
#include "testsupport/jx_test_support.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>

#include <algorithm>

#include <gtest/gtest.h>

#ifdef JX_INPUT_PROGRAM

using namespace zvpref;

namespace {

// Calls `selector` of JXInput's server through the platform's test peer;
// empty optional when the call failed.
std::optional<QVariant> callJXInput(const QString& server, const QString& selector, const QVariantList& args = {}) {
  QProcess peer;
  QStringList argv{QStringLiteral("call"), server, selector};
  if (!args.isEmpty()) argv << QString::fromUtf8(JXPropertyList::toXml(args));
  peer.start(QStringLiteral(JX_PLATFORM_PEER), argv);
  if (!peer.waitForStarted(10000)) return std::nullopt;
  // The loop runs meanwhile: this process's own posts go on.
  if (!jxqt::spinUntil([&] { return peer.state() == QProcess::NotRunning; }, 20000)) return std::nullopt;
  const QByteArray out = peer.readAllStandardOutput();
  if (!out.startsWith("OK\n")) return std::nullopt;
  auto answer = JXPropertyList::fromData(out.mid(3));
  if (!answer) return std::nullopt;
  const QVariantList list = answer->toList();
  return list.isEmpty() ? QVariant() : list.front();
}

class PreferencesReachJXInputTest : public testing::Test {
 protected:
  // Each test runs in a process of its own, on fresh user folders: a
  // fresh install, so that a later test (or this one run again) starts
  // from the shipped files.
  jxtest::InANewProcess m_process;
  void SetUp() override {
    JX_SKIP_UNLESS_HERE(m_process);
    jxqt::guiApp();
    m_delegate.exitHandler = [](int) {};
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_program.start(QStringLiteral(JX_INPUT_PROGRAM), {m_name});
    ASSERT_TRUE(m_program.waitForStarted(10000));
    ASSERT_TRUE(jxqt::spinUntil(
        [&] {
          m_printed += m_program.readAll();
          return m_printed.contains("ready\n") || m_program.state() != QProcess::Running;
        },
        30000));
    ASSERT_EQ(m_program.state(), QProcess::Running) << m_printed.toStdString();
  }
  void TearDown() override {
    m_program.terminate();
    m_program.waitForFinished(30000);
  }

  QVariantMap preferenceSet() {
    return callJXInput(m_server, QStringLiteral("preferencesInZevraInput")).value_or(QVariant()).toMap();
  }
  // JXInput's preference set, fonts as {fontName, fontSize}, with the font
  // of its engine (none: the dynamic font) and its skin.
  QVariantMap held() {
    QVariantMap set = preferenceSet();
    set.insert(QStringLiteral("engineFont"),
               callJXInput(m_server, QStringLiteral("getCurrentFontInZevraInput")).value_or(QStringLiteral("failed")));
    set.insert(QStringLiteral("skin"),
               callJXInput(m_server, QStringLiteral("currentSkinPath")).value_or(QStringLiteral("failed")));
    return set;
  }

  ZVPreferenceController* open() {
    m_delegate.applicationDidFinishLaunching({QStringLiteral("JXInputPreference")});
    QVariantMap request = ZevraPreferenceAppDelegate::defaultPreferences();
    request.remove(kCurrentFont);
    request.insert(kXibName, kPreferencesWindow);
    m_delegate.loadXibNotification({kLoadXib, {}, request});
    m_scheduler->runPending();
    return static_cast<ZVPreferenceController*>(m_delegate.window(kPreferencesWindow));
  }
  template <typename T>
  T* pane(int n) {
    return static_cast<T*>(static_cast<ZVPreferenceController*>(m_delegate.window(kPreferencesWindow))->pane(n));
  }

  // Does what a control does, then waits until JXInput answers every pair
  // it sent (the keys of its preference set) with the value sent; the pairs
  // JXInput did not take are returned.
  std::vector<std::string> notTaken(const std::function<void()>& act) {
    m_spy.settle();
    m_spy.clear();
    act();
    m_spy.settle();
    std::vector<std::string> out;
    for (const QVariantMap& pairs : m_spy.named(kSetPreferences)) {
      for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        if (!NotifyKeys().contains(it.key())) continue;
        const QString sent = it.value().toString();
        if (!jxqt::spinUntil([&] { return preferenceSet().value(it.key()).toString() == sent; }, 10000))
          out.push_back(it.key().toStdString() + "=" + sent.toStdString());
      }
    }
    return out;
  }
  // The keys of JXInput's preference set that a pane sends as text.
  static const QStringList& NotifyKeys() {
    static const QStringList keys = {QStringLiteral("pinYinMode"),
                                     QStringLiteral("spChemeName"),
                                     QStringLiteral("fuzzyCode"),
                                     QStringLiteral("keyEnCnSwitch"),
                                     QStringLiteral("keyPressValue"),
                                     QStringLiteral("candPageSize"),
                                     QStringLiteral("singleLineMode"),
                                     QStringLiteral("keyDefaultCnEn"),
                                     QStringLiteral("keyDefaultJianFan"),
                                     QStringLiteral("keyDefaultShape"),
                                     QStringLiteral("keyQuanBanSwitch"),
                                     QStringLiteral("keyJianFanSwitch"),
                                     QStringLiteral("keyCnUseCnSymbol"),
                                     QStringLiteral("keyUseCellDict"),
                                     QStringLiteral("keyMaciCloudSet"),
                                     QStringLiteral("keyboardSelected"),
                                     QStringLiteral("keyTempCnEnSymbolSwitch")};
    return keys;
  }

  preftest::BusLock m_lock;
  preftest::BusSpy m_spy;
  JXScopedManualScheduler m_scheduler;
  ZevraPreferenceAppDelegate m_delegate;
  const QString m_name = QStringLiteral("JXInput_prefs_%1").arg(QCoreApplication::applicationPid());
  const QString m_server = m_name + QStringLiteral("_NOTIFY");
  QProcess m_program;
  QByteArray m_printed;
};

TEST_F(PreferencesReachJXInputTest, EveryValueAPaneSendsIsTakenAndRestoreAllGivesTheFreshSettings) {
  const QVariantMap fresh = held();
  ASSERT_FALSE(fresh.value(QStringLiteral("fuzzyCode")).toString().isEmpty());
  // A fresh install names the skin it ships, by its id.
  EXPECT_EQ(fresh.value(QStringLiteral("skin")).toString(), QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123456"));
  ASSERT_NE(open(), nullptr);

  // The general pane: each fuzzy box on in turn (the set grows to every
  // pair), then off again; both pinyin modes; every scheme it lists.
  auto* general = pane<ZVCommomSet>(ZVPreferenceController::kGeneral);
  for (int round = 0; round < 2; ++round)
    for (QCheckBox* box : general->fuzzyBoxes) EXPECT_EQ(notTaken([&] { box->click(); }), std::vector<std::string>());
  for (int column : {1, 0}) {
    EXPECT_EQ(notTaken([&] { general->m_ctrPyMode->button(column)->click(); }), std::vector<std::string>());
  }
  for (int i = 0; i < general->doublePinyinModePopUp->count(); ++i)
    EXPECT_EQ(notTaken([&] { general->setDoublePinyinMode(i); }), std::vector<std::string>()) << i;

  // The keys pane: every paging box off and on, every switch key, every
  // popup item.
  auto* keys = pane<ZVKeyPressSet>(ZVPreferenceController::kKeys);
  for (int round = 0; round < 2; ++round)
    for (QCheckBox* box : keys->pagingBoxes) EXPECT_EQ(notTaken([&] { box->click(); }), std::vector<std::string>());
  for (int column : {1, 2, 3, 0})
    EXPECT_EQ(notTaken([&] { keys->m_keyEnCnSwitchButton->button(column)->click(); }), std::vector<std::string>());
  for (QComboBox* popup : {keys->m_useCnSymbolButton, keys->m_keyQuanBanSwitchButton, keys->m_keyJianFanSwitchBtn,
                           keys->m_keyTempCnEnSymbolBtn})
    for (int i = 0; i < popup->count(); ++i)
      EXPECT_EQ(notTaken([&] {
                  popup->setCurrentIndex(i);
                  keys->setPopupValue(popup);
                }),
                std::vector<std::string>());

  // The appearance pane: every page size it offers, single line on and off.
  auto* appearance = pane<ZVFacadeSet>(ZVPreferenceController::kAppearance);
  QComboBox* sizes = appearance->pageSizePopup();
  for (int i = 1; i < sizes->count(); ++i)
    EXPECT_EQ(notTaken([&] { appearance->setCombo_CandCount(i); }), std::vector<std::string>()) << i;
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ(notTaken([&] { appearance->singleLineBox()->click(); }), std::vector<std::string>());
  // A font, also at a size typed beyond the sizes JXInput draws at: the
  // pane sends one JXInput takes.
  for (const double points : {100.0, 14.0, 2.0}) {
    QFont font(QStringLiteral("Noto Sans"));
    font.setPointSizeF(points);
    appearance->changeFont(font);
    const double taken = std::clamp(points, 6.0, 72.0);
    EXPECT_TRUE(jxqt::spinUntil(
        [&] {
          return preferenceSet()
                     .value(QStringLiteral("currentFontInCandidatesWindow"))
                     .toMap()
                     .value(QStringLiteral("fontSize")) == QVariant(taken);
        },
        10000))
        << points;
  }

  // The advanced pane: every column of its three choices.
  auto* advanced = pane<ZVAdvanceSet>(ZVPreferenceController::kAdvanced);
  for (QButtonGroup* group : {advanced->m_cnEnPop, advanced->m_jianFanPop, advanced->m_quanBanJiao})
    for (int column : {1, 0}) EXPECT_EQ(notTaken([&] { group->button(column)->click(); }), std::vector<std::string>());

  auto* iCloud = pane<ZViCloudSet>(ZVPreferenceController::kICloud);
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ(notTaken([&] { iCloud->m_iCloudSetBtn->click(); }), std::vector<std::string>());

  // The black look, picked from the appearance pane's list. The pane hands
  // it to the input method of the bus's usual name; this one, named for the
  // test, is handed it alike.
  appearance->skinTable()->selectRow(1);
  ASSERT_TRUE(callJXInput(m_server, QStringLiteral("setDefaultSkinPath:"), {ZVFacadeSet::kBlackSkinId}).has_value());
  EXPECT_TRUE(jxqt::spinUntil(
      [&] {
        return callJXInput(m_server, QStringLiteral("currentSkinPath")).value_or(QVariant()) ==
               QVariant(ZVFacadeSet::kBlackSkinId);
      },
      10000));

  // Restore All: JXInput holds what it held on a fresh install, setting by
  // setting, but for the skin: the defaults hold none, so the chosen one
  // stays.
  QVariantMap expected = fresh;
  expected.insert(QStringLiteral("skin"), ZVFacadeSet::kBlackSkinId);
  m_spy.settle();
  m_spy.clear();
  m_delegate.restoreAll();
  m_spy.settle();
  QVariantMap restored;
  jxqt::spinUntil(
      [&] {
        restored = held();
        return restored == expected;
      },
      20000);
  for (auto it = expected.cbegin(); it != expected.cend(); ++it)
    EXPECT_EQ(restored.value(it.key()), it.value()) << it.key().toStdString();
  EXPECT_EQ(restored.size(), expected.size());
}

}  // namespace

#endif  // JX_INPUT_PROGRAM
