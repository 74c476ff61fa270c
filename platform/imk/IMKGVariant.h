// Conversions between GVariant (GDBus) and QVariant for the values the
// input-method server's interface carries: y, n, q, u, i, x, t, b, d, s,
// as, ay and a{sv} (its values of these types again, or a nested a{sv}),
// the types Qt D-Bus reads into plain values on the bus. Variants are
// unwrapped. GLib's headers are left to the .cpp files that need them (GLib
// names a member "signals", which Qt's headers take for a keyword).
#pragma once

#include <QVariant>
#include <QVariantList>

typedef struct _GVariant GVariant;

namespace IMKGVariant {

// The QVariant of a GVariant; an invalid QVariant for a type outside the
// list above.
QVariant toQVariant(GVariant* value);
// The children of a tuple, each converted.
QVariantList argumentsOf(GVariant* tuple);
// Whether a value holds at most `maxValues` values, itself and every value
// inside it (map entries, their keys and values, array elements, the
// contents of variants) counted; stops counting past the limit, so a value
// of any size costs at most that many steps.
bool withinValues(GVariant* value, qint64 maxValues);

// A new floating GVariant of a QVariant (uchar -> y, short -> n, ushort -> q,
// quint32 -> u, int -> i, qint64 -> x, quint64 -> t, bool -> b, double -> d,
// QString -> s, QStringList -> as, QByteArray -> ay, QVariantMap -> a{sv});
// nullptr for another type.
GVariant* fromQVariant(const QVariant& value);
// A new floating tuple of the values; nullptr when one cannot be converted.
GVariant* tupleOf(const QVariantList& values);

}  // namespace IMKGVariant
