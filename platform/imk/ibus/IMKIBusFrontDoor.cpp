// libibus's headers come first: GLib names a member "signals", which Qt's
// headers would otherwise turn into a keyword.
#include <ibus.h>

#include "IMKDesktopIds.h"
#include "IMKIBusFrontDoor.h"
#include "IMKIBusKeyClock.h"

#include "platform/imk/IMKKeyMap.h"
#include "platform/imk/IMKSurroundingText.h"
#include "platform/imk/IMKTextClient.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>

#include <sched.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <deque>
#include <new>
#include <optional>

static_assert(IMKKeyMap::kXSuper == IBUS_SUPER_MASK && IMKKeyMap::kXMod4 == IBUS_MOD4_MASK);

namespace {

// The engine objects: IBusEngine with nothing of their own; the front door
// finds its state by the object.
struct JXIBusEngine {
  IBusEngine parent;
};
struct JXIBusEngineClass {
  IBusEngineClass parent;
};

IMKIBusFrontDoor::Impl* g_impl = nullptr;

// A kind of input that passes through or is ignored, logged once per
// process.
enum class Fault { UnknownContext, UnknownKeyCode, NotUnicode, BadSurrounding, OutOfMemory, UnsendableKey, Count };

void logOnce(Fault fault) {
  static std::array<bool, static_cast<std::size_t>(Fault::Count)> logged{};
  bool& done = logged[static_cast<std::size_t>(fault)];
  if (done) return;
  done = true;
  switch (fault) {
    case Fault::UnknownContext:
      qWarning("IBus: keys for an input context that was never focused pass through");
      break;
    case Fault::UnknownKeyCode:
      qWarning("IBus: keys of an unknown key code pass through");
      break;
    case Fault::NotUnicode:
      qWarning("IBus: keys whose keysym has no character pass through");
      break;
    case Fault::BadSurrounding:
      qWarning("IBus: surrounding text that is not sound (a cursor or anchor outside its text) is ignored");
      break;
    case Fault::OutOfMemory:
      qWarning("IBus: out of memory while handling a call; keys pass through meanwhile");
      break;
    case Fault::UnsendableKey:
      qWarning("IBus: a key typed by the input method that no keyboard key sends is not passed on");
      break;
    case Fault::Count:
      break;
  }
}

// Runs a call of IBus's (an entrance from C, where no exception may pass):
// out of memory, it does nothing, and a key passes through.
template <typename Call>
auto guarded(Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    logOnce(Fault::OutOfMemory);
    return decltype(call())();
  }
}

QString fromUtf8(const gchar* s) { return s != nullptr ? QString::fromUtf8(s) : QString(); }

// Characters (code points, as IBus counts) in the first `units` UTF-16 units of `text`.
guint codePoints(const QString& text, qint64 units) {
  if (units <= 0) return 0;
  const qsizetype end = std::min<qsizetype>(units, text.size());
  return static_cast<guint>(QStringView(text).left(end).toUcs4().size());
}

IBusText* ibusText(const QString& s) { return ibus_text_new_from_string(s.toUtf8().constData()); }

// When IBus gives up on each key, for the whole process: the reader threads
// of past connections may still run their filter.
IMKIBusKeyClock& keyClock() {
  static auto* clock = new IMKIBusKeyClock();
  return *clock;
}

// The connection's filter, on its reader thread: stamps each key as it
// arrives.
GDBusMessage* stampKey(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
      g_strcmp0(g_dbus_message_get_member(message), "ProcessKeyEvent") != 0 ||
      g_strcmp0(g_dbus_message_get_interface(message), IBUS_INTERFACE_ENGINE) != 0)
    return message;
  GVariant* body = g_dbus_message_get_body(message);
  if (body == nullptr || !g_variant_is_of_type(body, G_VARIANT_TYPE("(uuu)"))) return message;
  guint32 keyval = 0, keycode = 0, state = 0;
  g_variant_get(body, "(uuu)", &keyval, &keycode, &state);
  keyClock().received(keyval, keycode, state, IMKKeyEvent::monotonicNow());
  return message;
}

}  // namespace

struct IMKIBusFrontDoor::Impl {
  // One input context of IBus, a session of the server.
  struct Context {
    QString path;
    quint32 session = 0;
    IBusEngine* engine = nullptr;  // the engine object that serves it now
    IMKClientState state;
    IMKKeyMap keys;
    IMKSurroundingText surrounding;  // the client's last sound report, else none
    bool active = false;
    bool preeditShown = false;
    bool dropInsertions = false;  // ibus-daemon committed the shown composition itself
    quint64 lastUse = 0;
    QList<IMKMenuItem> menu;
    std::deque<IMKKeyEvent> posted;  // keys the input method typed, not yet handled
  };

  // Contexts are never told closed in IBus's global-engine mode: beyond
  // this many, the one used longest ago (and not focused) ends.
  static constexpr std::size_t kMaxContexts = 64;

