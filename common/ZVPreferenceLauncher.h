// Opening a window of the preferences program: by the distributed notice
// kZevraNotifyLoadXibInZevraPreference when it runs, else by starting it
// with the window name and values as hyphenated arguments. Called on the
// main thread of the input method.
#pragma once

#include <QStringList>
#include <QVariantMap>

// The preference set holds strings of the decimal form of integers, plain
// texts for spChemeName and keyboardSelected, and QFont values for
// currentFontInCandidatesWindow and defaultFontInCandidatesWindow.
void CallPreferenceToZevraPreference(const QVariantMap& preferences);
void CallUpdateDetailToZevraPreference(const QString* packagePath, const QString& mode, const QString& version);
void CallAuthorizeToZevraPreference();
void CallPreferenceToZevraWBPreference(const QVariantMap& preferences);

// Stand-ins in the launch keys for a font's two launch values, its size
// then its name.
namespace ZVLaunchKey {
inline const QString kCurrentFontSize = QStringLiteral("#currentFontSize");
inline const QString kCurrentFontName = QStringLiteral("#currentFontName");
inline const QString kDefaultFontSize = QStringLiteral("#defaultFontSize");
inline const QString kDefaultFontName = QStringLiteral("#defaultFontName");
}  // namespace ZVLaunchKey

// The keys of the preferences window's launch arguments 2 to 36, in order:
// the receiver maps the arguments by position.
const QStringList& ZVPreferenceLaunchKeys();

// The two forms of the preferences window's request: the 36 launch
// arguments (each with its hyphen) and the notice's user info.
QStringList ZVPreferenceArguments(const QVariantMap& preferences);
QStringList ZVWBPreferenceArguments(const QVariantMap& preferences);
QVariantMap ZVPreferenceNotificationInfo(const QVariantMap& preferences);
