// The other process of the platform tests. Verbs:
//   post NAME OBJECT KEY VALUE   post a distributed notification whose user
//                                info maps KEY to VALUE (and "n" to 42)
//   observe NAME                 print "READY", wait for one notification
//                                named NAME, print "name|object|KEY=VALUE..."
//   serve SERVER                 vend SERVER with "echo", "add", "nothing",
//                                "first" (fails without an argument) and
//                                the cloud agent's English request
//                                "englishHelperRequestCloud:" (accepts),
//                                print "READY", end when standard input
//                                closes
//   serve-stuck SERVER           vend SERVER as an agent that takes the
//                                English request "englishHelperRequestCloud:"
//                                and never answers it: the call is held
//                                until standard input closes, and the
//                                program then ends without answering
//   serve-skin SERVER SKIN       vend SERVER as the input method answers the
//                                preferences program's skin calls:
//                                "currentSkinPath" answers SKIN (none when
//                                it is ""), "setDefaultSkinPath:" makes its
//                                argument SKIN and prints "SET|<argument>";
//                                print "READY", end when standard input
//                                closes
//   ask NAME INFO REPLY          observe REPLY, post NAME with the user info
//                                INFO (an XML property-list dictionary, or
//                                "" for none), print the reply as observe
//                                does; status 2 when none came in 20 s
//   call SERVER SELECTOR [ARGS]  call SELECTOR of SERVER with ARGS (an XML
//                                property-list array); print "OK" and the
//                                answer as an XML property-list array of
//                                zero or one value, or print "FAILED" and
//                                end with status 3
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXDistributedObjectClient.h"
#include "platform/JXDistributedObjectServer.h"
#include "platform/JXPropertyList.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Vends the server, prints "READY" and answers calls until standard input
// closes; 1 when the name cannot be taken.
static int serveUntilInputCloses(JXDistributedObjectServer& server, QCoreApplication& app) {
  if (!server.vend()) return 1;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [] {
    char c;
    if (::read(STDIN_FILENO, &c, 1) <= 0) QCoreApplication::exit(0);
  });
  std::printf("READY\n");
  std::fflush(stdout);
  return app.exec();
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 5 && args[0] == QLatin1String("post")) {
    QVariantMap info{{args[3], args[4]}, {QStringLiteral("n"), 42}};
    return JXDistributedNotificationCenter::defaultCenter().post({args[1], args[2], info}) ? 0 : 1;
  }
  if (args.size() == 2 && args[0] == QLatin1String("observe")) {
    auto& center = JXDistributedNotificationCenter::defaultCenter();
    if (!center.isConnected()) return 1;
    center.addObserver(args[1], [](const JXNotification& n) {
      QString line = n.name + QLatin1Char('|') + n.object;
      for (auto it = n.userInfo.cbegin(); it != n.userInfo.cend(); ++it)
        line += QLatin1Char('|') + it.key() + QLatin1Char('=') + it.value().toString();
      std::printf("%s\n", line.toUtf8().constData());
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
    std::printf("READY\n");
    std::fflush(stdout);
    QTimer::singleShot(20000, [] { QCoreApplication::exit(2); });
    return app.exec();
  }
  if (args.size() == 2 && args[0] == QLatin1String("serve")) {
    JXDistributedObjectServer server(args[1]);
    server.addMethod(QStringLiteral("echo"), [](const QVariantList& a) { return a.value(0); });
    server.addMethod(QStringLiteral("add"), [](const QVariantList& a) {
      qint64 sum = 0;
      for (const QVariant& v : a) sum += v.toLongLong();
      return QVariant::fromValue(sum);
    });
    server.addMethod(QStringLiteral("nothing"), [](const QVariantList&) { return QVariant(); });
    server.addMethod(QStringLiteral("first"), [](const QVariantList& a) {
      if (a.isEmpty()) throw JXDistributedObjectServer::CallFailed("no argument");
      return a.front();
    });
    server.addMethod(QStringLiteral("englishHelperRequestCloud:"), [](const QVariantList&) { return QVariant(true); });
    return serveUntilInputCloses(server, app);
  }
  if (args.size() == 2 && args[0] == QLatin1String("serve-stuck")) {
    JXDistributedObjectServer server(args[1]);
    server.addMethod(QStringLiteral("englishHelperRequestCloud:"), [](const QVariantList&) -> QVariant {
      char c;
      while (::read(STDIN_FILENO, &c, 1) > 0) {
      }
      std::_Exit(0);
    });
    return serveUntilInputCloses(server, app);
  }
  if (args.size() == 3 && args[0] == QLatin1String("serve-skin")) {
    JXDistributedObjectServer server(args[1]);
    QString skin = args[2];
    server.addMethod(QStringLiteral("currentSkinPath"),
                     [&skin](const QVariantList&) { return skin.isEmpty() ? QVariant() : QVariant(skin); });
    server.addMethod(QStringLiteral("setDefaultSkinPath:"), [&skin](const QVariantList& a) {
      skin = a.value(0).toString();
      std::printf("SET|%s\n", skin.toUtf8().constData());
      std::fflush(stdout);
      return QVariant();
    });
    return serveUntilInputCloses(server, app);
  }
  if (args.size() == 4 && args[0] == QLatin1String("ask")) {
    auto& center = JXDistributedNotificationCenter::defaultCenter();
    if (!center.isConnected()) return 1;
    QVariantMap info;
    if (!args[2].isEmpty()) {
      auto parsed = JXPropertyList::fromData(args[2].toUtf8());
      if (!parsed || parsed->typeId() != QMetaType::QVariantMap) return 64;
      info = parsed->toMap();
    }
    center.addObserver(args[3], [](const JXNotification& n) {
      QString line = n.name + QLatin1Char('|') + n.object;
      for (auto it = n.userInfo.cbegin(); it != n.userInfo.cend(); ++it)
        line += QLatin1Char('|') + it.key() + QLatin1Char('=') + it.value().toString();
      std::printf("%s\n", line.toUtf8().constData());
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
    if (!center.post({args[1], QString(), info})) return 1;
    QTimer::singleShot(20000, [] { QCoreApplication::exit(2); });
    return app.exec();
  }
  if ((args.size() == 3 || args.size() == 4) && args[0] == QLatin1String("call")) {
    QVariantList callArgs;
    if (args.size() == 4) {
      auto parsed = JXPropertyList::fromData(args[3].toUtf8());
      if (!parsed || parsed->typeId() != QMetaType::QVariantList) return 64;
      callArgs = parsed->toList();
    }
    auto proxy = JXDistributedObjectClient::connect(args[1]);
    std::optional<QVariant> answer;
    QString error;
    if (proxy) answer = proxy->call(args[2], callArgs, 10000, &error);
    if (!answer) {
      std::printf("FAILED\n%s\n", error.toUtf8().constData());
      return 3;
    }
    QVariantList out;
    if (answer->isValid()) out.append(*answer);
    std::printf("OK\n%s", JXPropertyList::toXml(out).constData());
    std::fflush(stdout);
    return 0;
  }
  std::fprintf(stderr, "usage: post|observe|serve|serve-skin|ask|call ...\n");
  return 64;
}
