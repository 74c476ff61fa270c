// The names the preferences program shares with the input method: the
// distributed notices in both directions, the request's keys, the window
// names and the local notice of a new preference set.
#pragma once

#include <QString>

namespace zvpref {

// Notices.
inline const QString kLoadXib = QStringLiteral("kZevraNotifyLoadXibInZevraPreference");
inline const QString kEnvChange = QStringLiteral("kZevraNotifyToPreferencesEnvChange");
inline const QString kSetPreferences = QStringLiteral("kZevraNotifySetPreferencesToJX");
inline const QString kAbbrChange = QStringLiteral("kZevraNotifiyToZevraInputAbbrChangeToJX");
inline const QString kSymbolSubChange = QStringLiteral("kZevraNotifyToZevraInputSymbolSubChangeToJX");
inline const QString kAutoEngChange = QStringLiteral("kZevraNotifyToZevraInputChangeAutoEngSet");
inline const QString kRemoteVersion = QStringLiteral("kZevraNotifyRemoteVersion");
inline const QString kManualCheckUpdate = QStringLiteral("kZevraCloudManualCheckUpdate");
inline const QString kManualCheckResult = QStringLiteral("kZevraCloudManualCheckResult");
inline const QString kUserChangeNoti = QStringLiteral("kUserChangeNoti");  // local

// Keys of a request.
inline const QString kXibName = QStringLiteral("kZevraPreferencesXibName");
inline const QString kNameOfCurrentFont = QStringLiteral("kNameOfCurrentFontInCandidatesWindow");
inline const QString kSizeOfCurrentFont = QStringLiteral("kSizeOfCurrentFontInCandidatesWindow");
inline const QString kNameOfDefaultFont = QStringLiteral("kNameOfDefaultFontInCandidatesWindow");
inline const QString kSizeOfDefaultFont = QStringLiteral("kSizeOfDefaultFontInCandidatesWindow");
inline const QString kCurrentFont = QStringLiteral("currentFontInCandidatesWindow");
inline const QString kDefaultFont = QStringLiteral("defaultFontInCandidatesWindow");
inline const QString kPreferenceTab = QStringLiteral("keyPreferenceTab");

// Windows.
inline const QString kPreferencesWindow = QStringLiteral("ZVPreferences");
inline const QString kAboutWindow = QStringLiteral("ZVAbout");
inline const QString kUpdateWindow = QStringLiteral("ZVUpdateDetail");
inline const QString kAuthorizeWindow = QStringLiteral("ZVAuthorize");

}  // namespace zvpref
