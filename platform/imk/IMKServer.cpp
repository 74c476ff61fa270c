// GLib's headers come first: GLib names a member "signals", which Qt's
// headers would take for a keyword.
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include "IMKServer.h"

#include "IMKDirectAddress.h"
#include "IMKGVariant.h"

#include "platform/JXBusPeer.h"
#include "platform/JXFolders.h"
#include "platform/JXPropertyList.h"
#include "platform/limits/JXBusLimits.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

struct IMKServer::Session {
  QString owner;  // the client's unique bus name, or "peer:N" for a direct connection
  std::unique_ptr<IMKTextClient> client;
  std::unique_ptr<IMKInputController> controller;
  QList<IMKMenuItem> lastMenu;
  bool active = false;  // between activateServer and deactivateServer
};

namespace {

constexpr const char* kObjectPath = "/com/zevra/inputmethod/jx/InputMethod";
constexpr const char* kInterfaceName = "com.zevra.inputmethod.jx.InputMethod";

// The calls of the interface and the types of their arguments.
constexpr struct {
  const char* member;
  const char* signature;
} kCalls[] = {
    {"Open", ""},         {"Close", "u"},         {"Activate", "ua{sv}"}, {"Deactivate", "ua{sv}"},       {"Menu", "u"},
    {"MenuAction", "ui"}, {"PanelAction", "uii"}, {"PeerAddress", ""},    {"HandleEvent", "ua{sv}a{sv}"},
};

const char* signatureOf(const QString& member) {
  for (const auto& c : kCalls)
    if (member == QLatin1String(c.member)) return c.signature;
  return nullptr;
}

// The same, for GDBus's worker thread.
const char* signatureOf(const char* member) {
  for (const auto& c : kCalls)
    if (member != nullptr && std::strcmp(member, c.member) == 0) return c.signature;
  return nullptr;
}

QString tooLarge() {
  return QStringLiteral("call larger than %1 bytes or %2 values")
      .arg(IMKServer::kMaxCallBytes)
      .arg(IMKServer::kMaxCallValues);
}

// What is left of a bus call's limits while its values are converted.
struct Budget {
  qint64 values = IMKServer::kMaxCallValues;
  qint64 bytes = IMKServer::kMaxCallBytes;
  bool spend(qint64 v, qint64 b) {
    values -= v;
    bytes -= b;
    return values >= 0 && bytes >= 0;
  }
};

std::optional<QVariantMap> readMap(const QDBusArgument& argument, Budget& budget);

// A value of a bus call's map as the server reads it: the types the direct
// connection reads too (IMKGVariant), a nested map converted the same way;
// an invalid QVariant for any other type. Nothing when the limits are spent.
std::optional<QVariant> plainValue(const QVariant& v, Budget& budget) {
  switch (v.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
    case QMetaType::Double:
      return budget.spend(1, 8) ? std::optional<QVariant>(v) : std::nullopt;
    case QMetaType::QString:
      return budget.spend(1, 2 * v.toString().size()) ? std::optional<QVariant>(v) : std::nullopt;
    case QMetaType::QByteArray:
      return budget.spend(1, v.toByteArray().size()) ? std::optional<QVariant>(v) : std::nullopt;
    case QMetaType::QStringList: {
      const QStringList list = v.toStringList();
      qint64 bytes = 0;
      for (const QString& s : list) bytes += 2 * s.size();
      return budget.spend(1 + list.size(), bytes) ? std::optional<QVariant>(v) : std::nullopt;
    }
    default:
      break;
  }
  if (v.userType() == qMetaTypeId<QDBusVariant>()) {
    if (!budget.spend(1, 0)) return std::nullopt;
    return plainValue(qvariant_cast<QDBusVariant>(v).variant(), budget);
  }
  if (v.userType() == qMetaTypeId<QDBusArgument>()) {
    const QDBusArgument argument = qvariant_cast<QDBusArgument>(v);
    if (argument.currentSignature() == QLatin1String("a{sv}")) {
      std::optional<QVariantMap> map = readMap(argument, budget);
      if (!map) return std::nullopt;
      return QVariant(*map);
    }
  }
  // Left out, as on the direct connection; it still counts.
  return budget.spend(1, 0) ? std::optional<QVariant>(QVariant()) : std::nullopt;
}

// An a{sv} of a bus call, converted entry by entry while the limits last:
// a value of a type outside the list is left out, of a key that repeats
// the last entry counts.
std::optional<QVariantMap> readMap(const QDBusArgument& argument, Budget& budget) {
  if (!budget.spend(1, 0)) return std::nullopt;
  QVariantMap map;
  bool within = true;
  // Every begin has its end, even when the limits stop the walk: an
  // argument left inside a map keeps its message, all of it, alive.
  argument.beginMap();
  while (within && !argument.atEnd()) {
    QString key;
    QDBusVariant value;
    argument.beginMapEntry();
    argument >> key;
    // The entry and its key are counted before its value is taken out.
    within = budget.spend(3, 2 * key.size());
    if (within) argument >> value;
    argument.endMapEntry();
    if (!within) break;
    std::optional<QVariant> converted = plainValue(value.variant(), budget);
    within = converted.has_value();
    if (!within) break;
    if (converted->isValid())
      map.insert(key, *converted);
    else
      map.remove(key);
  }
  argument.endMap();
  if (!within) return std::nullopt;
  return map;
}

}  // namespace

// Dispatches the calls of the interface:
//   Open() -> u session
//   Close(u)
//   Activate(u, a{sv} state), Deactivate(u, a{sv} state)
//   HandleEvent(u, a{sv} event, a{sv} state) -> b handled
//   Menu(u) -> ay (property-list array of {title, separator, checked, enabled})
//   MenuAction(u, i index)
//   PanelAction(u, i action, i index) (IMKPanelAction's values)
//   PeerAddress() -> s: where to connect directly ("" when not listening)
// and sends each client its actions as signals addressed to it alone:
//   MarkedText(u, s, x selLoc, x selLen, x replLoc, x replLen)
//   InsertText(u, s, x replLoc, x replLen)
//   Candidates(u, as, i highlighted)
//   EnHelperWords(u, as, i highlighted)
//   PostKey(u, a{sv} event): a synthetic key for the client to type
// A call of another name gets UnknownMethod, of other argument types
// InvalidArgs, as on a direct connection.
class IMKServer::Object : public QDBusVirtualObject {
 public:
  explicit Object(IMKServer& server) : m_server(server) {}

  QString introspect(const QString&) const override {
    return QStringLiteral("<interface name=\"%1\"/>").arg(interfaceName());
  }

  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    if (m.type() != QDBusMessage::MethodCallMessage || m.interface() != interfaceName()) return false;
    if (!JXBusPeer::isSameUser(bus, m.service())) {
      bus.send(m.createErrorReply(QDBusError::AccessDenied, QStringLiteral("other user")));
      return true;
    }
    const char* signature = signatureOf(m.member());
    if (signature == nullptr) {
      bus.send(m.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no method %1").arg(m.member())));
      return true;
    }
    if (m.signature() != QLatin1String(signature)) {
      bus.send(m.createErrorReply(QDBusError::InvalidArgs,
                                  QStringLiteral("%1 takes (%2)").arg(m.member(), QLatin1String(signature))));
      return true;
    }
    // The maps arrive as D-Bus arguments, still in their wire form; the
    // dispatcher takes plain values, converted within the call's limits.
    QList<QVariant> arguments = m.arguments();
    Budget budget;
    for (QVariant& a : arguments) {
      std::optional<QVariant> converted = plainValue(a, budget);
      if (!converted) {
        bus.send(m.createErrorReply(QDBusError::LimitsExceeded, tooLarge()));
        return true;
      }
      a = *converted;
    }
    const Answer answer = m_server.dispatch(Caller{m.service(), {}}, m.member(), arguments);
    if (!answer.error.isEmpty())
      bus.send(m.createErrorReply(answer.error, answer.message));
    else
      bus.send(answer.value.isValid() ? m.createReply(answer.value) : m.createReply());
    return true;
  }

