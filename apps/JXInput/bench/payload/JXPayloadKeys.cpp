// How long keys wait while another program sends JXInput (or the bus) a
// hostile payload. One JXInput, started by a private ibus-daemon as in
// jx_ibus_roundtrip, is typed into without pause (pinyin lines, each
// committed with space) through each path a client has:
//   IBus    a libibus client through the private ibus-daemon (the press is
//           timed; its release is sent and waited for too);
//   door    the terminal client's calls to the input-method door on the
//           session bus (Open, Activate, HandleEvent);
//   direct  the same calls over a direct connection to JXInput, at the
//           address its door answers to PeerAddress; skipped, and said so,
//           when the door offers none;
//   Fcitx 5 a D-Bus client of fcitx5, whose jxinput addon asks the door
//           (when fcitx5 is there; the press is timed).
// While a path types, a thread with a bus connection of its own sends one
// payload after the other for the time given (each once the one before has
// been taken); the keys go on until the last has been taken:
//   none          nothing (the baseline);
//   40 MB call    Invoke on JXInput's notification server whose arguments
//                 are a property list of six million <true/>;
//   40 MB notice  the same bytes as the user info of a broadcast notice
//                 (followed by a small call to JXInput's notification
//                 server, so that the next is sent once JXInput has had it);
//   long title    a notice asking JXInput to show an alert whose title is
//                 five million CJK characters (15 MB of UTF-8), paced alike;
//   40 MB elsewhere  the 40 MB call to a bus name nobody holds: only the
//                 bus daemon reads it;
//   28 MB key bus HandleEvent on the input-method door, on a session of
//                 its own, whose client-state map holds 1,000,000 entries
//                 (28 MB), sent on the session bus;
//   28 MB key p2p the same call on a direct connection of its own to
//                 JXInput (skipped when the door offers none).
// Prints per payload and path the keys answered, the median, 99th
// percentile and longest wait, the keys that waited more than 100 ms, the
// payloads sent and the longest one took to be taken, and JXInput's peak
// resident memory during that run (VmHWM, reset before it); and the keys
// answered but not taken (Fcitx 5's addon lets a key through when JXInput
// is late). Run it under dbus-run-session:
//   dbus-run-session -- build/bench/jx_payload_keys [seconds per run, default 2] [payloads]
// where `payloads`, when given, runs only the payloads whose name starts
// with it (for instance "28 MB").
#include <dbus/dbus.h>

#include "apps/JXInput/bench/JXBenchCommon.h"
#include "apps/JXInput/bench/JXBenchIBus.h"
#ifdef JX_FCITX5_PROGRAM
#include "apps/JXInput/bench/JXBenchFcitx5.h"
#endif
#include "platform/JXDistributedObjectServer.h"
#include "platform/imk/IMKClientSession.h"
#include "platform/imk/IMKServer.h"
#include "platform/imk/terminal/IMKTerminalKeys.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "apps/JXInput/bench/JXBenchPinyinLines.h"

