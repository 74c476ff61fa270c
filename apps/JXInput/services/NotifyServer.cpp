#include "NotifyServer.h"

#include "ZVPreferenceLimits.h"
#include "apps/JXInput/EnHelper/ZVEnConversionEngine.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVEngineSettings.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "apps/JXInput/windows/CandidatesWindow.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVPreferenceLauncher.h"
#include "common/ZVSharedNames.h"
#include "ui/candidate/views/JXIMCandidateView.h"

#include <QHash>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Failed = JXDistributedObjectServer::CallFailed;

ZVPyConversionEngine& serverEngine() { return *ConversionEngine::sharedConversionEngine().currentEngine(); }

QString decimal(qint64 v) { return QString::number(v); }

// Arguments as the operations take them; a missing or mistyped one fails
// the call.
const QVariant& argument(const QVariantList& args, int i) {
  if (i >= args.size()) throw Failed("missing argument");
  return args[i];
}

// An integer: a D-Bus integer, or a double that holds a whole number (past
// 2^53 a double is no exact integer, and casting it is undefined). A
// fraction (3.7), a boolean and a text are refused alike.
qint64 intArg(const QVariantList& args, int i) {
  const QVariant& v = argument(args, i);
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      return v.toLongLong();
    case QMetaType::ULongLong:
      if (v.toULongLong() > static_cast<quint64>(std::numeric_limits<qint64>::max()))
        throw Failed("an integer was expected");
      return v.toLongLong();
    case QMetaType::Double: {
      const double d = v.toDouble();
      if (!std::isfinite(d) || std::fabs(d) > 9007199254740992.0 || d != std::trunc(d))
        throw Failed("an integer was expected");
      return static_cast<qint64>(d);
    }
    default:
      throw Failed("an integer was expected");
  }
}

quint32 uintArg(const QVariantList& args, int i) {
  const qint64 v = intArg(args, i);
  if (v < 0 || v > 0xFFFFFFFFLL) throw Failed("an unsigned 32-bit integer was expected");
  return static_cast<quint32>(v);
}

// A boolean: a D-Bus boolean or an integer (non-zero is true).
bool boolArg(const QVariantList& args, int i) {
  const QVariant& v = argument(args, i);
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  return intArg(args, i) != 0;
}

QString textArg(const QVariantList& args, int i) {
  const QVariant& v = argument(args, i);
  if (v.typeId() != QMetaType::QString) throw Failed("a text was expected");
  return v.toString();
}

// A text no longer than `max`; a longer one fails the call.
QString boundedTextArg(const QVariantList& args, int i, QStringView key, qsizetype max) {
  QString text = textArg(args, i);
  if (text.size() > max) throw Failed(ZVPreferenceLimits::tooLong(key, text.size(), max).toStdString());
  return text;
}

// A setting's text: no longer than `max`, and without a control character
// or line break (which the engine refuses); another fails the call.
QString settingTextArg(const QVariantList& args, int i, QStringView key, qsizetype max) {
  QString text = boundedTextArg(args, i, key, max);
  if (!ZVPreferenceLimits::isPlainText(text)) throw Failed(ZVPreferenceLimits::notPlainText(key).toStdString());
  return text;
}

// The integer value of the preference `key`, within its range.
qint64 settingArg(const QVariantList& args, int i, QStringView key) {
  const qint64 v = intArg(args, i);
  if (const auto range = ZVPreferenceLimits::rangeOf(key); range && !range->contains(v))
    throw Failed(ZVPreferenceLimits::outOfRange(key, v, *range).toStdString());
  return v;
}

QByteArray dataArg(const QVariantList& args, int i) {
  const QVariant& v = argument(args, i);
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  if (v.typeId() == QMetaType::QString) return v.toString().toUtf8();
  throw Failed("data was expected");
}

QVariantList listArg(const QVariantList& args, int i) {
  const QVariant& v = argument(args, i);
  if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList)
    throw Failed("an array was expected");
  return v.toList();
}

QFont fontArg(const QVariantList& args, int i) {
  auto font = NotifyServer::fontFromMap(argument(args, i));
  if (!font)
    throw Failed(QStringLiteral("a font {fontName, fontSize} was expected, a name of at most %1 characters "
                                "without control characters and %2 to %3 points")
                     .arg(ZVPreferenceLimits::kMaxFontName)
                     .arg(ZVPreferenceLimits::kMinFontPoints)
                     .arg(ZVPreferenceLimits::kMaxFontPoints)
                     .toStdString());
  return *font;
}

