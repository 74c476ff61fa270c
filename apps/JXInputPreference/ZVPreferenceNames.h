// The names of the preferences program: the window names and the local
// notice of a new preference set. The distributed notices and the keys it
// shares with the input method are the programs' shared ones
// (ZVSharedNames.h), named here as well (zvpref::kAbbrChange).
#pragma once

#include "common/ZVSharedNames.h"

#include <QString>

namespace zvpref {

using namespace zvnotice;
using namespace zvprefkey;

// The local notice of a new preference set.
inline const QString kUserChangeNoti = QStringLiteral("kUserChangeNoti");

// Windows.
inline const QString& kPreferencesWindow = zvwindow::kPreferences;
inline const QString& kAboutWindow = zvwindow::kAbout;
inline const QString& kUpdateWindow = zvwindow::kUpdateDetail;
inline const QString& kAuthorizeWindow = zvwindow::kAuthorize;

}  // namespace zvpref