  IMKIBusFrontDoor& door;
  IMKServer& server;
  IBusBus* bus = nullptr;
  IBusFactory* factory = nullptr;
  std::map<QString, std::unique_ptr<Context>> contexts;
  std::map<IBusEngine*, Context*> focused;  // the context each engine object has focus in
  quint64 clock = 0;
  int engines = 0;
  bool launched = false;

  Impl(IMKIBusFrontDoor& d, IMKServer& s) : door(d), server(s) {}

  Context* contextOf(const IMKTextClient* client) const {
    for (const auto& [path, c] : contexts)
      if (server.textClient(c->session) == client) return c.get();
    return nullptr;
  }

  static QString enginePath(IBusEngine* engine) { return fromUtf8(ibus_service_get_object_path(IBUS_SERVICE(engine))); }

  Context* focusedContext(IBusEngine* engine) const {
    auto it = focused.find(engine);
    return it != focused.end() ? it->second : nullptr;
  }

  Context& context(const QString& path) {
    auto it = contexts.find(path);
    if (it != contexts.end()) return *it->second;
    if (contexts.size() >= kMaxContexts) dropOldest();
    auto c = std::make_unique<Context>();
    c->path = path;
    c->state.frameworkPanel = true;
    c->session = server.openLocalSession(
        [this, path](const QString& action, const QVariantList& args) { onAction(path, action, args); });
    return *contexts.emplace(path, std::move(c)).first->second;
  }

  void dropOldest() {
    Context* oldest = nullptr;
    for (const auto& [path, c] : contexts) {
      bool isFocused = false;
      for (const auto& [e, f] : focused) isFocused = isFocused || f == c.get();
      if (!isFocused && (oldest == nullptr || c->lastUse < oldest->lastUse)) oldest = c.get();
    }
    if (oldest != nullptr) endContext(*oldest);
  }

  // Deactivates (when active) and closes the session of a context.
  void endContext(Context& c) {
    if (c.active) {
      c.active = false;
      server.deactivate(c.session, c.state);
    }
    for (auto it = focused.begin(); it != focused.end();) it = it->second == &c ? focused.erase(it) : std::next(it);
    server.closeSession(c.session);
    contexts.erase(c.path);
  }

  // ---- what IBus tells the engine ------------------------------------------

  void focusIn(IBusEngine* engine, const QString& path, const QString& client, bool named) {
    forget(engine);
    Context* now = focusedContext(engine);
    if (!named && now != nullptr) return;  // a plain focus-in after the named one
    if (now != nullptr && now->path != path) focusOut(engine, now->path);
    Context& c = context(path);
    if (named) c.state.bundleIdentifier = IMKIBusFrontDoor::bundleIdentifierOfClient(client);
    c.engine = engine;
    c.lastUse = ++clock;
    focused[engine] = &c;
    c.keys.reset();
    // Asks the client for its surrounding text from now on (IBus sends
    // none to an engine that never asked).
    IBusText* text = nullptr;
    guint cursor = 0, anchor = 0;
    ibus_engine_get_surrounding_text(engine, &text, &cursor, &anchor);
    activate(c);
  }

  void focusOut(IBusEngine* engine, const QString& path) {
    auto it = contexts.find(path);
    Context* found = it != contexts.end() ? it->second.get() : nullptr;
    // A context first focused without its path stands under the engine's.
    Context* now = focusedContext(engine);
    if (found == nullptr && now != nullptr && now->path == enginePath(engine)) found = now;
    if (found == nullptr) return;
    Context& c = *found;
    leave(c);
    c.keys.reset();
    if (focusedContext(engine) == &c) focused.erase(engine);
    forget(engine);
  }

  // A reset (the application's, as on a click in the text): IBus commits
  // the shown composition itself (COMMIT mode), so the composition ends
  // here without a commit of its own, as on a focus change, and the
  // context stays active. Nothing happens without a composition shown.
  void reset(IBusEngine* engine) {
    Context* c = focusedContext(engine);
    forget(engine);
    if (c == nullptr || !c->active || !c->preeditShown) return;
    leave(*c);
    activate(*c);
  }

  void activate(Context& c) {
    if (c.active) return;
    c.active = true;
    server.activate(c.session, c.state);
    registerProperties(c);
  }

  void deactivate(Context& c) {
    if (!c.active) return;
    c.active = false;
    server.deactivate(c.session, c.state);
  }

  // The context loses the focus or the engine: ibus-daemon has already
  // committed the shown composition (COMMIT mode) and taken the engine
  // object off the context, so the controller's own commit of the
  // composition would come too late or twice; it is dropped.
  void leave(Context& c) {
    c.dropInsertions = c.preeditShown;
    deactivate(c);
    c.dropInsertions = false;
    c.preeditShown = false;
  }