namespace {

constexpr char kProgram[] = "jx_payload_keys";

[[noreturn]] void fail(const std::string& why) { jxbench::fail(kProgram, why); }

using jxbench::Clock;
using jxbench::msSince;

// ---------------------------------------------------------------------------
// The payloads

enum class Payload { None, CallToServer, Notice, LongTitle, CallToNobody, KeyOnBus, KeyDirect };

struct Scenario {
  Payload payload;
  const char* label;
};

constexpr Scenario kScenarios[] = {
    {Payload::None, "none"},
    {Payload::CallToServer, "40 MB call"},
    {Payload::Notice, "40 MB notice"},
    {Payload::LongTitle, "long title"},
    {Payload::CallToNobody, "40 MB elsewhere"},
    {Payload::KeyOnBus, "28 MB key bus"},
    {Payload::KeyDirect, "28 MB key p2p"},
};

// Where the door's payloads go: JXInput's door on the bus and the address
// of its direct connections ("" when it offers none).
struct DoorTarget {
  std::string service;
  std::string address;
};

// Appends an a{sv} entry whose value is a uint32.
void appendEntry(DBusMessageIter* map, const char* key, dbus_uint32_t value) {
  DBusMessageIter entry, variant;
  dbus_message_iter_open_container(map, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "u", &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &value);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(map, &entry);
}

// HandleEvent(session, a key event, a client state of 1,000,000 entries):
// 28 MB.
DBusMessage* hugeKey(dbus_uint32_t session) {
  const std::string path = IMKServer::objectPath().toStdString(), iface = IMKServer::interfaceName().toStdString();
  DBusMessage* m = dbus_message_new_method_call(nullptr, path.c_str(), iface.c_str(), "HandleEvent");
  DBusMessageIter args, map;
  dbus_message_iter_init_append(m, &args);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &session);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &map);
  appendEntry(&map, "type", 10);
  appendEntry(&map, "keyCode", 0);
  dbus_message_iter_close_container(&args, &map);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &map);
  char key[32];
  for (int i = 0; i < 1'000'000; ++i) {
    // Entries of 24 and 32 bytes in turn: 28 MB in all.
    std::snprintf(key, sizeof key, i % 2 == 0 ? "cs%010d" : "clientState%07d", i);
    appendEntry(&map, key, static_cast<dbus_uint32_t>(i));
  }
  dbus_message_iter_close_container(&args, &map);
  return m;
}

constexpr char kPlistHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">";

// A property-list array of six million <true/>: 42 MB.
std::string manyTrues() {
  std::string xml = kPlistHead;
  xml += "<array>";
  constexpr std::size_t kValues = 6'000'000;
  xml.reserve(xml.size() + kValues * 7 + 32);
  for (std::size_t i = 0; i < kValues; ++i) xml += "<true/>";
  xml += "</array></plist>\n";
  return xml;
}

// The user info of a notice asking for an alert (type 2) whose title is
// five million characters.
std::string longTitle() {
  std::string xml = kPlistHead;
  xml +=
      "<dict><key>kZVUserNotificationCenterType</key><integer>2</integer>"
      "<key>kZVNotifySubTitle</key><string>s</string><key>kZVNotifyTitle</key><string>";
  constexpr std::size_t kCharacters = 5'000'000;
  const char kLong[] = "\xe9\x95\xbf";  // U+957F
  xml.reserve(xml.size() + kCharacters * 3 + 32);
  for (std::size_t i = 0; i < kCharacters; ++i) xml += kLong;
  xml += "</string></dict></plist>\n";
  return xml;
}

// Sends one payload after the other on a bus connection of its own, on a
// thread of its own, until stopped. libdbus, so that nothing of it goes
// through the Qt loop the keys are waited for in.
class Flood {
 public:
  Flood(Payload payload, const std::string& notifyBusName, const DoorTarget& door)
      : m_payload(payload),
        m_notifyBusName(notifyBusName),
        m_door(door),
        m_nobody("com.zevra.inputmethod.jx.server.Nobody_") {
    m_nobody += std::to_string(::getpid());
    if (payload == Payload::LongTitle)
      m_bytes = longTitle();
    else if (payload == Payload::CallToServer || payload == Payload::Notice || payload == Payload::CallToNobody)
      m_bytes = manyTrues();
  }

  ~Flood() {
    stop();
    if (m_hugeKey != nullptr) dbus_message_unref(m_hugeKey);
  }

