#include "ZVPreferenceLauncher.h"

#include "ZVDistributedClient.h"
#include "ZVPrograms.h"
#include "ZVSharedNames.h"
#include "platform/JXProcess.h"

#include <QFont>

#include <cmath>

namespace {

const QString& kCurrentFontSize = ZVLaunchKey::kCurrentFontSize;
const QString& kCurrentFontName = ZVLaunchKey::kCurrentFontName;
const QString& kDefaultFontSize = ZVLaunchKey::kDefaultFontSize;
const QString& kDefaultFontName = ZVLaunchKey::kDefaultFontName;

// Positions 2 to 36 of the launch list; the receiver maps by position.
const QStringList kLaunchOrder = {
    zvprefkey::kPinYinMode,
    zvprefkey::kSpUseQuanPin,
    zvprefkey::kSpChemeName,
    zvprefkey::kCnUseCnSymbol,
    zvprefkey::kFuzzyCode,
    zvprefkey::kEnCnSwitch,
    zvprefkey::kPressValue,
    zvprefkey::kCandPageSize,
    kCurrentFontSize,
    kCurrentFontName,
    zvprefkey::kGrowlSwitch,
    zvprefkey::kUpSoftMode,
    zvprefkey::kAddPlanSwitch,
    zvprefkey::kAutoUpSoftTime,
    kDefaultFontSize,
    kDefaultFontName,
    zvprefkey::kSingleLineMode,
    zvprefkey::kCurrentUser,
    zvprefkey::kDefaultCnEn,
    zvprefkey::kDefaultJianFan,
    zvprefkey::kKeyboardSelected,
    zvprefkey::kPreferenceTab,
    zvprefkey::kDefaultShape,
    zvprefkey::kQuanBanSwitch,
    zvprefkey::kAutoEngMode,
    zvprefkey::kRandomChangeSkinSwitch,
    zvprefkey::kNotiSwitch,
    zvprefkey::kUseCellDict,
    zvprefkey::kJianFanSwitch,
    zvprefkey::kAutoSpaces,
    zvprefkey::kEngHelper,
    zvprefkey::kEngHelperSet,
    zvprefkey::kMaciCloudSet,
    zvprefkey::kEmojiSwitch,
    zvprefkey::kTempCnEnSymbolSwitch,
};

// The sibling product's order has 25 keys, so its launch list has 26 arguments with the window
// name first; the last six are read by their literal names.
const QStringList kWBLaunchOrder = {
    zvprefkey::kCnUseCnSymbol,
    zvprefkey::kKeyboardSelected,
    zvprefkey::kEnCnSwitch,
    zvprefkey::kPressValue,
    zvprefkey::kCandPageSize,
    kCurrentFontSize,
    kCurrentFontName,
    zvprefkey::kGrowlSwitch,
    zvprefkey::kNotiSwitch,
    kDefaultFontSize,
    kDefaultFontName,
    zvprefkey::kSingleLineMode,
    zvprefkey::kDefaultCnEn,
    zvprefkey::kDefaultJianFan,
    zvprefkey::kDefaultShape,
    zvprefkey::kQuanBanSwitch,
    zvprefkey::kAutoEngMode,
    zvprefkey::kRandomChangeSkinSwitch,
    zvprefkey::kPreferenceTab,
    QStringLiteral("WbFourOnlyUpScreen"),
    QStringLiteral("WbFifthUpScreen"),
    QStringLiteral("WbAdjustFreq"),
    QStringLiteral("WbEnablePinyin"),
    QStringLiteral("WbEnableExtend"),
    QStringLiteral("WbShortcutUpScreen"),
};

QFont fontOf(const QVariantMap& prefs, const QString& key) { return prefs.value(key).value<QFont>(); }

// The size the candidate window draws the font at, in the unit of the
// stored setting and of the appearance pane: a font sized in pixels (as
// the window sizes its fonts) gives its pixels, another its points.
double drawnSize(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF(); }

QString launchValue(const QVariantMap& prefs, const QString& key) {
  if (key == kCurrentFontSize || key == kDefaultFontSize) {
    const QFont f = fontOf(prefs, key == kCurrentFontSize ? zvprefkey::kCurrentFont : zvprefkey::kDefaultFont);
    // The size is truncated, not rounded: a 13.5-point font gives "13" and a 16-pixel font gives
    // "16".
    return QString::number(static_cast<int>(std::trunc(drawnSize(f))));
  }
  if (key == kCurrentFontName) return fontOf(prefs, zvprefkey::kCurrentFont).family();
  if (key == kDefaultFontName) return fontOf(prefs, zvprefkey::kDefaultFont).family();
  // A key missing from the set gives an empty string, so its argument is a lone "-" and the
  // positions after it stay aligned.
  return prefs.value(key).toString();
}

QStringList hyphenated(const QStringList& values) {
  QStringList out;
  for (const QString& v : values) out << QLatin1Char('-') + v;
  return out;
}

QStringList launchList(const QString& window, const QStringList& order, const QVariantMap& prefs) {
  QStringList values{window};
  for (const QString& key : order) values << launchValue(prefs, key);
  // The window name is hyphenated too, so the list starts with "-ZVPreferences".
  return hyphenated(values);
}

// Opens `window`: by notice when the program at `program` runs, else by
// starting it. A failed start is not reported.
void openWindow(bool running, const QString& notice, const QVariantMap& info, const QString& program,
                const QStringList& args) {
  // The caller checks whether the program runs before this call, and both forms are built either
  // way.
  if (running)
    SendDistributedNotification(notice, info);
  else
    JXProcess::startDetached(program, args);
}

}  // namespace