  bool processKey(IBusEngine* engine, guint keyval, guint keycode, guint state) {
    // Begun past this, the key's answer could come after IBus gave up: the
    // application types it.
    const qint64 deadline = keyClock().deadlineOf(keyval, keycode, state);
    if (state & IBUS_FORWARD_MASK) return false;  // a key we sent ourselves
    // Keys the input method typed before this one come first.
    typePosted();
    Context* c = focusedContext(engine);
    if (c == nullptr) {
      logOnce(Fault::UnknownContext);
      return false;
    }
    c->lastUse = ++clock;
    IMKKeyMap::Key key;
    key.keysym = keyval;
    key.xKeyCode = keycode != 0 ? keycode + 8 : 0;
    key.state = state;
    key.release = (state & IBUS_RELEASE_MASK) != 0;
    key.character = ibus_keyval_to_unicode(keyval);
    IMKKeyMap::Event mapped;
    switch (c->keys.translate(key, mapped)) {
      case IMKKeyMap::Outcome::Event:
        break;
      case IMKKeyMap::Outcome::Ignored:
        return false;
      case IMKKeyMap::Outcome::UnknownKeyCode:
        logOnce(Fault::UnknownKeyCode);
        return false;
      case IMKKeyMap::Outcome::NotUnicode:
        logOnce(Fault::NotUnicode);
        return false;
    }
    IMKKeyEvent e;
    e.type = mapped.type;
    e.keyCode = mapped.keyCode;
    e.modifierFlags = mapped.modifierFlags;
    e.characters = QString::fromStdU16String(mapped.characters);
    e.charactersIgnoringModifiers = QString::fromStdU16String(mapped.charactersIgnoringModifiers);
    e.deadline = deadline;
    if (!c->active) activate(*c);
    struct Holding {
      Context*& slot;
      ~Holding() { slot = nullptr; }
    } holding{keyContext = c};
    const bool handled = server.handleEvent(c->session, e, c->state);
    keyContext = nullptr;
    // Modifier changes and releases stay the application's too.
    const bool consumed = handled && e.type == IMKKeyEvent::kKeyDown;
    // The application acts on a key it gets back at once, so its preedit
    // must have changed before.
    if (!consumed) sendHeldPreedit(engine);
    return consumed;
  }

  // Surrounding text that is not sound is the client's to mend: it is
  // ignored (IMKSurroundingText), and the keys are composed as ever.
  void setSurrounding(IBusEngine* engine, IBusText* text, guint cursor, guint anchor) {
    Context* c = focusedContext(engine);
    if (c == nullptr) return;
    const gchar* utf8 = text != nullptr ? ibus_text_get_text(text) : nullptr;
    if (!c->surrounding.set(utf8 != nullptr ? utf8 : "", cursor, anchor)) logOnce(Fault::BadSurrounding);
    c->state.selectedRange = {c->surrounding.selectionLocation(), c->surrounding.selectionLength()};
  }

  void setCapabilities(IBusEngine* engine, guint caps) {
    Context* c = focusedContext(engine);
    if (c == nullptr || (caps & IBUS_CAP_SURROUNDING_TEXT)) return;
    // A client that sends no surrounding text has no selection we know of.
    c->state.selectedRange = {0, 0};
    c->surrounding.clear();
  }

  void setContentType(IBusEngine* engine, guint purpose) {
    Context* c = focusedContext(engine);
    if (c == nullptr) return;
    const bool secure = purpose == IBUS_INPUT_PURPOSE_PASSWORD || purpose == IBUS_INPUT_PURPOSE_PIN;
    if (secure == c->state.secureInput) return;
    c->state.secureInput = secure;
    // The controller reads the field's kind on activation.
    if (c->active) {
      deactivate(*c);
      activate(*c);
    }
  }

  void panel(IBusEngine* engine, PanelAction action, int index) {
    Context* c = focusedContext(engine);
    if (c == nullptr || !door.onPanelAction) return;
    IMKInputController* controller = server.controller(c->session);
    IMKTextClient* client = server.textClient(c->session);
    if (controller != nullptr && client != nullptr) door.onPanelAction(*controller, *client, action, index);
  }

  void activateProperty(IBusEngine* engine, const gchar* name) {
    Context* c = focusedContext(engine);
    const QString key = fromUtf8(name);
    const QString prefix = QStringLiteral("menu.");
    if (c == nullptr || !key.startsWith(prefix)) return;
    bool ok = false;
    const int index = QStringView(key).mid(prefix.size()).toInt(&ok);
    if (!ok || index < 0 || index >= c->menu.size()) return;
    const IMKMenuItem item = c->menu[index];
    if (item.enabled && item.action) item.action();
    registerProperties(*c);
  }

  // The controller's menu as the panel's properties, with check marks.
  void registerProperties(Context& c) {
    if (c.engine == nullptr) return;
    c.menu = server.menu(c.session);
    IBusPropList* list = ibus_prop_list_new();
    for (qsizetype i = 0; i < c.menu.size(); ++i) {
      const IMKMenuItem& item = c.menu[i];
      const QByteArray key = QStringLiteral("menu.%1").arg(i).toUtf8();
      IBusProperty* p =
          item.separator ? ibus_property_new(key.constData(), PROP_TYPE_SEPARATOR, nullptr, nullptr, nullptr, TRUE,
                                             TRUE, PROP_STATE_UNCHECKED, nullptr)
                         : ibus_property_new(key.constData(), item.checked ? PROP_TYPE_TOGGLE : PROP_TYPE_NORMAL,
                                             ibusText(item.title), nullptr, nullptr, item.enabled && bool(item.action),
                                             TRUE, item.checked ? PROP_STATE_CHECKED : PROP_STATE_UNCHECKED, nullptr);
      ibus_prop_list_append(list, p);
    }
    ibus_engine_register_properties(c.engine, list);
  }

