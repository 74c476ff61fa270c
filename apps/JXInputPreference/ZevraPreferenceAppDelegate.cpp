/*
 * Holds the program's state. preDict holds the settings the panes read and write, m_userInfo the
 * request that opened each named window, and m_windows guarded pointers to the open windows.
 * Launch arguments or kLoadXib requests fill preDict and reach loadXib, which builds at most one
 * window per name. kEnvChange only merges settings and reposts kUserChangeNoti locally. Panes send
 * changes through changePreferenceSet, and each closing window calls closeXib, which ends the
 * program once both maps are empty.
 */
#include "ZevraPreferenceAppDelegate.h"

#include "JXInputConfig.h"
#include "ZVAbout.h"
#include "ZVAuthorize.h"
#include "ZVPreferenceController.h"
#include "ZVPreferenceNames.h"
#include "ZVUpdateDetail.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVPreferenceLauncher.h"
#include "common/ZVQtTranslations.h"
#include "common/ZVSharedNames.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXNotificationCenter.h"

#include <QCoreApplication>
#include <QFont>

using namespace zvpref;

namespace {

// The constructor sets it; the destructor clears it only if it still points to the same instance.
ZevraPreferenceAppDelegate* gShared = nullptr;

const QStringList kWindowNames = {kAboutWindow, kPreferencesWindow, kUpdateWindow, kAuthorizeWindow};

// Argument n is stored under "argN"; an absent one reads as an empty string.
QString arg(const QVariantMap& args, int n) { return args.value(QStringLiteral("arg%1").arg(n)).toString(); }

// The default font as the appearance pane sends a font.
QVariantMap defaultFontValue() {
  return {{QStringLiteral("fontName"), zvprefkey::kDynamicFontName},
          {QStringLiteral("fontSize"), QStringLiteral("16.000000")}};
}

}  // namespace

ZevraPreferenceAppDelegate::ZevraPreferenceAppDelegate() {
  gShared = this;
  exitHandler = [](int status) { QCoreApplication::exit(status); };
}

ZevraPreferenceAppDelegate::~ZevraPreferenceAppDelegate() {
  auto& center = JXDistributedNotificationCenter::defaultCenter();
  // Observers are removed first. Windows still open are then deleted through their guarded
  // pointers, which are null for windows already gone.
  for (int token : m_tokens) center.removeObserver(token);
  for (const auto& w : m_windows)
    if (w) delete w.data();
  if (gShared == this) gShared = nullptr;
}

ZevraPreferenceAppDelegate* ZevraPreferenceAppDelegate::shared() { return gShared; }

QFont ZevraPreferenceAppDelegate::fontOf(const QString& name, const QString& size) {
  QFont font(name);
  // The size string is read as a double and truncated: "16.5" gives 16 points. A zero, negative or
  // unparsable size keeps QFont's default size.
  const int points = static_cast<int>(size.toDouble());
  if (points > 0) font.setPointSize(points);
  return font;
}

QFont ZevraPreferenceAppDelegate::defaultFont() { return fontOf(zvprefkey::kDynamicFontName, QStringLiteral("16")); }

// What the input method uses on a fresh install, for every setting a pane
// changes: its engine's defaults (the double-pinyin scheme Zevra, the
// desktop's font at 16 points).
QVariantMap ZevraPreferenceAppDelegate::defaultPreferences() {
  return {
      {zvprefkey::kPinYinMode, QStringLiteral("0")},
      {zvprefkey::kSpChemeName, QStringLiteral("Zevra")},
      {zvprefkey::kFuzzyCode, QStringLiteral("0")},
      {zvprefkey::kPressValue, QStringLiteral("15")},
      {zvprefkey::kEnCnSwitch, QStringLiteral("0")},
      {zvprefkey::kTempCnEnSymbolSwitch, QStringLiteral("1")},
      {zvprefkey::kQuanBanSwitch, QStringLiteral("0")},
      {zvprefkey::kJianFanSwitch, QStringLiteral("1")},
      {zvprefkey::kKeyboardSelected, QStringLiteral("com.apple.keylayout.US")},
      {zvprefkey::kCandPageSize, QStringLiteral("5")},
      {kCurrentFont, QVariant::fromValue(defaultFont())},
      {zvprefkey::kUseCellDict, QStringLiteral("1")},
      {zvprefkey::kDefaultCnEn, QStringLiteral("1")},
      {zvprefkey::kCnUseCnSymbol, QStringLiteral("1")},
      {zvprefkey::kDefaultJianFan, QStringLiteral("0")},
      {zvprefkey::kDefaultShape, QStringLiteral("0")},
      {QStringLiteral("keySymbolSubMode"), QStringLiteral("0")},
      // The other settings a pane changes: the two-line composition and
      // no iCloud sync.
      {zvprefkey::kSingleLineMode, QStringLiteral("1")},
      {zvprefkey::kMaciCloudSet, QStringLiteral("0")},
  };
}