 private:
  IMKServer& m_server;
};

// What one direct connection has in the server at a time, and the one
// bound on it. GDBus reads a connection as fast as its client writes and
// queues every answer until the client reads it, so a client that writes
// calls and never reads its answers would grow this process without end,
// and one that writes a burst would queue its calls ahead of every other
// client's keys. The gate counts the connection's calls read and not yet
// done (kMaxCallsInFlight) and the bytes of its answers and signals not
// yet taken for writing, that is, not read by the client
// (kMaxUnreadAnswerBytes). While either is at its bound the connection's
// next message is not read: its calls wait in its socket, and the client's
// writes block, until one of its calls is done or its answers drain. Answers
// that still grow to kMaxUnreadAnswerBytesBeforeClose (signals its calls
// did not cause) close the connection. Shared by the main thread and
// GDBus's worker thread; each holder keeps a reference.
class PeerGate {
 public:
  PeerGate() = default;
  PeerGate(const PeerGate&) = delete;
  PeerGate& operator=(const PeerGate&) = delete;

  PeerGate* ref() {
    m_refs.fetch_add(1, std::memory_order_relaxed);
    return this;
  }
  void unref() {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  static void unrefData(gpointer gate) { static_cast<PeerGate*>(gate)->unref(); }

  // Whether the connection's next message may be read.
  bool isOpen() {
    std::lock_guard lock(m_mutex);
    return openLocked();
  }
  // Waits (a blocking read) until the next message may be read or the read
  // is cancelled.
  void waitOpen(GCancellable* cancellable) {
    std::unique_lock lock(m_mutex);
    while (!openLocked() && !g_cancellable_is_cancelled(cancellable))
      m_opened.wait_for(lock, std::chrono::milliseconds(100));
  }
  // The source a read waits on while the gate is shut (nullptr when it is
  // open): ready once the gate opens.
  GSource* waitingSource(GPollableInputStream* stream, GCancellable* cancellable) {
    std::lock_guard lock(m_mutex);
    if (openLocked()) return nullptr;
    GSource* source = g_pollable_source_new_full(stream, nullptr, cancellable);
    if (m_waiting != nullptr) g_source_unref(m_waiting);
    m_waiting = g_source_ref(source);
    return source;
  }

  // A call was read (or refused unread) and is on its way to its answer.
  void admit() {
    std::lock_guard lock(m_mutex);
    ++m_inFlight;
  }
  // That call is done.
  void done() {
    std::lock_guard lock(m_mutex);
    --m_inFlight;
    wakeLocked();
  }
  // A message of `bytes` went into GDBus's queue for the client; false when
  // what the client left unread is past the bound of a connection closed.
  bool queued(gsize bytes) {
    std::lock_guard lock(m_mutex);
    m_unread += bytes;
    return m_unread <= gsize(IMKServer::kMaxUnreadAnswerBytesBeforeClose);
  }
  // A message of `bytes` left the queue for the socket.
  void taken(gsize bytes) {
    std::lock_guard lock(m_mutex);
    m_unread -= std::min(bytes, m_unread);
    wakeLocked();
  }

 private:
  ~PeerGate() {
    if (m_waiting != nullptr) g_source_unref(m_waiting);
  }
  bool openLocked() const {
    return m_inFlight < IMKServer::kMaxCallsInFlight && m_unread < gsize(IMKServer::kMaxUnreadAnswerBytes);
  }
  void wakeLocked() {
    if (!openLocked()) return;
    m_opened.notify_all();
    if (m_waiting == nullptr) return;
    // Ready now: GDBus's worker reads on (this wakes its context).
    g_source_set_ready_time(m_waiting, 0);
    g_source_unref(m_waiting);
    m_waiting = nullptr;
  }

  std::atomic<int> m_refs{1};
  std::mutex m_mutex;
  std::condition_variable m_opened;
  int m_inFlight = 0;
  gsize m_unread = 0;
  GSource* m_waiting = nullptr;
};

// The input side of a direct connection as GDBus reads it: the client's
// bytes handed on message by message, except a message larger than
// kMaxCallBytes. Its size is known from its first 16 bytes; the rest of it
// is read past, never parsed (GDBus's parsing of a large message would
// hold its worker thread, which reads every direct connection, for
// seconds), and a method call among them gets the error LimitsExceeded.
// A message is begun only while the connection's gate is open. Pollable,
// so that GDBus's reads wait on the socket, or on the gate, in its worker
// thread.
struct JXCappedInput {
  GFilterInputStream parent;
  enum State { kHeader, kReplay, kPass, kSkip } state;
  guint8 header[16];
  gsize have;                 // kHeader: the bytes of the header read
  gsize replayed;             // kReplay: the bytes of the header handed on
  gint64 left;                // kPass, kSkip: the bytes of the message still to come
  GMainContext* context;      // where refusals are answered
  GWeakRef connection;        // the connection reading from this stream
  GSocketConnection* socket;  // what it reads; shut down when it closes
  PeerGate* gate;             // the connection's bound
};
struct JXCappedInputClass {
  GFilterInputStreamClass parent_class;
};

static void jx_capped_input_pollable_init(GPollableInputStreamInterface* iface);
G_DEFINE_TYPE_WITH_CODE(JXCappedInput, jx_capped_input, G_TYPE_FILTER_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, jx_capped_input_pollable_init))

namespace {

JXCappedInput* cappedOf(gpointer stream) {
  return G_TYPE_CHECK_INSTANCE_CAST(stream, jx_capped_input_get_type(), JXCappedInput);
}

GInputStream* baseOf(JXCappedInput* s) { return g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(s)); }

gssize baseRead(JXCappedInput* s, void* buffer, gsize count, bool blocking, GCancellable* cancellable, GError** error) {
  GInputStream* base = baseOf(s);
  return blocking ? g_input_stream_read(base, buffer, count, cancellable, error)
                  : g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(base), buffer, count, cancellable,
                                                             error);
}

// The allowance for a message's header and GDBus's own objects, on top of
// its body, in what a gate counts of it.
constexpr gsize kMessageOverhead = 256;

// Where a message sent to a direct connection keeps what its gate counted
// of it, until the message leaves GDBus's queue for the socket.
GQuark unreadQuark() {
  static const GQuark quark = g_quark_from_static_string("jx-door-unread");
  return quark;
}

// Sends a message to a direct connection's client, counted by the
// connection's gate until it leaves the queue; a connection whose client
// has left too much unread is closed. Any thread.
void post(GDBusConnection* connection, PeerGate* gate, GDBusMessage* message) {
  GVariant* body = g_dbus_message_get_body(message);
  const gsize bytes = kMessageOverhead + (body != nullptr ? g_variant_get_size(body) : 0);
  g_object_set_qdata(G_OBJECT(message), unreadQuark(), GSIZE_TO_POINTER(bytes));
  const bool within = gate->queued(bytes);
  // A connection already closed queues nothing.
  if (!g_dbus_connection_send_message(connection, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr))
    gate->taken(bytes);
  if (!within) g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
}

// The answer to a call, unless its caller asked for none.
void answerCall(GDBusConnection* connection, PeerGate* gate, GDBusMessage* call, const char* errorName,
                const char* errorMessage, GVariant* value) {
  if ((g_dbus_message_get_flags(call) & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED) != 0) {
    if (value != nullptr) g_variant_unref(g_variant_ref_sink(value));
    return;
  }
  GDBusMessage* reply = errorName != nullptr ? g_dbus_message_new_method_error_literal(call, errorName, errorMessage)
                                             : g_dbus_message_new_method_reply(call);
  if (value != nullptr) g_dbus_message_set_body(reply, value);
  post(connection, gate, reply);
  g_object_unref(reply);
}