  void start() {
    if (m_payload == Payload::None) {
      m_finished = true;
      return;
    }
    DBusError error;
    dbus_error_init(&error);
    if (m_payload == Payload::KeyDirect)
      m_bus = dbus_connection_open_private(m_door.address.c_str(), &error);
    else
      m_bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (m_bus == nullptr) fail(std::string("no connection for the payloads: ") + error.message);
    dbus_connection_set_exit_on_disconnect(m_bus, FALSE);
    if (m_payload == Payload::KeyOnBus || m_payload == Payload::KeyDirect) {
      // A session of the flood's own, so that the call is one a client
      // could make.
      DBusMessage* open = dbus_message_new_method_call(
          m_payload == Payload::KeyOnBus ? m_door.service.c_str() : nullptr,
          IMKServer::objectPath().toUtf8().constData(), IMKServer::interfaceName().toUtf8().constData(), "Open");
      DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_bus, open, kTimeoutMs, &error);
      dbus_message_unref(open);
      dbus_uint32_t session = 0;
      if (reply == nullptr || !dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &session, DBUS_TYPE_INVALID))
        fail(std::string("the door opened no session for the payloads: ") +
             (dbus_error_is_set(&error) ? error.message : "no session in the answer"));
      dbus_message_unref(reply);
      m_hugeKey = hugeKey(session);
      if (m_payload == Payload::KeyOnBus) dbus_message_set_destination(m_hugeKey, m_door.service.c_str());
      m_hugeKeyBytes = messageBytes(m_hugeKey);
    }
    m_thread = std::thread([this] { run(); });
  }

  // Asks the thread to stop once the payload in flight has been taken.
  void requestStop() { m_stop = true; }
  bool finished() const { return m_finished; }

  // Stops after the payload in flight; returns the payloads sent whole.
  long stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_bus != nullptr) {
      dbus_connection_close(m_bus);
      dbus_connection_unref(m_bus);
      m_bus = nullptr;
    }
    return m_sent;
  }

  const std::string& failure() const { return m_failure; }
  // The size of the HandleEvent payload on the wire (0 for the others).
  long hugeKeyBytes() const { return m_hugeKeyBytes; }
  // The longest a payload took to be taken (sent and answered), in ms.
  double longestMs() const { return m_longestMs; }

 private:
  static constexpr int kTimeoutMs = 60000;

  DBusMessage* invoke(const std::string& destination, const char* selector, const std::string& bytes) const {
    DBusMessage* m =
        dbus_message_new_method_call(destination.c_str(), JXDistributedObjectServer::objectPath().toUtf8().constData(),
                                     JXDistributedObjectServer::interfaceName().toUtf8().constData(), "Invoke");
    dbus_message_set_auto_start(m, FALSE);
    const char* data = bytes.data();
    dbus_message_append_args(m, DBUS_TYPE_STRING, &selector, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE, &data,
                             static_cast<int>(bytes.size()), DBUS_TYPE_INVALID);
    return m;
  }

  DBusMessage* notice() const {
    DBusMessage* m = dbus_message_new_signal("/com/zevra/inputmethod/jx/Notifications",
                                             "com.zevra.inputmethod.jx.Notifications", "Posted");
    const char* name = "kZevraNotifyToZVNotification";
    const char* object = "";
    const char* data = m_bytes.data();
    dbus_message_append_args(m, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &object, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE,
                             &data, static_cast<int>(m_bytes.size()), DBUS_TYPE_INVALID);
    return m;
  }

  static long messageBytes(DBusMessage* m) {
    char* wire = nullptr;
    int length = 0;
    if (!dbus_message_marshal(m, &wire, &length)) return 0;
    dbus_free(wire);
    return length;
  }

  // Sends `m` and waits for its answer (an error answer counts: the
  // payload was taken). False when the bus itself failed.
  bool roundTrip(DBusMessage* m) {
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_bus, m, kTimeoutMs, &error);
    dbus_message_unref(m);
    const bool answered =
        reply != nullptr || (dbus_error_is_set(&error) && std::string(error.name) != DBUS_ERROR_NO_REPLY &&
                             std::string(error.name) != DBUS_ERROR_DISCONNECTED);
    if (!answered && m_failure.empty()) m_failure = error.message != nullptr ? error.message : "no answer";
    if (reply != nullptr) dbus_message_unref(reply);
    dbus_error_free(&error);
    return answered;
  }

  void run() {
    // Any selector the server knows: the arguments are checked only then.
    const char* selector = "receiveCloudResult:withRequestHash:fromCache:";
    while (!m_stop) {
      bool ok = false;
      const auto t0 = Clock::now();
      switch (m_payload) {
        case Payload::CallToServer:
          ok = roundTrip(invoke(m_notifyBusName, selector, m_bytes));
          break;
        case Payload::CallToNobody:
          ok = roundTrip(invoke(m_nobody, selector, m_bytes));
          break;
        case Payload::Notice:
        case Payload::LongTitle: {
          // JXInput takes signals and calls in the order sent: once it has
          // answered the small call, it has had the notice.
          DBusMessage* m = notice();
          ok = dbus_connection_send(m_bus, m, nullptr) != 0;
          dbus_message_unref(m);
          ok = ok && roundTrip(invoke(m_notifyBusName, "jxPayloadKeysPing", std::string()));
          break;
        }
        case Payload::KeyOnBus:
        case Payload::KeyDirect:
          ok = roundTrip(dbus_message_copy(m_hugeKey));
          break;
        case Payload::None:
          break;
      }
      if (!ok) break;
      m_longestMs = std::max(m_longestMs, msSince(t0));
      ++m_sent;
    }
    m_finished = true;
  }

  Payload m_payload;
  std::string m_notifyBusName;
  DoorTarget m_door;
  std::string m_nobody;
  DBusMessage* m_hugeKey = nullptr;
  long m_hugeKeyBytes = 0;
  std::string m_bytes;
  DBusConnection* m_bus = nullptr;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_finished{false};
  std::atomic<long> m_sent{0};
  std::string m_failure;
  double m_longestMs = 0;
};

