// The input method started inside the test process and a test client with
// a session on it: the start-up the input method's own tests share. Each
// test process takes a bus name of its own ("JXInput_<tag>_<pid>"), since
// parallel test processes share the session bus. Main thread only; the
// caller makes the Qt application first.
#pragma once

#include "JXInputTestClient.h"
#include "apps/JXInput/JXInputMain.h"
#include "common/ZVStatistician.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace jxtest::detail {
// The input method queues what its statistics write (a client's activation
// and deactivation queue pub.dat and the counters) on a thread of their
// own. A program whose tests start it waits for those writes when its tests
// end: one landing after the test main removed the process's folders would
// make them again and leave them behind.
class StatisticsWrites : public testing::Environment {
 public:
  void TearDown() override { ZVStatistician::waitForBackgroundWrites(); }
};
inline testing::Environment* const kStatisticsWrites = testing::AddGlobalTestEnvironment(new StatisticsWrites);
}  // namespace jxtest::detail

// "JXInput_<tag>_<pid>": the bus name of this process's input method.
inline QString JXInputTestName(const char* tag) {
  return QStringLiteral("JXInput_%1_%2").arg(QLatin1String(tag)).arg(QCoreApplication::applicationPid());
}

struct JXInputSession {
  QString name;
  std::unique_ptr<IMKServer> server;
  std::unique_ptr<JXInputTestClient> client;

  // Starts the input method under JXInputTestName(tag) and opens a client
  // session on it, activated unless `activate` is false. Call it through
  // ASSERT_NO_FATAL_FAILURE: a failed step ends the test.
  void start(const char* tag, bool activate = true) {
    ASSERT_NO_FATAL_FAILURE(startServer(tag));
    client = std::make_unique<JXInputTestClient>(name);
    ASSERT_TRUE(client->open());
    if (activate) {
      ASSERT_TRUE(client->activate());
    }
  }

  // The input method alone, for a test that prepares its client itself.
  void startServer(const char* tag) {
    name = JXInputTestName(tag);
    server = JXInputStartUp(name);
    ASSERT_TRUE(server);
  }
};

// A fixture with the session's name, server and client as its members.
class JXInputSessionTest : public testing::Test, protected JXInputSession {};