struct Refusal {
  JXCappedInput* stream;
  guint32 serial;
};

gboolean answerRefusal(gpointer data) {
  auto* r = static_cast<Refusal*>(data);
  if (GObject* found = static_cast<GObject*>(g_weak_ref_get(&r->stream->connection))) {
    GDBusMessage* e = g_dbus_message_new();
    g_dbus_message_set_message_type(e, G_DBUS_MESSAGE_TYPE_ERROR);
    g_dbus_message_set_flags(e, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
    g_dbus_message_set_reply_serial(e, r->serial);
    g_dbus_message_set_error_name(e, "org.freedesktop.DBus.Error.LimitsExceeded");
    g_dbus_message_set_body(e, g_variant_new("(s)", tooLarge().toUtf8().constData()));
    post(G_DBUS_CONNECTION(found), r->stream->gate, e);
    g_object_unref(e);
    g_object_unref(found);
  }
  r->stream->gate->done();
  g_object_unref(r->stream);
  delete r;
  return G_SOURCE_REMOVE;
}

// A message too large: a method call that wants an answer gets the error,
// sent on the main thread (this runs in GDBus's worker thread). Until then
// it counts as a call of the connection.
void refuse(JXCappedInput* s) {
  const guint8* h = s->header;
  if (h[1] != G_DBUS_MESSAGE_TYPE_METHOD_CALL || (h[2] & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED) != 0) return;
  const guint32 serial = h[0] == 'l' ? guint32(h[8]) | guint32(h[9]) << 8 | guint32(h[10]) << 16 | guint32(h[11]) << 24
                                     : guint32(h[11]) | guint32(h[10]) << 8 | guint32(h[9]) << 16 | guint32(h[8]) << 24;
  s->gate->admit();
  g_main_context_invoke(s->context, &answerRefusal, new Refusal{static_cast<JXCappedInput*>(g_object_ref(s)), serial});
}

// Whether a message of the connection may be begun: at a message's start
// only while its gate is open (a blocking read waits for that).
bool mayBegin(JXCappedInput* s, bool blocking, GCancellable* cancellable) {
  if (s->state != JXCappedInput::kHeader || s->have != 0) return true;
  if (!blocking) return s->gate->isOpen();
  s->gate->waitOpen(cancellable);
  return true;
}

gssize cappedRead(JXCappedInput* s, void* buffer, gsize count, bool blocking, GCancellable* cancellable,
                  GError** error) {
  if (count == 0) return 0;
  for (;;) {
    switch (s->state) {
      case JXCappedInput::kHeader: {
        if (!mayBegin(s, blocking, cancellable)) {
          g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "the connection's answers are unread");
          return -1;
        }
        const gssize n = baseRead(s, s->header + s->have, sizeof s->header - s->have, blocking, cancellable, error);
        if (n <= 0) return n;  // an error, nothing yet, or the end
        s->have += static_cast<gsize>(n);
        if (s->have < sizeof s->header) continue;
        s->have = 0;
        const gssize total = g_dbus_message_bytes_needed(s->header, sizeof s->header, error);
        if (total < 0) return -1;
        s->left = total - gssize(sizeof s->header);
        if (total > IMKServer::kMaxCallBytes) {
          refuse(s);
          s->state = JXCappedInput::kSkip;
        } else {
          s->replayed = 0;
          s->state = JXCappedInput::kReplay;
        }
        continue;
      }
      case JXCappedInput::kReplay: {
        const gsize n = std::min(count, sizeof s->header - s->replayed);
        std::memcpy(buffer, s->header + s->replayed, n);
        s->replayed += n;
        if (s->replayed == sizeof s->header) s->state = s->left > 0 ? JXCappedInput::kPass : JXCappedInput::kHeader;
        return gssize(n);
      }
      case JXCappedInput::kPass: {
        const gssize n = baseRead(s, buffer, std::min<gsize>(count, gsize(s->left)), blocking, cancellable, error);
        if (n > 0 && (s->left -= n) == 0) s->state = JXCappedInput::kHeader;
        return n;
      }
      case JXCappedInput::kSkip: {
        guint8 scratch[16384];
        while (s->left > 0) {
          const gssize n =
              baseRead(s, scratch, std::min<gsize>(sizeof scratch, gsize(s->left)), blocking, cancellable, error);
          if (n <= 0) return n;
          s->left -= n;
        }
        s->state = JXCappedInput::kHeader;
        continue;
      }
    }
  }
}

gssize readBlocking(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  return cappedRead(cappedOf(stream), buffer, count, true, cancellable, error);
}

gboolean canPoll(GPollableInputStream* stream) {
  return g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(baseOf(cappedOf(stream))));
}

gboolean isReadable(GPollableInputStream* stream) {
  JXCappedInput* s = cappedOf(stream);
  if (s->state == JXCappedInput::kReplay) return TRUE;
  return mayBegin(s, false, nullptr) && g_pollable_input_stream_is_readable(G_POLLABLE_INPUT_STREAM(baseOf(s)));
}

GSource* createSource(GPollableInputStream* stream, GCancellable* cancellable) {
  JXCappedInput* s = cappedOf(stream);
  // At a message's start with the gate shut: ready when the gate opens.
  if (s->state == JXCappedInput::kHeader && s->have == 0)
    if (GSource* waiting = s->gate->waitingSource(stream, cancellable)) return waiting;
  GSource* base = g_pollable_input_stream_create_source(G_POLLABLE_INPUT_STREAM(baseOf(s)), cancellable);
  GSource* source = g_pollable_source_new_full(stream, base, cancellable);
  g_source_unref(base);
  if (s->state == JXCappedInput::kReplay) g_source_set_ready_time(source, 0);  // bytes are waiting here
  return source;
}

gssize readNonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
  return cappedRead(cappedOf(stream), buffer, count, false, nullptr, error);
}

// GDBus closes its stream when the connection ends: the socket is shut
// down then, so that the client sees the end at once (the socket itself
// is closed when the last reference to it goes).
gboolean closeCapped(GInputStream* stream, GCancellable*, GError**) {
  JXCappedInput* s = cappedOf(stream);
  if (s->socket != nullptr) g_socket_shutdown(g_socket_connection_get_socket(s->socket), TRUE, TRUE, nullptr);
  return TRUE;
}

void finalizeCapped(GObject* object) {
  JXCappedInput* s = cappedOf(object);
  if (s->socket != nullptr) g_object_unref(s->socket);
  if (s->gate != nullptr) s->gate->unref();
  g_weak_ref_clear(&s->connection);
  g_main_context_unref(s->context);
  G_OBJECT_CLASS(jx_capped_input_parent_class)->finalize(object);
}

}  // namespace

static void jx_capped_input_init(JXCappedInput* s) {
  s->state = JXCappedInput::kHeader;
  s->have = s->replayed = 0;
  s->left = 0;
  s->context = g_main_context_ref_thread_default();
  g_weak_ref_init(&s->connection, nullptr);
  s->socket = nullptr;
  s->gate = new PeerGate;
}

static void jx_capped_input_class_init(JXCappedInputClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = &finalizeCapped;
  GInputStreamClass* input = G_INPUT_STREAM_CLASS(klass);
  input->read_fn = &readBlocking;
  input->close_fn = &closeCapped;
  // The filter's skip would skip on the socket, past the framing: the
  // stream's own reads do it.
  input->skip = G_INPUT_STREAM_CLASS(g_type_class_peek(G_TYPE_INPUT_STREAM))->skip;
}

static void jx_capped_input_pollable_init(GPollableInputStreamInterface* iface) {
  iface->can_poll = &canPoll;
  iface->is_readable = &isReadable;
  iface->create_source = &createSource;
  iface->read_nonblocking = &readNonblocking;
}

