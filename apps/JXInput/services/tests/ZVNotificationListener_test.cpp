// The notices the input method hears, posted as the other programs post
// them (distributed notices go over the bus, and this process's own posts
// reach its observers the same way), and the sync helper's requests and
// reports.
#include "apps/JXInput/services/ZVNotificationListener.h"
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVEngineSettings.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/services/NotifyServer.h"
#include "apps/JXInput/services/ZVSyncHelper.h"
#include "apps/JXInput/tests/JXInputSessionTest.h"
#include "apps/JXInput/tests/JXInputTestClient.h"
#include "apps/JXInput/windows/CandidatesWindow.h"
#include "common/ZVBundleInfo.h"
#include "common/ZVFolders.h"
#include "common/ZVSharedNames.h"
#include "common/ZVStatistician.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXInputSources.h"
#include "platform/JXNotificationCenter.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXPrivateBus.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "testsupport/jx_zcel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/jx_test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace ZVNotificationListener_test {
namespace {

ZVPyConversionEngine& composition() { return *ConversionEngine::sharedConversionEngine().currentEngine(); }

// Runs the loop until `done` holds; false when the bus brought nothing in
// twenty seconds.
bool runUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(20000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// Records the distributed notices of the given names.
class NoticeLog {
 public:
  explicit NoticeLog(const QStringList& names) {
    for (const QString& name : names)
      m_tokens.push_back(JXDistributedNotificationCenter::defaultCenter().addObserver(
          name, [this](const JXNotification& n) { notes.push_back(n); }));
  }
  ~NoticeLog() {
    for (int token : m_tokens) JXDistributedNotificationCenter::defaultCenter().removeObserver(token);
  }
  // The names in order of arrival, joined by "|".
  std::string names() const {
    QStringList out;
    for (const JXNotification& n : notes) out << n.name;
    return out.join(QLatin1Char('|')).toStdString();
  }
  bool has(const QString& name) const {
    return std::any_of(notes.begin(), notes.end(), [&](const JXNotification& n) { return n.name == name; });
  }
  std::vector<JXNotification> notes;

 private:
  std::vector<int> m_tokens;
};

void postDistributed(const QString& name, const QVariantMap& info = {}, const QString& object = {}) {
  ASSERT_TRUE(JXDistributedNotificationCenter::defaultCenter().post({name, object, info}));
}

class ZVNotificationListenerTest : public JXInputSessionTest {
 protected:
  void SetUp() override {
    // Notices and calls stay between this process and its peers.
    ASSERT_TRUE(jxtest::usePrivateSessionBus());
    jxqt::guiApp();
    ASSERT_NO_FATAL_FAILURE(start("listener"));
    ASSERT_NE(ZVNotificationListener::sharedInstance(), nullptr);
    composition().clearInput();
  }

  // Posts the preferences notice and waits until a marker pair arrives.
  void postPreferences(QVariantMap pairs) {
    static int round = 0;
    const int marker = 300 + (++round);
    pairs.insert(QStringLiteral("autoUpSoftTime"), QString::number(marker));
    postDistributed(QStringLiteral("kZevraNotifySetPreferencesToJX"), pairs);
    ASSERT_TRUE(runUntil([marker] { return composition().settings().autoUpSoftTime() == marker; }));
  }
};

TEST(ZVNotificationListenerValues, TextsReadAsTheirLeadingIntegerAndBoolean) {
  const struct {
    QVariant value;
    int asInt;
    bool asBool;
  } cases[] = {
      {QStringLiteral("7"), 7, true},    {QStringLiteral(" 14.5"), 14, true},
      {QStringLiteral("-3x"), -3, true}, {QStringLiteral("abc"), 0, false},
      {QStringLiteral(""), 0, false},    {QStringLiteral("YES"), 0, true},
      {QStringLiteral("true"), 0, true}, {QStringLiteral("0"), 0, false},
      {QVariant(qint64(9)), 9, true},    {QStringLiteral("99999999999"), std::numeric_limits<int>::max(), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZVNotificationListener::intValue(c.value), c.asInt) << c.value.toString().toStdString();
    EXPECT_EQ(ZVNotificationListener::boolValue(c.value), c.asBool) << c.value.toString().toStdString();
  }
}

TEST_F(ZVNotificationListenerTest, PreferencePairsApplyByKeyAndTheRestAreIgnored) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  postPreferences({{QStringLiteral("candPageSize"), QStringLiteral("7")}});
  EXPECT_EQ(composition().settings().candPageSize(), 7u);
  ASSERT_TRUE(client->type("shi"));
  EXPECT_EQ(client->lastPage().size(), 7);
  ASSERT_TRUE(client->type("\x1b"));

  composition().setQuanJiaoMode();
  const bool fullWidth = composition().isQuanJiaoMode();
  ASSERT_TRUE(fullWidth);
  postPreferences(
      {{QStringLiteral("pinYinMode"), QStringLiteral("1")}, {QStringLiteral("keyDefaultShape"), QStringLiteral("0")}});
  EXPECT_EQ(composition().settings().pinYinMode(), 1);
  EXPECT_EQ(composition().settings().defaultShape(), 0);
  // The state follows the new default shape.
  EXPECT_FALSE(composition().isQuanJiaoMode());

  const QVariantMap before = NotifyServer().preferencesInZevraInput();
  ZVNotificationListener::sharedInstance()->setPreferencesInZevraInput(
      {{QStringLiteral("keyCurrentUser"), QStringLiteral("16")},
       {QStringLiteral("keyPreferenceTab"), QStringLiteral("3")}});
  EXPECT_EQ(NotifyServer().preferencesInZevraInput(), before);

  ZVNotificationListener::sharedInstance()->setPreferencesInZevraInput(
      {{QStringLiteral("currentFontToZevraInput"),
        QVariantMap{{QStringLiteral("fontName"), QStringLiteral("Noto Sans")},
                    {QStringLiteral("fontSize"), QStringLiteral("14.5")}}}});
  const std::optional<QFont> font = composition().currentFont();
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->family(), QStringLiteral("Noto Sans"));
  EXPECT_EQ(font->pointSize(), 14);
}

