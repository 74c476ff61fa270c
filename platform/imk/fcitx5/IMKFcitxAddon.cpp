// The Fcitx 5 front door of the input-method server: the addon `jxinput`,
// loaded into the fcitx5 process. It keeps one session of JXInput's bus
// front door per input context where JXInput is the input method, turns
// each key into the controller's key event (IMKKeyMap) and sends it with
// the context's state (program, caret, selection, password field); the
// controller's marked text, insertion, replacement and candidate page come
// back to that context alone; a key the input method types into the client
// goes to the controller as the context's own keys do and, when not
// consumed, to the application (`forwardKey`). Modifier keys are watched
// before Fcitx's own
// hot keys, so that a lone Shift tap reaches the controller; the
// application still gets them. A call JXInput does not answer in time
// passes the key through. No Qt: the fcitx5 process runs its own loop.
//
// When JXInput is not running, the first call asks the bus to start it
// (its D-Bus service file) and no call waits for it: the keys typed
// meanwhile are held, a bounded number for a bounded time, and go to
// JXInput in their order once it owns its name (to the application, when
// not consumed or when it did not start). Meanwhile the field shows the
// held letters as typed, as its preedit. Keys of a password or sensitive
// field are never held: they go to the application at once, in the field
// where they were typed, as JXInput passes them through once it is up.
#include "IMKFcitxBus.h"
#include "platform/imk/IMKKeyMap.h"
#include "platform/imk/IMKSurroundingText.h"
#include "platform/limits/JXBusLimits.h"

#include <fcitx-utils/capabilityflags.h>
#include <fcitx-utils/event.h>
#include <fcitx-utils/key.h>
#include <fcitx-utils/log.h>
#include <fcitx-utils/utf8.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addonmanager.h>
#include <fcitx/candidatelist.h>
#include <fcitx/event.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputmethodengine.h>
#include <fcitx/inputpanel.h>
#include <fcitx/instance.h>
#include <fcitx/surroundingtext.h>
#include <fcitx/text.h>
#include <fcitx/userinterface.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

FCITX_DEFINE_LOG_CATEGORY(jxinputLog, "jxinput");
#define JX_WARN() FCITX_LOGC(jxinputLog, Warn)

using namespace fcitx;

// The input method's name: the file name of its input-method file.
constexpr const char* kInputMethod = "jxinput";

// The panel's requests, as IMKPanelAction numbers them.
enum PanelAction { kPageUp = 0, kPageDown = 1, kCursorUp = 2, kCursorDown = 3, kChoose = 4 };

// What passes through to the application or is ignored, logged once per
// process per kind.
enum class Fault {
  UnknownContext,
  UnknownKeyCode,
  NotUnicode,
  BadSurrounding,
  NoServer,
  NotStarted,
  TimedOut,
  UnsendableKey,
  HeldKeyDropped,
  Count
};

void logOnce(Fault fault) {
  static std::array<bool, static_cast<std::size_t>(Fault::Count)> logged{};
  bool& done = logged[static_cast<std::size_t>(fault)];
  if (done) return;
  done = true;
  switch (fault) {
    case Fault::UnknownContext:
      JX_WARN() << "keys for an input context without focus pass through";
      break;
    case Fault::UnknownKeyCode:
      JX_WARN() << "keys of an unknown key code pass through";
      break;
    case Fault::NotUnicode:
      JX_WARN() << "keys whose keysym has no character pass through";
      break;
    case Fault::BadSurrounding:
      JX_WARN() << "surrounding text that is not sound (a cursor outside its text, or without one) is ignored";
      break;
    case Fault::NoServer:
      JX_WARN() << "JXInput is not running; keys pass through until it is";
      break;
    case Fault::NotStarted:
      JX_WARN() << "JXInput could not be started through the session bus (its service file); keys pass through";
      break;
    case Fault::TimedOut:
      JX_WARN() << "JXInput did not answer in time; such keys pass through";
      break;
    case Fault::UnsendableKey:
      JX_WARN() << "a key typed by the input method that no keyboard key sends is not passed on";
      break;
    case Fault::HeldKeyDropped:
      JX_WARN() << "keys without a character, held for JXInput's start in a field that lost the focus, are dropped";
      break;
    case Fault::Count:
      break;
  }
}

// ---- UTF-8 text measured in the server's UTF-16 units --------------------------

std::size_t sequenceLength(unsigned char lead) { return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2; }

// The byte offset after `units` UTF-16 units of `text` (its end at most).
std::size_t bytesOfUnits(const std::string& text, std::int64_t units) {
  std::size_t at = 0;
  for (std::int64_t n = 0; n < units && at < text.size();) {
    const std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
    n += length == 4 ? 2 : 1;
    at = std::min(text.size(), at + length);
  }
  return at;
}

std::string toUtf8(const std::u16string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    out += utf8::UCS4ToUTF8(c);
  }
  return out;
}

std::u16string toUtf16(const std::string& s) {
  std::u16string out;
  for (auto it = s.begin(); it != s.end();) {
    uint32_t c = 0;
    it = utf8::getNextChar(it, s.end(), &c);
    if (!utf8::isValidChar(c)) break;
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
  }
  return out;
}