const QStringList& ZVPreferenceLaunchKeys() { return kLaunchOrder; }

QStringList ZVPreferenceArguments(const QVariantMap& prefs) {
  return launchList(zvwindow::kPreferences, kLaunchOrder, prefs);
}

QStringList ZVWBPreferenceArguments(const QVariantMap& prefs) {
  return launchList(zvwindow::kPreferences, kWBLaunchOrder, prefs);
}

QVariantMap ZVPreferenceNotificationInfo(const QVariantMap& prefs) {
  // Starts from every preference, so keys outside the launch order also reach a running program.
  QVariantMap info = prefs;
  info.insert(zvprefkey::kXibName, zvwindow::kPreferences);
  const QFont current = fontOf(prefs, zvprefkey::kCurrentFont), byDefault = fontOf(prefs, zvprefkey::kDefaultFont);
  info.insert(zvprefkey::kNameOfCurrentFont, current.family());
  // Sizes use the %f form: a 16-pixel font gives "16.000000", unlike the truncated launch value.
  info.insert(zvprefkey::kSizeOfCurrentFont, QString::asprintf("%f", drawnSize(current)));
  info.insert(zvprefkey::kNameOfDefaultFont, byDefault.family());
  info.insert(zvprefkey::kSizeOfDefaultFont, QString::asprintf("%f", drawnSize(byDefault)));
  // The QFont entries are dropped once their names and sizes are copied, leaving only the string
  // forms in the map.
  info.remove(zvprefkey::kCurrentFont);
  info.remove(zvprefkey::kDefaultFont);
  return info;
}

void CallPreferenceToZevraPreference(const QVariantMap& prefs) {
  openWindow(isZevraPreferenceProessExist(), zvnotice::kLoadXib, ZVPreferenceNotificationInfo(prefs),
             ZVProgramPath(QStringLiteral("JXInputPreference")), ZVPreferenceArguments(prefs));
}

void CallUpdateDetailToZevraPreference(const QString* packagePath, const QString& mode, const QString& version) {
  // Without a package path the path argument is empty, which becomes a lone "-" in the launch
  // list.
  const QString path = packagePath ? *packagePath : QString();
  openWindow(isZevraPreferenceProessExist(), zvnotice::kLoadXib,
             {{zvprefkey::kXibName, zvwindow::kUpdateDetail},
              {zvnoticekey::kUpdatePkgPath, path},
              {zvnoticekey::kUpdateMode, mode},
              {zvnoticekey::kUpdateVersion, version}},
             ZVProgramPath(QStringLiteral("JXInputPreference")),
             hyphenated({zvwindow::kUpdateDetail, path, mode, version}));
}

void CallAuthorizeToZevraPreference() {
  // The authorize window needs no values: the notice carries only the window name, and the launch
  // list is that name alone.
  openWindow(isZevraPreferenceProessExist(), zvnotice::kLoadXib, {{zvprefkey::kXibName, zvwindow::kAuthorize}},
             ZVProgramPath(QStringLiteral("JXInputPreference")), hyphenated({zvwindow::kAuthorize}));
}

void CallPreferenceToZevraWBPreference(const QVariantMap& prefs) {
  openWindow(isZevraWBPreferenceProessExist(), zvnotice::kLoadXibWB, ZVPreferenceNotificationInfo(prefs),
             ZVProgramPath(QStringLiteral("ZevraWBPreference")), ZVWBPreferenceArguments(prefs));
}
