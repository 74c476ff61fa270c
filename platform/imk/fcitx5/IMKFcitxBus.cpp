/*
 * Carries an input-method client's sessions to a server over the D-Bus session bus, and over a
 * private peer connection once the server hands out an address. connect() must come first: it
 * opens the private bus connection and installs the signal filter. Every call built by newCall
 * goes through send, which first tries connectDirect and then picks the peer connection or the
 * bus. Signals from either connection pass through filter to handle, which turns them into Action
 * values for onAction. startServer asks the bus to launch the server without blocking and reports
 * the outcome through onStarted.
 */
#include "IMKFcitxBus.h"

#include "platform/imk/IMKDirectAddress.h"
#include "platform/imk/IMKKeyWait.h"

#include <dbus/dbus.h>

#include <time.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Object path and interface shared by method calls, signals and the match rule; signals on other
// interfaces are left to other filters.
constexpr const char* kPath = "/com/zevra/inputmethod/jx/InputMethod";
constexpr const char* kInterface = "com.zevra.inputmethod.jx.InputMethod";

// Appends one entry of an a{sv} dictionary.
void entry(DBusMessageIter* dict, const char* key, int type, const void* value) {
  // A variant's signature is a one-character type code plus its terminator, built from the D-Bus
  // type constant.
  const char signature[2] = {static_cast<char>(type), '\0'};
  DBusMessageIter e, v;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &e);
  dbus_message_iter_append_basic(&e, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&e, DBUS_TYPE_VARIANT, signature, &v);
  dbus_message_iter_append_basic(&v, type, value);
  dbus_message_iter_close_container(&e, &v);
  dbus_message_iter_close_container(dict, &e);
}

// libdbus reads a string from a pointer to the char pointer, so the pointer is held in a local and
// its address is passed; `value` must outlive the append.
void stringEntry(DBusMessageIter* dict, const char* key, const std::string& value) {
  const char* s = value.c_str();
  entry(dict, key, DBUS_TYPE_STRING, &s);
}

void doubleEntry(DBusMessageIter* dict, const char* key, double value) { entry(dict, key, DBUS_TYPE_DOUBLE, &value); }

void int64Entry(DBusMessageIter* dict, const char* key, std::int64_t value) {
  // Converted to the library's own integer and boolean types so that the pointer given to entry
  // matches the size the type code demands.
  const dbus_int64_t v = value;
  entry(dict, key, DBUS_TYPE_INT64, &v);
}

void boolEntry(DBusMessageIter* dict, const char* key, bool value) {
  const dbus_bool_t v = value ? TRUE : FALSE;
  entry(dict, key, DBUS_TYPE_BOOLEAN, &v);
}

// Sends the client's caret, screen and selection state as an a{sv} dictionary. acceptsInsertion
// and frameworkPanel are always sent as true, whatever the State holds.
void appendState(DBusMessageIter* args, const IMKFcitxBus::State& s) {
  DBusMessageIter dict;
  dbus_message_iter_open_container(args, DBUS_TYPE_ARRAY, "{sv}", &dict);
  stringEntry(&dict, "bundleIdentifier", s.bundleIdentifier);
  doubleEntry(&dict, "caretX", s.caretX);
  doubleEntry(&dict, "caretY", s.caretY);
  doubleEntry(&dict, "caretW", s.caretWidth);
  doubleEntry(&dict, "caretH", s.caretHeight);
  doubleEntry(&dict, "screenHeight", s.screenHeight);
  doubleEntry(&dict, "dpr", s.devicePixelRatio);
  int64Entry(&dict, "selLoc", s.selectionLocation);
  int64Entry(&dict, "selLen", s.selectionLength);
  boolEntry(&dict, "acceptsInsertion", true);
  boolEntry(&dict, "secureInput", s.secureInput);
  boolEntry(&dict, "frameworkPanel", true);
  dbus_message_iter_close_container(args, &dict);
}

// The last moment the server may begin a key (IMKKeyEvent's deadline):
// CLOCK_MONOTONIC in microseconds, shared by every process of the machine.
std::int64_t deadlineIn(int ms) {
  // For example tv_sec 10 and tv_nsec 500000 give 10000500 microseconds, and ms 200 adds 200000,
  // for 10200500.
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000 + std::int64_t(ms) * 1000;
}

