// One notification: its name, the sender's object text and the user-info
// dictionary it carries. A plain value.
#pragma once

#include <QString>
#include <QVariantMap>

struct JXNotification {
  QString name;
  QString object;
  QVariantMap userInfo;
};
