// The registry of input sources: which sources the user has enabled and
// which one is current, kept in inputSources.plist in the per-user
// configuration folder; and the table of installed sources, shipped with
// the resources as InputSources.plist. Selecting a source posts the distributed
// notification kInputSourceChanged. Plain functions; the posting ones need
// the process's Qt application (main thread).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace JXInputSources {

// One installed source. An input method holds input modes (their `parent`
// is its id); keyboard layouts stand alone.
struct Source {
  QString id;
  QString kind;           // one of the kinds below
  QString parent;         // the input method of an input mode, else empty
  QString localizedName;  // the name shown to the user
  QString iconPath;       // absolute, or empty without an icon
};

inline const QString kKindInputMethod = QStringLiteral("inputMethod");
inline const QString kKindInputMode = QStringLiteral("inputMode");
inline const QString kKindKeyboardLayout = QStringLiteral("keyboardLayout");

// Every installed source, enabled or not, in the table's order: the
// resources' InputSources.plist. Empty when the table is missing or bad.
QList<Source> installedSources();

// The table at `path`: an array of dictionaries with the text keys "id",
// "kind", "parent", "localizedName" and "icon" (relative to the table's
// folder). Rows without an id or with an unknown kind are skipped.
QList<Source> installedSourcesFrom(const QString& path);
QString installedSourcesPath();

// Tests: read the installed sources from the table at `path` instead of
// the resources' one (empty puts the resources' one back).
void setInstalledSourcesPathForTesting(const QString& path);

// Name of the distributed notification posted when the current source
// changes; its user info holds the new source under "current".
inline const QString kInputSourceChanged = QStringLiteral("com.zevra.inputmethod.jx.InputSourceChanged");

QStringList enabledSources();
QString currentSource();  // empty when none is selected

// Adds `id` to the enabled sources; false when the registry cannot be saved.
bool enable(const QString& id);

// Removes `id`; a current source that is disabled stops being current.
bool disable(const QString& id);

// Makes the source `id` current and announces it. The source must be
// enabled, or be an installed input mode whose input method is enabled;
// false otherwise or when the registry cannot be saved.
bool select(const QString& id);

}  // namespace JXInputSources