// Key fields go under short keys; type and keyCode travel as int32, flags as int64, and the
// deadline comes from deadlineIn.
void appendEvent(DBusMessageIter* args, const IMKFcitxBus::Event& e, std::int64_t deadline) {
  DBusMessageIter dict;
  dbus_message_iter_open_container(args, DBUS_TYPE_ARRAY, "{sv}", &dict);
  // Copied into dbus_int32_t locals because entry needs an address of exactly that width.
  const dbus_int32_t type = e.type, keyCode = e.keyCode;
  entry(&dict, "type", DBUS_TYPE_INT32, &type);
  entry(&dict, "keyCode", DBUS_TYPE_INT32, &keyCode);
  int64Entry(&dict, "flags", e.modifierFlags);
  stringEntry(&dict, "chars", e.characters);
  stringEntry(&dict, "charsIgnoringModifiers", e.charactersIgnoringModifiers);
  int64Entry(&dict, "deadline", deadline);
  dbus_message_iter_close_container(args, &dict);
}

// Appends the session id as the call's first argument, before any dictionary.
void appendSession(DBusMessage* m, std::uint32_t session) {
  const dbus_uint32_t s = session;
  dbus_message_append_args(m, DBUS_TYPE_UINT32, &s, DBUS_TYPE_INVALID);
}

// An integer of any D-Bus integer type at `it`; false for another type.
bool readInteger(DBusMessageIter* it, std::int64_t& value) {
  // Each case reads into a variable of the exact wire width, since get_basic writes that many
  // bytes, then widens it into `value`.
  switch (dbus_message_iter_get_arg_type(it)) {
    case DBUS_TYPE_BYTE: {
      unsigned char v = 0;
      dbus_message_iter_get_basic(it, &v);
      value = v;
      return true;
    }
    case DBUS_TYPE_INT16: {
      dbus_int16_t v = 0;
      dbus_message_iter_get_basic(it, &v);
      value = v;
      return true;
    }
    case DBUS_TYPE_UINT16: {
      dbus_uint16_t v = 0;
      dbus_message_iter_get_basic(it, &v);
      value = v;
      return true;
    }
    case DBUS_TYPE_INT32: {
      dbus_int32_t v = 0;
      dbus_message_iter_get_basic(it, &v);
      value = v;
      return true;
    }
    case DBUS_TYPE_UINT32: {
      dbus_uint32_t v = 0;
      dbus_message_iter_get_basic(it, &v);
      value = v;
      return true;
    }
    case DBUS_TYPE_INT64: {
      dbus_int64_t v = 0;
      dbus_message_iter_get_basic(it, &v);
      value = v;
      return true;
    }
    // Unsigned 64-bit values are cast to the signed type, so only values up to the signed maximum
    // keep their number.
    case DBUS_TYPE_UINT64: {
      dbus_uint64_t v = 0;
      dbus_message_iter_get_basic(it, &v);
      value = static_cast<std::int64_t>(v);
      return true;
    }
    default:
      return false;
  }
}

// A key event in its bus form, a{sv} at `it`: entries of other names or
// types are left out, and a missing entry keeps its default.
bool readEvent(DBusMessageIter* it, IMKFcitxBus::Event& e) {
  // Anything but an array of dict entries is refused, so the caller can reject the whole message.
  if (dbus_message_iter_get_arg_type(it) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(it) != DBUS_TYPE_DICT_ENTRY)
    return false;
  DBusMessageIter dict;
  dbus_message_iter_recurse(it, &dict);
  // Walks each dictionary entry; an entry whose key is not a string or whose value is not a
  // variant is skipped and the walk goes on.
  for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
    DBusMessageIter entry, variant;
    dbus_message_iter_recurse(&dict, &entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    dbus_message_iter_next(&entry);
    if (key == nullptr || dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) continue;
    dbus_message_iter_recurse(&entry, &variant);
    const std::string name = key;
    std::int64_t n = 0;
    // Strings are taken only for the two character keys; a string under any other key changes
    // nothing.
    if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
      const char* text = nullptr;
      dbus_message_iter_get_basic(&variant, &text);
      if (name == "chars") e.characters = text != nullptr ? text : "";
      if (name == "charsIgnoringModifiers") e.charactersIgnoringModifiers = text != nullptr ? text : "";
    } else if (readInteger(&variant, n)) {
      if (name == "type") e.type = static_cast<int>(n);
      if (name == "keyCode") e.keyCode = static_cast<std::uint16_t>(n);
      if (name == "flags") e.modifierFlags = static_cast<std::uint32_t>(n);
    }
  }
  return true;
}