// The output side of a direct connection: the socket connection's own
// output stream, handed on as a pollable stream of another type. GDBus
// writes a socket output stream through the socket of its connection,
// which its stream (the capped input and this) is not; a stream of the
// socket's descriptor of its own would cost a second descriptor, and GLib
// ends the process when it cannot make one to try it with.
struct JXSocketOutput {
  GFilterOutputStream parent;
};
struct JXSocketOutputClass {
  GFilterOutputStreamClass parent_class;
};

static void jx_socket_output_pollable_init(GPollableOutputStreamInterface* iface);
G_DEFINE_TYPE_WITH_CODE(JXSocketOutput, jx_socket_output, G_TYPE_FILTER_OUTPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_OUTPUT_STREAM, jx_socket_output_pollable_init))

namespace {

GPollableOutputStream* socketOutputOf(GPollableOutputStream* stream) {
  return G_POLLABLE_OUTPUT_STREAM(g_filter_output_stream_get_base_stream(G_FILTER_OUTPUT_STREAM(stream)));
}

gboolean outputCanPoll(GPollableOutputStream* stream) {
  return g_pollable_output_stream_can_poll(socketOutputOf(stream));
}

gboolean isWritable(GPollableOutputStream* stream) {
  return g_pollable_output_stream_is_writable(socketOutputOf(stream));
}

GSource* createOutputSource(GPollableOutputStream* stream, GCancellable* cancellable) {
  GSource* base = g_pollable_output_stream_create_source(socketOutputOf(stream), cancellable);
  GSource* source = g_pollable_source_new_full(stream, base, cancellable);
  g_source_unref(base);
  return source;
}

gssize writeNonblocking(GPollableOutputStream* stream, const void* buffer, gsize count, GError** error) {
  return g_pollable_output_stream_write_nonblocking(socketOutputOf(stream), buffer, count, nullptr, error);
}

}  // namespace

static void jx_socket_output_init(JXSocketOutput*) {}

static void jx_socket_output_class_init(JXSocketOutputClass*) {}

static void jx_socket_output_pollable_init(GPollableOutputStreamInterface* iface) {
  iface->can_poll = &outputCanPoll;
  iface->is_writable = &isWritable;
  iface->create_source = &createOutputSource;
  iface->write_nonblocking = &writeNonblocking;
}