// ---------------------------------------------------------------------------
// The paths a key takes

// The answer to one key: how long it took (negative when none came) and
// whether the input method took the key (an untaken letter reaches the
// application as it is).
struct KeyAnswer {
  double ms = -1;
  bool taken = false;
};

class KeyPath {
 public:
  virtual ~KeyPath() = default;
  virtual const char* label() const = 0;
  virtual void begin() = 0;
  // Sends one key (a letter or space) and waits for its answer.
  virtual KeyAnswer type(char c) = 0;
  // Drops the composition in progress (untimed) and leaves the client.
  virtual void end() = 0;
};

class IBusPath : public KeyPath {
 public:
  explicit IBusPath(IBusInputContext* context) : m_context(context) {}
  const char* label() const override { return "IBus"; }
  void begin() override {
    ibus_input_context_focus_in(m_context);
    jxbench::pump(20);
  }
  KeyAnswer type(char c) override {
    const auto t0 = Clock::now();
    const bool consumed =
        ibus_input_context_process_key_event(m_context, static_cast<guint>(c), jxbench::evdevOf(c), 0);
    const double ms = msSince(t0);
    ibus_input_context_process_key_event(m_context, static_cast<guint>(c), jxbench::evdevOf(c), IBUS_RELEASE_MASK);
    // The preedit and the lookup table that came with the answer.
    QCoreApplication::processEvents();
    return {ms, consumed};
  }
  void end() override {
    ibus_input_context_process_key_event(m_context, IBUS_KEY_Escape, 1, 0);
    ibus_input_context_process_key_event(m_context, IBUS_KEY_Escape, 1, IBUS_RELEASE_MASK);
    ibus_input_context_focus_out(m_context);
    jxbench::pump(20);
  }

 private:
  IBusInputContext* m_context;
};

#ifdef JX_FCITX5_PROGRAM
class FcitxPath : public KeyPath {
 public:
  explicit FcitxPath(jxbench::Fcitx5Context& context) : m_context(context) {}
  const char* label() const override { return "Fcitx 5"; }
  void begin() override { m_context.focusIn(); }
  KeyAnswer type(char c) override {
    bool handled = false;
    const double ms = m_context.key(c, false, &handled);
    m_context.key(c, true);
    return {ms, handled};
  }
  void end() override {
    m_context.key(0xff1b, 9, false);  // Escape
    m_context.key(0xff1b, 9, true);
    m_context.focusOut();
  }