// Installed on both connections with `this` as user data; it claims every signal of kInterface and
// lets all other messages pass.
DBusHandlerResult filter(DBusConnection* connection, DBusMessage* message, void* self) {
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL || !dbus_message_has_interface(message, kInterface))
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  // A peer connection has no bus unique name, so a null name marks the message as coming over the
  // direct connection.
  static_cast<IMKFcitxBus*>(self)->handle(message, dbus_bus_get_unique_name(connection) == nullptr);
  return DBUS_HANDLER_RESULT_HANDLED;
}

}  // namespace

// Examples: "é" (two UTF-8 bytes) becomes "_", a four-byte character becomes "__" because it is
// two UTF-16 units, "9a" becomes "_9a" and "" becomes "_".
std::string IMKFcitxBus::serviceName(const std::string& connectionName) {
  // A bus name element keeps ASCII letters, digits and '_'; every other
  // character (each UTF-16 unit of it) becomes '_', and a leading digit
  // gets a '_' before it.
  std::string element;
  for (std::size_t i = 0; i < connectionName.size();) {
    const auto c = static_cast<unsigned char>(connectionName[i]);
    if (c < 0x80) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      element.push_back(ok ? static_cast<char>(c) : '_');
      ++i;
      continue;
    }
    // The lead byte gives the UTF-8 sequence length; continuation bytes are skipped as part of it
    // rather than read on their own.
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    element.append(length == 4 ? 2 : 1, '_');
    i += length;
  }
  if (element.empty() || (element[0] >= '0' && element[0] <= '9')) element.insert(element.begin(), '_');
  return "com.zevra.inputmethod.jx.imk." + element;
}

// The service name is fixed at construction, so every call and start request of this object
// targets the same name.
IMKFcitxBus::IMKFcitxBus(const std::string& connectionName) : m_service(serviceName(connectionName)) {}

// A pending start is cancelled first so started can no longer run against a destroyed object; both
// connections are private, so each is closed before its last reference is dropped.
IMKFcitxBus::~IMKFcitxBus() {
  if (m_start != nullptr) {
    dbus_pending_call_cancel(m_start);
    dbus_pending_call_unref(m_start);
  }
  if (m_direct != nullptr) {
    dbus_connection_remove_filter(m_direct, &filter, this);
    dbus_connection_close(m_direct);
    dbus_connection_unref(m_direct);
  }
  if (m_connection == nullptr) return;
  dbus_connection_remove_filter(m_connection, &filter, this);
  dbus_connection_close(m_connection);
  dbus_connection_unref(m_connection);
}

// A second call opens nothing new and only reports whether the existing connection is still up.
bool IMKFcitxBus::connect() {
  if (m_connection != nullptr) return dbus_connection_get_is_connected(m_connection);
  DBusError error;
  dbus_error_init(&error);
  // A private connection is used so this object alone owns it and may close it, which the
  // destructor does.
  m_connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  dbus_error_free(&error);
  if (m_connection == nullptr) return false;
  // The host process goes on when the bus goes.
  dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
  // The filter gets no free function: it borrows `this`, which the destructor removes again.
  dbus_connection_add_filter(m_connection, &filter, this, nullptr);
  // The match rule makes the bus route the server's signals on kPath and kInterface to this
  // connection.
  const std::string rule = std::string("type='signal',path='") + kPath + "',interface='" + kInterface + "'";
  dbus_bus_add_match(m_connection, rule.c_str(), nullptr);
  return true;
}

// Both descriptors are for the host's event loop to poll; -1 means there is no connection or
// libdbus gave no descriptor.
int IMKFcitxBus::fd() const {
  int fd = -1;
  if (m_connection == nullptr || !dbus_connection_get_unix_fd(m_connection, &fd)) return -1;
  return fd;
}

int IMKFcitxBus::directFd() const {
  int fd = -1;
  if (m_direct == nullptr || !dbus_connection_get_unix_fd(m_direct, &fd)) return -1;
  return fd;
}