void ZevraPreferenceAppDelegate::applicationDidFinishLaunching(const QStringList& arguments) {
  // The delegate observes first, so the windows' own observers of a request
  // read what it merged.
  auto& center = JXDistributedNotificationCenter::defaultCenter();
  // The tokens are kept for the destructor.
  m_tokens << center.addObserver(kLoadXib, [this](const JXNotification& n) { loadXibNotification(n); });
  m_tokens << center.addObserver(kEnvChange, [this](const JXNotification& n) { handleEnvChange(n); });
  m_hasOpenWindow.clear();
  m_userInfo.clear();
  m_preDict.clear();
  JXInputConfig::sharedInstance().loadConfig();
  // Qt's file and font dialogs and its standard buttons speak the user's
  // language too.
  ZVInstallQtTranslation();

  // A launch with only the program path, or with a single -psn argument, opens no window; the
  // program waits for a kLoadXib request.
  if (arguments.size() <= 1) return;
  if (arguments.size() == 2 && arguments[1].startsWith(QLatin1String("-psn"))) return;

  QVariantMap args;
  // Each argument loses one leading dash. Argument 1 becomes the window name under kXibName and
  // the others become argN, the program path included: {prog, -Name, 1} gives kXibName "Name",
  // arg0 "prog", arg2 "1".
  for (int n = 0; n < arguments.size(); ++n) {
    QString value = arguments[n];
    if (value.startsWith(QLatin1Char('-'))) value.remove(0, 1);
    args.insert(n == 1 ? kXibName : QStringLiteral("arg%1").arg(n), value);
  }
  const QString name = args.value(kXibName).toString();
  if (name == kPreferencesWindow) {
    // args always holds arg0 and the name, so fewer than three entries means no settings followed
    // the name, and the defaults are used.
    if (args.size() < 3) {
      m_preDict.insert(defaultPreferences());
    } else {
      const QStringList& keys = ZVPreferenceLaunchKeys();
      // Launch key i sits at argument i+2. A font's size key reads the size at n and the name at
      // n+1 and builds the QFont, so the name keys themselves are skipped.
      for (int i = 0; i < keys.size(); ++i) {
        const QString& key = keys[i];
        const int n = i + 2;
        if (key == ZVLaunchKey::kCurrentFontName || key == ZVLaunchKey::kDefaultFontName) continue;
        if (key == ZVLaunchKey::kCurrentFontSize || key == ZVLaunchKey::kDefaultFontSize) {
          // A list cut short before this font's name keeps no font.
          if (!args.contains(QStringLiteral("arg%1").arg(n + 1))) continue;
          m_preDict.insert(key == ZVLaunchKey::kCurrentFontSize ? kCurrentFont : kDefaultFont,
                           QVariant::fromValue(fontOf(arg(args, n + 1), arg(args, n))));
          continue;
        }
        // Any other key stores its raw string, and only when the argument is present, so a short
        // list leaves later keys unset rather than empty.
        if (args.contains(QStringLiteral("arg%1").arg(n))) m_preDict.insert(key, arg(args, n));
      }
    }
  } else if (name == kUpdateWindow) {
    // Arguments that are absent are stored as empty strings, and arrange treats an empty mode as
    // neither mode.
    m_preDict.insert(zvnoticekey::kUpdatePkgPath, arg(args, 2));
    m_preDict.insert(zvnoticekey::kUpdateMode, arg(args, 3));
    m_preDict.insert(zvnoticekey::kUpdateVersion, arg(args, 4));
  }
  // An empty or unknown name takes loadXib's fallback.
  loadXib(name, args);
}

void ZevraPreferenceAppDelegate::mergeRequest(QVariantMap& copy) {
  // A request without a font (the input method always sends both) keeps
  // the font held.
  if (copy.contains(kNameOfCurrentFont))
    copy.insert(kCurrentFont, QVariant::fromValue(fontOf(copy.value(kNameOfCurrentFont).toString(),
                                                         copy.value(kSizeOfCurrentFont).toString())));
  if (copy.contains(kNameOfDefaultFont))
    copy.insert(kDefaultFont, QVariant::fromValue(fontOf(copy.value(kNameOfDefaultFont).toString(),
                                                         copy.value(kSizeOfDefaultFont).toString())));
  // The request's keys overwrite preDict's and the rest are kept, so the raw font name and size
  // keys stay alongside the built QFont.
  m_preDict.insert(copy);
}