  // ---- what the controller does to its client -------------------------------

  void onAction(const QString& path, const QString& action, const QVariantList& args) {
    auto it = contexts.find(path);
    if (it == contexts.end() || it->second->engine == nullptr) return;
    Context& c = *it->second;
    // An engine object serves one context at a time: the one focused on it
    // (still so while it loses the focus).
    if (focusedContext(c.engine) != &c) return;
    if (action == QLatin1String("MarkedText") && args.size() >= 5) {
      const QString text = args[0].toString();
      replace(c, args[3].toLongLong(), args[4].toLongLong());
      showPreedit(c, text, args[1].toLongLong());
    } else if (action == QLatin1String("InsertText") && args.size() >= 3 && !c.dropInsertions) {
      // Text reaches the application in the order the controller gave it.
      stopHolding(c);
      // Inserted text takes the place of the marked text.
      if (c.preeditShown) showPreedit(c, QString(), 0);
      replace(c, args[1].toLongLong(), args[2].toLongLong());
      ibus_engine_commit_text(c.engine, ibusText(args[0].toString()));
    } else if (action == QLatin1String("PostKey") && !args.isEmpty()) {
      // Typed once the call that posted it has its answer: after the key
      // being handled, before the next one.
      c.posted.push_back(IMKKeyEvent::fromMap(args[0].toMap()));
      schedulePosted();
    }
    // The candidate page goes through the program's candidate view.
  }

  // The preedit of a key the engine consumes goes out just after the key's
  // answer: ibus-daemon handles an engine's messages in order, so a preedit
  // sent before the answer holds the answer back by its own trip through
  // the daemon, while the application shows it no sooner (it draws it at
  // its next frame, after taking the key's answer, either way). The
  // flush runs before the next call is dispatched, so nothing the client
  // does next comes between. Everything else (commits, deletions, the
  // preedit of a key that passes through) goes out before the answer, in
  // the order the controller gave it.
  Context* keyContext = nullptr;  // the context whose key is being handled

  void showPreedit(Context& c, const QString& text, qint64 cursor) {
    c.preeditShown = !text.isEmpty();
    if (&c == keyContext) {
      Outgoing& out = outgoing[c.engine];
      out.preedit = Preedit{text, cursor};
      scheduleFlush();
      return;
    }
    sendPreedit(c.engine, text, cursor);
  }

  // Sends the held preedit of the key being handled now, and holds no more
  // of this key's output.
  void stopHolding(Context& c) {
    if (&c != keyContext) return;
    keyContext = nullptr;
    sendHeldPreedit(c.engine);
  }

  void sendHeldPreedit(IBusEngine* engine) {
    auto it = outgoing.find(engine);
    if (it == outgoing.end() || !it->second.preedit) return;
    const Preedit p = *it->second.preedit;
    it->second.preedit.reset();
    sendPreedit(engine, p.text, p.cursor);
  }

  void sendPreedit(IBusEngine* engine, const QString& text, qint64 cursor) {
    const guint length = codePoints(text, text.size());
    const guint at = codePoints(text, cursor);
    Shown& s = shown[engine];
    if (s.preeditKnown && s.preedit == text && s.preeditCursor == at) return;
    IBusText* t = ibusText(text);
    if (length > 0) ibus_text_append_attribute(t, IBUS_ATTR_TYPE_UNDERLINE, IBUS_ATTR_UNDERLINE_SINGLE, 0, length);
    // COMMIT: ibus-daemon commits the shown composition when the context
    // loses the focus, before the engine hears of it.
    ibus_engine_update_preedit_text_with_mode(engine, t, at, length > 0, IBUS_ENGINE_PREEDIT_COMMIT);
    // Known once sent (the copies share the text, and allocate nothing).
    s.preeditKnown = true;
    s.preedit = text;
    s.preeditCursor = at;
  }

  // Deletes a replacement range (UTF-16 units of the surrounding text)
  // before the text that takes its place. Without sound surrounding text
  // the range cannot be placed, and nothing is deleted.
  void replace(Context& c, qint64 location, qint64 length) {
    std::int64_t offset = 0, n = 0;
    if (!c.surrounding.deletion(location, length, offset, n)) return;
    stopHolding(c);
    ibus_engine_delete_surrounding_text(c.engine, static_cast<gint>(offset), static_cast<guint>(n));
  }

  // ---- keys the input method types into its client ------------------------

  // Each key a context was posted goes to its controller as the client's
  // own keys do and, when not consumed, to the application as a key IBus
  // forwards, with the keysym, key code and state a keyboard would send.
  // In order, after the key (or call) during which it was posted.
  guint postedSource = 0;
  bool typingPosted = false;