// Reads without waiting, then dispatches until nothing is queued, so signals reach handle and
// pending replies reach started.
void IMKFcitxBus::dispatch() {
  for (DBusConnection* c : {m_connection, m_direct}) {
    if (c == nullptr) continue;
    // A zero timeout keeps dispatch from ever blocking the host's loop.
    dbus_connection_read_write(c, 0);
    while (dbus_connection_dispatch(c) == DBUS_DISPATCH_DATA_REMAINS) {
    }
  }
  // The server went away: the next call asks again.
  if (m_direct != nullptr && !dbus_connection_get_is_connected(m_direct)) dropDirect();
}

// Clears m_direct before tearing down, so callbacks run from here see no direct connection.
void IMKFcitxBus::dropDirect() {
  if (m_direct == nullptr) return;
  DBusConnection* gone = std::exchange(m_direct, nullptr);
  // A connection that never answered (it was refused) is not tried again
  // for this server.
  m_asked = !m_directAnswered;
  // The caller stops watching the socket while it is still open.
  if (onDirectSocket) onDirectSocket();
  // Removing the filter before closing means no signal from the closed socket reaches handle.
  dbus_connection_remove_filter(gone, &filter, this);
  dbus_connection_close(gone);
  dbus_connection_unref(gone);
}

// Runs before each send. It asks the server once for a peer address and opens it; a bus error
// other than a timeout still yields Ok, so the call goes on over the bus.
IMKFcitxBus::Result IMKFcitxBus::connectDirect() {
  if (m_direct != nullptr || m_asked || m_connection == nullptr) return Result::Ok;
  // PeerAddress goes over the bus with auto-start off, so an unowned name fails at once instead of
  // launching the server.
  DBusMessage* ask = dbus_message_new_method_call(m_service.c_str(), kPath, kInterface, "PeerAddress");
  if (ask == nullptr) return Result::Ok;
  dbus_message_set_auto_start(ask, FALSE);
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* answer = dbus_connection_send_with_reply_and_block(m_connection, ask, timeoutMs(), &error);
  dbus_message_unref(ask);
  if (answer == nullptr) {
    const bool late =
        dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY) || dbus_error_has_name(&error, DBUS_ERROR_TIMEOUT);
    // A server without direct connections keeps to the bus; an absent one
    // is asked again next time.
    if (dbus_error_has_name(&error, DBUS_ERROR_UNKNOWN_METHOD)) m_asked = true;
    dbus_error_free(&error);
    return late ? Result::TimedOut : Result::Ok;
  }
  // Any answer counts as asked, even one without a usable address, so the question is not repeated
  // until the name's owner changes or the link drops after answering.
  m_asked = true;
  const char* sender = dbus_message_get_sender(answer);
  m_askedOf = sender != nullptr ? sender : "";
  const char* address = nullptr;
  // Only an address accepted by IMKIsDirectAddress is opened; any other answer leaves calls on the
  // bus.
  if (dbus_message_get_args(answer, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) && address != nullptr &&
      IMKIsDirectAddress(address)) {
    m_direct = dbus_connection_open_private(address, &error);
    dbus_error_free(&error);
    if (m_direct != nullptr) {
      // Stays false until a call over the new connection is answered, which dropDirect uses to
      // decide on asking again.
      m_directAnswered = false;
      dbus_connection_set_exit_on_disconnect(m_direct, FALSE);
      dbus_connection_add_filter(m_direct, &filter, this, nullptr);
      if (onDirectSocket) onDirectSocket();
    }
  }
  dbus_message_unref(answer);
  return Result::Ok;
}

// The caller owns the returned message; it may be null when allocation fails, which send turns
// into NoServer.
DBusMessage* IMKFcitxBus::newCall(const char* method) const {
  DBusMessage* m = dbus_message_new_method_call(m_service.c_str(), kPath, kInterface, method);
  // A call never waits for JXInput to start (startServer asks for that):
  // without an owner of the name it fails at once.
  if (m != nullptr) dbus_message_set_auto_start(m, FALSE);
  return m;
}

