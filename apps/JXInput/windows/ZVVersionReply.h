// The version endpoint's reply: whitespace- or line-separated items, each
// "key=value"; an item with more equals signs keeps the text between the
// first and the second ("a=b=c" stores b under a); items without one are
// skipped, and a later item of a key replaces an earlier one. Only the first
// kMaxVersionReplyBytes are read. Plain function, any thread.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

inline constexpr qsizetype kMaxVersionReplyBytes = 64 * 1024;

QMap<QString, QString> ZVParseVersionReply(const QByteArray& body);
