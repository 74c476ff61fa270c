// The registry of input sources: which sources the user has enabled and
// which one is current, kept in inputSources.plist in the per-user
// configuration folder. Selecting a source posts the distributed
// notification kInputSourceChanged. Plain functions; the posting ones need
// the process's Qt application (main thread).
#pragma once

#include <QString>
#include <QStringList>

namespace JXInputSources {

// Name of the distributed notification posted when the current source
// changes; its user info holds the new source under "current".
inline const QString kInputSourceChanged = QStringLiteral("com.zevra.inputmethod.jx.InputSourceChanged");

QStringList enabledSources();
QString currentSource();  // empty when none is selected

// Adds `id` to the enabled sources; false when the registry cannot be saved.
bool enable(const QString& id);

// Removes `id`; a current source that is disabled stops being current.
bool disable(const QString& id);

// Makes the enabled source `id` current and announces it; false when `id`
// is not enabled or the registry cannot be saved.
bool select(const QString& id);

}  // namespace JXInputSources