// Returns true while a start is under way or once one has succeeded; false means nothing was sent
// or the start already failed.
bool IMKFcitxBus::startServer() {
  if (m_starting || m_connection == nullptr || !dbus_connection_get_is_connected(m_connection)) return false;
  // After a failure, no new start is requested until kStartRetry has passed since it.
  if (m_startFailed && std::chrono::steady_clock::now() - m_startFailedAt < kStartRetry) return false;
  DBusMessage* m =
      dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "StartServiceByName");
  if (m == nullptr) return false;
  const char* name = m_service.c_str();
  const dbus_uint32_t flags = 0;
  dbus_message_append_args(m, DBUS_TYPE_STRING, &name, DBUS_TYPE_UINT32, &flags, DBUS_TYPE_INVALID);
  // The bus answers once the name has an owner, or when the start failed
  // (no service file, the program ended, the bus's own time limit passed).
  DBusPendingCall* pending = nullptr;
  const bool sent =
      dbus_connection_send_with_reply(m_connection, m, &pending, DBUS_TIMEOUT_INFINITE) && pending != nullptr;
  dbus_message_unref(m);
  if (!sent) return false;
  dbus_connection_flush(m_connection);
  if (!dbus_pending_call_set_notify(pending, &IMKFcitxBus::started, this, nullptr)) {
    dbus_pending_call_cancel(pending);
    dbus_pending_call_unref(pending);
    return false;
  }
  // Stored before the completion check below, because started ignores any call that is not
  // m_start.
  m_start = pending;
  m_starting = true;
  // The answer may have come already.
  if (dbus_pending_call_get_completed(pending) && m_start == pending) started(pending, this);
  return m_starting || !m_startFailed;
}

// Notify callback of the start request; it clears the pending state, records failure time, and
// reports success as a method return.
void IMKFcitxBus::started(DBusPendingCall* call, void* data) {
  auto* self = static_cast<IMKFcitxBus*>(data);
  // A call that was replaced or already handled is ignored, so each start is reported once.
  if (self->m_start != call) return;
  DBusMessage* reply = dbus_pending_call_steal_reply(call);
  const bool ok = reply != nullptr && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
  if (reply != nullptr) dbus_message_unref(reply);
  dbus_pending_call_unref(self->m_start);
  self->m_start = nullptr;
  self->m_starting = false;
  self->m_startFailed = !ok;
  if (!ok) self->m_startFailedAt = std::chrono::steady_clock::now();
  if (self->onStarted) self->onStarted(ok);
}

// Read once from JX_IMK_TIMEOUT_MS and kept for the process: "300" gives 300, while "20", "9000",
// text without digits or an unset variable give kTimeoutMs.
int IMKFcitxBus::timeoutMs() {
  static const int timeout = [] {
    const char* text = std::getenv("JX_IMK_TIMEOUT_MS");
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return value >= 50 && value <= 5000 ? static_cast<int>(value) : kTimeoutMs;
  }();
  return timeout;
}

