// Property lists: reading XML or binary property lists into QVariant values
// and writing them back as XML, atomically. Plain functions, callable from
// any thread; they keep no state.
//
// Value model: dictionary = QVariantMap, array = QVariantList, string =
// QString, integer = qint64 (quint64 past 2^63 - 1, up to 2^64 - 1; a list
// with an integer past those ends is refused), real = double, boolean =
// bool, data = QByteArray, date = QDateTime (UTC). Anything else cannot be
// written.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace JXPropertyList {

// Parses XML or binary property-list bytes (the format is detected).
// Empty optional when the bytes are no property list, hold a string or key
// with a NUL inside, nest arrays and dictionaries deeper than 256 levels or
// hold (binary: expand to) more than 2^20 values, keys counted. Never
// aborts on any bytes.
std::optional<QVariant> fromData(const QByteArray& bytes);
// The same with at most `maxValues` values (keys counted; never more than
// 2^20), counted before the bytes are parsed: for a payload whose parsing
// must stay short.
std::optional<QVariant> fromData(const QByteArray& bytes, uint64_t maxValues);

// The value as XML property-list bytes; empty when the value (or something
// inside it) has no property-list form.
QByteArray toXml(const QVariant& value);

// Reads the file at `path`; empty optional when it is missing or no
// property list. A file that is there but holds no property list is moved
// into the folder "Backup" beside it as <name>_<YYYYMMDD>_<hhmmss><type>
// (a later one of the same second gets "_2", "_3" ...), so the caller starts
// from its defaults and the next read finds no file. Only this user's
// regular files are moved, never the installed resources.
std::optional<QVariant> readFile(const QString& path);

// Convenience readers: the file's top-level dictionary or array, empty
// optional when the file is missing, unreadable or of another kind. They
// read through readFile, so an unreadable file is moved aside; a sound file
// of another kind stays.
std::optional<QVariantMap> readDictionary(const QString& path);
std::optional<QVariantList> readArray(const QString& path);

// Writes the value as XML: a side file is written and flushed, then renamed
// over `path`. The file's folder must exist. False when nothing was replaced.
bool writeFile(const QString& path, const QVariant& value);

}  // namespace JXPropertyList
