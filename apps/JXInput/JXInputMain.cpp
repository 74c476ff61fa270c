#include "JXInputMain.h"

#include "JXInputIBus.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "apps/JXInput/core/core_bridge.h"
#include "apps/JXInput/services/JXIMEPingback.h"
#include "apps/JXInput/services/NotifyServer.h"
#include "apps/JXInput/services/ZVNotificationListener.h"
#include "apps/JXInput/services/ZevraInputDelegate.h"
#include "apps/JXInput/windows/CandidatesWindow.h"
#include "apps/JXInput/windows/StatusToast.h"
#include "apps/JXInput/windows/ZVInputHummingWindow.h"
#include "apps/JXInput/windows/ZVUserNotificationCenter.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVFolders.h"
#include "common/ZVListFiles.h"
#include "common/ZVStatistician.h"
#include "jx_build_config.h"
#include "platform/JXBundle.h"
#include "platform/JXFolders.h"
#include "ui/skin/ZVSkinLoader.h"
#include "ui/skin/data/ZVSkinPreferedFont.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QTimer>

namespace {

double absoluteSeconds() { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }

// Counts the start-up and keeps the day's slowest one.
void recordStartUpTime(double start, double end) {
  ZVStatistician& stat = ZVStatistician::sharedInstance();
  stat.addCountByKey(QStringLiteral("perfSN"));
  const double elapsed = end - start;
  if (elapsed > 1.0) stat.addCountByKey(QStringLiteral("perfST"));
  if (elapsed > stat.getFloatValueByKey(QStringLiteral("perfSM")))
    stat.setFloatValue(static_cast<float>(elapsed), QStringLiteral("perfSM"));
}

// The engine's candidate font, for the skin views; none for the dynamic font.
std::optional<ZVSkinFontChoice> enginePreferedFont() {
  const QString name = core_currentFontName();
  if (name.isEmpty()) return std::nullopt;
  return ZVSkinFontChoice{name, core_currentFontSize()};
}

// Whether another process owns the bus name of `connectionName`: a start
// that could not serve it then says who is there instead of a bare refusal.
bool nameTakenOnTheBus(const QString& connectionName) {
  const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  return bus != nullptr && bus->isServiceRegistered(IMKServer::serviceName(connectionName)).value();
}

}  // namespace

quint32 JXInputUserIdFromPath(const QString& synUserPath) {
  if (synUserPath.isEmpty()) return 0;
  const QString last = synUserPath.split(QLatin1Char('/')).last();
  bool ok = false;
  const quint32 id = last.toUInt(&ok, 16);
  return ok ? id : 0;
}

QString JXInputNotifyServerName(const QString& connectionName) {
  return connectionName == kConnectionName ? kZevraInputServerName : connectionName + QStringLiteral("_NOTIFY");
}

std::unique_ptr<IMKServer> JXInputStartUp(const QString& connectionName, QString* failure, bool* served) {
  auto fail = [failure](const QString& why) {
    if (failure != nullptr) *failure = why;
    return nullptr;
  };
  const double start = absoluteSeconds();
  const QString resources = JXFolders::resources();
  const QString support = GetUserImPath();
  const QString synUserPath = ZVStatistician::getSynUserPath();
  const quint32 userId = JXInputUserIdFromPath(synUserPath);
  ZVCopyAbbrUserSetFile(synUserPath, QStringLiteral("Phrases.ini"));
  // A damaged user dictionary is set aside when the engine loads it (then
  // or at a later check); the report of the copy loaded in its place shows
  // in the status toast as well as in the log.
  core_set_user_dict_recovery_listener([](const QString& report) {
    if (StatusToast* toast = JXInputController::ensureToast()) toast->show(report);
  });
  // Without its dictionaries the engine converts nothing: a program that
  // served anyway would type Latin letters, so it does not start. The
  // reason ends up on standard error (main.cpp), where the user and
  // JXInputRestartTest read the refused file's name.
  if (!core_init(resources + QLatin1Char('/'), support, userId)) {
    const QString why = core_last_load_error();
    return fail(why.isEmpty() ? QStringLiteral("the engine did not start")
                              : QStringLiteral("the engine did not start: %1").arg(why));
  }
  // The skin views take the user's candidate font from the engine.
  ZVSetSkinPreferedFontProvider(enginePreferedFont);
  // Every notice of the other programs is heard from here on.
  ZVNotificationListener::init();

  const QString bundleId = JXBundle::main().infoString(QStringLiteral("CFBundleIdentifier")).value_or(JX_BUNDLE_ID);
  // The input-method door takes the keys on a bus connection of its own.
  // A connection delivers its messages in order, so on the connection that
  // also serves the distributed object and hears the notices, a key would
  // wait until a large call or notice ahead of it had been read whole. This
  // one listens to no notices and serves nothing else.
  auto server = std::make_unique<IMKServer>(
      connectionName, bundleId,
      [](IMKServer& s, IMKTextClient& c) { return std::make_unique<JXInputController>(s, c); },
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("JXInputMethodDoor")));
  server->onPanelAction = JXInputPanelAction;
  const bool started = server->start();
  if (served != nullptr)
    *served = started;
  else if (!started)
    return fail(nameTakenOnTheBus(connectionName)
                    ? QStringLiteral("another JXInput already serves this session (its connection %1 is taken "
                                     "on the session bus); this one ends")
                          .arg(connectionName)
                    : QStringLiteral("cannot serve %1 on the session bus").arg(connectionName));

  const double end = absoluteSeconds();
  // Statistics counters change on the main thread only.
  QTimer::singleShot(0, [start, end] { recordStartUpTime(start, end); });
  // The distributed object the other programs call. Without it (the name
  // is taken or the bus is gone) the input method runs on, unreachable.
  NotifyServer::setInputMethodServer(server.get());
  NotifyServer::listenNotification(JXInputNotifyServerName(connectionName));
  // The reports to the service (nothing is sent without its address): the
  // install report once, the daily one from a timer firing at once.
  JXIMEPingback::sharedInstance().sendInstallPingback();
  JXIMEPingback::sharedInstance().startPingbackAfter(0);
  // The mode-state popup goes to the skin loader before the skin is
  // applied, so the skin sets its style (none without a GUI application).
  if (ZVInputHummingWindow* popup = ZVInputHummingWindow::sharedInstance())
    ZVSkinLoader::defaultLoader().setHummingView(popup);
  // The notification centre is the skin loader's notification view.
  if (ZVUserNotificationCenter* center = ZVUserNotificationCenter::defaultUserNotificationCenter())
    ZVSkinLoader::defaultLoader().setNotifView(center);
  // The first check of the skin makes the candidate window (which hands its
  // view to the skin loader) and applies the current skin to it.
  CandidatesWindow& window = CandidatesWindow::sharedCandidatesWindow();
  window.checkCurrentSkin();
  // The window shows what the composition object changes on its own.
  ConversionEngine::sharedConversionEngine().currentEngine()->setObserver(&window);
  JXInputController::resetState();
  // The post-update notice reads the old Contents' report off the main
  // thread and removes it.
  ZevraInputDelegate::sharedInstance().notificationUserUpdateInfo();
  ZevraInputDelegate::sharedInstance().iCloudSyncStart();
  return server;
}

void JXInputTerminate() { ZevraInputDelegate::sharedInstance().applicationShouldTerminate(); }