 private:
  jxbench::Fcitx5Context& m_context;
};
#endif

// The actions JXInput sends a door client are not looked at: only the
// answers to its calls are timed.
class IgnoringSink : public IMKClientSink {
 public:
  void setMarkedText(const QString&, IMKRange, IMKRange) override {}
  void insertText(const QString&, IMKRange) override {}
  void showCandidates(const QStringList&, int) override {}
  void showEnHelperWords(const QStringList&, int) override {}
  void keyPosted(const IMKKeyEvent&) override {}
};

// The terminal client's calls, on the session bus or on a direct connection.
class DoorPath : public KeyPath {
 public:
  DoorPath(const char* label, const QString& connectionName, QDBusConnection bus)
      : m_label(label), m_session(connectionName, m_sink, std::move(bus)) {}

  bool open() {
    bool done = false, ok = false;
    m_session.open([&](bool r) {
      ok = r;
      done = true;
    });
    return wait(done, kWaitMs) && ok;
  }
  const char* label() const override { return m_label; }
  void begin() override {
    m_session.activate();
    sync();
  }
  KeyAnswer type(char c) override {
    QByteArray pending(1, c);
    const QList<IMKTerminalKey> keys = IMKTerminalKeys::decode(pending);
    if (keys.size() != 1 || keys[0].kind != IMKTerminalKey::Event) fail(std::string("no key for ") + c);
    bool done = false, handled = false;
    const auto t0 = Clock::now();
    m_session.handleEvent(keys[0].event, [&](bool h) {
      handled = h;
      done = true;
    });
    if (!wait(done, kWaitMs)) return {};
    return {msSince(t0), handled};
  }
  void end() override {
    QByteArray escape("\x1b");
    for (const IMKTerminalKey& key : IMKTerminalKeys::flush(escape)) {
      bool done = false;
      m_session.handleEvent(key.event, [&](bool) { done = true; });
      wait(done, kWaitMs);
    }
    m_session.deactivate();
    sync();
  }

 private:
  // Longer than the bus's own timeout of a call (25 s): each callback has
  // run, with or without an answer, before the flag it sets goes.
  static constexpr int kWaitMs = 60000;