// A font the appearance pane chooses is drawn at the size the window draws
// the stored font at when it starts, in pixels, named or dynamic alike; and
// JXInput hands the pane back that size.
TEST_F(ZVNotificationListenerTest, AChosenFontIsDrawnAtTheSizeTheStoredOneIsDrawnAt) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  CandidatesWindow& window = CandidatesWindow::sharedCandidatesWindow();
  for (const QString& name : {QStringLiteral("Noto Sans"), zvprefkey::kDynamicFontName}) {
    ZVNotificationListener::sharedInstance()->setPreferencesInZevraInput(
        {{zvprefkey::kCurrentFontToCandidatesWindow,
          QVariantMap{{zvprefkey::kFontName, name}, {zvprefkey::kFontSize, QStringLiteral("20.000000")}}}});
    EXPECT_EQ(window.currentFont().pixelSize(), 20) << name.toStdString();
    EXPECT_EQ(NotifyServer::fontToMap(window.currentFont()).value(zvprefkey::kFontSize), QVariant(20.0))
        << name.toStdString();
  }
}

// A scheme or keyboard name with line breaks, posted as the preferences
// pane posts it, is refused at the engine's door: it forges no row in
// env.ini and the setting keeps its value.
TEST_F(ZVNotificationListenerTest, NamesWithLineBreaksForgeNoSettingsRows) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  const QString scheme = composition().settings().spSchemeName();
  const QString keyboard = composition().settings().keyboardName();
  postPreferences({{zvprefkey::kSpChemeName, QStringLiteral("Zevra\r\nKeyEnCnSwitch=9\r\nPageSize=2")},
                   {zvprefkey::kKeyboardSelected, QStringLiteral("us\nKeyEnCnSwitch=9")}});
  // What typing reads (the mirror) keeps the names too, not only the engine.
  EXPECT_EQ(composition().settings().mirror().spSchemeName, scheme);
  EXPECT_EQ(composition().settings().mirror().keyboardName, keyboard);
  EXPECT_EQ(composition().settings().spSchemeName(), scheme);
  EXPECT_EQ(composition().settings().keyboardName(), keyboard);
  QFile env(GetUserImPath() + QStringLiteral("env.ini"));
  ASSERT_TRUE(env.open(QIODevice::ReadOnly));
  const QByteArray bytes = env.readAll();
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  EXPECT_FALSE(text.contains(QStringLiteral("KeyEnCnSwitch=9"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("PageSize=2"))) << text.toStdString();
}

// Scheme, keyboard and font names holding a control character or a line or
// paragraph separator (as one was seen in env.ini, "us" and a vertical tab)
// are refused and logged, the settings keep their values, and the
// preference set JXInput answers with stays well-formed XML.
TEST_F(ZVNotificationListenerTest, NamesWithControlCharactersAreRefusedAndTheSetStaysWellFormed) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  postPreferences({{zvprefkey::kSpChemeName, QStringLiteral("自然码")},
                   {zvprefkey::kKeyboardSelected, QStringLiteral("com.apple.keylayout.US")}});
  const std::optional<QFont> fontBefore = composition().currentFont();
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && text.startsWith(QStringLiteral("notice value "))) warnings << text;
      });
  for (const char16_t c : {u'\v', u'\f', char16_t(0x85), char16_t(0x2028), char16_t(0x2029)}) {
    const QString bad = QStringLiteral("us") + QChar(c) + QStringLiteral("x");
    postPreferences(
        {{zvprefkey::kSpChemeName, bad},
         {zvprefkey::kKeyboardSelected, bad},
         {zvprefkey::kCurrentFontToZevraInput,
          QVariantMap{{QStringLiteral("fontName"), bad}, {QStringLiteral("fontSize"), QStringLiteral("14")}}},
         {zvprefkey::kCurrentFontToCandidatesWindow,
          QVariantMap{{QStringLiteral("fontName"), bad}, {QStringLiteral("fontSize"), QStringLiteral("14")}}}});
  }
  qInstallMessageHandler(previous);
  ZVEngineSettings& s = composition().settings();
  EXPECT_EQ(s.spSchemeName(), QStringLiteral("自然码"));
  EXPECT_EQ(s.keyboardName(), QStringLiteral("com.apple.keylayout.US"));
  EXPECT_EQ(s.mirror().keyboardName, QStringLiteral("com.apple.keylayout.US"));
  const std::optional<QFont> fontAfter = composition().currentFont();
  EXPECT_EQ(fontAfter.has_value(), fontBefore.has_value());
  if (fontAfter && fontBefore) {
    EXPECT_EQ(fontAfter->family(), fontBefore->family());
  }
  EXPECT_FALSE(CandidatesWindow::sharedCandidatesWindow().currentFont().family().startsWith(QStringLiteral("us")));
  // Each key logged once, with the reason.
  EXPECT_EQ(warnings.size(), 4) << warnings.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(warnings.filter(QStringLiteral("keyboardSelected: a text without control characters")).size(), 1)
      << warnings.join(QLatin1Char('\n')).toStdString();
  // The set as another program reads it: XML that reads back as sent.
  QVariantMap set = NotifyServer().preferencesInZevraInput();
  for (auto it = set.begin(); it != set.end(); ++it)
    if (it.value().typeId() == QMetaType::QFont) it.value() = NotifyServer::fontToMap(it.value().value<QFont>());
  const std::optional<QVariant> back = JXPropertyList::fromData(JXPropertyList::toXml(set));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->toMap(), set);
}

