// The per-user list files (symbol set, per-application English list,
// symbol substitutions, custom phrases) and the fixed resource lists. A
// loader returns the signed-in account's copy, else the per-user copy,
// else the shipped default, and seeds the missing copy it should have read.
// Nothing is cached; any thread.
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// `syncFolder` is the signed-in account's folder (ZVStatistician::
// getSynUserPath), or empty when nobody is signed in.
std::optional<QVariantMap> ZVGetSymbolSet(const QString& syncFolder);
std::optional<QVariantList> ZVGetAutoEngUserSetArray(const QString& syncFolder);
std::optional<QVariantList> ZVGetSymbolSubsituteArray(const QString& syncFolder);

// Seeds the custom-phrase file `fileName` from the per-user copy or the
// shipped phrases_user.ini: 1 when it copied, 0 when the target existed.
int ZVCopyAbbrUserSetFile(const QString& syncFolder, const QString& fileName);

std::optional<QVariantList> ZVGetContactsLayout();
std::optional<QVariantList> ZVGetForbidEnHelperArray();
QString ZVHasAuthContactsFilePath();

// The sibling product's loaders, with the user copy in its "ZevraWB" folder.
std::optional<QVariantMap> ZVWBGetSymbolSet(const QString& syncFolder);
std::optional<QVariantList> ZVWBGetAutoEngUserSetArray(const QString& syncFolder);
