/*
 * Decodes at most kMaxVersionReplyBytes as UTF-8, splits it at whitespace runs, and stores each
 * item's first two '='-separated parts, so "k=" stores an empty value under k.
 */
#include "ZVVersionReply.h"

#include <QRegularExpression>
#include <QStringList>

QMap<QString, QString> ZVParseVersionReply(const QByteArray& body) {
  QMap<QString, QString> items;
  static const QRegularExpression separators(QStringLiteral("\\s+"));
  const QString text = QString::fromUtf8(body.left(kMaxVersionReplyBytes));
  for (const QString& item : text.split(separators, Qt::SkipEmptyParts)) {
    const QStringList parts = item.split(QLatin1Char('='));
    if (parts.size() < 2) continue;
    items.insert(parts[0], parts[1]);
  }
  return items;
}
