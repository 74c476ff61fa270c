#include "ZVDistributedClient.h"

#include "ZVSharedNames.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXNotificationCenter.h"

#include <QCoreApplication>

#include <cstdio>
#include <mutex>

namespace {

// One cached proxy per server; emptied when a call through it fails so the
// next call looks the server up again.
class ProxySlot {
 public:
  explicit ProxySlot(const QString& name) : m_name(name) {}

  std::optional<JXDistributedObjectClient> get() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_proxy) m_proxy = JXDistributedObjectClient::connect(m_name);
    if (!m_proxy) {
      std::printf("getting proxy failed\n");
      std::fflush(stdout);
    }
    return m_proxy;
  }

  void reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_proxy.reset();
  }

  // Calls `selector`; on failure the slot is emptied. Empty optional when
  // there is no proxy or the call failed; `noProxy` tells which.
  std::optional<QVariant> call(const QString& selector, const QVariantList& args, bool* noProxy = nullptr) {
    auto proxy = get();
    if (noProxy) *noProxy = !proxy;
    if (!proxy) return std::nullopt;
    auto answer = proxy->call(selector, args);
    if (!answer) reset();
    return answer;
  }

 private:
  QString m_name;
  std::mutex m_mutex;
  std::optional<JXDistributedObjectClient> m_proxy;
};

ProxySlot& cloud() {
  static ProxySlot s(kCloudServerName);
  return s;
}
ProxySlot& zevraInput() {
  static ProxySlot s(kZevraInputServerName);
  return s;
}
ProxySlot& zevraWB() {
  static ProxySlot s(kZevraWBInputServerName);
  return s;
}

std::optional<QString> textAnswer(ProxySlot& slot, const char* selector) {
  auto a = slot.call(QString::fromLatin1(selector), {});
  if (!a || a->typeId() != QMetaType::QString) return std::nullopt;
  return a->toString();
}

}  // namespace

void SendDistributedNotification(const QString& name, const QVariantMap& userInfo) {
  if (!QCoreApplication::instance()) return;
  JXDistributedNotificationCenter::defaultCenter().post({name, QString(), userInfo});
}

void SendNotification(const QString& name, const QVariantMap& userInfo) {
  JXNotificationCenter::defaultCenter().post({name, QString(), userInfo});
}

void setPreferenceToZevra(const QVariantMap& changed) {
  SendDistributedNotification(zvnotice::kSetPreferences, changed);
}

void setPreferenceToZevraWB(const QVariantMap& changed) {
  SendDistributedNotification(zvnotice::kSetPreferencesWB, changed);
}

std::optional<JXDistributedObjectClient> getCloudServerDistantObject() { return cloud().get(); }
std::optional<JXDistributedObjectClient> getZevraInputServerDistantObject() { return zevraInput().get(); }
std::optional<JXDistributedObjectClient> getZevraWBInputServerDistantObject() { return zevraWB().get(); }
void disconnectCloudServer() { cloud().reset(); }
void disconnectZevraInputServer() { zevraInput().reset(); }
void disconnectZevraWBInputServer() { zevraWB().reset(); }

bool sendEnglighRequestCloudWithWords(const QVariant& words, std::function<void(bool)> answered) {
  // Asked on every key that finds no English word: only the bus itself is
  // asked whether the agent is there; the agent's answer is awaited on the
  // loop, so an agent that is slow or never answers holds no key.
  auto proxy = JXDistributedObjectClient::connect(kCloudServerName);
  if (!proxy) return false;
  proxy->callAsync(QStringLiteral("englishHelperRequestCloud:"), {words},
                   [answered = std::move(answered)](std::optional<QVariant> answer) {
                     if (!answer) cloud().reset();
                     if (answered) answered(answer && answer->toBool());
                   });
  return true;
}

bool sendRequestCloudWithNSData(const QByteArray& request) {
  return cloud().call(QStringLiteral("requestCloud:"), {request}).value_or(false).toBool();
}

void CallCheckNewVersionToZevraCloudAgent() { cloud().call(QStringLiteral("checkNewVersion"), {}); }

int sendUsernameKeytoCloud(const QString& userName, const QString& password) {
  // The password goes to the agent only; it is neither kept nor logged.
  cloud().call(QStringLiteral("submitWithNameAndPassInService:pass:"), {userName, password});
  return 1;
}

int sendSynchronizeToCloud() {
  cloud().call(QStringLiteral("setSynchronize"), {});
  return 1;
}

int sendCancelUserByNameToService(const QString& userName) {
  cloud().call(QStringLiteral("cancelUserByNameInService:"), {userName});
  return 1;
}

void sendSkinChangedNotification(const QString& skinPath) {
  zevraInput().call(QStringLiteral("setDefaultSkinPath:"), {skinPath});
}

std::optional<QString> getCurrentSkinPathFromZevraInput() { return textAnswer(zevraInput(), "currentSkinPath"); }
std::optional<QString> getCurrentSkinPathFromZevraWBInput() { return textAnswer(zevraWB(), "currentSkinPath"); }

int getUserDictNumFromZenvraInput() {
  bool noProxy = false;
  auto a = zevraInput().call(QStringLiteral("getUserDictNum"), {}, &noProxy);
  if (noProxy) return 0;
  return a ? a->toInt() : -1;
}