// Pairs outside the range of their setting are ignored, each logged once.
TEST_F(ZVNotificationListenerTest, PreferencePairsOutsideTheirRangeAreIgnoredAndLoggedOnce) {
  // Each refusal is logged once per process.
  JX_RUN_IN_A_NEW_PROCESS();
  postPreferences({{QStringLiteral("candPageSize"), QStringLiteral("6")},
                   {QStringLiteral("keyEnCnSwitch"), QStringLiteral("1")},
                   {QStringLiteral("spChemeName"), QStringLiteral("自然码")},
                   {QStringLiteral("keyboardSelected"), QStringLiteral("com.apple.keylayout.US")}});
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && text.startsWith(QStringLiteral("notice value "))) warnings << text;
      });
  const QVariantMap font{{QStringLiteral("fontName"), QStringLiteral("Noto Sans")},
                         {QStringLiteral("fontSize"), QStringLiteral("300")}};
  const QVariantMap hostile{
      {QStringLiteral("candPageSize"), QStringLiteral("0")},
      {QStringLiteral("keyEnCnSwitch"), QStringLiteral("-5")},
      {QStringLiteral("keyPressValue"), QStringLiteral("4294967295")},
      {QStringLiteral("spChemeName"), QString(5000, u'x')},
      {QStringLiteral("keyboardSelected"), QString(100000, u'k')},
      {QStringLiteral("currentFontToZevraInput"), font},
  };
  // Twice: the second time logs nothing more.
  postPreferences(hostile);
  postPreferences(hostile);
  qInstallMessageHandler(previous);
  ZVEngineSettings& s = composition().settings();
  EXPECT_EQ(s.candPageSize(), 6u);
  EXPECT_EQ(s.keyEnCnSwitch(), 1u);
  EXPECT_NE(s.keyPressValue(), 4294967295u);
  EXPECT_EQ(s.spSchemeName(), QStringLiteral("自然码"));
  EXPECT_EQ(s.keyboardName(), QStringLiteral("com.apple.keylayout.US"));
  const std::optional<QFont> current = composition().currentFont();
  EXPECT_TRUE(!current || current->pointSize() != 300);
  EXPECT_EQ(warnings.size(), 6) << warnings.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(warnings.filter(QStringLiteral("candPageSize: 0 is outside 1 to 9")).size() == 1)
      << warnings.join(QLatin1Char('\n')).toStdString();
}

// The skin notice names a skin by its id, as the distributed object does:
// a path is not stored.
TEST_F(ZVNotificationListenerTest, TheSkinNoticeTakesASkinIdOnly) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  const QString black = QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457");
  postDistributed(QStringLiteral("kZevraNotifyToZevraInputRandomChangeSkinPath"),
                  {{QStringLiteral("skinPath"), black}});
  ASSERT_TRUE(runUntil([&] { return composition().curSkinPath() == black; }));
  for (const char* path : {"/dev/zero", "../../../../etc/passwd"})
    postDistributed(QStringLiteral("kZevraNotifyToZevraInputRandomChangeSkinPath"),
                    {{QStringLiteral("skinPath"), QString::fromLatin1(path)}});
  postPreferences({});
  EXPECT_EQ(composition().curSkinPath(), black);
}

