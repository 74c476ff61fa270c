// The programs' side of the shared messages: posting notifications, the
// cached proxies of the three distributed-object servers and one function
// per remote operation. Calls are synchronous on the caller's thread, but
// for the English helper's request, which is answered on the loop; the
// notification functions need the process's Qt application.
#pragma once

#include "platform/JXDistributedObjectClient.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// Server names.
inline const QString kCloudServerName = QStringLiteral("ZEVRACLOUD_NOTIFY_SERVER");
inline const QString kZevraInputServerName = QStringLiteral("JX_NOTIFY_SERVER");
inline const QString kZevraWBInputServerName = QStringLiteral("ZEVRAWB_NOTIFY_SERVER");

void SendDistributedNotification(const QString& name, const QVariantMap& userInfo = {});
void SendNotification(const QString& name, const QVariantMap& userInfo = {});
void setPreferenceToZevra(const QVariantMap& changed);    // kZevraNotifySetPreferencesToJX
void setPreferenceToZevraWB(const QVariantMap& changed);  // kZevraNotifySetPreferencesToWB

// The proxy of a server, kept once found; none (and "getting proxy failed"
// on standard output) when nobody serves it.
std::optional<JXDistributedObjectClient> getCloudServerDistantObject();
std::optional<JXDistributedObjectClient> getZevraInputServerDistantObject();
std::optional<JXDistributedObjectClient> getZevraWBInputServerDistantObject();
void disconnectCloudServer();
void disconnectZevraInputServer();
void disconnectZevraWBInputServer();

// Sends the English helper's request to the cloud agent without waiting
// for its answer: true when an agent serves the name and the request went
// out; `answered`, when given, later gets whether the agent accepted it
// (false as well when the call failed or timed out).
bool sendEnglighRequestCloudWithWords(const QVariant& words, std::function<void(bool)> answered = {});
bool sendRequestCloudWithNSData(const QByteArray& request);
void CallCheckNewVersionToZevraCloudAgent();
int sendUsernameKeytoCloud(const QString& userName, const QString& password);
int sendSynchronizeToCloud();
int sendCancelUserByNameToService(const QString& userName);
void sendSkinChangedNotification(const QString& skinPath);
std::optional<QString> getCurrentSkinPathFromZevraInput();
std::optional<QString> getCurrentSkinPathFromZevraWBInput();
int getUserDictNumFromZenvraInput();  // 0 without a server, -1 when the call fails
