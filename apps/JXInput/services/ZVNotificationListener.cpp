#include "ZVNotificationListener.h"

#include "ZVPreferenceLimits.h"
#include "ZVSyncHelper.h"
#include "ZevraInputDelegate.h"
#include "apps/JXInput/Aids/ZVEmojiUtil.h"
#include "apps/JXInput/Aids/ZVHandUtil.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVCommitText.h"
#include "apps/JXInput/core/ZVEngineSettings.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "apps/JXInput/windows/CandidatesWindow.h"
#include "apps/JXInput/windows/ZVNotification.h"
#include "apps/JXInput/windows/ZVUserNotification.h"
#include "common/ZVBundleInfo.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVSharedNames.h"
#include "common/ZVStatistician.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXInputSources.h"
#include "platform/JXNotificationCenter.h"
#include "platform/draw/JXFonts.h"
#include "platform/imk/IMKTextClient.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThreadPool>

#include <functional>
#include <limits>
#include <new>

namespace {

ZVPyConversionEngine& listenerEngine() { return *ConversionEngine::sharedConversionEngine().currentEngine(); }
ZVEngineSettings& settings() { return listenerEngine().settings(); }

// The localized name of this input method's pinyin mode.
const QString kOurModeName = QStringLiteral("JX拼音");

// The localized name of the current input source, read from the registry
// and the installed table; empty when none is current or it is unknown.
QString currentSourceName() {
  const QString current = JXInputSources::currentSource();
  if (current.isEmpty()) return QString();
  for (const JXInputSources::Source& source : JXInputSources::installedSources())
    if (source.id == current) return source.localizedName;
  return QString();
}

std::optional<QFont> fontValue(const QVariant& value) {
  const QVariantMap map = value.toMap();
  const QString name = map.value(QStringLiteral("fontName")).toString();
  const int size = ZVNotificationListener::intValue(map.value(QStringLiteral("fontSize")));
  if (name.isEmpty() || name.size() > ZVPreferenceLimits::kMaxFontName || !ZVPreferenceLimits::isPlainText(name) ||
      size < ZVPreferenceLimits::kMinFontPoints || size > ZVPreferenceLimits::kMaxFontPoints)
    return std::nullopt;
  QFont font(name);
  font.setPointSize(size);
  return font;
}

// An emoji or a symbol as a panel sends it: a few characters (an emoji
// sequence with its joiners and modifiers fits), no control character, no
// line or paragraph separator, and no format character (bidirectional
// controls among them, which would turn the text typed after it around)
// but the joiners, and the tags of an emoji tag sequence: an emoji, tags
// U+E0020 to U+E007E, the cancel tag U+E007F (the flags of Scotland,
// England and Wales). Variation selectors are marks, not format
// characters, and stay.
constexpr qsizetype kMaxPanelTextUnits = 16;
constexpr char32_t kZeroWidthNonJoiner = 0x200C, kZeroWidthJoiner = 0x200D;
constexpr char32_t kFirstTag = 0xE0020, kLastTag = 0xE007E, kCancelTag = 0xE007F;
constexpr char32_t kEmojiPresentation = 0xFE0F;
bool isPanelText(const QString& text) {
  if (text.isEmpty() || text.size() > kMaxPanelTextUnits) return false;
  const QList<uint> points = text.toUcs4();
  for (qsizetype i = 0; i < points.size(); ++i) {
    const char32_t c = points[i];
    if (c >= kFirstTag && c <= kLastTag) {
      // A run of tags after an emoji (with its presentation selector),
      // closed by the cancel tag.
      const qsizetype first = i;
      while (i < points.size() && points[i] >= kFirstTag && points[i] <= kLastTag) ++i;
      if (i == points.size() || points[i] != kCancelTag || first == 0) return false;
      qsizetype base = first - 1;
      if (points[base] == kEmojiPresentation && base > 0) --base;
      if (QChar::category(points[base]) != QChar::Symbol_Other) return false;
      continue;
    }
    switch (QChar::category(c)) {
      case QChar::Other_Control:
      case QChar::Separator_Line:
      case QChar::Separator_Paragraph:
        return false;
      case QChar::Other_Format:
        if (c != kZeroWidthJoiner && c != kZeroWidthNonJoiner) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

// The preference pairs: how each key is applied, and whether the input
// state is reset afterwards.
struct PairRule {
  std::function<void(const QVariant&)> apply;
  bool resetsState = false;
};

using IV = ZVNotificationListener;

const QHash<QString, PairRule>& pairRules() {
  static const QHash<QString, PairRule> rules = {
      {zvprefkey::kPinYinMode, {[](const QVariant& v) { settings().setPinYinMode(IV::intValue(v)); }}},
      {zvprefkey::kSpUseQuanPin,
       {[](const QVariant& v) { settings().setSpUseQuanPin(static_cast<quint8>(IV::intValue(v)) != 0 ? 1 : 0); }}},
      {zvprefkey::kSpChemeName, {[](const QVariant& v) { settings().setSpChemeName(v.toString()); }}},
      {zvprefkey::kKeyboardSelected, {[](const QVariant& v) { settings().setKeyboardName(v.toString()); }}},
      {zvprefkey::kCnUseCnSymbol,
       {[](const QVariant& v) { listenerEngine().setChUseCnSymbol(IV::boolValue(v)); }, true}},
      {zvprefkey::kFuzzyCode, {[](const QVariant& v) { settings().setFuzzyCode(IV::intValue(v)); }}},
      {zvprefkey::kEnCnSwitch,
       {[](const QVariant& v) { listenerEngine().setKeyEnCnSwitch(static_cast<quint32>(IV::intValue(v))); }}},
      {zvprefkey::kPressValue,
       {[](const QVariant& v) { listenerEngine().setKeyPressValue(static_cast<quint32>(IV::intValue(v))); }}},
      {zvprefkey::kCandPageSize,
       {[](const QVariant& v) { listenerEngine().setCandPageSize(static_cast<quint32>(IV::intValue(v))); }}},
      {zvprefkey::kCurrentFontToZevraInput, {[](const QVariant& v) {
         if (auto font = fontValue(v)) listenerEngine().setCurrentFont(font);
       }}},
      {zvprefkey::kGrowlSwitch,
       {[](const QVariant& v) { settings().setKeyGrowlSwitch(static_cast<quint32>(IV::intValue(v))); }}},
      {zvprefkey::kNotiSwitch,
       {[](const QVariant& v) { settings().setKeyNotiSwitch(static_cast<quint32>(IV::intValue(v))); }}},
      {zvprefkey::kUpSoftMode, {[](const QVariant& v) { settings().setUpSoftMode(IV::intValue(v)); }}},
      {zvprefkey::kAddPlanSwitch,
       {[](const QVariant& v) { settings().setKeyAddPlanSwitch(static_cast<quint32>(IV::intValue(v))); }}},
      {zvprefkey::kAutoUpSoftTime, {[](const QVariant& v) { settings().setAutoUpSoftTime(IV::intValue(v)); }}},
      {zvprefkey::kLastAutoUpSoftTime, {[](const QVariant& v) { settings().setLastAutoUpSoftTime(IV::intValue(v)); }}},
      {zvprefkey::kEnModeToZevraInputController,
       {[](const QVariant& v) { ZevraInputController::setEnMode(IV::boolValue(v)); }}},
      {zvprefkey::kCurrentFontToCandidatesWindow, {[](const QVariant& v) {
         // Drawn as the window draws the stored font at its start: the
         // size in pixels, the dynamic font as the desktop's.
         if (auto font = fontValue(v))
           CandidatesWindow::sharedCandidatesWindow().setCurrentFont(font->family() == zvprefkey::kDynamicFontName
                                                                         ? JXSystemFont(font->pointSize())
                                                                         : JXFont(font->family(), font->pointSize()));
       }}},
      {zvprefkey::kUpdateTime, {[](const QVariant& v) { settings().setLastAutoUpSoftTime(IV::intValue(v)); }}},
      {zvprefkey::kToDaySecondsForAutoPingBack,
       {[](const QVariant& v) { settings().setToDaySecondsForAutoPingBack(IV::intValue(v)); }}},
      {zvprefkey::kAutoPBCounts, {[](const QVariant& v) { settings().setAutoPBCounts(IV::intValue(v)); }}},
      {zvprefkey::kSingleLineMode, {[](const QVariant& v) { listenerEngine().setCompStyle(IV::intValue(v)); }}},
      {zvprefkey::kDefaultShape, {[](const QVariant& v) { listenerEngine().setDefaultShape(IV::intValue(v)); }, true}},
      {zvprefkey::kDefaultCnEn, {[](const QVariant& v) { settings().setDefaultCnEn(IV::intValue(v)); }, true}},
      {zvprefkey::kDefaultJianFan,
       {[](const QVariant& v) { listenerEngine().setDefaultJianFan(IV::intValue(v)); }, true}},
      {zvprefkey::kQuanBanSwitch, {[](const QVariant& v) { listenerEngine().setKeyQuanBanSwitch(IV::intValue(v)); }}},
      {zvprefkey::kAutoEngMode, {[](const QVariant& v) { settings().setKeyAutoEngMode(IV::intValue(v)); }}},
      {zvprefkey::kRandomChangeSkinSwitch,
       {[](const QVariant& v) { settings().setKeyRandomChangeSkinSwitch(IV::intValue(v)); }}},
      {zvprefkey::kUseCellDict, {[](const QVariant& v) { settings().setUseCellDict(IV::intValue(v)); }}},
      {zvprefkey::kJianFanSwitch, {[](const QVariant& v) { listenerEngine().setKeyJianFanSwitch(IV::intValue(v)); }}},
      {zvprefkey::kAutoSpaces, {[](const QVariant& v) { listenerEngine().setKeyAutoSpaces(IV::intValue(v)); }}},
      {zvprefkey::kEngHelper, {[](const QVariant& v) { listenerEngine().setKeyEngHelper(IV::intValue(v)); }}},
      {zvprefkey::kEngHelperSet, {[](const QVariant& v) { settings().setKeyEngHelperSet(IV::intValue(v)); }}},
      {zvprefkey::kMaciCloudSet, {[](const QVariant& v) { settings().setKeyMaciCloudSync(IV::intValue(v)); }}},
      {zvprefkey::kEmojiSwitch,
       {[](const QVariant& v) { settings().setKeyEmojiSwitch(static_cast<quint32>(IV::intValue(v))); }}},
      {zvprefkey::kTempCnEnSymbolSwitch,
       {[](const QVariant& v) { settings().setKeyTempCnEnSymbolSwitch(static_cast<quint32>(IV::intValue(v))); }}},
  };
  return rules;
}

// Logs a refused notice value, once per key for the life of the process (a
// sender that repeats it does not fill the log).
void logRefusedOnce(const QString& key, const QString& why) {
  static QSet<QString> logged;
  if (logged.contains(key)) return;
  logged.insert(key);
  qWarning("notice value %s ignored (%s)", qUtf8Printable(key), qUtf8Printable(why));
}

// Whether the pair `key`, `value` lies within the range of its setting;
// one that does not is logged once and ignored.
bool withinLimits(const QString& key, const QVariant& value) {
  if (const auto range = ZVPreferenceLimits::rangeOf(key)) {
    const int v = ZVNotificationListener::intValue(value);
    if (range->contains(v)) return true;
    logRefusedOnce(key, ZVPreferenceLimits::outOfRange(key, v, *range));
    return false;
  }
  if (const auto max = ZVPreferenceLimits::maxTextLength(key)) {
    const QString text = value.toString();
    if (text.size() > *max) {
      logRefusedOnce(key, ZVPreferenceLimits::tooLong(key, text.size(), *max));
      return false;
    }
    if (ZVPreferenceLimits::isPlainText(text)) return true;
    logRefusedOnce(key, ZVPreferenceLimits::notPlainText(key));
    return false;
  }
  if (key == zvprefkey::kCurrentFontToZevraInput || key == zvprefkey::kCurrentFontToCandidatesWindow) {
    if (fontValue(value)) return true;
    logRefusedOnce(key, QStringLiteral("a font name of at most %1 characters without control characters and %2 to "
                                       "%3 points")
                            .arg(ZVPreferenceLimits::kMaxFontName)
                            .arg(ZVPreferenceLimits::kMinFontPoints)
                            .arg(ZVPreferenceLimits::kMaxFontPoints));
    return false;
  }
  return true;
}

// The first hexadecimal number of a text ("%x"); empty when none.
std::optional<quint32> scanHex(const QString& text) {
  const QString t = text.trimmed();
  qsizetype end = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? 2 : 0;
  const qsizetype start = end;
  while (end < t.size() && end - start < 8 && QStringLiteral("0123456789abcdefABCDEF").contains(t[end])) ++end;
  if (end == start) return std::nullopt;
  bool ok = false;
  const quint32 v = t.mid(start, end - start).toUInt(&ok, 16);
  return ok ? std::optional<quint32>(v) : std::nullopt;
}

// The texts a notice shows (its title and subtitle, its buttons' titles)
// are measured and laid out on the main loop: at most 256 characters, as
// the other texts of the notices. A notice with a longer one is not shown,
// and that is logged once per key.
constexpr qsizetype kMaxNoticeText = 256;
bool isNoticeTextShown(const QString& key, const QVariant& value) {
  const qsizetype length = value.toString().size();
  if (length <= kMaxNoticeText) return true;
  logRefusedOnce(key, ZVPreferenceLimits::tooLong(key, length, kMaxNoticeText));
  return false;
}

}  // namespace

int ZVNotificationListener::intValue(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return value.toInt();
  const QString t = value.toString().trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) negative = t[i++] == QLatin1Char('-');
  qint64 v = 0;
  for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
    v = v * 10 + (t[i].unicode() - '0');
    if (v > std::numeric_limits<int>::max())
      return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  }
  return static_cast<int>(negative ? -v : v);
}

bool ZVNotificationListener::boolValue(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return value.toInt() != 0;
  const QString t = value.toString().trimmed();
  if (!t.isEmpty() && QStringLiteral("YyTt").contains(t.front())) return true;
  return intValue(t) != 0;
}

namespace {
ZVNotificationListener* g_listener = nullptr;
}

ZVNotificationListener& ZVNotificationListener::init() {
  if (g_listener == nullptr) {
    // Never destroyed: it stays registered to the end of the process.
    g_listener = new ZVNotificationListener;
    g_listener->registerObservers();
  }
  return *g_listener;
}

ZVNotificationListener* ZVNotificationListener::sharedInstance() { return g_listener; }

ZVNotificationListener::ZVNotificationListener() = default;

void ZVNotificationListener::setPreferencesInZevraInput(const QVariantMap& pairs) {
  const QHash<QString, PairRule>& rules = pairRules();
  for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
    auto rule = rules.constFind(it.key());
    if (rule == rules.cend()) continue;
    if (!withinLimits(it.key(), it.value())) continue;
    rule->apply(it.value());
    if (rule->resetsState) ZevraInputController::resetState();
  }
}