// The counts other notices hand to the statistics are short texts: an
// overlong one is not kept.
TEST_F(ZVNotificationListenerTest, OverlongCountsOfNoticesAreNotKept) {
  ZVStatistician& stat = ZVStatistician::sharedInstance();
  const struct {
    const char* notice;
    const char* key;
    const char* statKey;
  } cases[] = {
      {"kZevraNotifiyToZevraInputAbbrChangeToJX", "count", "ctmshort"},
      {"kZevraNotifiyToZevraInputAbbrChangeToJX", "maxItem", "ctmmax"},
      {"kZevraNotifiyToZevraInputExtChange", "dictNum", "wbase"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const QString key = QString::fromLatin1(c.key), statKey = QString::fromLatin1(c.statKey);
    postDistributed(QString::fromLatin1(c.notice), {{key, QStringLiteral("12")}});
    ASSERT_TRUE(runUntil([&] { return stat.valueForKey(statKey).toString() == QStringLiteral("12"); }));
    postDistributed(QString::fromLatin1(c.notice), {{key, QString(1000, u'9')}});
    // A notice after it shows the first was handled.
    postDistributed(QString::fromLatin1(c.notice), {{key, QStringLiteral("13")}});
    ASSERT_TRUE(runUntil([&] { return stat.valueForKey(statKey).toString() == QStringLiteral("13"); }));
    postDistributed(QString::fromLatin1(c.notice), {{key, QString(1000, u'9')}});
    postPreferences({});
    EXPECT_EQ(stat.valueForKey(statKey).toString(), QStringLiteral("13"));
  }
}

TEST_F(ZVNotificationListenerTest, SwitchUserNoticeSwitchesAndAnnounces) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  const QString login = QStringLiteral("kZevraNotifyToPreferencesUserLogin");
  const QString reload = QStringLiteral("kZevraNotifyToSkinManagerReloadSkin");
  const QString nobody = QStringLiteral("kZevraNotifyInZevraInputSwitchUser user == nil ");
  {
    NoticeLog log({login, reload, nobody});
    postDistributed(QStringLiteral("kZevraNotifyToZevraInputSwitchUserJX"),
                    {{QStringLiteral("kSwitchUserId"), QStringLiteral("10")}});
    ASSERT_TRUE(runUntil([&] { return log.has(reload); }));
    EXPECT_EQ(log.names(), (login + QLatin1Char('|') + reload).toStdString());
    EXPECT_EQ(composition().get_current_user(), 16);
    EXPECT_EQ(NotifyServer().preferencesInZevraInput().value(QStringLiteral("keyCurrentUser")).toString(),
              QStringLiteral("16"));
  }
  {
    NoticeLog log({login, reload, nobody});
    postDistributed(QStringLiteral("kZevraNotifyToZevraInputSwitchUserJX"),
                    {{QStringLiteral("kSwitchUserId"), QStringLiteral("0")}});
    ASSERT_TRUE(runUntil([&] { return log.has(reload); }));
    EXPECT_EQ(log.names(), reload.toStdString());
    EXPECT_EQ(composition().get_current_user(), 0);
  }
  {
    NoticeLog log({login, reload, nobody});
    postDistributed(QStringLiteral("kZevraNotifyToZevraInputSwitchUserJX"),
                    {{QStringLiteral("other"), QStringLiteral("5")}});
    ASSERT_TRUE(runUntil([&] { return log.has(nobody); }));
    EXPECT_EQ(log.names(), nobody.toStdString());
    EXPECT_EQ(composition().get_current_user(), 0);
  }
}

TEST_F(ZVNotificationListenerTest, RequestsAreAnsweredWithReplyNotices) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  NoticeLog log({QStringLiteral("showCandidates"), QStringLiteral("com.zevra.kInputSourceVersion")});
  postDistributed(QStringLiteral("getCandidatesFromZevraInput"));
  ASSERT_TRUE(runUntil([&] { return log.notes.size() == 1; }));
  EXPECT_EQ(log.notes[0].userInfo, (QVariantMap{{QStringLiteral("candidates"), QString()}}));

  ASSERT_TRUE(client->type("nihao"));
  postDistributed(QStringLiteral("getCandidatesFromZevraInput"));
  ASSERT_TRUE(runUntil([&] { return log.notes.size() == 2; }));
  const QVariantMap shown = log.notes[1].userInfo;
  EXPECT_EQ(shown.value(QStringLiteral("pyText")).toString(), QStringLiteral("nihao"));
  const QStringList candidates = shown.value(QStringLiteral("candidates")).toStringList();
  ASSERT_FALSE(candidates.isEmpty());
  EXPECT_EQ(candidates.front(), QStringLiteral("你好"));
  const QString isEnd = shown.value(QStringLiteral("isEnd")).toString();
  EXPECT_TRUE(isEnd == QStringLiteral("0") || isEnd == QStringLiteral("1")) << isEnd.toStdString();

  postDistributed(QStringLiteral("com.zevra.kInputSrouceRequest"));
  ASSERT_TRUE(runUntil([&] { return log.notes.size() == 3; }));
  EXPECT_EQ(log.notes[2].name, QStringLiteral("com.zevra.kInputSourceVersion"));
  EXPECT_EQ(log.notes[2].object, GetInputMethodVersion().value_or(QString()));
  EXPECT_FALSE(log.notes[2].object.isEmpty());
}

TEST_F(ZVNotificationListenerTest, AnotherProcessAsksForTheVersion) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  QProcess peer;
  QEventLoop loop;
  QObject::connect(&peer, &QProcess::finished, &loop, &QEventLoop::quit);
  peer.start(QStringLiteral(JX_PLATFORM_PEER), {QStringLiteral("ask"), QStringLiteral("com.zevra.kInputSrouceRequest"),
                                                QString(), QStringLiteral("com.zevra.kInputSourceVersion")});
  ASSERT_TRUE(peer.waitForStarted(10000));
  loop.exec();
  EXPECT_EQ(peer.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(peer.readAllStandardOutput()).trimmed(),
            QStringLiteral("com.zevra.kInputSourceVersion|") + GetInputMethodVersion().value_or(QString()));
}

TEST_F(ZVNotificationListenerTest, EmojiNoticesCommitIntoTheClient) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  JXNotificationCenter::defaultCenter().post({QStringLiteral("kZVNotifyCommitEmoji"),
                                              QString(),
                                              {{QStringLiteral("kZVCommitEmojiKey"), QStringLiteral("😀")}}});
  ASSERT_TRUE(runUntil([&] { return client->committed.contains(QStringLiteral("😀")); }));
  // Without the key nothing is committed.
  const QString committed = client->committed;
  JXNotificationCenter::defaultCenter().post({QStringLiteral("kZVNotifyCommitEmoji"), QString(), {}});
  postDistributed(QStringLiteral("kZVNotifyCommitEmojiDistribute"), {}, QStringLiteral("🎉"));
  ASSERT_TRUE(runUntil([&] { return client->committed.contains(QStringLiteral("🎉")); }));
  EXPECT_EQ(client->committed, committed + QStringLiteral("🎉"));
}

