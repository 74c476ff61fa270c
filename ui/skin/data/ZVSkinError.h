// The error of the skin system's readers and installers: a domain, a numeric
// code and a user-information dictionary of one entry (none when the text
// the entry would carry is missing).
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <utility>

struct ZVSkinError {
  QString domain;
  int64_t code = 0;
  QVariantMap userInfo;

  // An error whose one entry is `key` = `value`; no entry for an invalid value.
  static ZVSkinError make(const QString& domain, int64_t code, const QString& key, const QVariant& value);
  // The text of the one entry, empty without it.
  QString reason() const;
};

// Stores `error` when the caller passed a place for it.
inline void ZVSetSkinError(ZVSkinError* out, ZVSkinError error) {
  if (out != nullptr) *out = std::move(error);
}