QVariant none() { return QVariant(); }

IMKServer* g_inputMethodServer = nullptr;

}  // namespace

const QStringList& NotifyServer::preferenceKeys() {
  static const QStringList keys = {
      zvprefkey::kPinYinMode,    zvprefkey::kSpUseQuanPin,         zvprefkey::kSpChemeName,
      zvprefkey::kCnUseCnSymbol, zvprefkey::kKeyboardSelected,     zvprefkey::kFuzzyCode,
      zvprefkey::kEnCnSwitch,    zvprefkey::kPressValue,           zvprefkey::kCandPageSize,
      zvprefkey::kCurrentFont,   zvprefkey::kGrowlSwitch,          zvprefkey::kNotiSwitch,
      zvprefkey::kUpSoftMode,    zvprefkey::kAddPlanSwitch,        zvprefkey::kAutoUpSoftTime,
      zvprefkey::kDefaultFont,   zvprefkey::kSingleLineMode,       zvprefkey::kCurrentUser,
      zvprefkey::kDefaultCnEn,   zvprefkey::kDefaultJianFan,       zvprefkey::kDefaultShape,
      zvprefkey::kQuanBanSwitch, zvprefkey::kAutoEngMode,          zvprefkey::kRandomChangeSkinSwitch,
      zvprefkey::kUseCellDict,   zvprefkey::kJianFanSwitch,        zvprefkey::kAutoSpaces,
      zvprefkey::kEngHelper,     zvprefkey::kEngHelperSet,         zvprefkey::kMaciCloudSet,
      zvprefkey::kEmojiSwitch,   zvprefkey::kTempCnEnSymbolSwitch,
  };
  return keys;
}

QVariantMap NotifyServer::preferencesInZevraInput() const {
  ZVPyConversionEngine& c = serverEngine();
  ZVEngineSettings& s = c.settings();
  CandidatesWindow& window = CandidatesWindow::sharedCandidatesWindow();
  // Filled in the order of preferenceKeys().
  const QVariantList values = {
      decimal(s.pinYinMode()),
      decimal(s.spUseQuanPin() != 0 ? 1 : 0),
      s.spSchemeName(),
      decimal(s.chUseCnSymbol() ? 1 : 0),
      s.keyboardName(),
      decimal(s.fuzzyCode()),
      decimal(s.keyEnCnSwitch()),
      decimal(s.keyPressValue()),
      decimal(s.candPageSize()),
      QVariant::fromValue(window.currentFont()),
      decimal(s.keyGrowlSwitch()),
      decimal(s.keyNotiSwitch()),
      decimal(s.upSoftMode()),
      decimal(s.keyAddPlanSwitch()),
      decimal(s.autoUpSoftTime()),
      QVariant::fromValue(window.defaultFont()),
      decimal(s.compStyle()),
      decimal(c.get_current_user()),
      decimal(s.defaultCnEn()),
      decimal(s.defaultJianFan()),
      decimal(s.defaultShape()),
      decimal(s.keyQuanBanSwitch()),
      decimal(s.keyAutoEngMode()),
      decimal(s.keyRandomChangeSkinSwith()),
      decimal(s.useCellDict()),
      decimal(s.keyJianFanSwitch()),
      decimal(s.keyAutoSpaces()),
      decimal(s.keyEngHelper()),
      decimal(s.keyEngHelperSet()),
      decimal(s.keyMaciCloudSync()),
      decimal(s.keyEmojiSwitch()),
      decimal(s.keyTempCnEnSymbolSwitch()),
  };
  QVariantMap set;
  const QStringList& keys = preferenceKeys();
  for (qsizetype i = 0; i < keys.size(); ++i) set.insert(keys[i], values[i]);
  return set;
}

QVariantMap NotifyServer::fontToMap(const QFont& font) {
  // The size in the setting's unit, the one the window draws by: a font set
  // in pixels (as the window sets its fonts) travels as its pixels.
  const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
  return {{zvprefkey::kFontName, font.family()}, {zvprefkey::kFontSize, size}};
}