// Any process of the user can post the distributed emoji notice: a command
// line, a long text or one with control characters is not typed.
TEST_F(ZVNotificationListenerTest, TheDistributedEmojiNoticeTypesOnlyShortTextWithoutControls) {
  const QString before = client->committed;
  const QString refused[] = {u"echo INJECTED\n"_qs, u"\x1b[31m"_qs, u"a\tb"_qs, QString(17, QChar(u'★')), u"\u0085"_qs};
  for (const QString& text : refused) postDistributed(QStringLiteral("kZVNotifyCommitEmojiDistribute"), {}, text);
  const QString family = u"👨‍👩‍👧‍👦"_qs, sixteen = QString(16, QChar(u'★'));
  postDistributed(QStringLiteral("kZVNotifyCommitEmojiDistribute"), {}, family);
  postDistributed(QStringLiteral("kZVNotifyCommitEmojiDistribute"), {}, sixteen);
  ASSERT_TRUE(runUntil([&] { return client->committed.endsWith(sixteen); }));
  EXPECT_EQ(client->committed, before + family + sixteen);
}

// Nor one that holds a line or paragraph separator or a format character
// (a bidirectional control turns around what is typed after it), but for
// the joiners and the tags of a flag's tag sequence.
TEST_F(ZVNotificationListenerTest, TheDistributedEmojiNoticeTypesNoSeparatorsOrFormatCharacters) {
  const QString before = client->committed;
  const QString scotland = u"🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"_qs;
  const QString refused[] = {
      u"★\u2028"_qs,                          // line separator
      u"★\u2029"_qs,                          // paragraph separator
      u"\u202E★"_qs,                          // right-to-left override
      u"★\u200F"_qs,                          // right-to-left mark
      u"\u2066★\u2069"_qs,                    // isolates
      u"★\uFEFF★"_qs,                         // zero-width no-break space (a leading one is dropped on the way)
      u"★\U000E0041"_qs,                      // a tag alone
      u"🏴\U000E0067\U000E0062"_qs,         // tags without the cancel tag
      u"a\U000E0067\U000E0062\U000E007F"_qs,  // tags after a letter
      u"\U000E0067\U000E0062\U000E007F"_qs,   // tags after nothing
      u"★\U000E007F"_qs,                      // the cancel tag alone
  };
  for (const QString& text : refused) postDistributed(QStringLiteral("kZVNotifyCommitEmojiDistribute"), {}, text);
  const QString typed[] = {u"👨‍👩‍👧"_qs, u"❤️"_qs, u"1️⃣"_qs, scotland, u"★\u200C★"_qs};
  for (const QString& text : typed) postDistributed(QStringLiteral("kZVNotifyCommitEmojiDistribute"), {}, text);
  ASSERT_TRUE(runUntil([&] { return client->committed.endsWith(typed[4]); }));
  EXPECT_EQ(client->committed, before + typed[0] + typed[1] + typed[2] + typed[3] + typed[4]);
}

TEST_F(ZVNotificationListenerTest, HandwritingDeleteIsOneDeletePressAndATextEndsTheComposition) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  auto handwriting = [](const QString& value) {
    JXNotificationCenter::defaultCenter().post({QStringLiteral("kZVNotifyCommitHandWriting"),
                                                QString(),
                                                {{QStringLiteral("kZVCommitHandWritingKey"), value}}});
  };
  handwriting(QStringLiteral("你好"));
  ASSERT_TRUE(client->sync());
  EXPECT_EQ(client->document.text(), QStringLiteral("你好"));

  client->log.clear();
  handwriting(QStringLiteral("delete"));
  ASSERT_TRUE(client->sync());
  EXPECT_EQ(client->log.filter(QStringLiteral("posted:")),
            (QStringList{QStringLiteral("posted:down 51"), QStringLiteral("posted:up 51")}));
  EXPECT_EQ(client->document.text(), QStringLiteral("你"));

  // A written text ends the composition and goes in at the caret.
  ASSERT_TRUE(client->type("ni"));
  ASSERT_FALSE(client->markedText.isEmpty());
  handwriting(QStringLiteral("好"));
  ASSERT_TRUE(client->sync());
  EXPECT_FALSE(composition().hasInput());
  EXPECT_EQ(client->document.text(), QStringLiteral("你好"));
}

TEST_F(ZVNotificationListenerTest, ICloudWordsAreLearnedOnce) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  auto post = [](const QVariantList& words) {
    JXNotificationCenter::defaultCenter().post(
        {QStringLiteral("kZevraNotifyiCloudWordsToLocal"), QString(), {{QStringLiteral("iCloudNewWords"), words}}});
  };
  auto pair = [](const char* py, const char* word) {
    return QVariantMap{{QStringLiteral("py"), QString::fromUtf8(py)},
                       {QStringLiteral("word"), QString::fromUtf8(word)}};
  };
  const int before = composition().get_word_num_user_dict();
  post({pair("ni'hao", "泥蒿"), QStringLiteral("not a pair"), pair("", "空"), pair("kong", "")});
  EXPECT_EQ(composition().get_word_num_user_dict(), before + 1);
  post({pair("ni'hao", "泥蒿")});
  EXPECT_EQ(composition().get_word_num_user_dict(), before + 1) << "a known word is not learned twice";
}

