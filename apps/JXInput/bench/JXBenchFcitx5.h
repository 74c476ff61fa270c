// fcitx5 for the key round-trip programs: its private configuration (only
// the D-Bus frontend, the keyboard and the jxinput addon of the build tree,
// the addon talking to the JXInput of a given connection name), and a D-Bus
// client of it as an application's input-method module is. Needs
// JX_FCITX5_PROGRAM and JX_FCITX5_ADDON_DIR (fcitx5's own addons).
#pragma once

#include <dbus/dbus.h>

#include <fstream>
#include <string>
#include <vector>

#include "apps/JXInput/bench/JXBenchCommon.h"

namespace jxbench {

// Writes fcitx5's profile under `configHome` (which must exist) and sets
// the environment fcitx5 and its jxinput addon read. Call before starting
// fcitx5.
inline bool prepareFcitx5(const std::string& configHome, const std::string& connectionName) {
  const std::string folder = configHome + "/fcitx5";
  ::mkdir(folder.c_str(), 0700);
  std::ofstream profile(folder + "/profile");
  profile << "[Groups/0]\nName=Default\nDefault Layout=us\n"
             "DefaultIM=jxinput\n\n[Groups/0/Items/0]\nName=keyboard-us\n"
             "Layout=\n\n[Groups/0/Items/1]\nName=jxinput\nLayout=\n\n"
             "[GroupOrder]\n0=Default\n";
  ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
  ::setenv("JX_IMK_CONNECTION", connectionName.c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (buildDir() + "/share:/usr/share").c_str(), 1);
  ::setenv("FCITX_ADDON_DIRS", (buildDir() + "/lib/fcitx5:" JX_FCITX5_ADDON_DIR).c_str(), 1);
  return static_cast<bool>(profile.flush());
}

inline std::vector<std::string> fcitx5Command() {
  return {JX_FCITX5_PROGRAM, "--disable=all", "--enable=dbus,dbusfrontend,keyboard,jxinput"};
}

// One input context of fcitx5's D-Bus frontend, on a private session-bus
// connection of its own; counts the texts committed to it.
class Fcitx5Context {
 public:
  Fcitx5Context() = default;
  ~Fcitx5Context() {
    if (m_bus != nullptr) {
      dbus_connection_close(m_bus);
      dbus_connection_unref(m_bus);
    }
  }
  Fcitx5Context(const Fcitx5Context&) = delete;
  Fcitx5Context& operator=(const Fcitx5Context&) = delete;