// The Fcitx key for a key the input method typed: keysym, state and X
// key code as a keyboard sends them (IMKKeyMap::keyOf); false for a key
// no keyboard key sends.
bool keyOfPosted(const IMKFcitxBus::Event& e, Key& key, bool& release) {
  IMKKeyMap::Event event;
  event.type = e.type;
  event.keyCode = e.keyCode;
  event.modifierFlags = e.modifierFlags;
  event.characters = toUtf16(e.characters);
  event.charactersIgnoringModifiers = toUtf16(e.charactersIgnoringModifiers);
  IMKKeyMap::Key k;
  if (!IMKKeyMap::keyOf(event, k)) return false;
  key = Key(static_cast<KeySym>(k.keysym), KeyStates(k.state), static_cast<int>(k.xKeyCode));
  release = k.release;
  return true;
}

bool isModifierKey(KeySym sym) {
  switch (sym) {
    case FcitxKey_Shift_L:
    case FcitxKey_Shift_R:
    case FcitxKey_Control_L:
    case FcitxKey_Control_R:
    case FcitxKey_Alt_L:
    case FcitxKey_Alt_R:
    case FcitxKey_Meta_L:
    case FcitxKey_Meta_R:
    case FcitxKey_Super_L:
    case FcitxKey_Super_R:
    case FcitxKey_Caps_Lock:
      return true;
    default:
      return false;
  }
}

// ---- the X screen the caret is on --------------------------------------------

// The height in device pixels of each X display's screen, which a
// client's caret (root coordinates, y growing downwards) is flipped
// around, as the IBus front door and the terminal client flip theirs. One
// connection per display, kept for the addon's life; the root window's
// size follows the screen's changes (RandR) through its configure events.
class XScreens {
 public:
  XScreens() = default;
  XScreens(const XScreens&) = delete;
  XScreens& operator=(const XScreens&) = delete;
  ~XScreens() {
    for (auto& [name, screen] : m_screens)
      if (screen.c != nullptr) xcb_disconnect(screen.c);
  }

  // The screen's height for a context's display (Fcitx's "x11:NAME", with
  // the process's DISPLAY for an empty name); 0 on Wayland or when the
  // display cannot be reached.
  double height(const std::string& display) {
    std::string name;
    if (display.rfind("x11:", 0) == 0) {
      name = display.substr(4);
    } else if (!display.empty()) {
      return 0;
    }
    if (name.empty()) {
      const char* env = std::getenv("DISPLAY");
      if (env == nullptr || *env == '\0') return 0;
      name = env;
    }
    auto it = m_screens.find(name);
    if (it != m_screens.end() && it->second.c != nullptr && xcb_connection_has_error(it->second.c)) {
      xcb_disconnect(it->second.c);
      m_screens.erase(it);
      it = m_screens.end();
    }
    if (it == m_screens.end()) {
      if (m_screens.size() >= kMaxDisplays) return 0;
      it = m_screens.emplace(name, connect(name)).first;
    }
    Screen& s = it->second;
    if (s.c == nullptr) return 0;
    // Only the root window's configure events are asked for; a bounded
    // number are read per call.
    for (int i = 0; i < 64; ++i) {
      xcb_generic_event_t* e = xcb_poll_for_event(s.c);
      if (e == nullptr) break;
      if ((e->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
        if (configure->window == s.root) s.height = configure->height;
      }
      std::free(e);
    }
    return s.height;
  }

 private:
  static constexpr std::size_t kMaxDisplays = 4;
  struct Screen {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    double height = 0;
  };

  static Screen connect(const std::string& name) {
    Screen s;
    int number = 0;
    xcb_connection_t* c = xcb_connect(name.c_str(), &number);
    if (c == nullptr || xcb_connection_has_error(c)) {
      if (c != nullptr) xcb_disconnect(c);
      return s;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem <= 0) {
      xcb_disconnect(c);
      return s;
    }
    s.c = c;
    s.root = it.data->root;
    s.height = it.data->height_in_pixels;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, s.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    return s;
  }

  std::unordered_map<std::string, Screen> m_screens;
};

class JXInputEngine;

// A candidate of the page; choosing it runs the controller's choice.
class JXCandidateWord : public CandidateWord {
 public:
  JXCandidateWord(JXInputEngine& engine, const std::string& text, int index)
      : CandidateWord(Text(text)), m_engine(engine), m_index(index) {}
  void select(InputContext* ic) const override;

 private:
  JXInputEngine& m_engine;
  int m_index;
};

// Fcitx's list interfaces have no virtual destructors; the list is only
// ever destroyed as a CandidateList, whose destructor is virtual.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// The page as Fcitx's panel shows it: paging and the highlight's moves go
// to the controller, which sends the new page.
class JXCandidateList : public CandidateList, public PageableCandidateList, public CursorMovableCandidateList {
 public:
  JXCandidateList(JXInputEngine& engine, InputContext* ic, const std::vector<std::string>& candidates, int highlighted)
      : m_engine(engine), m_ic(ic), m_highlighted(highlighted) {
    setPageable(this);
    setCursorMovable(this);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      m_words.push_back(std::make_unique<JXCandidateWord>(engine, candidates[i], static_cast<int>(i)));
      m_labels.emplace_back(std::to_string(i + 1) + ". ");
    }
  }

  const Text& label(int i) const override { return m_labels.at(static_cast<std::size_t>(i)); }
  const CandidateWord& candidate(int i) const override { return *m_words.at(static_cast<std::size_t>(i)); }
  int size() const override { return static_cast<int>(m_words.size()); }
  int cursorIndex() const override { return m_highlighted; }
  CandidateLayoutHint layoutHint() const override { return CandidateLayoutHint::NotSet; }

  // The controller knows whether there is a page before or after.
  bool hasPrev() const override { return true; }
  bool hasNext() const override { return true; }
  void prev() override;
  void next() override;
  bool usedNextBefore() const override { return true; }
  void prevCandidate() override;
  void nextCandidate() override;