  void schedulePosted() {
    if (postedSource == 0) postedSource = g_idle_add_full(G_PRIORITY_HIGH, postedSourceFired, nullptr, nullptr);
  }

  static gboolean postedSourceFired(gpointer) {
    if (g_impl != nullptr) {
      g_impl->postedSource = 0;
      guarded([] { g_impl->typePosted(); });
    }
    return G_SOURCE_REMOVE;
  }

  void typePosted() {
    // Keys posted while posted keys are typed join their context's queue.
    if (typingPosted) return;
    struct Typing {
      bool& flag;
      ~Typing() { flag = false; }
    } typing{typingPosted = true};
    for (;;) {
      Context* c = nullptr;
      for (const auto& [path, context] : contexts)
        if (!context->posted.empty()) {
          c = context.get();
          break;
        }
      if (c == nullptr) return;
      const IMKKeyEvent e = c->posted.front();
      c->posted.pop_front();
      typePostedKey(*c, e);
    }
  }

  void typePostedKey(Context& c, const IMKKeyEvent& e) {
    // A context that lost its engine or the focus drops what it was posted.
    if (c.engine == nullptr || focusedContext(c.engine) != &c) {
      c.posted.clear();
      return;
    }
    if (!c.active) activate(c);
    IBusEngine* engine = c.engine;
    const bool handled = server.handleEvent(c.session, e, c.state);
    // Modifier changes and releases stay the application's too.
    if (handled && e.type == IMKKeyEvent::kKeyDown) return;
    IMKKeyMap::Event event;
    event.type = e.type;
    event.keyCode = e.keyCode;
    event.modifierFlags = e.modifierFlags;
    event.characters = e.characters.toStdU16String();
    event.charactersIgnoringModifiers = e.charactersIgnoringModifiers.toStdU16String();
    IMKKeyMap::Key key;
    if (!IMKKeyMap::keyOf(event, key)) {
      logOnce(Fault::UnsendableKey);
      return;
    }
    // IBus's key codes are evdev codes.
    const guint code = key.xKeyCode >= 8 ? key.xKeyCode - 8 : 0;
    ibus_engine_forward_key_event(engine, key.keysym, code, key.state | (key.release ? IBUS_RELEASE_MASK : 0));
  }

  // What ibus-daemon shows for the context an engine object serves, as
  // this front door last sent it. Each message costs the daemon (and the
  // panel) a trip, so one that changes nothing is not sent. Unknown after
  // anything that may change it behind our back (focus, enabling, reset):
  // the next state is then sent whatever it is.
  struct Shown {
    bool preeditKnown = false;
    QString preedit;
    guint preeditCursor = 0;
    bool pageKnown = false;
    Page page;  // no candidates, no composition: table and auxiliary text hidden
  };
  std::map<IBusEngine*, Shown> shown;

  void forget(IBusEngine* engine) { shown.erase(engine); }

  // Output held until the key's answer has left: the preedit of a consumed
  // key, and the candidate page (the application waits for the answer, not
  // for the panel). Each engine object's page goes once, as it stands
  // after the key. The flush runs before the next call is dispatched (its
  // priority is above the bus's).
  struct Preedit {
    QString text;
    qint64 cursor = 0;
  };
  struct Outgoing {
    std::optional<Preedit> preedit;
    std::optional<Page> page;
  };
  std::map<IBusEngine*, Outgoing> outgoing;
  guint flushSource = 0;

  void queuePage(IBusEngine* engine, const Page& page) {
    outgoing[engine].page = page;
    scheduleFlush();
  }

  void scheduleFlush() {
    if (flushSource == 0) flushSource = g_idle_add_full(G_PRIORITY_HIGH, flushSourceFired, nullptr, nullptr);
  }

  static gboolean flushSourceFired(gpointer) {
    if (g_impl != nullptr) {
      g_impl->flushSource = 0;
      guarded([] { g_impl->flush(); });
    }
    return G_SOURCE_REMOVE;
  }

  void flush() {
    // GDBus writes the key's answer on its own thread, which the kernel
    // tends to wake on this thread's processor, behind this work: measured,
    // the answer then left only once the preedit and the page were built
    // and sent (0.3 ms later). Yielding first lets it go out now; it costs
    // one system call when nothing else waits for the processor.
    sched_yield();
    std::map<IBusEngine*, Outgoing> now;
    now.swap(outgoing);
    for (const auto& [engine, out] : now) {
      if (out.preedit) sendPreedit(engine, out.preedit->text, out.preedit->cursor);
      if (out.page) sendPage(engine, *out.page);
    }
  }