// The direct connections: a Unix socket in the user's runtime folder, or in
// a 0700 folder of its own in the temporary folder where there is none or
// its path leaves no room for the socket's name in a socket address. Only
// connections of this process's user are taken (the peer's credentials, as
// the kernel gives them, checked on accepting; its EXTERNAL authentication
// must name the same user); at most kMaxPendingConnections authenticate at
// a time, each for at most kHandshakeMs, and at most maxDirectConnections()
// are kept once authenticated. Each connection authenticates on the main
// thread, then GDBus reads it (through a JXCappedInput, within its
// PeerGate) on its worker thread and runs the calls in the main context,
// on the main thread. Each connection gets the interface at the object
// path; its sessions belong to it and end when it closes.
class IMKServer::Door {
 public:
  explicit Door(IMKServer& server) : m_server(server) {}
  ~Door() {
    for (auto& [connection, peer] : m_peers) forget(connection, peer);
    m_peers.clear();
    for (auto& [socket, handshake] : m_handshakes) drop(*handshake, true);
    m_handshakes.clear();
    if (m_listening != nullptr) {
      stopAccepting();
      g_socket_close(m_listening, nullptr);
      g_object_unref(m_listening);
      ::unlink(m_socketPath.constData());
    }
    if (m_spare >= 0) ::close(m_spare);
    if (m_introspection != nullptr) g_dbus_node_info_unref(m_introspection);
    if (!m_ownFolder.isEmpty()) QDir().rmdir(m_ownFolder);
  }
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  bool listen() {
    static const char kXml[] =
        "<node><interface name='com.zevra.inputmethod.jx.InputMethod'>"
        "<method name='Open'><arg direction='out' type='u'/></method>"
        "<method name='Close'><arg direction='in' type='u'/></method>"
        "<method name='Activate'><arg direction='in' type='u'/><arg direction='in' type='a{sv}'/></method>"
        "<method name='Deactivate'><arg direction='in' type='u'/><arg direction='in' type='a{sv}'/></method>"
        "<method name='HandleEvent'><arg direction='in' type='u'/><arg direction='in' type='a{sv}'/>"
        "<arg direction='in' type='a{sv}'/><arg direction='out' type='b'/></method>"
        "<method name='Menu'><arg direction='in' type='u'/><arg direction='out' type='ay'/></method>"
        "<method name='MenuAction'><arg direction='in' type='u'/><arg direction='in' type='i'/></method>"
        "<method name='PanelAction'><arg direction='in' type='u'/><arg direction='in' type='i'/>"
        "<arg direction='in' type='i'/></method>"
        "<method name='PeerAddress'><arg direction='out' type='s'/></method>"
        "</interface></node>";
    m_introspection = g_dbus_node_info_new_for_xml(kXml, nullptr);
    if (m_introspection == nullptr) return false;

    // A fresh name, so that no one can have made it beforehand.
    gchar* guid = g_dbus_generate_guid();
    const QString name = QStringLiteral("/jxinput-door-") + QString::fromLatin1(guid + 16, 16);  // its random half
    g_free(guid);
    // The socket's path is one a client can connect to: libdbus (the Fcitx
    // 5 addon's, QtDBus's) takes at most kIMKMaxSocketPath bytes, fewer
    // than the 107 a socket address holds.
    auto fits = [&](const QString& folder) {
      return std::size_t(QFile::encodeName(folder + name).size()) <= kIMKMaxSocketPath;
    };
    // The runtime folder as every folder lookup reads it: a relative one
    // would bind under the working folder and advertise an address that a
    // client started elsewhere cannot reach.
    QString folder = JXFolders::runtime();
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !fits(folder)) {
      // A folder of its own in the temporary folder, or in /tmp when the
      // temporary folder's path leaves no room for the socket's. mkdtemp
      // makes it 0700: only this user reaches the socket.
      const QString own = QStringLiteral("/jxinput-door-XXXXXX");
      QString temporary = QDir::tempPath();
      if (temporary.isEmpty() || !fits(temporary + own)) temporary = QStringLiteral("/tmp");
      QByteArray pattern = QFile::encodeName(temporary + own);
      if (::mkdtemp(pattern.data()) == nullptr) {
        qWarning("IMKServer: no direct connections: no folder of its own in %s", qPrintable(temporary));
        return false;
      }
      m_ownFolder = folder = QFile::decodeName(pattern);
    }
    m_socketPath = QFile::encodeName(folder + name);
    GError* error = nullptr;
    if (!startListening(&error)) {
      qWarning("IMKServer: no direct connections: %s", error != nullptr ? error->message : "?");
      g_clear_error(&error);
      return false;
    }
    gchar* escaped = g_dbus_address_escape_value(m_socketPath.constData());
    m_address = QStringLiteral("unix:path=") + QString::fromUtf8(escaped);
    g_free(escaped);
    return true;
  }

  const QString& address() const { return m_address; }

 private:
  struct Peer {
    QString owner;
    guint registration = 0;
    guint filter = 0;
    PeerGate* gate = nullptr;  // a reference of its own
  };
  // A connection authenticating: the lines of the client, read byte by byte
  // so that nothing after its BEGIN is taken from GDBus.
  struct Handshake {
    Door* door = nullptr;
    GSocket* key = nullptr;  // its entry in m_handshakes
    GSocketConnection* socket = nullptr;
    GSource* source = nullptr;
    GSource* timer = nullptr;  // ends a handshake that takes too long
    QByteArray line;
    bool greeted = false;   // the leading NUL byte came
    bool accepted = false;  // OK was sent
    int lines = 0;
  };
  static constexpr int kMaxHandshakeLines = 16;
  static constexpr int kMaxHandshakeLine = 512;
  static constexpr int kAcceptsPerTurn = 16;
  static constexpr guint kAcceptPauseMs = 1000;

  // Listens on m_socketPath; the main loop accepts.
  bool startListening(GError** error) {
    GSocket* socket = g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, error);
    if (socket == nullptr) return false;
    GSocketAddress* where = g_unix_socket_address_new(m_socketPath.constData());
    const bool bound = g_socket_bind(socket, where, FALSE, error);
    g_object_unref(where);
    if (!bound || !g_socket_listen(socket, error)) {
      if (bound) ::unlink(m_socketPath.constData());
      g_object_unref(socket);
      return false;
    }
    g_socket_set_blocking(socket, FALSE);
    m_listening = socket;
    m_maxConnections = maxDirectConnections();
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    startAccepting();
    return true;
  }

  void startAccepting() {
    m_accepting = g_socket_create_source(m_listening, G_IO_IN, nullptr);
    g_source_set_callback(m_accepting, G_SOURCE_FUNC(&Door::onAcceptable), this, nullptr);
    g_source_attach(m_accepting, g_main_context_get_thread_default());
  }

  void stopAccepting() {
    for (GSource** source : {&m_accepting, &m_resume}) {
      if (*source == nullptr) continue;
      g_source_destroy(*source);
      g_source_unref(*source);
      *source = nullptr;
    }
  }

  // Takes the connections waiting on the socket, a few at a time so that
  // a crowd of them holds no key.
  static gboolean onAcceptable(GSocket* listening, GIOCondition, gpointer self) {
    auto* door = static_cast<Door*>(self);
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
      const int fd = ::accept4(g_socket_get_fd(listening), nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        if ((errno == EMFILE || errno == ENFILE) && door->refuseWithoutDescriptor()) continue;
        break;
      }
      GSocket* socket = g_socket_new_from_fd(fd, nullptr);
      if (socket == nullptr) {
        ::close(fd);
        continue;
      }
      GSocketConnection* connection = g_socket_connection_factory_create_connection(socket);
      g_object_unref(socket);
      door->incoming(connection);
      g_object_unref(connection);
      if (door->m_accepting == nullptr) break;
    }
    return G_SOURCE_CONTINUE;
  }

  // The process is out of descriptors (accept fails so whether or not a
  // connection waits): one that waits is taken with the descriptor kept
  // spare for this and closed at once, so that its client is refused
  // rather than left waiting (and the socket, still readable, does not
  // keep the main loop turning). True when one was refused; when not even
  // the spare descriptor helps, the door stops accepting for
  // kAcceptPauseMs.
  bool refuseWithoutDescriptor() {
    if (!m_warnedDescriptors) {
      qWarning("IMKServer: out of file descriptors: direct connections are refused");
      m_warnedDescriptors = true;
    }
    if (m_spare >= 0) ::close(m_spare);
    const int fd = ::accept4(g_socket_get_fd(m_listening), nullptr, nullptr, SOCK_CLOEXEC);
    const int failure = errno;
    if (fd >= 0) ::close(fd);
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return true;
    if (failure != EMFILE && failure != ENFILE) return false;  // none waits
    stopAccepting();
    m_resume = g_timeout_source_new(kAcceptPauseMs);
    g_source_set_callback(
        m_resume,
        [](gpointer self) {
          auto* door = static_cast<Door*>(self);
          g_source_unref(door->m_resume);
          door->m_resume = nullptr;
          door->startAccepting();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(m_resume, g_main_context_get_thread_default());
    return false;
  }

  // A connection accepted: it authenticates, unless it is of another user
  // or the door holds as many connections as it takes.
  void incoming(GSocketConnection* connection) {
    GSocket* socket = g_socket_connection_get_socket(connection);
    GCredentials* peer = g_socket_get_credentials(socket, nullptr);
    const bool sameUser = peer != nullptr && g_credentials_get_unix_user(peer, nullptr) == ::getuid();
    if (peer != nullptr) g_object_unref(peer);
    std::optional<Refusal> refusal;
    if (!sameUser)
      refusal = Refusal::AnotherUser;
    else if (m_handshakes.size() >= std::size_t(kMaxPendingConnections))
      refusal = Refusal::Authenticating;
    else if (m_peers.size() >= std::size_t(m_maxConnections))
      refusal = Refusal::Open;
    if (refusal) {
      g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
      refused(*refusal);
      return;
    }
    auto handshake = std::make_unique<Handshake>();
    handshake->door = this;
    handshake->key = socket;
    handshake->socket = G_SOCKET_CONNECTION(g_object_ref(connection));
    g_socket_set_blocking(socket, FALSE);
    handshake->source = g_socket_create_source(socket, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr);
    g_source_set_callback(handshake->source, G_SOURCE_FUNC(&Door::onHandshakeInput), this, nullptr);
    g_source_attach(handshake->source, g_main_context_get_thread_default());
    handshake->timer = g_timeout_source_new(kHandshakeMs);
    g_source_set_callback(handshake->timer, &Door::onHandshakeTimeout, handshake.get(), nullptr);
    g_source_attach(handshake->timer, g_main_context_get_thread_default());
    m_handshakes[socket] = std::move(handshake);
  }

  static gboolean onHandshakeTimeout(gpointer data) {
    auto* h = static_cast<Handshake*>(data);
    Door* door = h->door;
    auto it = door->m_handshakes.find(h->key);
    if (it == door->m_handshakes.end()) return G_SOURCE_REMOVE;
    // The timer is destroyed with the handshake: its callback ends here.
    std::unique_ptr<Handshake> done = std::move(it->second);
    door->m_handshakes.erase(it);
    drop(*done, true);
    return G_SOURCE_REMOVE;
  }

  static gboolean onHandshakeInput(GSocket* socket, GIOCondition, gpointer self) {
    auto* door = static_cast<Door*>(self);
    auto it = door->m_handshakes.find(socket);
    if (it == door->m_handshakes.end()) return G_SOURCE_REMOVE;
    Handshake& h = *it->second;
    for (;;) {
      char c = 0;
      GError* error = nullptr;
      const gssize n = g_socket_receive(socket, &c, 1, nullptr, &error);
      if (n < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
        g_clear_error(&error);
        return G_SOURCE_CONTINUE;
      }
      g_clear_error(&error);
      bool ok = n == 1;
      bool begun = false;
      if (ok && !h.greeted) {
        ok = c == '\0';
        h.greeted = true;
      } else if (ok && c != '\n') {
        h.line += c;
        ok = h.line.size() <= kMaxHandshakeLine;
      } else if (ok) {
        ok = ++h.lines <= kMaxHandshakeLines && door->answer(h, &begun);
        h.line.clear();
      }
      if (!ok || begun) {
        // The source is destroyed with the handshake: its callback ends here.
        std::unique_ptr<Handshake> done = std::move(it->second);
        door->m_handshakes.erase(it);
        if (ok) door->connect(done->socket);
        drop(*done, !ok);
        return G_SOURCE_REMOVE;
      }
    }
  }

  // Answers one line of the client's authentication; false when the
  // connection is to end. `begun` once the client sent BEGIN after OK.
  bool answer(Handshake& h, bool* begun) {
    QByteArray line = h.line;
    if (line.endsWith('\r')) line.chop(1);
    const QList<QByteArray> words = line.split(' ');
    QByteArray reply;
    if (words[0] == "AUTH" && words.size() >= 2 && words.size() <= 3 && words[1] == "EXTERNAL" && !h.accepted) {
      // The identity, when named, must be this user's (as decimal text in
      // hexadecimal); the kernel's credentials were checked on accepting.
      const QByteArray claimed = words.size() == 3 ? QByteArray::fromHex(words[2]) : QByteArray::number(::getuid());
      if (claimed == QByteArray::number(::getuid())) {
        gchar* guid = g_dbus_generate_guid();
        reply = QByteArray("OK ") + guid;
        g_free(guid);
        h.accepted = true;
      } else {
        reply = "REJECTED EXTERNAL";
      }
    } else if ((words[0] == "AUTH" || words[0] == "CANCEL" || words[0] == "ERROR") && !h.accepted) {
      reply = "REJECTED EXTERNAL";
    } else if (words[0] == "NEGOTIATE_UNIX_FD" && h.accepted) {
      reply = "ERROR file descriptors are not passed";
    } else if (words[0] == "BEGIN" && h.accepted && words.size() == 1) {
      *begun = true;
      return true;
    } else {
      reply = "ERROR";
    }
    reply += "\r\n";
    return g_socket_send(g_socket_connection_get_socket(h.socket), reply.constData(), gsize(reply.size()), nullptr,
                         nullptr) == reply.size();
  }

  // Ends a handshake, and its connection when `close`.
  static void drop(Handshake& h, bool close) {
    for (GSource* source : {h.source, h.timer}) {
      if (source == nullptr) continue;
      g_source_destroy(source);
      g_source_unref(source);
    }
    if (close) g_io_stream_close(G_IO_STREAM(h.socket), nullptr, nullptr);
    g_object_unref(h.socket);
  }

  // An authenticated connection: GDBus reads it from here on, within its
  // gate. One past the door's bound on connections is closed.
  void connect(GSocketConnection* socket) {
    if (m_peers.size() >= std::size_t(m_maxConnections)) {
      g_io_stream_close(G_IO_STREAM(socket), nullptr, nullptr);
      refused(Refusal::Open);
      return;
    }
    g_socket_set_blocking(g_socket_connection_get_socket(socket), TRUE);
    GInputStream* capped = G_INPUT_STREAM(g_object_new(jx_capped_input_get_type(), "base-stream",
                                                       g_io_stream_get_input_stream(G_IO_STREAM(socket)),
                                                       "close-base-stream", FALSE, nullptr));
    cappedOf(capped)->socket = G_SOCKET_CONNECTION(g_object_ref(socket));
    PeerGate* gate = cappedOf(capped)->gate;
    GOutputStream* output = G_OUTPUT_STREAM(g_object_new(jx_socket_output_get_type(), "base-stream",
                                                         g_io_stream_get_output_stream(G_IO_STREAM(socket)),
                                                         "close-base-stream", FALSE, nullptr));
    GIOStream* stream = g_simple_io_stream_new(capped, output);
    g_object_unref(output);
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_sync(
        stream, nullptr, G_DBUS_CONNECTION_FLAGS_DELAY_MESSAGE_PROCESSING, nullptr, nullptr, &error);
    g_object_unref(stream);
    if (connection == nullptr) {
      g_clear_error(&error);
      g_object_unref(capped);
      return;
    }
    g_weak_ref_set(&cappedOf(capped)->connection, connection);
    static const GDBusInterfaceVTable vtable = {&Door::onMethodCall, nullptr, nullptr, {}};
    const guint registration = g_dbus_connection_register_object(
        connection, objectPath().toUtf8().constData(), m_introspection->interfaces[0], &vtable, this, nullptr, &error);
    if (registration == 0) {
      g_clear_error(&error);
      g_object_unref(capped);
      g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
      g_object_unref(connection);
      return;
    }
    const guint filter = g_dbus_connection_add_filter(connection, &Door::filter, gate->ref(), &PeerGate::unrefData);
    g_object_unref(capped);
    g_signal_connect(connection, "closed", G_CALLBACK(&Door::onClosed), this);
    m_peers[connection] = Peer{QStringLiteral("peer:%1").arg(m_nextPeer++), registration, filter, gate->ref()};
    m_refusing = false;
    g_dbus_connection_start_message_processing(connection);
  }

  // Why a connection was closed at once: of another user, or at one of
  // the door's bounds.
  enum class Refusal { AnotherUser, Authenticating, Open };

  // Refusals are logged once per burst: a burst begins with a refusal
  // after the door took a connection (or with the first), and its first
  // refusal logs one line with the number refused since the last such
  // line, this one included; the others are counted.
  void refused(Refusal why) {
    ++m_refusedSinceLine;
    if (m_refusing) return;
    m_refusing = true;
    QString what;
    switch (why) {
      case Refusal::AnotherUser:
        what = QStringLiteral("another user's");
        break;
      case Refusal::Authenticating:
        what = QStringLiteral("%1 authenticating, the most it takes").arg(m_handshakes.size());
        break;
      case Refusal::Open:
        what = QStringLiteral("%1 open, the most it takes").arg(m_peers.size());
        break;
    }
    qWarning("IMKServer: refused a direct connection (%s); %llu refused since the last such line", qPrintable(what),
             static_cast<unsigned long long>(m_refusedSinceLine));
    m_refusedSinceLine = 0;
  }

  static void onClosed(GDBusConnection* connection, gboolean, GError*, gpointer self) {
    auto* door = static_cast<Door*>(self);
    auto it = door->m_peers.find(connection);
    if (it == door->m_peers.end()) return;
    const QString owner = it->second.owner;
    door->forget(connection, it->second);
    door->m_peers.erase(it);
    door->m_server.endSessionsOf(owner);
  }

  void forget(GDBusConnection* connection, const Peer& peer) {
    g_signal_handlers_disconnect_by_data(connection, this);
    g_dbus_connection_unregister_object(connection, peer.registration);
    g_dbus_connection_remove_filter(connection, peer.filter);
    g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
    g_object_unref(connection);
    peer.gate->unref();
  }

  // Every message of a direct connection passes here, in GDBus's worker
  // thread. One going out: what the gate counted of it comes off as it
  // leaves the queue for the socket. One coming in: a call of the
  // interface goes on to the main thread, counted by the gate as in flight
  // until its message is freed (answered, or dropped when the connection
  // closes). Every other message is dropped here, a call among them that
  // wants an answer answered with the error GDBus would give, so that GDBus
  // answers nothing of its own (introspection, Peer, properties) and every
  // answer the connection gets is counted.
  static GDBusMessage* filter(GDBusConnection* connection, GDBusMessage* message, gboolean incoming, gpointer data) {
    auto* gate = static_cast<PeerGate*>(data);
    if (!incoming) {
      const gsize bytes = GPOINTER_TO_SIZE(g_object_steal_qdata(G_OBJECT(message), unreadQuark()));
      if (bytes != 0) gate->taken(bytes);
      return message;
    }
    if (g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
      g_object_unref(message);
      return nullptr;
    }
    const char* member = g_dbus_message_get_member(message);
    const char* signature = g_strcmp0(g_dbus_message_get_path(message), kObjectPath) == 0 &&
                                    g_strcmp0(g_dbus_message_get_interface(message), kInterfaceName) == 0
                                ? signatureOf(member)
                                : nullptr;
    if (signature == nullptr) {
      gchar* text = g_strdup_printf("no method %s", member != nullptr ? member : "");
      answerCall(connection, gate, message, "org.freedesktop.DBus.Error.UnknownMethod", text, nullptr);
      g_free(text);
      g_object_unref(message);
      return nullptr;
    }
    GVariant* body = g_dbus_message_get_body(message);
    const char* type = body != nullptr ? g_variant_get_type_string(body) : "()";
    const std::size_t length = std::strlen(signature);
    if (std::strlen(type) != length + 2 || type[0] != '(' || std::strncmp(type + 1, signature, length) != 0) {
      gchar* text = g_strdup_printf("%s takes (%s)", member, signature);
      answerCall(connection, gate, message, "org.freedesktop.DBus.Error.InvalidArgs", text, nullptr);
      g_free(text);
      g_object_unref(message);
      return nullptr;
    }
    gate->admit();
    g_object_set_qdata_full(G_OBJECT(message), inFlightQuark(), gate->ref(), &callDone);
    return message;
  }

  static GQuark inFlightQuark() {
    static const GQuark quark = g_quark_from_static_string("jx-door-in-flight");
    return quark;
  }

  static void callDone(gpointer data) {
    auto* gate = static_cast<PeerGate*>(data);
    gate->done();
    gate->unref();
  }

  static void onMethodCall(GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* door = static_cast<Door*>(self);
    auto it = door->m_peers.find(connection);
    if (it == door->m_peers.end()) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Disconnected", "closed");
      return;
    }
    PeerGate* gate = it->second.gate;
    GDBusMessage* call = g_dbus_method_invocation_get_message(invocation);
    // The message's bytes are within the limit (JXCappedInput); its values
    // are counted before any is converted.
    if (!IMKGVariant::withinValues(parameters, kMaxCallValues)) {
      answerCall(connection, gate, call, "org.freedesktop.DBus.Error.LimitsExceeded", tooLarge().toUtf8().constData(),
                 nullptr);
      g_object_unref(invocation);
      return;
    }
    Caller caller{it->second.owner, [connection, gate](quint32 session) { return sender(connection, gate, session); }};
    const Answer answer =
        door->m_server.dispatch(caller, QString::fromUtf8(method), IMKGVariant::argumentsOf(parameters));
    if (!answer.error.isEmpty()) {
      answerCall(connection, gate, call, answer.error.toUtf8().constData(), answer.message.toUtf8().constData(),
                 nullptr);
    } else {
      GVariant* reply = answer.value.isValid() ? IMKGVariant::tupleOf({answer.value}) : nullptr;
      answerCall(connection, gate, call, nullptr, nullptr, reply);
    }
    g_object_unref(invocation);
  }

  // Sends a session's actions as signals on its connection.
  static IMKTextClient::Sender sender(GDBusConnection* connection, PeerGate* gate, quint32 session) {
    std::shared_ptr<GDBusConnection> held(static_cast<GDBusConnection*>(g_object_ref(connection)), &g_object_unref);
    std::shared_ptr<PeerGate> counted(gate->ref(), [](PeerGate* g) { g->unref(); });
    return [held, counted, session](const QString& action, const QVariantList& args) {
      QVariantList values{QVariant::fromValue(session)};
      values.append(args);
      GVariant* parameters = IMKGVariant::tupleOf(values);
      if (parameters == nullptr) {
        qWarning("IMKServer: %s has a value that cannot be sent", qPrintable(action));
        return;
      }
      GDBusMessage* signal = g_dbus_message_new_signal(kObjectPath, kInterfaceName, action.toUtf8().constData());
      g_dbus_message_set_body(signal, parameters);
      post(held.get(), counted.get(), signal);
      g_object_unref(signal);
    };
  }

  IMKServer& m_server;
  GDBusNodeInfo* m_introspection = nullptr;
  GSocket* m_listening = nullptr;
  GSource* m_accepting = nullptr;  // while the door accepts
  GSource* m_resume = nullptr;     // while it does not, out of descriptors
  int m_spare = -1;                // a descriptor kept to refuse a connection with
  bool m_warnedDescriptors = false;
  bool m_refusing = false;         // a burst of refusals was logged and goes on
  quint64 m_refusedSinceLine = 0;  // refusals not logged yet
  int m_maxConnections = kMaxDirectConnections;
  QByteArray m_socketPath;
  QString m_address;
  QString m_ownFolder;
  std::map<GDBusConnection*, Peer> m_peers;
  std::map<GSocket*, std::unique_ptr<Handshake>> m_handshakes;
  quint64 m_nextPeer = 1;
};