 private:
  JXInputEngine& m_engine;
  InputContext* m_ic;
  int m_highlighted;
  std::vector<std::unique_ptr<JXCandidateWord>> m_words;
  std::vector<Text> m_labels;
};
#pragma GCC diagnostic pop

class JXInputEngine : public InputMethodEngineV3 {
 public:
  explicit JXInputEngine(Instance* instance) : m_instance(instance), m_bus(connectionName()) {
    m_bus.onAction = [this](const IMKFcitxBus::Action& a) { apply(a); };
    // The held keys go on from the loop, not from inside the call whose
    // dispatch brought the bus's answer.
    m_bus.onStarted = [this](bool started) {
      if (!started) logOnce(Fault::NotStarted);
      // One deferred source, run once each time it is enabled.
      if (!m_releaseHeld)
        m_releaseHeld = m_instance->eventLoop().addDeferEvent([this](EventSource*) {
          // An entrance from the loop's C code, which no exception may cross.
          try {
            releaseHeld();
          } catch (const std::bad_alloc&) {
            JX_WARN() << "out of memory while passing on the keys held for JXInput's start";
          }
          return true;
        });
      m_releaseHeld->setOneShot();
    };
    if (m_bus.connect() && m_bus.fd() >= 0)
      m_io = m_instance->eventLoop().addIOEvent(m_bus.fd(), IOEventFlag::In, [this](EventSourceIO*, int, IOEventFlags) {
        m_bus.dispatch();
        return true;
      });
    // The direct connection to JXInput, watched as the bus is, from when it
    // is made until it goes.
    m_bus.onDirectSocket = [this] {
      // This may run inside the old watch's own callback: that watch is
      // switched off here and deleted with the next key.
      if (m_directIo) m_directIo->setEnabled(false);
      m_retiredIo = std::move(m_directIo);
      if (m_bus.directFd() >= 0)
        m_directIo = m_instance->eventLoop().addIOEvent(m_bus.directFd(), IOEventFlag::In,
                                                        [this](EventSourceIO*, int, IOEventFlags) {
                                                          m_bus.dispatch();
                                                          return true;
                                                        });
    };
    // Before Fcitx's hot keys (Shift_L switches input methods by default):
    // modifier keys go to the controller here, and a Shift the controller
    // saw goes no further in Fcitx, though the application still gets it.
    m_watchers.push_back(
        m_instance->watchEvent(EventType::InputContextKeyEvent, EventWatcherPhase::PreInputMethod, [this](Event& e) {
          auto& key = static_cast<KeyEvent&>(e);
          InputContext* ic = key.inputContext();
          const KeySym sym = key.rawKey().sym();
          if (!isModifierKey(sym) || !ic->hasFocus() || m_instance->inputMethod(ic) != kInputMethod) return;
          // While JXInput starts, the controller gets it later; the
          // application has it already.
          if (hold(ic, key.rawKey(), key.isRelease(), false)) {
            if (sym == FcitxKey_Shift_L || sym == FcitxKey_Shift_R) key.filter();
            return;
          }
          bool handled = false;
          // A Shift of a password or sensitive field, which is not held,
          // goes no further in Fcitx while JXInput starts either, as once
          // it is up.
          if (!sendKey(ic, key.rawKey(), key.isRelease(), handled) && !(m_bus.starting() && secret(ic))) return;
          if (sym == FcitxKey_Shift_L || sym == FcitxKey_Shift_R) key.filter();
        }));
    m_watchers.push_back(
        m_instance->watchEvent(EventType::InputContextDestroyed, EventWatcherPhase::PreInputMethod,
                               [this](Event& e) { forget(static_cast<InputContextEvent&>(e).inputContext()); }));
    // Surrounding text that is not sound is the client's to mend: it is
    // ignored (surroundingOf(), IMKSurroundingText), and the keys are
    // composed as ever. Fcitx keeps a report it cannot apply as no text: a
    // cursor past the text, and a cursor alone for a text it never
    // received. Qt's module sends the latter: it sends the text only when
    // it differs from the text it sent last, and its record of that starts
    // empty, so an empty line edit's first report is its cursor alone; it
    // comes when the line edit draws the first preedit, in the middle of the
    // first composition.
    m_watchers.push_back(m_instance->watchEvent(
        EventType::InputContextSurroundingTextUpdated, EventWatcherPhase::PreInputMethod, [this](Event& e) {
          InputContext* ic = static_cast<InputContextEvent&>(e).inputContext();
          IMKSurroundingText surrounding;
          if (m_contexts.count(ic) != 0 && ic->capabilityFlags().test(CapabilityFlag::SurroundingText) &&
              !surroundingOf(ic, surrounding))
            logOnce(Fault::BadSurrounding);
        }));
    m_watchers.push_back(m_instance->watchEvent(
        EventType::InputContextCapabilityChanged, EventWatcherPhase::PreInputMethod, [this](Event& e) {
          auto& change = static_cast<CapabilityEvent&>(e);
          InputContext* ic = change.inputContext();
          auto it = m_contexts.find(ic);
          if (it == m_contexts.end() || !it->second.active || secret(change.oldFlags()) == secret(change.newFlags()))
            return;
          // The controller reads the field's kind on activation.
          call(ic, it->second, [&](Context& c) { return m_bus.deactivate(c.session, state(ic)); });
          call(ic, it->second, [&](Context& c) { return m_bus.activate(c.session, state(ic)); });
        }));
  }