void ZVNotificationListener::inputMethodChanged() {
  // A burst of notices gives one follow-up. The registry is read off the
  // main thread; the input state is reset back on the main loop, where the
  // key handling uses it.
  if (m_prevent.exchange(true)) return;
  QThreadPool::globalInstance()->start([this] {
    const QString name = currentSourceName();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, name] {
          if (name == kOurModeName && m_preIMName != kOurModeName) ZevraInputController::resetState();
          m_preIMName = name;
          ++m_followUps;
          m_prevent = false;
        },
        Qt::QueuedConnection);
  });
}

void ZVNotificationListener::registerObservers() {
  using Handler = std::function<void(const JXNotification&)>;
  auto& d = JXDistributedNotificationCenter::defaultCenter();
  auto& l = JXNotificationCenter::defaultCenter();
  auto onD = [&d](const QString& name, Handler h) { d.addObserver(name, std::move(h)); };
  auto onL = [&l](const QString& name, Handler h) { l.addObserver(name, std::move(h)); };
  auto text = [](const JXNotification& n, const QString& key) { return n.userInfo.value(key); };
  ZVStatistician& stat = ZVStatistician::sharedInstance();

  // 1: the input-source registry's change notice.
  d.addObserver(JXInputSources::kInputSourceChanged, [this](const JXNotification&) { inputMethodChanged(); });
  onD(zvnotice::kSetPreferences, [this](const JXNotification& n) { setPreferencesInZevraInput(n.userInfo); });
  onD(zvnotice::kStatisticOperation, [&stat](const JXNotification& n) {
    if (n.userInfo.isEmpty()) return;
    if (n.userInfo.firstKey() == zvnoticekey::kStatisticReload) stat.reloadStat();
  });
  onD(zvnotice::kDeleteUserInfo, [](const JXNotification&) { ZevraInputDelegate::setFlagDeleteUserInfo(); });
  onD(zvnotice::kMergeDict, [text](const JXNotification& n) {
    if (!withinLimits(zvnoticekey::kDownloadUserDictPath, text(n, zvnoticekey::kDownloadUserDictPath))) return;
    ZVSyncHelper::sharedInstance().mergeDict(text(n, zvnoticekey::kDownloadUserDictPath).toString());
  });
  onD(zvnotice::kSwitchUser, [text](const JXNotification& n) {
    if (!n.userInfo.contains(zvnoticekey::kSwitchUserId)) {
      SendDistributedNotification(zvnotice::kSwitchUserWithoutUser);
      return;
    }
    ZVSyncHelper::sharedInstance().switchUser(scanHex(text(n, zvnoticekey::kSwitchUserId).toString()).value_or(0));
  });
  onD(zvnotice::kAuthFail, [](const JXNotification&) { ZVSyncHelper::sharedInstance().showAuthFail(); });
  onD(zvnotice::kUserStateChanged, [text](const JXNotification& n) {
    ZevraInputController::setUserState(text(n, zvnoticekey::kUserState).toString() == QLatin1String("Login") ? 1 : 0);
  });
  onD(zvnotice::kRemoteVersion, [text](const JXNotification& n) {
    if (!withinLimits(zvnoticekey::kVersion, text(n, zvnoticekey::kVersion))) return;
    ZevraInputController::setRemoteVersion(text(n, zvnoticekey::kVersion).toString());
  });
  // The delegate's record of changed contents belongs to the delegate's
  // second half; until it is present the notice is heard and dropped.
  onD(zvnotice::kSwitchContents, [](const JXNotification&) {});
  onD(zvnotice::kCellDictUpdated, [text](const JXNotification& n) {
    if (auto user = scanHex(text(n, zvnoticekey::kCurrentUser).toString()))
      ZVSyncHelper::sharedInstance().updateScd(*user);
  });
  onD(zvnotice::kUserNotification, [text](const JXNotification& n) {
    const int type = intValue(text(n, zvnoticekey::kUserNotificationType));
    if (type == 3) {
      if (!n.userInfo.contains(zvnoticekey::kGrowStat)) return;
      ZVNotification::showGrowWithType(intValue(text(n, zvnoticekey::kGrowStat)));
      return;
    }
    // A notice with nothing to read is dropped; the texts go on untrimmed.
    const QString title = text(n, zvnoticekey::kTitle).toString();
    const QString subTitle = text(n, zvnoticekey::kSubTitle).toString();
    const QVariantMap button1 = text(n, zvnoticekey::kButton1).toMap(),
                      button2 = text(n, zvnoticekey::kButton2).toMap();
    if (!isNoticeTextShown(zvnoticekey::kTitle, title) || !isNoticeTextShown(zvnoticekey::kSubTitle, subTitle) ||
        !isNoticeTextShown(zvnoticekey::kButton1, button1.value(QLatin1String(kNotifyButtonTitle))) ||
        !isNoticeTextShown(zvnoticekey::kButton2, button2.value(QLatin1String(kNotifyButtonTitle))))
      return;
    if (title.trimmed().isEmpty() && subTitle.trimmed().isEmpty()) return;
    try {
      ZVNotification::notificationWithTitle(title, subTitle, button1, button2, type);
    } catch (const std::bad_alloc&) {
      // Out of memory: the notice is not shown, the input method goes on.
    }
  });
  onD(zvnotice::kAddUpdateMenu, [](const JXNotification&) { ZevraInputController::reloadCompletePlist(); });
  onD(zvnotice::kGetCandidates, [](const JXNotification&) {
    ZVPyConversionEngine& c = listenerEngine();
    QVariantMap answer;
    if (c.hasCandidates()) {
      answer.insert(zvnoticekey::kCandidates, c.candidates());
      answer.insert(zvnoticekey::kIsEnd,
                    ZVPyConversionEngine::canPageDown() ? QStringLiteral("0") : QStringLiteral("1"));
      answer.insert(zvnoticekey::kPyText, c.fullRawInputText());
    } else {
      answer.insert(zvnoticekey::kCandidates, QString());
    }
    SendDistributedNotification(zvnotice::kShowCandidates, answer);
  });
  onD(zvnotice::kAutoEngChange, [](const JXNotification&) { listenerEngine().reloadAutoEngSetIdentifier(); });
  onD(zvnotice::kRandomSkinPath, [text](const JXNotification& n) {
    if (!withinLimits(zvnoticekey::kSkinPath, text(n, zvnoticekey::kSkinPath))) return;
    // A skin is named by its id here as over the distributed object.
    const QString id = text(n, zvnoticekey::kSkinPath).toString();
    if (!ZVPreferenceLimits::isSkinId(id))
      return logRefusedOnce(zvnoticekey::kSkinPath, ZVPreferenceLimits::notSkinId(u"skinPath"));
    listenerEngine().setCurSkinPath(id);
    CandidatesWindow::sharedCandidatesWindow().checkCurrentSkin();
  });
  onD(zvnotice::kAbbrChange, [text, &stat](const JXNotification& n) {
    listenerEngine().change_abbr();
    if (withinLimits(zvnoticekey::kCount, text(n, zvnoticekey::kCount)))
      stat.setValue(text(n, zvnoticekey::kCount), QStringLiteral("ctmshort"));
    if (withinLimits(zvnoticekey::kMaxItem, text(n, zvnoticekey::kMaxItem)))
      stat.setValue(text(n, zvnoticekey::kMaxItem), QStringLiteral("ctmmax"));
    if (n.userInfo.contains(zvnoticekey::kCtmOn))
      stat.setFloatValue(text(n, zvnoticekey::kCtmOn).toString().toDouble(), QStringLiteral("ctmon"));
  });
  onD(zvnotice::kSymbolSubChange, [&stat](const JXNotification&) {
    listenerEngine().reloadSymbolSub();
    stat.setValue(QStringLiteral("1"), QStringLiteral("sylon"));
    stat.setFloatValue(1.0, QStringLiteral("syled"));
  });
  onD(zvnotice::kExtChange, [text, &stat](const JXNotification& n) {
    listenerEngine().change_ext();
    if (withinLimits(zvnoticekey::kDictNum, text(n, zvnoticekey::kDictNum)))
      stat.setValue(text(n, zvnoticekey::kDictNum), QStringLiteral("wbase"));
  });
  // The composition reads the address-book cache when it is made; the
  // authorisation notice changes nothing later.
  onD(zvnotice::kAuthContacts, [](const JXNotification&) {});
  onD(zvnotice::kInputSourceRequest, [](const JXNotification&) {
    JXDistributedNotificationCenter::defaultCenter().post(
        {zvnotice::kInputSourceVersion, GetInputMethodVersion().value_or(QString()), {}});
  });
  onL(zvnotice::kCommitEmoji, [text, &stat](const JXNotification& n) {
    if (!n.userInfo.contains(zvnoticekey::kCommitEmoji)) return;
    const QString emoji = text(n, zvnoticekey::kCommitEmoji).toString();
    ZVCommitEmoji(emoji);
    // An empty text (the emoji popup's "more") opens the emoji panel.
    stat.addCountByKey(emoji.isEmpty() ? QStringLiteral("emoup3") : QStringLiteral("emoup2"));
    if (emoji.isEmpty()) ZVEmojiUtil::openEmojiPanel(QStringLiteral("emoup3"));
  });
  // Any process of the user can post this notice: only what an emoji or
  // symbol panel sends is typed, never a command line or a long text.
  onD(zvnotice::kCommitEmojiDistributed, [](const JXNotification& n) {
    if (isPanelText(n.object)) ZVCommitEmoji(n.object);
  });
  onL(zvnotice::kCommitHandWriting, [text](const JXNotification& n) {
    const QString written = text(n, zvnoticekey::kCommitHandWriting).toString();
    // The handwriting pad's Delete is one press of the Delete key in the
    // current client, typed through the input method like its own keys.
    if (written == QLatin1String("delete")) {
      if (IMKTextClient* client = ZevraInputController::getCurrentSender()) client->postDeletePress();
      return;
    }
    ZVCommitHandWrite(written);
  });
  onD(zvnotice::kWordForICloud, [](const JXNotification&) {});
  // Words another device learned, as {py, word} pairs; the frequency is 0.
  onL(zvnotice::kICloudWordsToLocal, [text](const JXNotification& n) {
    for (const QVariant& item : text(n, zvnoticekey::kICloudNewWords).toList()) {
      const QVariantMap pair = item.toMap();
      listenerEngine().learnWordFromiCloud(pair.value(QStringLiteral("py")).toString(),
                                           pair.value(QStringLiteral("word")).toString(), QStringLiteral("0"));
    }
  });
  onL(zvnotice::kICloudSyncOff, [](const JXNotification&) { listenerEngine().setiCloudState(0); });
  onL(zvnotice::kICloudSyncOn, [](const JXNotification&) { listenerEngine().setiCloudState(1); });
  onL(zvnotice::kOpenHandInput, [](const JXNotification&) { ZVHandUtil::openHandInput(false); });
  onL(zvnotice::kHandInputOpenCount, [&stat](const JXNotification&) { stat.addCountByKey(QStringLiteral("hand1")); });
}
