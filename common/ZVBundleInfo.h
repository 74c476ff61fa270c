// What the programs ask about the installed input method and the machine:
// version strings and channel from the bundle description, version
// comparison, system version, hardware model and machine identifier.
// Values are read once per process and kept; any thread.
#pragma once

#include "platform/JXBundle.h"

#include <QString>
#include <QVariantMap>

#include <optional>

std::optional<QVariantMap> GetJXInfoDictionary();
std::optional<QVariantMap> GetInfoDictionary();
std::optional<QVariantMap> GetWBInfoDictionary();  // the sibling Wubi product's

std::optional<QString> GetJXInputMethodVersion();    // CFBundleShortVersionString
std::optional<QString> GetInputMethodMainVersion();  // CFBundleShortVersionString
std::optional<QString> GetInputMethodBuildNumber();  // CFBundleVersion
std::optional<QString> GetInputMethodCoreVersion();  // CFBundleInfoDictionaryVersion
std::optional<QString> GetInputMethodVersion();      // CFBundleFullVersion
std::optional<QString> GetWBInputMethodVersion();
QString GetQuDao();  // ZVQuDao, "0000" when absent
QString GetWBQuDao();
std::optional<QString> GetInputMethodBuildDate();    // ZVBuildDate
std::optional<QString> GetWBInputMethodBuildDate();  // CFBuildDate
bool ZVInputMethodIsPreviewTestVersion();
bool ZVInputMethodIsInternalTestVersion();

// Compares the installed full version with `version` (blanks and line ends
// trimmed): 1 when `version` is newer, -1 when older, 0 when equal.
int GetVersionCompareResult(const QString& version);

// The comparison behind it is CompareVersionText (platform/JXBundle.h).

// 1 when this program's localized CFBundleName is "Zevra", else 2.
int GetCFBundleName();

QString GetSystemVersion();
QString GetHardwareModel();
// The machine as the reports name it (JXMachineInfo::reportIdentifier: 32
// hexadecimal characters, derived for this application, never the machine
// id itself); empty when the machine has no identifier.
QString GetUUID();

bool needNotifyUserInstallUpdatePKG(const QString& a, const QString& b);
