/*
 * Builds skin errors whose userInfo holds the key only for a valid value; reason() answers the
 * first value, or empty.
 */
#include "ZVSkinError.h"

ZVSkinError ZVSkinError::make(const QString& domain, int64_t code, const QString& key, const QVariant& value) {
  ZVSkinError error{domain, code, {}};
  if (value.isValid()) error.userInfo.insert(key, value);
  return error;
}

QString ZVSkinError::reason() const { return userInfo.isEmpty() ? QString() : userInfo.first().toString(); }