  static bool wait(const bool& flag, int ms) {
    QDeadlineTimer deadline(ms);
    while (!flag && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return flag;
  }
  // The menu is answered after every call before it.
  void sync() {
    bool done = false;
    m_session.menu([&](const QList<IMKMenuItem>&) { done = true; });
    wait(done, kWaitMs);
  }

  const char* m_label;
  IgnoringSink m_sink;
  IMKClientSession m_session;
};

// ---------------------------------------------------------------------------
// Measuring

struct Run {
  const char* scenario;
  const char* path;
  std::vector<double> waits;
  int unanswered = 0;
  int untaken = 0;  // answered, but the input method did not take the key
  long payloads = 0;
  double payloadMs = 0;
  long peakKiB = -1;
  std::string failure;
  long payloadBytes = 0;  // the HandleEvent payload's size, when it is one
};

long statusKiB(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  return -1;
}

// Sets the process's peak resident size back to its current size.
bool resetPeak(pid_t pid) {
  std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
  clear << "5\n";
  clear.flush();
  return static_cast<bool>(clear);
}

Run measure(const Scenario& scenario, KeyPath& path, const std::string& notifyBusName, const DoorTarget& door,
            pid_t jxinput, double seconds, bool* peakReset) {
  Run run{scenario.label, path.label(), {}, 0, 0, 0, 0, -1, {}, 0};
  Flood flood(scenario.payload, notifyBusName, door);
  path.begin();
  *peakReset = resetPeak(jxinput) && *peakReset;
  flood.start();
  const auto t0 = Clock::now();
  std::size_t line = 0, at = 0;
  // Payloads go out for `seconds`; the keys go on until the last of them
  // has been taken, so that each payload's whole passage is typed through.
  for (bool stopping = false; !(stopping && flood.finished());) {
    if (!stopping && msSince(t0) >= seconds * 1000) {
      flood.requestStop();
      stopping = true;
    }
    const std::string text = std::string(jxbench::kPinyinLines[line]) + " ";
    const KeyAnswer answer = path.type(text[at]);
    if (answer.ms < 0) {
      ++run.unanswered;
    } else {
      run.waits.push_back(answer.ms);
      if (!answer.taken) ++run.untaken;
    }
    if (++at == text.size()) {
      at = 0;
      line = (line + 1) % std::size(jxbench::kPinyinLines);
    }
  }
  run.payloads = flood.stop();
  run.failure = flood.failure();
  run.payloadMs = flood.longestMs();
  run.payloadBytes = flood.hugeKeyBytes();
  path.end();
  run.peakKiB = statusKiB(jxinput, "VmHWM");
  return run;
}

void print(const Run& run) {
  std::vector<double> ms = run.waits;
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) {
    return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))];
  };
  const auto slow = std::count_if(ms.begin(), ms.end(), [](double m) { return m > 100; });
  std::printf("%-16s %-7s %6zu %9.3f %9.3f %10.3f %7ld %9ld %9.0f %9.1f", run.scenario, run.path, ms.size(), at(0.5),
              at(0.99), ms.empty() ? 0.0 : ms.back(), static_cast<long>(slow), run.payloads, run.payloadMs,
              run.peakKiB / 1024.0);
  if (run.unanswered > 0) std::printf("  (%d keys not answered)", run.unanswered);
  if (run.untaken > 0) std::printf("  (%d keys not taken: they reach the application as typed)", run.untaken);
  if (!run.failure.empty()) std::printf("  (payloads stopped: %s)", run.failure.c_str());
  if (run.payloadBytes > 0) std::printf("  (each payload %.1f MB)", run.payloadBytes / 1e6);
  std::printf("\n");
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::clamp(std::atof(argv[1]), 0.2, 60.0) : 2.0;
  const std::string only = argc > 2 ? argv[2] : "";
  dbus_threads_init_default();
  const std::string name = "JXInput_payload_bench_" + std::to_string(::getpid());
  jxbench::PrivateIBus ibus(kProgram, name);
#ifdef JX_FCITX5_PROGRAM
  const std::string scratch = std::getenv("XDG_CACHE_HOME");
  if (!jxbench::prepareFcitx5(std::getenv("XDG_CONFIG_HOME"), name)) fail("cannot write fcitx5's profile");
#endif
  QCoreApplication app(argc, argv);
  const std::string loadBefore = loadAverage();
  IBusInputContext* context = ibus.connect();
  ibus_input_context_focus_out(context);

  const QString connectionName = QString::fromStdString(name);
  QDBusConnection session = QDBusConnection::sessionBus();
  const pid_t jxinput = static_cast<pid_t>(session.interface()->servicePid(IMKServer::serviceName(connectionName)));
  if (jxinput <= 0) fail("JXInput does not serve " + name + " on the session bus");
  ibus.setEnginePid(jxinput);
  const std::string notifyBusName =
      JXDistributedObjectServer::busName(connectionName + QStringLiteral("_NOTIFY")).toStdString();
  if (!session.interface()->isServiceRegistered(QString::fromStdString(notifyBusName)))
    fail("JXInput does not serve " + notifyBusName);

  std::vector<std::unique_ptr<KeyPath>> paths;
  paths.push_back(std::make_unique<IBusPath>(context));
  auto door = std::make_unique<DoorPath>(
      "door", connectionName, QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("jx-door")));
  if (!door->open()) fail("the door did not open a session");
  paths.push_back(std::move(door));

  // The direct connection, when the door offers one.
  std::string directNote;
  const QDBusMessage asked =
      session.call(QDBusMessage::createMethodCall(IMKServer::serviceName(connectionName), IMKServer::objectPath(),
                                                  IMKServer::interfaceName(), QStringLiteral("PeerAddress")),
                   QDBus::Block, 10000);
  const QString address = asked.type() == QDBusMessage::ReplyMessage && !asked.arguments().isEmpty()
                              ? asked.arguments()[0].toString()
                              : QString();
  if (asked.type() != QDBusMessage::ReplyMessage) {
    directNote = "direct: not offered (PeerAddress: " + asked.errorName().toStdString() + ", " +
                 asked.errorMessage().toStdString() + ")";
  } else if (address.isEmpty()) {
    directNote = "direct: not offered (PeerAddress answered \"\")";
  } else {
    QDBusConnection peer = QDBusConnection::connectToPeer(address, QStringLiteral("jx-direct"));
    auto direct = std::make_unique<DoorPath>("direct", connectionName, peer);
    if (!peer.isConnected())
      directNote =
          "direct: " + address.toStdString() + " not reachable (" + peer.lastError().message().toStdString() + ")";
    else if (!direct->open())
      directNote = "direct: " + address.toStdString() + " opened no session";
    else
      paths.push_back(std::move(direct));
  }

  std::string fcitxNote;