// A downloaded user dictionary made by the engine itself: the words learned
// as cloud words, saved, and the upload copy a merge without a download
// leaves ("ruzu_usr_v1.bin.combin"), copied to `path`.
class MergeFixture {
 public:
  // Word k (k < 22,500): two syllables of the list and two characters.
  static std::pair<QString, QString> word(int k) {
    static const QStringList syllables =
        QStringLiteral(
            "a ai an ang ao ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu ca cai can cang cao ce "
            "cen "
            "ceng cha chai chan chang chao che chen cheng chi chong chou chu chuai chuan chuang chui chun chuo ci cong "
            "cou cu cuan cui cun cuo da dai dan dang dao de deng di dian diao die ding diu dong dou du duan dui dun "
            "duo "
            "e en er fa fan fang fei fen feng fo fou fu ga gai gan gang gao ge gei gen geng gong gou gu gua guai guan "
            "guang gui gun guo ha hai han hang hao he hei hen heng hong hou hu hua huai huan huang hui hun huo ji jia "
            "jian jiang jiao jie jin jing jiong jiu ju juan jue jun ka kai kan kang kao ke ken keng kong kou ku kua "
            "kuai kuan kuang kui kun kuo la lai lan lang lao le lei leng li")
            .split(QLatin1Char(' '));
    const int n = static_cast<int>(syllables.size());
    return {syllables[k / n % n] + QLatin1Char('\'') + syllables[k % n],
            QString(QChar(0x4E00 + k / n)) + QChar(0x4E00 + k % n)};
  }
  static void learn(int from, int to) {
    for (int k = from; k < to; ++k) {
      const auto [py, text] = word(k);
      composition().learnWordFromiCloud(py, text, QStringLiteral("0"));
    }
    composition().saveUsrDict();
  }
  // Makes the upload copy of the current dictionary and copies it to path.
  static bool uploadCopyTo(const QString& path) {
    NoticeLog log({QStringLiteral("kZevraNotifyToServicesSyncUpload")});
    postDistributed(QStringLiteral("kZevraNotifyToZevraInputMergeDict"),
                    {{QStringLiteral("kDownloadUserDictPath"), QString()}});
    if (!runUntil([&] { return !log.notes.empty(); })) return false;
    QFile::remove(path);
    return QFile::copy(GetUserImPath() + QStringLiteral("ruzu_usr_v1.bin.combin"), path);
  }
};

TEST_F(ZVNotificationListenerTest, AMergedDictionaryBringsItsWordsAndKeepsTheLocalOnes) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  const QString down = QDir::temp().filePath(QStringLiteral("jx-merge-%1.bin").arg(QCoreApplication::applicationPid()));
  MergeFixture::learn(0, 3);
  // A word only the downloaded dictionary holds.
  ASSERT_TRUE(
      composition().learnWordFromiCloud(QStringLiteral("kuo'lan"), QStringLiteral("阔澜"), QStringLiteral("0")));
  ASSERT_TRUE(MergeFixture::uploadCopyTo(down));

  // Another engine user with a word of its own takes the four words in.
  composition().switch_current_user(0x5eed);
  ASSERT_TRUE(client->type("kuolan"));
  EXPECT_NE(client->lastPage().value(0), QStringLiteral("阔澜"));
  ASSERT_TRUE(client->escape().has_value());
  const int before = composition().get_word_num_user_dict();
  MergeFixture::learn(10, 11);
  ASSERT_EQ(composition().get_word_num_user_dict(), before + 1);
  NoticeLog log(
      {QStringLiteral("kZevraNotifyToServicesSyncUpload"), QStringLiteral("kZevraNotifyToPreferencesSynchronize")});
  postDistributed(QStringLiteral("kZevraNotifyToZevraInputMergeDict"),
                  {{QStringLiteral("kDownloadUserDictPath"), down}});
  ASSERT_TRUE(runUntil([&] { return !log.notes.empty(); }));
  EXPECT_EQ(log.names(), "kZevraNotifyToServicesSyncUpload");
  EXPECT_EQ(log.notes[0].userInfo, (QVariantMap{{QStringLiteral("success"), QString()}}));
  EXPECT_EQ(composition().get_word_num_user_dict(), before + 5);
  // The merged word is first for its pinyin.
  ASSERT_TRUE(client->type("kuolan"));
  EXPECT_EQ(client->lastPage().value(0), QStringLiteral("阔澜")) << client->lastPage().join(u' ').toStdString();
  ASSERT_TRUE(client->escape().has_value());
  composition().switch_current_user(0);
  QFile::remove(down);
}

