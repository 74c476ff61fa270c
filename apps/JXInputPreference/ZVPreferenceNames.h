// The names the preferences program shares with the input method: the
// request's keys, the window names and the local notice of a new preference
// set. The distributed notices are the programs' shared ones
// (ZVSharedNames.h), named here as well (zvpref::kAbbrChange).
#pragma once

#include "ZVSharedNames.h"

#include <QString>

namespace zvpref {

using namespace zvnotice;

// The local notice of a new preference set.
inline const QString kUserChangeNoti = QStringLiteral("kUserChangeNoti");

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