std::optional<QFont> NotifyServer::fontFromMap(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = value.toMap();
  const QVariant name = map.value(QStringLiteral("fontName"));
  const QVariant size = map.value(QStringLiteral("fontSize"));
  if (name.typeId() != QMetaType::QString || name.toString().isEmpty() ||
      name.toString().size() > ZVPreferenceLimits::kMaxFontName || !ZVPreferenceLimits::isPlainText(name.toString()))
    return std::nullopt;
  bool ok = false;
  const double points = size.toDouble(&ok);
  if (!ok || !(points >= ZVPreferenceLimits::kMinFontPoints) || !(points <= ZVPreferenceLimits::kMaxFontPoints))
    return std::nullopt;
  QFont font(name.toString());
  font.setPointSizeF(points);
  return font;
}

void NotifyServer::addMethods(JXDistributedObjectServer& server) {
  using Args = const QVariantList&;
  auto add = [&server](const char* selector, JXDistributedObjectServer::Method m) {
    server.addMethod(QString::fromLatin1(selector), std::move(m));
  };
  // A setting's setter (int argument within the range of the preference
  // `key`, no answer) and getter (int answer).
  auto intSetting = [&add](const QString& name, const char* setter, const char* getter, std::function<void(qint64)> set,
                           std::function<qint64()> get) {
    add(setter, [set, name](Args a) {
      set(settingArg(a, 0, name));
      return none();
    });
    add(getter, [get](Args) { return QVariant::fromValue(get()); });
  };
  auto settings = []() -> ZVEngineSettings& { return serverEngine().settings(); };

  // Cloud results: the pinyin ones to the composition, the English ones to
  // the English helper's engine.
  add("receiveCloudResult:withRequestHash:fromCache:", [](Args a) {
    serverEngine().receiveCloudResult(dataArg(a, 0), uintArg(a, 1), boolArg(a, 2));
    return none();
  });
  add("receiveCloudResultForFail:withRequestHash:", [](Args a) {
    serverEngine().receiveCloudResultForFail(dataArg(a, 0), uintArg(a, 1));
    return none();
  });
  add("receiveEngCloudResult:withRequestStr:fromCache:", [](Args a) {
    const QVariantList words = listArg(a, 0);
    const QString request = textArg(a, 1);
    const bool fromCache = boolArg(a, 2);
    if (ZVEnConversionEngine* en = ConversionEngine::sharedConversionEngine().enEngine())
      en->receiveEngCloudResult(words, request, fromCache);
    return none();
  });
  add("receiveEngCloudResultForFail:withRequestStr:", [](Args a) {
    const QVariant& error = argument(a, 0);
    const QString request = textArg(a, 1);
    if (ZVEnConversionEngine* en = ConversionEngine::sharedConversionEngine().enEngine())
      en->receiveEngCloudResultForFail(error, request);
    return none();
  });

  // The skin, named by its id as the preferences program names it: stored
  // as the setting (even when it is already current), then the candidate
  // window brings the displayed skin in line. A text that is no skin id (a
  // path, a line break) is refused.
  add("setDefaultSkinPath:", [](Args a) {
    const QString id = boundedTextArg(a, 0, u"skinPath", ZVPreferenceLimits::kMaxSkinPath);
    if (!ZVPreferenceLimits::isSkinId(id)) throw Failed(ZVPreferenceLimits::notSkinId(u"skinPath").toStdString());
    serverEngine().setCurSkinPath(id);
    CandidatesWindow::sharedCandidatesWindow().checkCurrentSkin();
    return none();
  });
  add("currentSkinPath", [](Args) { return QVariant(skinIdOf(serverEngine().curSkinPath())); });
  add("getUserDictNum", [](Args) {
    return QVariant::fromValue(static_cast<qint64>(static_cast<quint32>(serverEngine().get_word_num_user_dict())));
  });

  intSetting(
      zvprefkey::kFuzzyCode, "setFuzzyCodeInZevraInput:", "getFuzzyCodeInZevraInput",
      [settings](qint64 v) { settings().setFuzzyCode(static_cast<int>(v)); },
      [settings] { return settings().fuzzyCode(); });
  intSetting(
      zvprefkey::kPinYinMode, "setPinModeInZevraInput:", "getPinModeInZevraInput",
      [settings](qint64 v) { settings().setPinYinMode(static_cast<int>(v)); },
      [settings] { return settings().pinYinMode(); });
  // The argument is narrowed to a boolean byte; the answer is 1 or 0.
  intSetting(
      zvprefkey::kSpUseQuanPin, "setSpUseQuanPinInZevraInput:", "getSpUseQuanPinInZevraInput",
      [settings](qint64 v) { settings().setSpUseQuanPin(static_cast<quint8>(v) != 0 ? 1 : 0); },
      [settings] { return settings().spUseQuanPin() != 0 ? 1 : 0; });
  intSetting(
      zvprefkey::kPressValue, "setkeyPressValueInZevraInput:", "getkeyPressValueInZevraInput",
      [settings](qint64 v) { settings().setKeyPressValue(static_cast<quint32>(v)); },
      [settings] { return settings().keyPressValue(); });
  intSetting(
      zvprefkey::kEnCnSwitch, "setkeyEnCnSwitchValueInZevraInput:", "getkeyEnCnSwitchValueInZevraInput",
      [settings](qint64 v) { settings().setKeyEnCnSwitch(static_cast<quint32>(v)); },
      [settings] { return settings().keyEnCnSwitch(); });
  intSetting(
      zvprefkey::kCandPageSize, "setCandPageSizeInZevraInput:", "getCandPageSizeInZevraInput",
      [settings](qint64 v) { settings().setCandPageSize(static_cast<quint32>(v)); },
      [settings] { return settings().candPageSize(); });
  intSetting(
      zvprefkey::kGrowlSwitch, "setKeyGrowlSwitchInZevraInput:", "getKeyGrowlSwitchInZevraInput",
      [settings](qint64 v) { settings().setKeyGrowlSwitch(static_cast<quint32>(v)); },
      [settings] { return settings().keyGrowlSwitch(); });
  intSetting(
      zvprefkey::kNotiSwitch, "setKeyNotiSwitchInZevraInput:", "getKeyNotiSwitchInZevraInput",
      [settings](qint64 v) { settings().setKeyNotiSwitch(static_cast<quint32>(v)); },
      [settings] { return settings().keyNotiSwitch(); });
  intSetting(
      zvprefkey::kAddPlanSwitch, "setKeyAddPlanSwitchInZevraInput:", "getKeyAddPlanSwitchInZevraInput",
      [settings](qint64 v) { settings().setKeyAddPlanSwitch(static_cast<quint32>(v)); },
      [settings] { return settings().keyAddPlanSwitch(); });
  intSetting(
      zvprefkey::kUpSoftMode, "setUpSoftModeInZevraInput:", "getUpSoftModeInZevraInput",
      [settings](qint64 v) { settings().setUpSoftMode(static_cast<int>(v)); },
      [settings] { return settings().upSoftMode(); });
  intSetting(
      zvprefkey::kAutoUpSoftTime, "setAutoUpSoftTimeInZevraInput:", "getAutoUpSoftTimeInZevraInput",
      [settings](qint64 v) { settings().setAutoUpSoftTime(static_cast<int>(v)); },
      [settings] { return settings().autoUpSoftTime(); });
  add("setLastAutoUpSoftTimeInZevraInput:", [settings](Args a) {
    settings().setLastAutoUpSoftTime(static_cast<int>(settingArg(a, 0, zvprefkey::kLastAutoUpSoftTime)));
    return none();
  });

  add("setCurrentFontInZevraInput:", [](Args a) {
    serverEngine().setCurrentFont(fontArg(a, 0));
    return none();
  });
  // The engine's font, none while it uses the dynamic font.
  add("getCurrentFontInZevraInput", [](Args) {
    const std::optional<QFont> font = serverEngine().currentFont();
    return font ? QVariant(fontToMap(*font)) : none();
  });
  add("setCurrentFontInCandidatesWindow:", [](Args a) {
    CandidatesWindow::sharedCandidatesWindow().setCurrentFont(fontArg(a, 0));
    return none();
  });
  add("getCurrentFontInCandidatesWindow",
      [](Args) { return QVariant(fontToMap(CandidatesWindow::sharedCandidatesWindow().currentFont())); });

  add("setSpChemeNameInZevraInput:", [settings](Args a) {
    const QString name = settingTextArg(a, 0, zvprefkey::kSpChemeName, ZVPreferenceLimits::kMaxSchemeName);
    if (!settings().setSpChemeName(name))
      throw Failed(QStringLiteral("%1: the engine refused the text").arg(zvprefkey::kSpChemeName).toStdString());
    return QVariant(true);
  });
  add("getSpChemeNameInZevraInput", [settings](Args) { return QVariant(settings().spSchemeName()); });

  add("setEnModeInZevraInputController:", [](Args a) {
    ZevraInputController::setEnMode(boolArg(a, 0));
    return none();
  });

  // A hook for automated checks: the words of a pinyin text.
  add("converPinYinForTest:withMaxCount:", [](Args a) {
    const QString pinyin = boundedTextArg(a, 0, u"pinyin", ZVPreferenceLimits::kMaxTestPinyin);
    const quint32 count = uintArg(a, 1);
    if (count > ZVPreferenceLimits::kMaxTestCount)
      throw Failed(
          ZVPreferenceLimits::outOfRange(u"maxCount", count, {0, ZVPreferenceLimits::kMaxTestCount}).toStdString());
    return QVariant(serverEngine().converPinYinForTest(pinyin, count));
  });

  // A hook for automated checks: a fresh input controller handles a key
  // event (its map form) for a session of the input-method server.
  add("handleEventForTest:client:", [](Args a) {
    const QVariant& event = argument(a, 0);
    if (event.typeId() != QMetaType::QVariantMap) throw Failed("a key event was expected");
    const quint32 session = uintArg(a, 1);
    IMKTextClient* client = g_inputMethodServer != nullptr ? g_inputMethodServer->textClient(session) : nullptr;
    if (client == nullptr) throw Failed("no such client session");
    JXInputController controller(*g_inputMethodServer, *client);
    return QVariant(controller.handleEvent(IMKKeyEvent::fromMap(event.toMap()), *client));
  });

  // The preference set travels the other way by notice; this one is kept
  // for callers that still make it, and does nothing.
  add("setPreferencesInZevraInput:", [](Args a) {
    argument(a, 0);
    return none();
  });
  add("preferencesInZevraInput", [](Args) {
    QVariantMap set = NotifyServer().preferencesInZevraInput();
    for (auto it = set.begin(); it != set.end(); ++it)
      if (it.value().typeId() == QMetaType::QFont) it.value() = fontToMap(it.value().value<QFont>());
    return QVariant(set);
  });
}