  ~JXInputEngine() override {
    m_bus.onAction = nullptr;
    m_bus.onDirectSocket = nullptr;
    m_bus.onStarted = nullptr;
    for (auto& [ic, c] : m_contexts) {
      if (c.session == 0) continue;
      if (c.active) m_bus.deactivate(c.session, {});
      m_bus.close(c.session);
    }
  }

  void activate(const InputMethodEntry&, InputContextEvent& event) override {
    InputContext* ic = event.inputContext();
    Context& c = m_contexts[ic];
    c.keys.reset();
    c.forwardedHeld = false;
    c.active = true;
    call(ic, c, [&](Context& s) { return m_bus.activate(s.session, state(ic)); });
  }

  void deactivate(const InputMethodEntry&, InputContextEvent& event) override {
    InputContext* ic = event.inputContext();
    auto it = m_contexts.find(ic);
    if (it == m_contexts.end()) return;
    Context& c = it->second;
    c.keys.reset();
    c.forwardedHeld = false;
    // Losing the focus, Fcitx (or the client itself) has already committed
    // the preedit the client showed: the controller's own commit of the
    // composition would come twice, and is dropped; letters held for
    // JXInput's start that the client showed are committed so, in the
    // field where they were typed, and go no further.
    const bool clientCommitted = event.type() == EventType::InputContextFocusOut && c.clientPreeditShown;
    const bool heldCommitted = clientCommitted && c.heldShown;
    if (c.active) {
      c.active = false;
      // Otherwise the controller commits the composition as typed to this
      // context.
      c.dropInsertions = clientCommitted;
      call(ic, c, [&](Context& s) { return m_bus.deactivate(s.session, state(ic)); });
      c.dropInsertions = false;
    }
    clearPanel(ic, c);
    if (heldCommitted)
      dropHeld(ic);
    else
      commitHeldAsTyped(ic);
  }

  // The application's reset of its input context (GTK's when it edits the
  // text; Qt's module's when Qt asks it to commit or reset): the
  // composition is committed as the client shows it, as on a focus change,
  // and the controller's composition ends without a commit of its own; the
  // context stays current. Nothing happens without a composition shown. A
  // client that commits the preedit it draws itself (ClientUnfocusCommit:
  // Qt's module, which does so before each reset it sends) has it already,
  // and the composition only ends. A key held for JXInput's start that went
  // to the application is acted on there after the held keys behind it
  // were composed: a reset (GTK's answer to BackSpace) ends nothing they
  // began, until a key typed after them or a focus change ends their
  // composition. Letters still held for JXInput's start, shown as typed,
  // end as a composition does: committed as shown, and never sent to
  // JXInput.
  void reset(const InputMethodEntry&, InputContextEvent& event) override {
    InputContext* ic = event.inputContext();
    auto it = m_contexts.find(ic);
    if (it == m_contexts.end() || !it->second.active) return;
    Context& c = it->second;
    if (!c.preeditShown) {
      c.forwardedHeld = false;  // the answer to a held key came before any composition
      return;
    }
    const bool clientCommitted =
        c.clientPreeditShown && ic->capabilityFlags().test(CapabilityFlag::ClientUnfocusCommit);
    if (c.forwardedHeld && !clientCommitted) return;
    endComposition(ic, c, !clientCommitted);
  }

  // A click on the composition (Qt's line edits send one for a click past
  // the text): the composition is committed as shown, once, as on a
  // reset. Fcitx's own answer would commit the client's preedit and then
  // reset the context, which commits it again.
  void invokeActionImpl(const InputMethodEntry& entry, InvokeActionEvent& event) override {
    InputContext* ic = event.inputContext();
    auto it = m_contexts.find(ic);
    if (it == m_contexts.end() || !it->second.active || !it->second.preeditShown) {
      InputMethodEngineV3::invokeActionImpl(entry, event);
      return;
    }
    event.filter();
    endComposition(ic, it->second, true);
  }

  void keyEvent(const InputMethodEntry&, KeyEvent& event) override {
    InputContext* ic = event.inputContext();
    if (isModifierKey(event.rawKey().sym())) return;  // seen before the hot keys
    if (hold(ic, event.rawKey(), event.isRelease(), true)) {
      event.filterAndAccept();
      return;
    }
    bool handled = false;
    const bool sent = sendKey(ic, event.rawKey(), event.isRelease(), handled);
    if (sent && handled) {
      event.filterAndAccept();
      // The application never gets this key: the keys it caused the
      // input method to type can follow at once.
      typePosted();
    } else if (!sent && m_bus.starting() && hold(ic, event.rawKey(), event.isRelease(), true)) {
      // The key that found JXInput absent waits for it with the ones after.
      event.filterAndAccept();
      return;
    }
    // A key typed after the held ones ended their composition: a reset
    // still to come for a held key that went to the application ends
    // nothing of theirs.
    if (auto it = m_contexts.find(ic); it != m_contexts.end() && !event.isRelease() && !it->second.preeditShown)
      it->second.forwardedHeld = false;
  }

  // What the panel asks of the shown page.
  void panel(InputContext* ic, int action, int index) {
    auto it = m_contexts.find(ic);
    if (it == m_contexts.end()) return;
    call(ic, it->second, [&](Context& c) { return m_bus.panelAction(c.session, action, index); });
  }