IMKServer::Answer IMKServer::dispatch(const Caller& caller, const QString& member, const QVariantList& a) {
  auto error = [](QDBusError::ErrorType type, const QString& message) {
    return Answer{{}, QDBusError::errorString(type), message};
  };
  if (member == QLatin1String("Open")) {
    // A client's sessions are bounded, as its connections are: a program
    // opens one per text field or input context.
    if (m_sessionsOf.value(caller.owner) >= kMaxSessionsPerClient)
      return error(QDBusError::LimitsExceeded,
                   QStringLiteral("more than %1 sessions on one connection").arg(kMaxSessionsPerClient));
    const quint32 id = m_nextSession;
    return {QVariant::fromValue(openSession(caller.owner, caller.sender ? caller.sender(id) : nullptr)), {}, {}};
  }
  if (member == QLatin1String("PeerAddress")) return {peerAddress(), {}, {}};
  if (signatureOf(member) == nullptr)
    return error(QDBusError::UnknownMethod, QStringLiteral("no method %1").arg(member));
  Session* s = a.isEmpty() ? nullptr : session(a[0].toUInt(), caller.owner);
  if (!s) return error(QDBusError::InvalidArgs, QStringLiteral("no such session"));
  auto mapArg = [&](int i) { return i < a.size() ? a[i].toMap() : QVariantMap(); };
  // A bundle identifier or a key's text past its limit is refused before
  // the controller sees it (it would be stored, logged, committed).
  auto refuse = [&](const char* what, qint64 max) {
    return error(QDBusError::LimitsExceeded, QString::fromLatin1(what).arg(max));
  };
  auto refuseIdentifier = [&] {
    return refuse("bundle identifier longer than %1 bytes", jxlimits::kMaxBundleIdentifierBytes);
  };
  QVariant reply;
  if (member == QLatin1String("Close")) {
    endSession(a[0].toUInt());
  } else if (member == QLatin1String("Activate") || member == QLatin1String("Deactivate")) {
    const IMKClientState state = IMKClientState::fromMap(mapArg(1));
    if (!state.withinLimits()) return refuseIdentifier();
    if (member == QLatin1String("Activate"))
      activate(*s, state);
    else
      deactivate(*s, state);
  } else if (member == QLatin1String("HandleEvent")) {
    const IMKKeyEvent event = IMKKeyEvent::fromMap(mapArg(1));
    const IMKClientState state = IMKClientState::fromMap(mapArg(2));
    if (!event.withinLimits()) return refuse("key text longer than %1 UTF-16 units", jxlimits::kMaxKeyEventTextUnits);
    if (!event.deadlineWithinLimits(IMKKeyEvent::monotonicNow()))
      return error(QDBusError::LimitsExceeded, QStringLiteral("key deadline is no time within a minute"));
    if (!state.withinLimits()) return refuseIdentifier();
    reply = handleEvent(*s, event, state);
  } else if (member == QLatin1String("Menu")) {
    s->lastMenu = s->controller->menu();
    QVariantList items;
    for (const IMKMenuItem& i : s->lastMenu)
      items.append(QVariantMap{{QStringLiteral("title"), i.title},
                               {QStringLiteral("separator"), i.separator},
                               {QStringLiteral("checked"), i.checked},
                               {QStringLiteral("enabled"), i.enabled && bool(i.action)}});
    reply = JXPropertyList::toXml(items);
  } else if (member == QLatin1String("MenuAction")) {
    const int index = a.value(1).toInt();
    if (index >= 0 && index < s->lastMenu.size() && s->lastMenu[index].action) s->lastMenu[index].action();
  } else if (member == QLatin1String("PanelAction")) {
    const int action = a.value(1).toInt();
    if (action >= int(IMKPanelAction::PageUp) && action <= int(IMKPanelAction::Choose) && onPanelAction)
      onPanelAction(*s->controller, *s->client, static_cast<IMKPanelAction>(action), a.value(2).toInt());
  }
  return {reply, {}, {}};
}