// Takes ownership of `call` and releases it on every path. A non-null reply handed back through
// `reply` belongs to the caller; waitMs 0 or below means timeoutMs().
IMKFcitxBus::Result IMKFcitxBus::send(DBusMessage* call, DBusMessage** reply, int waitMs) {
  if (call == nullptr) return Result::NoServer;
  if (m_connection == nullptr || !dbus_connection_get_is_connected(m_connection)) {
    dbus_message_unref(call);
    return Result::NoServer;
  }
  // A timed-out address request is reported as a timeout without sending the call, so a stalled
  // server does not cost two waits.
  if (connectDirect() == Result::TimedOut) {
    dbus_message_unref(call);
    return Result::TimedOut;
  }
  // With a peer connection the call has no destination, since peers have no bus names; over the
  // bus it is addressed to m_service.
  DBusConnection* connection = m_direct != nullptr ? m_direct : m_connection;
  // A direct connection has no bus names: the call has no destination.
  dbus_message_set_destination(call, m_direct != nullptr ? nullptr : m_service.c_str());
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* answer =
      dbus_connection_send_with_reply_and_block(connection, call, waitMs > 0 ? waitMs : timeoutMs(), &error);
  // Errors are mapped as follows: a closed peer link or invalid arguments mean the session is
  // gone, a missing reply or timeout means slow, anything else means no server.
  dbus_message_unref(call);
  Result result = Result::Ok;
  if (answer == nullptr) {
    if (connection == m_direct && !dbus_connection_get_is_connected(m_direct))
      // The server closed it (it quit or restarted): its sessions went with
      // it, and the next session is opened wherever the name's owner says.
      result = Result::NoSession;
    else if (dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY) || dbus_error_has_name(&error, DBUS_ERROR_TIMEOUT))
      result = Result::TimedOut;
    else if (dbus_error_has_name(&error, DBUS_ERROR_INVALID_ARGS))
      result = Result::NoSession;
    else
      result = Result::NoServer;
  } else if (connection == m_direct) {
    // The first answer over the peer link marks it as working, so losing it later lets dropDirect
    // ask for an address again.
    m_directAnswered = true;
  } else if (const char* sender = dbus_message_get_sender(answer); sender != nullptr) {
    // Signals over the bus are accepted only from the unique name that last answered a call, which
    // handle checks.
    m_serverName = sender;
    // Another server took the name: it is asked for its address.
    if (m_asked && m_askedOf != sender) m_asked = false;
  }
  // Signals that arrived while the call blocked are queued; dispatching them here hands the call's
  // marked text or inserted text to onAction before its result is returned.
  dbus_error_free(&error);
  // The actions the call caused came before its answer.
  while (dbus_connection_dispatch(connection) == DBUS_DISPATCH_DATA_REMAINS) {
  }
  // A peer link found closed is dropped here, so the next call asks the bus afresh.
  if (connection == m_direct && !dbus_connection_get_is_connected(m_direct)) dropDirect();
  if (reply != nullptr)
    *reply = answer;
  else if (answer != nullptr)
    dbus_message_unref(answer);
  return result;
}

// Writes `session` only on success; a reply without a uint32 or with id 0 counts as no server, and
// without a reply send's result is returned.
IMKFcitxBus::Result IMKFcitxBus::open(std::uint32_t& session) {
  DBusMessage* reply = nullptr;
  const Result r = send(newCall("Open"), &reply);
  if (reply == nullptr) return r;
  dbus_uint32_t id = 0;
  const bool ok = dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
  dbus_message_unref(reply);
  if (!ok || id == 0) return Result::NoServer;
  session = id;
  return Result::Ok;
}

// Sent without a reply and without connectDirect, so closing never blocks; it silently does
// nothing when the message cannot be built or there is no bus connection.
void IMKFcitxBus::close(std::uint32_t session) {
  DBusMessage* m = newCall("Close");
  if (m == nullptr || m_connection == nullptr) {
    if (m != nullptr) dbus_message_unref(m);
    return;
  }
  appendSession(m, session);
  // No reply is requested, so the server sends none and nothing is left pending.
  dbus_message_set_no_reply(m, TRUE);
  DBusConnection* connection = m_direct != nullptr ? m_direct : m_connection;
  if (m_direct != nullptr) dbus_message_set_destination(m, nullptr);
  dbus_connection_send(connection, m, nullptr);
  dbus_connection_flush(connection);
  dbus_message_unref(m);
}

// Activate and Deactivate send the session followed by the state dictionary and report only send's
// result.
IMKFcitxBus::Result IMKFcitxBus::activate(std::uint32_t session, const State& state) {
  DBusMessage* m = newCall("Activate");
  if (m == nullptr) return Result::NoServer;
  appendSession(m, session);
  DBusMessageIter args;
  dbus_message_iter_init_append(m, &args);
  appendState(&args, state);
  return send(m);
}

IMKFcitxBus::Result IMKFcitxBus::deactivate(std::uint32_t session, const State& state) {
  DBusMessage* m = newCall("Deactivate");
  if (m == nullptr) return Result::NoServer;
  appendSession(m, session);
  DBusMessageIter args;
  dbus_message_iter_init_append(m, &args);
  appendState(&args, state);
  return send(m);
}