namespace {
std::function<void(const QVariantMap&)>& preferenceLauncher() {
  static std::function<void(const QVariantMap&)> launcher;
  return launcher;
}
}  // namespace

void NotifyServer::setInputMethodServer(IMKServer* server) { g_inputMethodServer = server; }

void NotifyServer::openPreferences(const QString& tab) {
  QVariantMap set = NotifyServer().preferencesInZevraInput();
  set.insert(zvprefkey::kPreferenceTab, tab);
  if (preferenceLauncher())
    preferenceLauncher()(set);
  else
    CallPreferenceToZevraPreference(set);
}

void NotifyServer::setPreferenceLauncherForTesting(std::function<void(const QVariantMap&)> launcher) {
  preferenceLauncher() = std::move(launcher);
}

QString NotifyServer::skinIdOf(const QString& stored) {
  // A stored value from before skins were named by id (a folder path) is
  // shown with the default skin: answer that skin's id.
  return ZVPreferenceLimits::isSkinId(stored) ? stored : QString::fromLatin1(JXIMCandidateView::kWhiteSkinID);
}

JXDistributedObjectServer* NotifyServer::listenNotification(const QString& serverName) {
  // Servers live to the end of the process; the bus releases their names
  // when the process ends, so they are never destroyed.
  static auto* servers = new QHash<QString, JXDistributedObjectServer*>;
  if (JXDistributedObjectServer* served = servers->value(serverName)) return served;
  auto server = std::make_unique<JXDistributedObjectServer>(serverName);
  addMethods(*server);
  if (!server->vend()) return nullptr;
  JXDistributedObjectServer* kept = server.release();
  servers->insert(serverName, kept);
  return kept;
}

JXDistributedObjectServer* NotifyServer::listenWBNotification() { return listenNotification(kZevraWBInputServerName); }