  void sendPage(IBusEngine* engine, const Page& page) {
    Shown& s = shown[engine];
    const bool known = s.pageKnown;
    // Unknown until both parts are sent; the copies share the lists.
    s.pageKnown = false;
    const Page before = s.page;
    if (!known || page.composition != before.composition) {
      if (page.composition.isEmpty())
        ibus_engine_hide_auxiliary_text(engine);
      else
        ibus_engine_update_auxiliary_text(engine, ibusText(page.composition), TRUE);
    }
    s.page = page;
    if (known && page.candidates == before.candidates && page.labels == before.labels &&
        page.highlighted == before.highlighted) {
      s.pageKnown = true;
      return;
    }
    if (page.candidates.isEmpty()) {
      ibus_engine_hide_lookup_table(engine);
      s.pageKnown = true;
      return;
    }
    const auto size = static_cast<guint>(page.candidates.size());
    IBusLookupTable* table = ibus_lookup_table_new(size, 0, TRUE, FALSE);
    for (qsizetype i = 0; i < page.candidates.size(); ++i) {
      ibus_lookup_table_append_candidate(table, ibusText(page.candidates[i]));
      if (i < page.labels.size()) ibus_lookup_table_set_label(table, static_cast<guint>(i), ibusText(page.labels[i]));
    }
    if (page.highlighted >= 0 && page.highlighted < page.candidates.size())
      ibus_lookup_table_set_cursor_pos(table, static_cast<guint>(page.highlighted));
    ibus_engine_update_lookup_table(engine, table, TRUE);
    s.pageKnown = true;
  }

  void engineGone(IBusEngine* engine) {
    outgoing.erase(engine);
    forget(engine);
    std::vector<Context*> ended;
    for (const auto& [path, c] : contexts)
      if (c->engine == engine) ended.push_back(c.get());
    for (Context* c : ended) {
      c->engine = nullptr;  // nothing reaches a context without its engine
      endContext(*c);
    }
    focused.erase(engine);
  }

  // Ends every context's session, with nothing sent to IBus.
  void endAll() {
    while (!contexts.empty()) {
      Context& c = *contexts.begin()->second;
      c.engine = nullptr;
      endContext(c);
    }
    focused.clear();
  }

  // The factory on the bus's connection, and the component's name claimed
  // for it; false when the name is taken.
  bool serve();

  void dropFactory() {
    outgoing.clear();
    shown.clear();
    if (factory == nullptr) return;
    ibus_object_destroy(IBUS_OBJECT(factory));
    g_object_unref(factory);
    factory = nullptr;
  }

  void disconnected() {
    endAll();
    dropFactory();
    if (door.onDisconnected) door.onDisconnected();
    // libibus connects again when the daemon rewrites its address file, but
    // misses a change it saw before the connection's loss (a process held
    // back while the daemon restarted): a fresh bus object connects at once
    // when a daemon answers, or on the file's next change.
    if (renewal == 0) renewal = g_idle_add(renewSource, nullptr);
  }

  guint renewal = 0;

  static gboolean renewSource(gpointer) {
    if (g_impl != nullptr) {
      g_impl->renewal = 0;
      g_impl->renewBus();
    }
    return G_SOURCE_REMOVE;
  }

  void renewBus();
  void releaseBus();

  void reconnected() {
    endAll();
    dropFactory();
    if (serve()) return;
    dropFactory();
    if (door.onRefused) door.onRefused();
  }
};

// ---- the engine type ---------------------------------------------------------

G_DEFINE_TYPE(JXIBusEngine, jx_ibus_engine, IBUS_TYPE_ENGINE)

namespace {

gboolean engineProcessKey(IBusEngine* e, guint keyval, guint keycode, guint state) {
  return guarded([&]() -> bool { return g_impl != nullptr && g_impl->processKey(e, keyval, keycode, state); });
}
void engineFocusIn(IBusEngine* e) {
  guarded([&] {
    // Until IBus knows the context's path, the engine object stands for it.
    if (g_impl != nullptr) g_impl->focusIn(e, IMKIBusFrontDoor::Impl::enginePath(e), {}, false);
  });
}
void engineFocusOut(IBusEngine* e) {
  guarded([&] {
    if (g_impl == nullptr) return;
    if (auto* c = g_impl->focusedContext(e)) g_impl->focusOut(e, c->path);
  });
}
void engineFocusInId(IBusEngine* e, const gchar* path, const gchar* client) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->focusIn(e, fromUtf8(path), fromUtf8(client), true);
  });
}
void engineFocusOutId(IBusEngine* e, const gchar* path) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->focusOut(e, fromUtf8(path));
  });
}
void engineEnable(IBusEngine* e) {
  guarded([&] {
    if (g_impl == nullptr) return;
    g_impl->forget(e);
    if (auto* c = g_impl->focusedContext(e)) g_impl->activate(*c);
  });
}
void engineDisable(IBusEngine* e) {
  guarded([&] {
    if (g_impl == nullptr) return;
    g_impl->forget(e);
    if (auto* c = g_impl->focusedContext(e)) g_impl->leave(*c);
  });
}
void engineReset(IBusEngine* e) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->reset(e);
  });
}
void engineSetCursorLocation(IBusEngine* e, gint x, gint y, gint w, gint h) {
  guarded([&] {
    if (g_impl == nullptr) return;
    if (auto* c = g_impl->focusedContext(e)) IMKIBusFrontDoor::setCaret(c->state, x, y, w, h);
  });
}
void engineSetCapabilities(IBusEngine* e, guint caps) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->setCapabilities(e, caps);
  });
}
void engineSetSurrounding(IBusEngine* e, IBusText* text, guint cursor, guint anchor) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->setSurrounding(e, text, cursor, anchor);
  });
}
void engineSetContentType(IBusEngine* e, guint purpose, guint) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->setContentType(e, purpose);
  });
}
void enginePageUp(IBusEngine* e) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->panel(e, IMKIBusFrontDoor::PanelAction::PageUp, 0);
  });
}
void enginePageDown(IBusEngine* e) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->panel(e, IMKIBusFrontDoor::PanelAction::PageDown, 0);
  });
}
void engineCursorUp(IBusEngine* e) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->panel(e, IMKIBusFrontDoor::PanelAction::CursorUp, 0);
  });
}
void engineCursorDown(IBusEngine* e) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->panel(e, IMKIBusFrontDoor::PanelAction::CursorDown, 0);
  });
}
void engineCandidateClicked(IBusEngine* e, guint index, guint, guint) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->panel(e, IMKIBusFrontDoor::PanelAction::Choose, static_cast<int>(index));
  });
}
void enginePropertyActivate(IBusEngine* e, const gchar* name, guint) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->activateProperty(e, name);
  });
}
void engineDestroyed(IBusEngine* e, gpointer) {
  guarded([&] {
    if (g_impl != nullptr) g_impl->engineGone(e);
  });
}

