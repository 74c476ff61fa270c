// The user's enabled input sources as the short code list of the daily
// report (query key "imli"): each source's code from its kind and id, by
// the table in ZVInputSource.cpp. Plain functions over the platform's
// registry of input sources (JXInputSources); caller's thread.
#pragma once

#include <QList>
#include <QString>

namespace ZVInputSource {

// The kinds a code is computed from.
inline const QString kTypeInputMode = QStringLiteral("inputMode");
inline const QString kTypeMethodWithModes = QStringLiteral("inputMethodWithModes");
inline const QString kTypeMethodWithoutModes = QStringLiteral("inputMethodWithoutModes");

struct Entry {
  QString id;
  QString type;  // one of the kinds above, or another text (keyboard layouts, unknown sources)
};

// The enabled sources in the registry's order, each with its kind from the
// table of installed sources; a source the table lacks has an empty kind.
QList<Entry> getInputSourceList();

// The code of one source: -1 is not reported, 0 stands for any other input
// method.
int getInputMethodCode(const QString& id, const QString& type);

// The codes of the enabled sources joined by "|", a 0 at most once, in the
// registry's order; empty when none is reported.
QString getPingbackInputSourceString();
QString pingbackStringFor(const QList<Entry>& sources);

}  // namespace ZVInputSource
