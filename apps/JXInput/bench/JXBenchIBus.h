// The key round-trip programs' Qt loop between keys and a private
// ibus-daemon whose only engine is JXInput (private folders and address,
// in-memory configuration, JXInput's program serving a connection name of
// its own). The daemon
// starts `JXInput --ibus <name>` on first use; that JXInput also serves the
// input-method door and the notification server of that name on the
// session bus. The component is that of jxbench::buildDir().
#pragma once

#include <ibus.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "apps/JXInput/bench/JXBenchCommon.h"

namespace jxbench {

// Runs the Qt loop (and with it GLib's) for `ms` milliseconds, at least once.
inline void pump(int ms) {
  const auto t0 = Clock::now();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  } while (msSince(t0) < ms);
}

// A private ibus-daemon with JXInput as its one engine. Construct it before
// the QCoreApplication (it sets the environment the application and JXInput
// read), then call connect() once the application exists.
class PrivateIBus {
 public:
  // `name` is the connection name JXInput serves.
  PrivateIBus(const char* program, const std::string& name) : m_program(program), m_name(name) {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
      fail(m_program, "no session bus: run it under dbus-run-session");
    // Private folders, so that neither the user's data nor their IBus is touched.
    m_home.emplace();
    if (!m_home->isValid()) fail(m_program, "no temporary folder");
    const std::string dir = m_home->path().toStdString();
    for (const char* var :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
      const std::string sub = dir + "/" + var;
      ::mkdir(sub.c_str(), 0700);
      ::setenv(var, sub.c_str(), 1);
    }
    const std::string components = dir + "/components";
    ::mkdir(components.c_str(), 0700);
    {
      QFile in(QString::fromStdString(buildDir() + "/share/ibus/component/jxinput.xml"));
      QFile out(QString::fromStdString(components + "/jxinput.xml"));
      if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        fail(m_program, "cannot copy JXInput's component");
      QByteArray xml = in.readAll();
      xml.replace("--ibus</exec>", QByteArray("--ibus ") + m_name.c_str() + "</exec>");
      out.write(xml);
    }
    QFile::copy(QStringLiteral("/usr/share/ibus/component/memconf.xml"),
                QString::fromStdString(components + "/memconf.xml"));
    const std::string address = "unix:path=" + dir + "/ibus.sock";
    ::setenv("IBUS_COMPONENT_PATH", components.c_str(), 1);
    ::setenv("IBUS_ADDRESS", address.c_str(), 1);
    ::setenv("IBUS_ADDRESS_FILE", (dir + "/ibus-address").c_str(), 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    // JX_IBUS_BENCH_X11=1 keeps DISPLAY: JXInput then shows the candidates
    // in its own window at the caret, as in an X11 session.
    if (qEnvironmentVariableIntValue("JX_IBUS_BENCH_X11") != 1) ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");

    m_daemon = ::fork();
    if (m_daemon == 0) {
      const std::string log = dir + "/daemon.log";
      if (std::freopen(log.c_str(), "w", stdout) == nullptr || std::freopen(log.c_str(), "a", stderr) == nullptr)
        std::_Exit(127);
      const std::string arg = "--address=" + address;
      ::execlp("ibus-daemon", "ibus-daemon", arg.c_str(), "--cache=none", "--panel=disable",
               "--emoji-extension=disable", "--config=default", "--desktop=none", "--verbose",
               static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    if (m_daemon < 0) fail(m_program, "cannot start ibus-daemon");
  }

  ~PrivateIBus() {
    if (m_context != nullptr) g_object_unref(m_context);
    if (m_bus != nullptr) g_object_unref(m_bus);
    if (m_daemon > 0) {
      ::kill(m_daemon, SIGTERM);
      ::waitpid(m_daemon, nullptr, 0);
    }
    // The engine ends once its daemon has gone, and may still write its
    // user data as it does: the folders go after it (5 s at most).
    for (int i = 0; i < 100 && m_engine > 0 && running(m_engine); ++i) ::usleep(50000);
  }

  // The engine's process, when the caller knows it (it is no child of this
  // one): the destructor waits for it to end.
  void setEnginePid(pid_t pid) { m_engine = pid; }

  PrivateIBus(const PrivateIBus&) = delete;
  PrivateIBus& operator=(const PrivateIBus&) = delete;

  // Connects a libibus client as GTK 3's module does, makes JXInput the
  // engine of its input context (the daemon starts JXInput then) and
  // focuses it. Fails the program when JXInput does not come.
  IBusInputContext* connect() {
    ibus_init();
    m_bus = ibus_bus_new();
    for (int i = 0; i < 400 && !ibus_bus_is_connected(m_bus); ++i) pump(25);
    if (!ibus_bus_is_connected(m_bus)) fail(m_program, "ibus-daemon did not start");
    m_context = ibus_bus_create_input_context(m_bus, "gtk3-im:jx-ibus-bench");
    // GTK 3's module: the lookup table goes to the panel (none here).
    ibus_input_context_set_capabilities(
        m_context, IBUS_CAP_PREEDIT_TEXT | IBUS_CAP_FOCUS | IBUS_CAP_SURROUNDING_TEXT | IBUS_CAP_SYNC_PROCESS_KEY);
    ibus_input_context_focus_in(m_context);
    ibus_input_context_set_engine(m_context, "jxinput");
    bool ready = false;
    for (int i = 0; i < 600 && !ready; ++i) {
      pump(25);
      IBusEngineDesc* desc = ibus_input_context_get_engine(m_context);
      ready = desc != nullptr && std::strcmp(ibus_engine_desc_get_name(desc), "jxinput") == 0;
    }
    if (!ready) fail(m_program, "JXInput did not become the context's engine");
    ibus_input_context_focus_out(m_context);
    ibus_input_context_focus_in(m_context);
    pump(200);
    return m_context;
  }

 private:
  static bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
  }

  const char* m_program;
  std::string m_name;
  std::optional<QTemporaryDir> m_home;
  pid_t m_daemon = -1;
  pid_t m_engine = -1;
  IBusBus* m_bus = nullptr;
  IBusInputContext* m_context = nullptr;
};

}  // namespace jxbench