namespace {

// Hears a bus connection close. libdbus hands each connection, once the
// daemon's end of its socket closed, the local signal Disconnected of
// org.freedesktop.DBus.Local, which no daemon sends and no service watcher
// sees; Qt delivers it to the connection's signal handlers and does not end
// the process on it.
class IMKBusCloseWatch : public QObject {
  Q_OBJECT

 public:
  IMKBusCloseWatch(QDBusConnection bus, std::function<void()> closed) : m_closed(std::move(closed)) {
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                QStringLiteral("Disconnected"), this, SLOT(disconnected()));
  }

 private Q_SLOTS:
  void disconnected() {
    if (m_told) return;
    m_told = true;
    m_closed();
  }

 private:
  std::function<void()> m_closed;
  bool m_told = false;
};

}  // namespace

IMKServer::IMKServer(const QString& connectionName, const QString& bundleIdentifier, Factory factory,
                     QDBusConnection bus)
    : m_connectionName(connectionName),
      m_bundleIdentifier(bundleIdentifier),
      m_factory(std::move(factory)),
      m_bus(std::move(bus)),
      m_object(std::make_unique<Object>(*this)) {
  if (m_bus.isConnected())
    m_closeWatch = std::make_unique<IMKBusCloseWatch>(m_bus, [this] {
      if (onBusClosed) onBusClosed();
    });
}