void ZevraPreferenceAppDelegate::loadXibNotification(const JXNotification& note) {
  const QString name = note.userInfo.value(kXibName).toString();
  QVariantMap copy = note.userInfo;
  // Only preference and update requests change preDict. Requests for the about and authorize
  // windows leave it untouched.
  if (name == kPreferencesWindow)
    mergeRequest(copy);
  else if (name == kUpdateWindow)
    m_preDict.insert(note.userInfo);
  loadXib(name, copy);
}

void ZevraPreferenceAppDelegate::handleEnvChange(const JXNotification& note) {
  QVariantMap copy = note.userInfo;
  mergeRequest(copy);
  // The repost goes through the in-process center, not the distributed one.
  JXNotificationCenter::defaultCenter().post({kUserChangeNoti, QString(), {}});
}

void ZevraPreferenceAppDelegate::loadXib(const QString& name, const QVariantMap& args) {
  const bool known = kWindowNames.contains(name);
  // With a known name or any open window, only a known name that is not yet open gets a window. A
  // repeated request opens no second copy; the open window's own observer handles it.
  if (known || !m_windows.isEmpty()) {
    if (!known || m_userInfo.contains(name) || m_windows.contains(name)) return;
    m_userInfo.insert(name, args);
    m_windows.insert(name, makeWindow(name));
    return;
  }
  // A name nobody knows, with no window open: the preferences window with
  // the default set, not recorded as an open window.
  m_preDict.insert(defaultPreferences());
  // The fallback goes into m_windows only. A second unknown request while it is open falls into
  // the branch above and is ignored.
  m_windows.insert(kPreferencesWindow, makeWindow(kPreferencesWindow));
}

QWidget* ZevraPreferenceAppDelegate::makeWindow(const QString& name) {
  QWidget* w = nullptr;
  // Any other name builds the authorize window; loadXib passes only names from kWindowNames.
  if (name == kPreferencesWindow)
    w = new ZVPreferenceController(this);
  else if (name == kAboutWindow)
    w = new ZVAbout(this);
  else if (name == kUpdateWindow)
    w = new ZVUpdateDetail(this);
  else
    w = new ZVAuthorize(this);
  w->show();
  return w;
}

void ZevraPreferenceAppDelegate::closeXib(const QString& name) {
  // Removing an absent name does nothing, so the fallback, which is never in m_userInfo, closes
  // through the same path.
  m_userInfo.remove(name);
  m_windows.remove(name);
  // The fallback window is not in userInfo: the program also waits for it.
  if (m_userInfo.isEmpty() && m_windows.isEmpty() && exitHandler) exitHandler(0);
}

void ZevraPreferenceAppDelegate::changePreferenceSet(const QVariantMap& changed) {
  m_preDict.insert(changed);
  // setPreferenceToZevra receives only the changed keys, not the whole set.
  setPreferenceToZevra(changed);
}

QString ZevraPreferenceAppDelegate::restoreAll() {
  const QVariantMap defaults = defaultPreferences();
  // Each default except the font goes out as its own one-key change, so the input method gets one
  // message per setting.
  for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
    if (it.key() == kCurrentFont) continue;
    changePreferenceSet({{it.key(), it.value()}});
  }
  // A font object cannot travel; the input method takes the font as the
  // appearance pane sends it, for the candidate window and for itself.
  m_preDict.insert(kCurrentFont, defaults.value(kCurrentFont));
  changePreferenceSet({{zvprefkey::kCurrentFontToCandidatesWindow, defaultFontValue()}});
  changePreferenceSet({{zvprefkey::kCurrentFontToZevraInput, defaultFontValue()}});

  JXInputConfig& config = JXInputConfig::sharedInstance();
  config.setObject(QStringLiteral("1"), QStringLiteral("PhraseEnabled"));
  const bool phrasesSaved = config.saveConfig(QStringLiteral("phraseArray"));
  // Each change notice is sent only after its list saved. A failed phrase save keeps the config's
  // error text to return.
  if (phrasesSaved) SendDistributedNotification(kAbbrChange);
  const QString phrasesNotSaved = phrasesSaved ? QString() : config.saveError();
  if (config.saveConfig(QStringLiteral("symbolSubsituteArray"))) SendDistributedNotification(kSymbolSubChange);
  // Reloading brings the config back in step with the files, whatever either save did.
  config.loadConfig();
  return phrasesNotSaved;
}