 private:
  struct Context {
    std::uint32_t session = 0;
    bool active = false;
    bool preeditShown = false;
    bool clientPreeditShown = false;  // drawn by the client, which Fcitx commits on focus out
    bool dropInsertions = false;
    // A key held for JXInput's start went to the application with no
    // composition shown, and the composition the held keys behind it began
    // (or the application's answer, a reset) has not ended yet.
    bool forwardedHeld = false;
    bool heldShown = false;       // the preedit shows letters held for JXInput's start
    bool preeditPending = false;  // the preedit below is not drawn yet
    std::string preeditText;      // the composition as shown
    std::int64_t preeditCursor = 0;
    IMKKeyMap keys;
    std::deque<IMKFcitxBus::Event> posted;  // keys the input method typed, not yet handled
  };

  // A key typed while JXInput starts. `forward`: the application has not
  // had it (modifier keys it has had already).
  struct HeldKey {
    InputContext* ic;
    Key key;
    bool release;
    bool forward;
  };
  // At most this many keys for at most this long (5 s, or ten calls' time
  // where a loaded machine's checks allow calls longer) wait for JXInput's
  // start; then they go to the application as typed.
  static constexpr std::size_t kMaxHeld = 256;
  static std::uint64_t holdMicroseconds() {
    return std::max<std::uint64_t>(5'000'000, 10'000ULL * static_cast<std::uint64_t>(IMKFcitxBus::timeoutMs()));
  }

  static std::string connectionName() {
    const char* name = std::getenv("JX_IMK_CONNECTION");
    return name != nullptr && *name != '\0' ? name : "JXInput_1_Connection2";
  }

  // The context's state as the controller reads it.
  IMKFcitxBus::State state(InputContext* ic) {
    IMKFcitxBus::State s;
    // A program name past JXInput's limit on bundle identifiers is sent as
    // none: the context is still served, as one of no known program.
    const std::string& program = ic->program();
    if (program.size() <= static_cast<std::size_t>(jxlimits::kMaxBundleIdentifierBytes)) s.bundleIdentifier = program;
    const Rect& caret = ic->cursorRect();
    s.caretX = caret.left();
    s.caretY = caret.top();
    s.caretWidth = caret.width();
    s.caretHeight = caret.height();
    s.screenHeight = m_screens.height(ic->display());
    s.devicePixelRatio = ic->scaleFactor() > 0 ? ic->scaleFactor() : 1;
    const CapabilityFlags caps = ic->capabilityFlags();
    IMKSurroundingText surrounding;
    if (caps.test(CapabilityFlag::SurroundingText) && surroundingOf(ic, surrounding)) {
      s.selectionLocation = surrounding.selectionLocation();
      s.selectionLength = surrounding.selectionLength();
    }
    s.secureInput = secret(caps);
    return s;
  }

  // A password field or one for sensitive data (Qt's module marks a line
  // edit in the password mode that shows the text while it is edited so).
  static bool secret(CapabilityFlags flags) { return flags.testAny(CapabilityFlag::PasswordOrSensitive); }
  static bool secret(InputContext* ic) { return secret(ic->capabilityFlags()); }

  // The context's surrounding text, judged as every front door judges it;
  // false when Fcitx holds none or it is not sound.
  static bool surroundingOf(InputContext* ic, IMKSurroundingText& surrounding) {
    const SurroundingText& s = ic->surroundingText();
    return s.isValid() && surrounding.set(s.text(), s.cursor(), s.anchor());
  }

  // Runs one call of the context's session, opening the session first when
  // it has none and once more when JXInput no longer knows it (JXInput
  // restarted). False when JXInput did not answer.
  template <typename Call>
  bool call(InputContext* ic, Context& c, Call&& run) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (c.session == 0 && !openSession(ic, c)) return false;
      switch (run(c)) {
        case IMKFcitxBus::Result::Ok:
          return true;
        case IMKFcitxBus::Result::NoSession:
          c.session = 0;
          continue;
        case IMKFcitxBus::Result::NoServer:
          // The bus starts JXInput; the keys meanwhile wait for it.
          if (!m_bus.startServer() && !m_bus.starting()) logOnce(Fault::NoServer);
          return false;
        case IMKFcitxBus::Result::TimedOut:
          logOnce(Fault::TimedOut);
          return false;
      }
    }
    return false;
  }

  bool openSession(InputContext* ic, Context& c) {
    std::uint32_t session = 0;
    const IMKFcitxBus::Result r = m_bus.open(session);
    if (r == IMKFcitxBus::Result::TimedOut) {
      logOnce(Fault::TimedOut);
      return false;
    }
    if (r != IMKFcitxBus::Result::Ok) {
      // The bus starts JXInput; the keys meanwhile wait for it.
      if (!m_bus.startServer() && !m_bus.starting()) logOnce(Fault::NoServer);
      return false;
    }
    // Another context holding this number holds it from a JXInput that
    // ended (each gives out its own numbers): its session is gone, and what
    // comes for this number is this context's.
    for (auto& [other, o] : m_contexts)
      if (o.session == session) o.session = 0;
    c.session = session;
    // A context that is current in Fcitx is the controller's current one.
    return !c.active || m_bus.activate(session, state(ic)) == IMKFcitxBus::Result::Ok;
  }

  // Sends a key of a context where JXInput is the input method; false when
  // the controller did not get it (the key passes through).
  bool sendKey(InputContext* ic, const Key& raw, bool release, bool& handled) {
    handled = false;
    m_retiredIo.reset();
    // Keys the input method typed before this one come first.
    typePosted();
    if (!ic->hasFocus()) {
      logOnce(Fault::UnknownContext);
      return false;
    }
    Context& c = m_contexts[ic];
    IMKKeyMap::Key key;
    key.keysym = raw.sym();
    key.xKeyCode = static_cast<std::uint32_t>(raw.code());
    key.state = static_cast<std::uint32_t>(raw.states());
    key.release = release;
    key.character = Key::keySymToUnicode(raw.sym());
    IMKKeyMap::Event mapped;
    switch (c.keys.translate(key, mapped)) {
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
    IMKFcitxBus::Event e;
    e.type = mapped.type;
    e.keyCode = mapped.keyCode;
    e.modifierFlags = mapped.modifierFlags;
    e.characters = toUtf8(mapped.characters);
    e.charactersIgnoringModifiers = toUtf8(mapped.charactersIgnoringModifiers);
    if (!c.active) {
      // Keys before the activation (the engine was loaded with the context
      // already focused) activate the session first.
      c.active = true;
      if (!call(ic, c, [&](Context& s) { return m_bus.activate(s.session, state(ic)); })) return false;
    }
    bool answer = false;
    if (!call(ic, c, [&](Context& s) { return m_bus.handleEvent(s.session, e, state(ic), answer); })) return false;
    // Modifier changes and releases stay the application's too.
    handled = answer && e.type == IMKKeyMap::kKeyDown;
    return true;
  }

  // Ends the controller's composition without its own commit, clears what
  // the client shows and, with `commit`, commits the composition as shown;
  // the session stays current.
  void endComposition(InputContext* ic, Context& c, bool commit) {
    const std::string shown = c.preeditText;
    if (c.heldShown) dropHeld(ic);
    c.keys.reset();
    c.dropInsertions = true;
    call(ic, c, [&](Context& s) { return m_bus.deactivate(s.session, state(ic)); });
    c.dropInsertions = false;
    clearPanel(ic, c);
    if (commit) ic->commitString(shown);
    call(ic, c, [&](Context& s) { return m_bus.activate(s.session, state(ic)); });
  }

  // ---- keys typed while JXInput starts ---------------------------------------

  // Holds a key of a context where JXInput is the input method while the
  // bus starts JXInput; false when it goes on now: nothing is starting, the
  // context is a password or sensitive field, or the hold is full or over
  // (then what is held goes to the application first, keeping the order).
  // A password or sensitive field shows nothing of what is typed into it,
  // so no client commits its held letters where they were typed when the
  // focus moves; they go to the application as typed, as JXInput passes
  // them through once it is up.
  bool hold(InputContext* ic, const Key& key, bool release, bool forward) {
    if (!m_bus.starting()) {
      // The start is over and its answer not yet acted on.
      if (!m_held.empty()) releaseHeld();
      return false;
    }
    if (m_contexts.count(ic) == 0 || secret(ic)) return false;
    if (m_held.size() >= kMaxHeld || m_holdOver) {
      m_holdTimer.reset();
      forwardHeld();
      return false;
    }
    if (m_held.empty())
      m_holdTimer = m_instance->eventLoop().addTimeEvent(CLOCK_MONOTONIC, now(CLOCK_MONOTONIC) + holdMicroseconds(), 0,
                                                         [this](EventSourceTime*, std::uint64_t) {
                                                           m_holdOver = true;
                                                           forwardHeld();
                                                           return true;
                                                         });
    m_held.push_back({ic, key, release, forward});
    if (forward && !release) showHeld(ic);
    return true;
  }

  // The characters of the keys held for a context as they were typed: the
  // keys that type a character alone, in their order; `dropped` tells of
  // other keys the application would have had.
  std::string heldTyped(InputContext* ic, bool& dropped) const {
    std::string typed;
    dropped = false;
    for (const HeldKey& k : m_held) {
      if (k.ic != ic || k.release || !k.forward) continue;
      const std::uint32_t character = Key::keySymToUnicode(k.key.sym());
      if (character >= 0x20 && character != 0x7f &&
          !k.key.states().testAny(KeyStates{KeyState::Ctrl, KeyState::Alt, KeyState::Super}))
        typed += utf8::UCS4ToUTF8(character);
      else
        dropped = true;
    }
    return typed;
  }

  // The context shows the letters held for it as typed, as its preedit (in
  // Fcitx's panel for a client that draws none): the user sees them, and a
  // client that commits the preedit it draws when the focus moves (Qt's
  // module, which gives later commits to the field that has the focus then)
  // commits them in the field where they were typed. A password or
  // sensitive field (one that became so while its keys were held) shows
  // nothing of them.
  void showHeld(InputContext* ic) {
    auto it = m_contexts.find(ic);
    if (it == m_contexts.end() || secret(ic)) return;
    bool dropped = false;
    const std::string typed = heldTyped(ic, dropped);
    if (typed.empty() || typed == it->second.preeditText) return;
    showPreedit(ic, it->second, typed, static_cast<std::int64_t>(toUtf16(typed).size()));
    it->second.heldShown = true;
  }

  // Forgets the keys held for a context (their letters were committed);
  // when none are left, the next key held starts its wait afresh.
  void dropHeld(InputContext* ic) {
    if (std::erase_if(m_held, [ic](const HeldKey& k) { return k.ic == ic; }) != 0 && m_held.empty())
      m_holdTimer.reset();
  }

  // Keys held for JXInput's start in a context that loses the focus or the
  // input method cannot go to it as keys any more: the application would
  // give them to the field that has the focus now. Their characters are
  // committed to the context as typed, after its composition (the caller
  // has cleared the preedit that showed them); the other keys held for it
  // are dropped (and named in the log).
  void commitHeldAsTyped(InputContext* ic) {
    bool dropped = false;
    const std::string typed = heldTyped(ic, dropped);
    dropHeld(ic);
    if (dropped) logOnce(Fault::HeldKeyDropped);
    if (!typed.empty()) ic->commitString(typed);
  }

  // JXInput's start is over: the held keys go to it in their order, and
  // to the application when it does not consume them or cannot be reached.
  // The held letters a context shows give way to what JXInput makes of
  // them in one change of the preedit, drawn once they were all composed
  // (or before a key goes to the application): a focus change the client
  // makes meanwhile commits either the letters as typed or their whole
  // composition, never a part of it.
  void releaseHeld() {
    m_holdOver = false;
    m_holdTimer.reset();
    std::deque<HeldKey> held;
    held.swap(m_held);
    struct Batch {
      bool& flag;
      ~Batch() { flag = false; }
    } batch{m_batchPreedit = true};
    for (auto& [ic, c] : m_contexts)
      if (c.heldShown) showPreedit(ic, c, {}, 0);
    for (const HeldKey& k : held) {
      if (m_contexts.count(k.ic) == 0) continue;  // the context is gone
      bool handled = false;
      if (m_instance->inputMethod(k.ic) == kInputMethod && sendKey(k.ic, k.key, k.release, handled) && handled) {
        typePosted();
        continue;
      }
      if (!k.forward) continue;
      // The application acts on this key only after the held keys behind
      // it reached JXInput; a reset it answers with must not end the
      // composition they began.
      auto it = m_contexts.find(k.ic);
      if (!k.release && it != m_contexts.end() && !it->second.preeditShown) it->second.forwardedHeld = true;
      if (!k.release) drawPending(k.ic);
      k.ic->forwardKey(k.key, k.release);
    }
    m_batchPreedit = false;
    for (auto& [ic, c] : m_contexts)
      if (c.preeditPending) drawPreedit(ic, c);
  }

  // The held keys go to the application as typed (their letters no longer
  // shown as the preedit).
  void forwardHeld() {
    for (auto& [ic, c] : m_contexts)
      if (c.heldShown) showPreedit(ic, c, {}, 0);
    std::deque<HeldKey> held;
    held.swap(m_held);
    for (const HeldKey& k : held)
      if (k.forward && m_contexts.count(k.ic) != 0) k.ic->forwardKey(k.key, k.release);
  }

  void forget(InputContext* ic) {
    // Keys held for a context that goes go with it.
    dropHeld(ic);
    auto it = m_contexts.find(ic);
    if (it == m_contexts.end()) return;
    const std::uint32_t session = it->second.session;
    const bool active = it->second.active;
    m_contexts.erase(it);
    if (session == 0) return;
    if (active) m_bus.deactivate(session, {});
    m_bus.close(session);
  }

  // ---- what the controller does to its client ---------------------------------

  void apply(const IMKFcitxBus::Action& a) {
    InputContext* ic = nullptr;
    Context* c = nullptr;
    for (auto& [context, state] : m_contexts)
      if (state.session == a.session) {
        ic = context;
        c = &state;
      }
    if (ic == nullptr) return;
    switch (a.kind) {
      case IMKFcitxBus::Action::Kind::MarkedText:
        replace(ic, a.replacementLocation, a.replacementLength);
        showPreedit(ic, *c, a.text, a.selectionLocation);
        break;
      case IMKFcitxBus::Action::Kind::InsertText:
        // Inserted text takes the place of the marked text.
        if (c->preeditShown) showPreedit(ic, *c, {}, 0);
        if (c->dropInsertions) break;
        replace(ic, a.replacementLocation, a.replacementLength);
        drawPending(ic);
        ic->commitString(a.text);
        break;
      case IMKFcitxBus::Action::Kind::Candidates:
        if (a.candidates.empty())
          ic->inputPanel().setCandidateList(nullptr);
        else
          ic->inputPanel().setCandidateList(std::make_unique<JXCandidateList>(*this, ic, a.candidates, a.highlighted));
        ic->updateUserInterface(UserInterfaceComponent::InputPanel);
        break;
      case IMKFcitxBus::Action::Kind::PostKey:
        // Typed once the key (or call) that posted it is over: from the
        // loop, or sooner when that key is consumed or another comes.
        c->posted.push_back(a.event);
        schedulePosted();
        break;
    }
  }

  // ---- keys the input method types into its client --------------------------

  void schedulePosted() {
    // One deferred source, run once each time it is enabled.
    if (m_postedEvent) {
      m_postedEvent->setOneShot();
      return;
    }
    m_postedEvent = m_instance->eventLoop().addDeferEvent([this](EventSource*) {
      // An entrance from the loop's C code, which no exception may cross:
      // out of memory, the keys wait for the next key.
      try {
        typePosted();
      } catch (const std::bad_alloc&) {
        JX_WARN() << "out of memory while typing the input method's keys";
      }
      return true;
    });
    m_postedEvent->setOneShot();
  }

  // Each posted key goes to its context's controller and, when not
  // consumed, to the application, in the order posted.
  void typePosted() {
    // Keys posted while posted keys are typed join their context's queue.
    if (m_typingPosted) return;
    struct Typing {
      bool& flag;
      ~Typing() { flag = false; }
    } typing{m_typingPosted = true};
    for (;;) {
      auto it = m_contexts.begin();
      while (it != m_contexts.end() && it->second.posted.empty()) ++it;
      if (it == m_contexts.end()) break;
      InputContext* ic = it->first;
      const IMKFcitxBus::Event e = it->second.posted.front();
      it->second.posted.pop_front();
      typePostedKey(ic, e);
    }
  }

  void typePostedKey(InputContext* ic, const IMKFcitxBus::Event& e) {
    auto it = m_contexts.find(ic);
    if (it == m_contexts.end()) return;
    Context& c = it->second;
    // A context that lost the focus or the input method drops what it was posted.
    if (!ic->hasFocus() || !c.active || m_instance->inputMethod(ic) != kInputMethod) {
      c.posted.clear();
      return;
    }
    bool answer = false;
    if (!call(ic, c, [&](Context& s) { return m_bus.handleEvent(s.session, e, state(ic), answer); })) return;
    // Modifier changes and releases stay the application's too.
    if (answer && e.type == IMKKeyMap::kKeyDown) return;
    Key key;
    bool release = false;
    if (!keyOfPosted(e, key, release)) {
      logOnce(Fault::UnsendableKey);
      return;
    }
    if (!release) drawPending(ic);
    ic->forwardKey(key, release);
  }

  // `cursor` in UTF-16 units of `text`. While the held keys are released,
  // the client is shown the last preedit only, once they are done (or
  // before what must follow it).
  void showPreedit(InputContext* ic, Context& c, const std::string& text, std::int64_t cursor) {
    // A client that draws no preedit gets it in Fcitx's panel.
    const bool client = ic->capabilityFlags().test(CapabilityFlag::Preedit);
    c.preeditShown = !text.empty();
    c.preeditText = text;
    c.preeditCursor = cursor;
    c.clientPreeditShown = client && c.preeditShown;
    c.heldShown = false;
    c.preeditPending = true;
    if (!m_batchPreedit) drawPreedit(ic, c);
  }

  void drawPreedit(InputContext* ic, Context& c) {
    c.preeditPending = false;
    Text t;
    if (!c.preeditText.empty()) {
      t.append(c.preeditText, TextFormatFlag::Underline);
      t.setCursor(static_cast<int>(bytesOfUnits(c.preeditText, c.preeditCursor)));
    }
    if (ic->capabilityFlags().test(CapabilityFlag::Preedit))
      ic->inputPanel().setClientPreedit(t);
    else
      ic->inputPanel().setPreedit(t);
    ic->updatePreedit();
    ic->updateUserInterface(UserInterfaceComponent::InputPanel);
  }

  // Draws a preedit held back for the context, before a commit, a deletion
  // or a key that must come after it.
  void drawPending(InputContext* ic) {
    auto it = m_contexts.find(ic);
    if (it != m_contexts.end() && it->second.preeditPending) drawPreedit(ic, it->second);
  }

  void clearPanel(InputContext* ic, Context& c) {
    if (c.preeditShown) showPreedit(ic, c, {}, 0);
    if (ic->inputPanel().candidateList()) {
      ic->inputPanel().setCandidateList(nullptr);
      ic->updateUserInterface(UserInterfaceComponent::InputPanel);
    }
  }

  // Deletes a replacement range (UTF-16 units of the surrounding text)
  // before the text that takes its place. Without sound surrounding text
  // the range cannot be placed, and nothing is deleted.
  void replace(InputContext* ic, std::int64_t location, std::int64_t length) {
    IMKSurroundingText surrounding;
    std::int64_t offset = 0, n = 0;
    if (!surroundingOf(ic, surrounding) || !surrounding.deletion(location, length, offset, n)) return;
    drawPending(ic);
    ic->deleteSurroundingText(static_cast<int>(offset), static_cast<unsigned int>(n));
  }

  Instance* m_instance;
  XScreens m_screens;
  IMKFcitxBus m_bus;
  std::deque<HeldKey> m_held;
  bool m_holdOver = false;  // the hold's time passed while JXInput starts
  std::unique_ptr<EventSourceTime> m_holdTimer;
  std::unique_ptr<EventSource> m_releaseHeld;
  std::unique_ptr<EventSource> m_postedEvent;
  bool m_typingPosted = false;
  bool m_batchPreedit = false;  // the held keys are being released
  std::unique_ptr<EventSourceIO> m_io;
  std::unique_ptr<EventSourceIO> m_directIo;
  std::unique_ptr<EventSourceIO> m_retiredIo;  // a switched-off watch of a closed direct connection
  std::vector<std::unique_ptr<HandlerTableEntry<EventHandler>>> m_watchers;
  std::unordered_map<InputContext*, Context> m_contexts;
};

void JXCandidateWord::select(InputContext* ic) const {
  // The page is replaced by what the choice sends: nothing of it is used after.
  JXInputEngine& engine = m_engine;
  engine.panel(ic, kChoose, m_index);
}

void JXCandidateList::prev() {
  JXInputEngine& engine = m_engine;
  engine.panel(m_ic, kPageUp, 0);
}

void JXCandidateList::next() {
  JXInputEngine& engine = m_engine;
  engine.panel(m_ic, kPageDown, 0);
}

void JXCandidateList::prevCandidate() {
  JXInputEngine& engine = m_engine;
  engine.panel(m_ic, kCursorUp, 0);
}

void JXCandidateList::nextCandidate() {
  JXInputEngine& engine = m_engine;
  engine.panel(m_ic, kCursorDown, 0);
}

class JXInputFactory : public AddonFactory {
  AddonInstance* create(AddonManager* manager) override { return new JXInputEngine(manager->instance()); }
};

}  // namespace

FCITX_ADDON_FACTORY(JXInputFactory);