IMKServer::~IMKServer() {
  m_sessions.clear();
  m_door.reset();
  if (m_started) {
    m_bus.unregisterObject(objectPath());
    m_bus.unregisterService(serviceName(m_connectionName));
  }
}

bool IMKServer::start() {
  if (m_started) return true;
  if (!m_bus.isConnected() || !m_bus.registerVirtualObject(objectPath(), m_object.get())) return false;
  // Listening first: a client that sees the name can ask for the address.
  // Without it the clients keep to the bus.
  m_door = std::make_unique<Door>(*this);
  if (!m_door->listen()) m_door.reset();
  if (!m_bus.registerService(serviceName(m_connectionName))) {
    m_door.reset();
    m_bus.unregisterObject(objectPath());
    return false;
  }
  auto* watcher = new QDBusServiceWatcher(QString(), m_bus, QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered,
                   [this](const QString& gone) { endSessionsOf(gone); });
  m_watcher.reset(watcher);
  m_started = true;
  return true;
}

IMKTextClient::Sender IMKServer::busSender(const QString& owner, quint32 id) const {
  QDBusConnection bus = m_bus;
  const QString path = objectPath(), iface = interfaceName();
  return [bus, owner, path, iface, id](const QString& action, const QVariantList& args) {
    QDBusMessage signal = QDBusMessage::createTargetedSignal(owner, path, iface, action);
    signal << QVariant::fromValue(id);
    for (const QVariant& v : args) signal << v;
    bus.send(signal);
  };
}

QString IMKServer::peerAddress() const { return m_door ? m_door->address() : QString(); }

int IMKServer::maxDirectConnections() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMaxDirectConnections;
  return int(std::clamp<rlim_t>(limit.rlim_cur / 8, 8, kMaxDirectConnections));
}

void IMKServer::endSessionsOf(const QString& owner) {
  std::vector<quint32> ended;
  for (const auto& [id, s] : m_sessions)
    if (s->owner == owner) ended.push_back(id);
  for (quint32 id : ended) endSession(id);
}

quint32 IMKServer::openSession(const QString& owner, IMKTextClient::Sender send) {
  const quint32 id = m_nextSession++;
  auto s = std::make_unique<Session>();
  s->owner = owner;
  ++m_sessionsOf[owner];
  s->client = std::make_unique<IMKTextClient>(id, send ? std::move(send) : busSender(owner, id));
  s->controller = m_factory(*this, *s->client);
  // A bus client is watched on the bus; a direct connection's end is seen
  // by the door.
  auto* w = static_cast<QDBusServiceWatcher*>(m_watcher.get());
  if (owner.startsWith(QLatin1Char(':')) && w && !w->watchedServices().contains(owner)) w->addWatchedService(owner);
  m_sessions.emplace(id, std::move(s));
  return id;
}

quint32 IMKServer::openLocalSession(IMKTextClient::Sender send) {
  // A bus caller always has a unique name, so an empty owner is never matched.
  return openSession(QString(), std::move(send));
}

void IMKServer::closeSession(quint32 id) {
  if (localSession(id) != nullptr) endSession(id);
}

void IMKServer::endSession(quint32 id) {
  auto it = m_sessions.find(id);
  if (it == m_sessions.end()) return;
  // A client that leaves while active (it closed or its connection dropped)
  // never sends its deactivation. The controller still gets one, so that a
  // composition in progress ends here and does not carry on into the next
  // session's keys through the shared engine.
  Session& s = *it->second;
  if (s.active && s.controller) {
    s.active = false;
    s.controller->deactivateServer(*s.client);
  }
  if (auto count = m_sessionsOf.find(it->second->owner); count != m_sessionsOf.end() && --count.value() <= 0)
    m_sessionsOf.erase(count);
  m_sessions.erase(id);
}

IMKServer::Session* IMKServer::localSession(quint32 id) const {
  auto it = m_sessions.find(id);
  if (it == m_sessions.end() || !it->second->owner.isEmpty() || !it->second->controller) return nullptr;
  return it->second.get();
}

void IMKServer::activate(Session& s, const IMKClientState& state) {
  s.client->updateState(state);
  s.active = true;
  s.controller->activateServer(*s.client);
}

void IMKServer::deactivate(Session& s, const IMKClientState& state) {
  s.client->updateState(state);
  s.active = false;
  s.controller->deactivateServer(*s.client);
}

bool IMKServer::handleEvent(Session& s, const IMKKeyEvent& e, const IMKClientState& state) {
  // A key read at or past its deadline, the last moment to begin it (it
  // was held in a socket while this process was stopped or starved), is
  // the application's: its sender types it itself. It is answered not
  // handled and changes nothing, not even the client state it carries. A
  // key begun before its deadline is answered within the margin its sender
  // waits beyond it (IMKKeyWait).
  if (e.expired(IMKKeyEvent::monotonicNow())) return false;
  s.client->updateState(state);
  m_capsLock = (e.modifierFlags & IMKKeyEvent::kCapsLock) != 0;
  const quint32 wanted = s.controller->recognizedEvents();
  const bool recognized = e.type >= 0 && e.type < 32 && (wanted & (1u << e.type)) != 0;
  return recognized && s.controller->handleEvent(e, *s.client);
}

void IMKServer::activate(quint32 id, const IMKClientState& state) {
  Session* s = localSession(id);
  if (s != nullptr && state.withinLimits()) activate(*s, state);
}

void IMKServer::deactivate(quint32 id, const IMKClientState& state) {
  Session* s = localSession(id);
  if (s != nullptr && state.withinLimits()) deactivate(*s, state);
}

bool IMKServer::handleEvent(quint32 id, const IMKKeyEvent& event, const IMKClientState& state) {
  Session* s = localSession(id);
  return s != nullptr && event.withinLimits() && event.deadlineWithinLimits(IMKKeyEvent::monotonicNow()) &&
         state.withinLimits() && handleEvent(*s, event, state);
}

QList<IMKMenuItem> IMKServer::menu(quint32 id) {
  Session* s = localSession(id);
  return s != nullptr ? s->controller->menu() : QList<IMKMenuItem>();
}

IMKTextClient* IMKServer::textClient(quint32 id) const {
  Session* s = localSession(id);
  return s != nullptr ? s->client.get() : nullptr;
}

IMKInputController* IMKServer::controller(quint32 id) const {
  Session* s = localSession(id);
  return s != nullptr ? s->controller.get() : nullptr;
}

IMKServer::Session* IMKServer::session(quint32 id, const QString& caller) {
  auto it = m_sessions.find(id);
  // A session answers only the connection that opened it.
  if (it == m_sessions.end() || it->second->owner != caller || !it->second->controller) return nullptr;
  return it->second.get();
}

QString IMKServer::serviceName(const QString& connectionName) {
  return QStringLiteral("com.zevra.inputmethod.jx.imk.") + JXBusPeer::busNameElement(connectionName);
}

QString IMKServer::objectPath() { return QString::fromLatin1(kObjectPath); }

QString IMKServer::interfaceName() { return QString::fromLatin1(kInterfaceName); }

#include "IMKServer.moc"