#ifdef JX_FCITX5_PROGRAM
  // fcitx5's addon asks the JXInput already running.
  const pid_t fcitx5 = jxbench::startChild(jxbench::fcitx5Command(), scratch + "/fcitx5.log");
  jxbench::Fcitx5Context fcitx;
  if (fcitx5 < 0)
    fcitxNote = "Fcitx 5: fcitx5 did not start";
  else if (const std::string failure = fcitx.open("jx-payload-keys"); !failure.empty())
    fcitxNote = "Fcitx 5: " + failure;
  else
    paths.push_back(std::make_unique<FcitxPath>(fcitx));
#else
  fcitxNote = "Fcitx 5: not built with fcitx5";
#endif

  char exe[4096] = {};
  const std::string link = "/proc/" + std::to_string(jxinput) + "/exe";
  if (::readlink(link.c_str(), exe, sizeof exe - 1) < 0) exe[0] = '\0';
  std::printf(
      "%s (pid %d); payloads sent for %.1f s per run; keys typed without pause (pinyin letters, space commits "
      "each line)\n",
      exe, static_cast<int>(jxinput), seconds);
  if (!directNote.empty()) std::printf("%s\n", directNote.c_str());
  if (!fcitxNote.empty()) std::printf("%s\n", fcitxNote.c_str());
  std::printf("%-16s %-7s %6s %9s %9s %10s %7s %9s %9s %9s\n", "payload", "path", "keys", "median", "p99", "longest",
              "keys", "payloads", "longest", "peak RSS");
  std::printf("%-16s %-7s %6s %9s %9s %10s %7s %9s %9s %9s\n", "", "", "", "ms", "ms", "ms", ">100ms", "sent",
              "payload", "MiB");
  bool peakReset = true;
  const DoorTarget doorTarget{IMKServer::serviceName(connectionName).toStdString(), address.toStdString()};
  for (const Scenario& scenario : kScenarios)
    for (const auto& path : paths) {
      if (scenario.payload == Payload::KeyDirect && doorTarget.address.empty()) continue;
      if (scenario.payload != Payload::None && std::string(scenario.label).rfind(only, 0) != 0) continue;
      print(measure(scenario, *path, notifyBusName, doorTarget, jxinput, seconds, &peakReset));
      std::fflush(stdout);
    }
  if (!peakReset) std::printf("(the peak could not be reset: each figure is JXInput's peak since it started)\n");
  std::printf("load average before: %s, after: %s; %ld processors\n", loadBefore.c_str(), loadAverage().c_str(),
              ::sysconf(_SC_NPROCESSORS_ONLN));
  paths.clear();
#ifdef JX_FCITX5_PROGRAM
  if (fcitx5 > 0) {
    fcitx.exitFcitx5();
    jxbench::reap(fcitx5);
  }
#endif
  return 0;
}