// A merge of 20,000 words runs on its own thread while the user types: every
// key is answered, and the words are all there afterwards. (How long a key
// waits is measured by the engine's key-wait benchmark.)
TEST_F(ZVNotificationListenerTest, TypingGoesOnWhileTwentyThousandWordsMerge) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  constexpr int kWords = 20000;
  const QString down =
      QDir::temp().filePath(QStringLiteral("jx-merge20k-%1.bin").arg(QCoreApplication::applicationPid()));
  MergeFixture::learn(0, kWords);
  const int learned = composition().get_word_num_user_dict();
  ASSERT_GE(learned, kWords);
  ASSERT_TRUE(MergeFixture::uploadCopyTo(down));

  // The other user has a dictionary of its own, so the words merge into it.
  composition().switch_current_user(0xbeef);
  MergeFixture::learn(21000, 21001);
  const int before = composition().get_word_num_user_dict();
  // The page of a key typed alone, which every key typed during the merge
  // gives too.
  ASSERT_TRUE(client->type("nihao"));
  const QStringList alone = client->lastPage();
  ASSERT_FALSE(alone.isEmpty());
  ASSERT_TRUE(client->escape().has_value());
  NoticeLog log(
      {QStringLiteral("kZevraNotifyToServicesSyncUpload"), QStringLiteral("kZevraNotifyToPreferencesSynchronize")});
  postDistributed(QStringLiteral("kZevraNotifyToZevraInputMergeDict"),
                  {{QStringLiteral("kDownloadUserDictPath"), down}});
  int keys = 0;
  QDeadlineTimer deadline(60000);
  while (log.notes.empty() && !deadline.hasExpired()) {
    ASSERT_TRUE(client->type("nihao"));
    ASSERT_EQ(client->lastPage(), alone);
    ASSERT_TRUE(client->escape().has_value());
    keys += 6;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  ASSERT_FALSE(log.notes.empty());
  EXPECT_EQ(log.names(), "kZevraNotifyToServicesSyncUpload");
  EXPECT_GT(keys, 0);
  EXPECT_EQ(composition().get_word_num_user_dict(), before + learned);
  ASSERT_TRUE(client->type("nihao"));
  EXPECT_FALSE(client->lastPage().isEmpty());
  composition().switch_current_user(0);
  QFile::remove(down);
}

// A merge notice naming a FIFO that nobody writes, for a user without a
// dictionary yet (the downloaded copy would become the dictionary): the
// merge fails at once, and every key meanwhile is answered. (Should the
// merge block on the FIFO, a watchdog writes to it after ten seconds so
// that the test ends and fails.)
TEST_F(ZVNotificationListenerTest, AMergeOfAFifoFailsAtOnceAndKeysGoOn) {
  // Needs an engine that never learned a word: a switch saves what it learned.
  JX_RUN_IN_A_NEW_PROCESS();
  const QString fifo =
      QDir::temp().filePath(QStringLiteral("jx-merge-fifo-%1").arg(QCoreApplication::applicationPid()));
  QFile::remove(fifo);
  const QByteArray fifoPath = QFile::encodeName(fifo);
  ASSERT_EQ(::mkfifo(fifoPath.constData(), 0600), 0);
  composition().switch_current_user(0xf1f0);
  ASSERT_FALSE(QFile::exists(GetUserImPath() + QStringLiteral("ruzu_usr_v1.bin")));
  std::atomic<bool> done{false}, released{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done) return;
    const int fd = ::open(fifoPath.constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    released = true;
  });
  NoticeLog log(
      {QStringLiteral("kZevraNotifyToServicesSyncUpload"), QStringLiteral("kZevraNotifyToPreferencesSynchronize")});
  postDistributed(QStringLiteral("kZevraNotifyToZevraInputMergeDict"),
                  {{QStringLiteral("kDownloadUserDictPath"), fifo}});
  int keys = 0;
  QDeadlineTimer deadline(20000);
  while (log.notes.empty() && !deadline.hasExpired()) {
    EXPECT_TRUE(client->type("ni"));
    EXPECT_TRUE(client->escape().has_value());
    keys += 3;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  done = true;
  watchdog.join();
  EXPECT_FALSE(released) << "the merge waited on the FIFO";
  ASSERT_FALSE(log.notes.empty());
  EXPECT_EQ(log.names(), "kZevraNotifyToPreferencesSynchronize");
  EXPECT_EQ(log.notes[0].userInfo,
            (QVariantMap{{QStringLiteral("kZevraSynchronizeError"), QStringLiteral("kZevraSyncNoNeedUploadError")}}));
  EXPECT_GT(keys, 0);
  composition().switch_current_user(0);
  QFile::remove(fifo);
}

TEST_F(ZVNotificationListenerTest, SyncReportsBecomeNoticesFromAnyThread) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  NoticeLog log(
      {QStringLiteral("kZevraNotifyToPreferencesSynchronize"), QStringLiteral("kZevraNotifyToServicesSyncUpload")});
  std::thread worker([] { ZVSyncHelper::sharedInstance().sendNoNeedUploadNotification(); });
  worker.join();
  ASSERT_TRUE(runUntil([&] { return log.notes.size() == 1; }));
  EXPECT_EQ(log.notes[0].userInfo, (QVariantMap{{QStringLiteral("kZevraSynchronizeSuccess"), QStringLiteral("1")}}));

  // A merge without a downloaded copy only backs the dictionary up and says
  // whether anything is to be uploaded.
  postDistributed(QStringLiteral("kZevraNotifyToZevraInputMergeDict"),
                  {{QStringLiteral("kDownloadUserDictPath"), QString()}});
  ASSERT_TRUE(runUntil([&] { return log.notes.size() == 2; }));
  EXPECT_EQ(ZVSyncHelper::sharedInstance().getUserDictPath(), std::u16string());

  // One toast for every sign-in failure.
  ZVSyncHelper::sharedInstance().showAuthFail();
  StatusToast* toast = ZVSyncHelper::sharedInstance().authFailToast();
  ASSERT_NE(toast, nullptr);
  ZVSyncHelper::sharedInstance().showAuthFail();
  EXPECT_EQ(ZVSyncHelper::sharedInstance().authFailToast(), toast);
}