// The factory's own creator does not set has-focus-id; with it set IBus
// tells each context's object path and client name on focus.
IBusEngine* createEngine(IBusFactory*, const gchar* name, gpointer connection) {
  if (g_impl == nullptr) return nullptr;
  const QByteArray path = QStringLiteral("/com/zevra/inputmethod/jx/IBus/Engine/%1").arg(++g_impl->engines).toUtf8();
  auto* engine =
      static_cast<IBusEngine*>(g_object_new(jx_ibus_engine_get_type(), "engine-name", name, "object-path",
                                            path.constData(), "connection", connection, "has-focus-id", TRUE, nullptr));
  g_signal_connect(engine, "destroy", G_CALLBACK(engineDestroyed), nullptr);
  return engine;
}

void busDisconnected(IBusBus*, gpointer) {
  if (g_impl != nullptr) g_impl->disconnected();
}

void busConnected(IBusBus*, gpointer) {
  if (g_impl != nullptr) g_impl->reconnected();
}

}  // namespace

static void jx_ibus_engine_init(JXIBusEngine*) {}

static void jx_ibus_engine_class_init(JXIBusEngineClass* k) {
  IBusEngineClass* c = IBUS_ENGINE_CLASS(k);
  c->process_key_event = engineProcessKey;
  c->focus_in = engineFocusIn;
  c->focus_out = engineFocusOut;
  c->focus_in_id = engineFocusInId;
  c->focus_out_id = engineFocusOutId;
  c->enable = engineEnable;
  c->disable = engineDisable;
  c->reset = engineReset;
  c->set_cursor_location = engineSetCursorLocation;
  c->set_capabilities = engineSetCapabilities;
  c->set_surrounding_text = engineSetSurrounding;
  c->set_content_type = engineSetContentType;
  c->page_up = enginePageUp;
  c->page_down = enginePageDown;
  c->cursor_up = engineCursorUp;
  c->cursor_down = engineCursorDown;
  c->candidate_clicked = engineCandidateClicked;
  c->property_activate = enginePropertyActivate;
}

// ---- the front door ------------------------------------------------------------

QString IMKIBusFrontDoor::componentName() { return QStringLiteral("com.zevra.inputmethod.jx.IBus"); }

QString IMKIBusFrontDoor::engineName() { return QStringLiteral("jxinput"); }

void IMKIBusFrontDoor::Impl::releaseBus() {
  if (bus == nullptr) return;
  g_signal_handlers_disconnect_by_func(bus, reinterpret_cast<gpointer>(busDisconnected), nullptr);
  g_signal_handlers_disconnect_by_func(bus, reinterpret_cast<gpointer>(busConnected), nullptr);
  g_object_unref(bus);
  bus = nullptr;
}

void IMKIBusFrontDoor::Impl::renewBus() {
  releaseBus();
  bus = ibus_bus_new_async();
  g_signal_connect(bus, "disconnected", G_CALLBACK(busDisconnected), nullptr);
  g_signal_connect(bus, "connected", G_CALLBACK(busConnected), nullptr);
}