IMKFcitxBus::Result IMKFcitxBus::handleEvent(std::uint32_t session, const Event& event, const State& state,
                                             bool& handled) {
  handled = false;
  DBusMessage* m = newCall("HandleEvent");
  if (m == nullptr) return Result::NoServer;
  appendSession(m, session);
  DBusMessageIter args;
  dbus_message_iter_init_append(m, &args);
  // The call gives up on the key after `wait`, and the key passes through
  // to the application. JXInput leaves alone a key it comes to after the
  // key's deadline, which lies far enough before that for a key it began
  // in time to be answered before the call gives up, even when it is slow
  // over it (the first keys after its start on a loaded machine).
  const int wait = timeoutMs() + kAnswerGraceMs;
  // The deadline is taken from the same wait that send uses, so the key's deadline and the call's
  // patience stay matched.
  appendEvent(&args, event, deadlineIn(IMKKeyWait::deadlineAfterMs(wait)));
  appendState(&args, state);
  DBusMessage* reply = nullptr;
  const Result r = send(m, &reply, wait);
  if (reply == nullptr) return r;
  // A reply whose argument is not a boolean leaves `handled` false while the result stays Ok.
  dbus_bool_t answer = FALSE;
  if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &answer, DBUS_TYPE_INVALID)) handled = answer;
  dbus_message_unref(reply);
  return r;
}

// Sends session, action and index as plain arguments; their meaning is up to the server.
IMKFcitxBus::Result IMKFcitxBus::panelAction(std::uint32_t session, int action, int index) {
  DBusMessage* m = newCall("PanelAction");
  if (m == nullptr) return Result::NoServer;
  const dbus_uint32_t s = session;
  const dbus_int32_t a = action, i = index;
  dbus_message_append_args(m, DBUS_TYPE_UINT32, &s, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &i, DBUS_TYPE_INVALID);
  return send(m);
}

// Turns one of the four known signals into an Action; signals with other names or arguments of the
// wrong types are dropped.
void IMKFcitxBus::handle(DBusMessage* m, bool direct) {
  const char* sender = dbus_message_get_sender(m);
  // Nothing is parsed without an onAction listener; bus signals from any sender other than the
  // last answering server are ignored, while direct ones are trusted by connection.
  if (!onAction || (!direct && (sender == nullptr || m_serverName != sender))) return;
  Action a;
  dbus_uint32_t session = 0;
  const char* text = nullptr;
  // The selection goes into n[0] and n[1] and the replacement range into n[2] and n[3]; InsertText
  // fills only the replacement slots.
  dbus_int64_t n[4] = {};
  bool ok = false;
  if (dbus_message_is_signal(m, kInterface, "MarkedText")) {
    a.kind = Action::Kind::MarkedText;
    ok = dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &session, DBUS_TYPE_STRING, &text, DBUS_TYPE_INT64, &n[0],
                               DBUS_TYPE_INT64, &n[1], DBUS_TYPE_INT64, &n[2], DBUS_TYPE_INT64, &n[3],
                               DBUS_TYPE_INVALID);
    a.selectionLocation = n[0];
    a.selectionLength = n[1];
    a.replacementLocation = n[2];
    a.replacementLength = n[3];
  } else if (dbus_message_is_signal(m, kInterface, "InsertText")) {
    a.kind = Action::Kind::InsertText;
    ok = dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &session, DBUS_TYPE_STRING, &text, DBUS_TYPE_INT64, &n[2],
                               DBUS_TYPE_INT64, &n[3], DBUS_TYPE_INVALID);
    a.replacementLocation = n[2];
    a.replacementLength = n[3];
  } else if (dbus_message_is_signal(m, kInterface, "Candidates")) {
    a.kind = Action::Kind::Candidates;
    char** list = nullptr;
    int count = 0;
    dbus_int32_t highlighted = -1;
    ok = dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &session, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &list, &count,
                               DBUS_TYPE_INT32, &highlighted, DBUS_TYPE_INVALID);
    if (ok) {
      for (int i = 0; i < count; ++i) a.candidates.emplace_back(list[i]);
      dbus_free_string_array(list);
    }
    a.highlighted = highlighted;
  } else if (dbus_message_is_signal(m, kInterface, "PostKey")) {
    a.kind = Action::Kind::PostKey;
    DBusMessageIter args;
    ok = dbus_message_iter_init(m, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32;
    if (ok) {
      dbus_message_iter_get_basic(&args, &session);
      ok = dbus_message_iter_next(&args) && readEvent(&args, a.event);
    }
  }
  // A signal whose arguments failed to parse, or whose name matched none of the four, reaches no
  // listener.
  if (!ok) return;
  a.session = session;
  // Only MarkedText and InsertText set `text`; for the others a.text keeps its default.
  if (text != nullptr) a.text = text;
  onAction(a);
}