TEST_F(ZVNotificationListenerTest, InputSourceBurstGivesOneFollowUpAndSwitchingInResetsOnce) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  ZVNotificationListener& listener = *ZVNotificationListener::sharedInstance();
  const QString mode = QStringLiteral("com.kelvane.inputmethod.JXInput.JXPinyin");
  const QString us = QStringLiteral("com.apple.keylayout.US");
  ASSERT_TRUE(JXInputSources::enable(QStringLiteral("com.kelvane.inputmethod.JXInput")));
  ASSERT_TRUE(JXInputSources::enable(us));
  auto settle = [&](int followUps) {
    ASSERT_TRUE(runUntil([&] { return listener.inputSourceFollowUps() >= followUps; }))
        << listener.inputSourceFollowUps() << " follow-ups, " << followUps << " awaited";
    // Anything else still queued arrives now.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(listener.inputSourceFollowUps(), followUps);
  };
  auto fullWidthOn = [] {
    if (!composition().isQuanJiaoMode()) composition().setQuanJiaoMode();
  };
  const int start = listener.inputSourceFollowUps();
  // A burst: the second notice comes while the first follow-up runs.
  listener.inputMethodChanged();
  listener.inputMethodChanged();
  settle(start + 1);
  listener.inputMethodChanged();
  settle(start + 2);

  // Through the registry's own notice: from another source into this
  // input method's mode the input state is reset (full width goes back to
  // the default half width) ...
  ASSERT_TRUE(JXInputSources::select(us));
  settle(start + 3);
  fullWidthOn();
  ASSERT_TRUE(JXInputSources::select(mode));
  settle(start + 4);
  EXPECT_FALSE(composition().isQuanJiaoMode());
  // ... and not again while it stays current.
  fullWidthOn();
  postDistributed(JXInputSources::kInputSourceChanged, {{QStringLiteral("current"), mode}});
  settle(start + 5);
  EXPECT_TRUE(composition().isQuanJiaoMode());
}

// A cell dictionary in the user's list: the update notice builds it into
// the user's extension dictionary, then tells the services to show example
// words, and the running engine offers its word.
TEST_F(ZVNotificationListenerTest, CellDictionaryUpdateBuildsTheListedWordsIn) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  const QString folder = GetUserImPath();
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("scd")));
  auto write = [&folder](const QString& name, const QByteArray& bytes) {
    QFile file(folder + name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
  };
  // Whether the extension dictionary holds the word's UTF-16 text.
  auto extHolds = [&folder](const QString& word) {
    QFile ext(folder + QStringLiteral("ruzu_ext.bin"));
    return ext.open(QIODevice::ReadOnly) &&
           ext.readAll().contains(QByteArray(reinterpret_cast<const char*>(word.utf16()), 2 * word.size()));
  };
  const QString word = QStringLiteral("阔澜");
  const std::vector<unsigned char> zcel = jxtest::ZcelWithWords(u"L77", {{"kuo lan", word.toStdU16String(), 100000}});
  ASSERT_FALSE(zcel.empty());
  ASSERT_TRUE(write(QStringLiteral("scd/L77.zcel"),
                    QByteArray(reinterpret_cast<const char*>(zcel.data()), static_cast<qsizetype>(zcel.size()))));
  ASSERT_TRUE(
      write(QStringLiteral("scdlist.ini"), QByteArrayLiteral("[scdlist]\r\nversion=2\r\n\r\n[scd0]\r\nid=L77\r\n")));
  EXPECT_FALSE(extHolds(word));

  const QString examples = QStringLiteral("kZVNotifyToServicesShowExampleWords");
  NoticeLog log({examples});
  postDistributed(QStringLiteral("kSendUpdateZcelCompleteNotificationToZevraInput"),
                  {{QStringLiteral("Current_User"), QStringLiteral("1a2b")}});
  ASSERT_TRUE(runUntil([&] { return log.has(examples); }));
  EXPECT_TRUE(extHolds(word));
  // The running engine picks up the new extension dictionary: the word is
  // offered for its pinyin.
  ASSERT_TRUE(client->type("kuolan"));
  EXPECT_TRUE(client->lastPage().contains(word)) << client->lastPage().join(u' ').toStdString();
}

TEST_F(ZVNotificationListenerTest, CellDictionaryNoticeStartsTheUpdateOnlyForAHexUser) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  const QString examples = QStringLiteral("kZVNotifyToServicesShowExampleWords");
  NoticeLog log({examples});
  postDistributed(QStringLiteral("kSendUpdateZcelCompleteNotificationToZevraInput"),
                  {{QStringLiteral("Current_User"), QStringLiteral("xyz")}});
  postDistributed(QStringLiteral("kSendUpdateZcelCompleteNotificationToZevraInput"),
                  {{QStringLiteral("Current_User"), QStringLiteral("1a2b")}});
  // One update ran: the one for the hexadecimal user.
  ASSERT_TRUE(runUntil([&] { return log.has(examples); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(log.notes.size(), 1u);
}

}  // namespace

}  // namespace ZVNotificationListener_test