  // Waits (10 s at most) for fcitx5 on the bus, makes the input context,
  // focuses it and activates the input method. "" or what failed.
  std::string open(const char* programName) {
    DBusError error;
    dbus_error_init(&error);
    m_bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (m_bus == nullptr) return "cannot reach the session bus";
    dbus_connection_set_exit_on_disconnect(m_bus, FALSE);
    dbus_connection_add_filter(m_bus, countCommits, &m_commits, nullptr);
    for (int i = 0; i < 400 && !dbus_bus_name_has_owner(m_bus, "org.fcitx.Fcitx5", nullptr); ++i) ::usleep(25000);
    if (!dbus_bus_name_has_owner(m_bus, "org.fcitx.Fcitx5", nullptr)) return "fcitx5 did not come on the bus";

    DBusMessage* m =
        method("/org/freedesktop/portal/inputmethod", "org.fcitx.Fcitx.InputMethod1", "CreateInputContext");
    {
      DBusMessageIter args, array, pair;
      dbus_message_iter_init_append(m, &args);
      dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "(ss)", &array);
      dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &pair);
      const char* key = "program";
      dbus_message_iter_append_basic(&pair, DBUS_TYPE_STRING, &key);
      dbus_message_iter_append_basic(&pair, DBUS_TYPE_STRING, &programName);
      dbus_message_iter_close_container(&array, &pair);
      dbus_message_iter_close_container(&args, &array);
    }
    DBusMessage* reply = call(m);
    if (reply == nullptr) return "fcitx5 made no input context";
    DBusMessageIter it;
    dbus_message_iter_init(reply, &it);
    const char* path = nullptr;
    if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_OBJECT_PATH) dbus_message_iter_get_basic(&it, &path);
    if (path != nullptr) m_context = path;
    dbus_message_unref(reply);
    if (m_context.empty()) return "fcitx5 made no input context";

    m = method(m_context.c_str(), kContext, "SetCapability");
    const dbus_uint64_t caps = (1u << 1) | (1u << 4);  // Preedit, FormattedPreedit
    dbus_message_append_args(m, DBUS_TYPE_UINT64, &caps, DBUS_TYPE_INVALID);
    callAndDrop(m);
    focusIn();
    callAndDrop(method("/controller", "org.fcitx.Fcitx.Controller1", "Activate"));
    return {};
  }

  void focusIn() { callAndDrop(method(m_context.c_str(), kContext, "FocusIn")); }
  void focusOut() { callAndDrop(method(m_context.c_str(), kContext, "FocusOut")); }

  // One key event (keysym, X key code); its round trip in milliseconds,
  // negative when unanswered. `handled` learns fcitx5's answer.
  double key(unsigned sym, unsigned code, bool release, bool* handled = nullptr) {
    DBusMessage* k = method(m_context.c_str(), kContext, "ProcessKeyEvent");
    const dbus_uint32_t state = 0, time = 0;
    const dbus_bool_t up = release ? TRUE : FALSE;
    dbus_message_append_args(k, DBUS_TYPE_UINT32, &sym, DBUS_TYPE_UINT32, &code, DBUS_TYPE_UINT32, &state,
                             DBUS_TYPE_BOOLEAN, &up, DBUS_TYPE_UINT32, &time, DBUS_TYPE_INVALID);
    const auto t0 = Clock::now();
    DBusMessage* answer = call(k);
    const double ms = msSince(t0);
    if (answer == nullptr) return -1.0;
    dbus_bool_t yes = FALSE;
    if (handled != nullptr)
      *handled = dbus_message_get_args(answer, nullptr, DBUS_TYPE_BOOLEAN, &yes, DBUS_TYPE_INVALID) && yes;
    dbus_message_unref(answer);
    return ms;
  }
  // A typed character: a letter or space, its X key code evdev + 8.
  double key(char c, bool release, bool* handled = nullptr) {
    return key(static_cast<unsigned char>(c), evdevOf(c) + 8, release, handled);
  }

  // Asks fcitx5 to end.
  void exitFcitx5() { callAndDrop(method("/controller", "org.fcitx.Fcitx.Controller1", "Exit")); }

  // CommitString signals: the keys reached JXInput and came back as text.
  int commits() const { return m_commits; }
  void resetCommits() { m_commits = 0; }

 private:
  static constexpr const char* kContext = "org.fcitx.Fcitx.InputContext1";

  static DBusHandlerResult countCommits(DBusConnection*, DBusMessage* m, void* commits) {
    if (dbus_message_is_signal(m, "org.fcitx.Fcitx.InputContext1", "CommitString")) ++*static_cast<int*>(commits);
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }

  // A call to fcitx5, never to one the bus would start in its place.
  static DBusMessage* method(const char* path, const char* interface, const char* name) {
    DBusMessage* m = dbus_message_new_method_call("org.fcitx.Fcitx5", path, interface, name);
    dbus_message_set_auto_start(m, FALSE);
    return m;
  }

  DBusMessage* call(DBusMessage* m, int timeoutMs = 60000) {
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_bus, m, timeoutMs, &error);
    dbus_message_unref(m);
    dbus_error_free(&error);
    // Drops the signals (commits, preedits) that came with the answer.
    while (dbus_connection_dispatch(m_bus) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    return reply;
  }
  void callAndDrop(DBusMessage* m) {
    if (DBusMessage* r = call(m)) dbus_message_unref(r);
  }

  DBusConnection* m_bus = nullptr;
  std::string m_context;
  int m_commits = 0;
};

}  // namespace jxbench