bool IMKIBusFrontDoor::Impl::serve() {
  GDBusConnection* connection = ibus_bus_get_connection(bus);
  if (connection == nullptr) return false;
  // Each connection's keys are stamped once; the heartbeat starts before
  // the first key.
  if (g_object_get_data(G_OBJECT(connection), "jx-key-stamps") == nullptr) {
    keyClock();
    g_dbus_connection_add_filter(connection, stampKey, nullptr, nullptr);
    g_object_set_data(G_OBJECT(connection), "jx-key-stamps", GINT_TO_POINTER(1));
  }
  factory = ibus_factory_new(connection);
  g_object_ref_sink(factory);
  ibus_factory_add_engine(factory, engineName().toUtf8().constData(), jx_ibus_engine_get_type());
  g_signal_connect(factory, "create-engine", G_CALLBACK(createEngine), connection);
  // Not queued for the name: an engine process that got it first serves
  // the component, and this one has no factory to hand over later.
  const guint reply = ibus_bus_request_name(bus, componentName().toUtf8().constData(), IBUS_BUS_NAME_FLAG_DO_NOT_QUEUE);
  return reply == IBUS_BUS_REQUEST_NAME_REPLY_PRIMARY_OWNER || reply == IBUS_BUS_REQUEST_NAME_REPLY_ALREADY_OWNER;
}

IMKIBusFrontDoor::IMKIBusFrontDoor(IMKServer& server) : m_impl(std::make_unique<Impl>(*this, server)) {}

IMKIBusFrontDoor::~IMKIBusFrontDoor() {
  if (g_impl == m_impl.get()) {
    m_impl->endAll();
    m_impl->dropFactory();
    if (m_impl->flushSource != 0) g_source_remove(m_impl->flushSource);
    if (m_impl->postedSource != 0) g_source_remove(m_impl->postedSource);
    if (m_impl->renewal != 0) g_source_remove(m_impl->renewal);
    g_impl = nullptr;
  }
  if (m_impl->factory != nullptr) g_object_unref(m_impl->factory);
  m_impl->releaseBus();
}

bool IMKIBusFrontDoor::start() {
  if (g_impl != nullptr) return g_impl == m_impl.get();
  ibus_init();
  m_impl->bus = ibus_bus_new();
  if (!ibus_bus_is_connected(m_impl->bus)) return false;
  // The daemon's process, from the socket's peer credentials.
  GIOStream* stream = g_dbus_connection_get_stream(ibus_bus_get_connection(m_impl->bus));
  if (G_IS_SOCKET_CONNECTION(stream)) {
    GSocket* socket = g_socket_connection_get_socket(G_SOCKET_CONNECTION(stream));
    if (GCredentials* peer = g_socket_get_credentials(socket, nullptr)) {
      m_impl->launched = g_credentials_get_unix_pid(peer, nullptr) == ::getppid();
      g_object_unref(peer);
    }
  }
  g_impl = m_impl.get();
  if (!m_impl->serve()) {
    g_impl = nullptr;
    return false;
  }
  g_signal_connect(m_impl->bus, "disconnected", G_CALLBACK(busDisconnected), nullptr);
  g_signal_connect(m_impl->bus, "connected", G_CALLBACK(busConnected), nullptr);
  return true;
}

bool IMKIBusFrontDoor::launchedByDaemon() const { return m_impl->launched; }

bool IMKIBusFrontDoor::ownsClient(const IMKTextClient* client) const {
  return client != nullptr && m_impl->contextOf(client) != nullptr;
}

bool IMKIBusFrontDoor::showPage(const IMKTextClient* client, const Page& page) {
  Impl::Context* c = client != nullptr ? m_impl->contextOf(client) : nullptr;
  if (c == nullptr) return false;
  if (c->engine != nullptr) m_impl->queuePage(c->engine, page);
  return true;
}

bool IMKIBusFrontDoor::hidePage(const IMKTextClient* client) {
  Impl::Context* c = client != nullptr ? m_impl->contextOf(client) : nullptr;
  if (c == nullptr) return false;
  if (c->engine != nullptr) m_impl->queuePage(c->engine, Page{});
  return true;
}

QString IMKIBusFrontDoor::bundleIdentifierOfClient(const QString& client) {
  const qsizetype colon = client.indexOf(QLatin1Char(':'));
  if (colon <= 0 || !QStringView(client).left(colon).endsWith(QLatin1String("-im"))) return {};
  IMKClientState state;
  state.bundleIdentifier = client.mid(colon + 1);
  if (!state.withinLimits()) return {};
  state.bundleIdentifier = IMKDesktopIds::idOfProgram(state.bundleIdentifier);
  return state.withinLimits() ? state.bundleIdentifier : QString();
}

void IMKIBusFrontDoor::setCaret(IMKClientState& state, int x, int y, int width, int height) {
  state.caretPixels = {double(x), double(y), double(width), double(height)};
  state.screenHeight = 0;
  state.devicePixelRatio = 1;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  // X11 gives root-window device pixels: the screen under the caret gives
  // the pixel ratio, the whole desktop's height the flip of the y axis.
  for (QScreen* screen : QGuiApplication::screens()) {
    const double ratio = screen->devicePixelRatio();
    const QRect g = screen->geometry();
    const QRectF pixels(g.x() * ratio, g.y() * ratio, g.width() * ratio, g.height() * ratio);
    if (!pixels.contains(QPointF(x, y))) continue;
    state.devicePixelRatio = ratio;
    state.screenHeight = screen->virtualGeometry().height() * ratio;
    return;
  }
}

std::size_t IMKIBusFrontDoor::contextCount() const { return m_impl->contexts.size(); }
