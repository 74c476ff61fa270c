// An IBus client, as an application's input-method module is one: one
// input context named like a GTK 3 program's, JXInput selected as its
// engine, keys sent as X delivers them (keysym, evdev code, state, then the
// release), and what comes back checked: preedit, lookup table, commits,
// whether each key was consumed, the keys JXInput forwards to the
// application. Run by jxinput_ibus_check.sh against a
// private ibus-daemon (IBUS_ADDRESS). Prints one line per check and ends
// with status 1 when any failed.
//   jxinput_ibus_client                the whole typing scenario
//   jxinput_ibus_client learn <file>   chooses zhongwen's second candidate,
//                                      writes it to <file>
//   jxinput_ibus_client recall <file>  zhongwen's first candidate is the one
//                                      in <file>
//   jxinput_ibus_client nihao [served] nihao and space commit 你好; with
//                                      `served`, once an engine process
//                                      serves JXInput's component (so that
//                                      the daemon starts none for it)
//   jxinput_ibus_client stopped <pid>  with the engine process <pid> stopped
//                                      past IBus's wait, a key is left to
//                                      the application and never composed
#include <ibus.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Seen {
  std::string preedit;
  std::vector<std::string> candidates;
  std::string auxiliary;
  std::string committed;  // all commits, in order
  int properties = -1;    // properties registered last, -1 before any
};
Seen g_seen;
int g_failures = 0;

// A key forwarded to the application, as IBus delivers it.
struct Forwarded {
  guint keyval, keycode, state;
  bool operator==(const Forwarded&) const = default;
};
std::vector<Forwarded> g_forwarded;

void onForwardKey(IBusInputContext*, guint keyval, guint keycode, guint state, gpointer) {
  g_forwarded.push_back({keyval, keycode, state});
}

void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++g_failures;
}

void onCommit(IBusInputContext*, IBusText* text, gpointer) { g_seen.committed += ibus_text_get_text(text); }

void onPreedit(IBusInputContext*, IBusText* text, guint, gboolean visible, gpointer) {
  g_seen.preedit = visible ? ibus_text_get_text(text) : "";
}

void onLookupTable(IBusInputContext*, IBusLookupTable* table, gboolean visible, gpointer) {
  g_seen.candidates.clear();
  if (!visible) return;
  for (guint i = 0; i < ibus_lookup_table_get_number_of_candidates(table); ++i)
    g_seen.candidates.push_back(ibus_text_get_text(ibus_lookup_table_get_candidate(table, i)));
}

void onHideLookupTable(IBusInputContext*, gpointer) { g_seen.candidates.clear(); }

void onAuxiliary(IBusInputContext*, IBusText* text, gboolean visible, gpointer) {
  g_seen.auxiliary = visible ? ibus_text_get_text(text) : "";
}

void onHideAuxiliary(IBusInputContext*, gpointer) { g_seen.auxiliary.clear(); }

void onProperties(IBusInputContext*, IBusPropList* list, gpointer) {
  int n = 0;
  while (ibus_prop_list_get(list, static_cast<guint>(n)) != nullptr) ++n;
  g_seen.properties = n;
}

// Lets the signals that came with an answer arrive.
void pump(int ms) {
  const gint64 end = g_get_monotonic_time() + ms * 1000;
  do {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(1000);
  } while (g_get_monotonic_time() < end);
}

// How long the client waits for what IBus and JXInput promise: a bound on
// how slow a loaded machine may make them, never a measure of their speed.
constexpr gint64 kWaitUs = 120 * G_USEC_PER_SEC;

// Pumps until `done` holds, for up to kWaitUs on the clock; whether it holds.
template <typename Done>
bool pumpUntil(Done done) {
  const gint64 end = g_get_monotonic_time() + kWaitUs;
  while (!done()) {
    if (g_get_monotonic_time() >= end) return false;
    pump(25);
  }
  return true;
}

// Waits until `came` holds (what a call the daemon answers at once sets off
// arrives later, on a loaded machine much later), then lets `ms` more pass,
// so that what would come twice has come.
template <typename Came>
void settle(Came came, int ms) {
  pumpUntil(came);
  pump(ms);
}

bool servedByJXInput(IBusInputContext* ctx) {
  IBusEngineDesc* desc = ibus_input_context_get_engine(ctx);
  return desc != nullptr && std::strcmp(ibus_engine_desc_get_name(desc), "jxinput") == 0;
}

// Makes JXInput the engine of `ctx`. ibus-daemon starts JXInput's engine
// process on the first request and waits for it as long as its own timeout
// says (3 s in the stopped scenario); a loaded machine may take longer to
// start it, and the daemon then gives the request up while the process goes
// on starting. So the request is made again, once the daemon has answered
// the last one, until JXInput is the engine: typing begins only then.
bool engage(IBusInputContext* ctx) {
  return pumpUntil([ctx] {
    if (servedByJXInput(ctx)) return true;
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_proxy_call_sync(G_DBUS_PROXY(ctx), "SetEngine", g_variant_new("(s)", "jxinput"), G_DBUS_CALL_FLAGS_NONE,
                               static_cast<gint>(kWaitUs / 1000), nullptr, &error);
    if (reply != nullptr) g_variant_unref(reply);
    if (error != nullptr) g_error_free(error);
    return servedByJXInput(ctx);
  });
}

IBusInputContext* g_ctx = nullptr;

bool key(guint keyval, guint evdev, guint state) {
  const bool consumed = ibus_input_context_process_key_event(g_ctx, keyval, evdev, state);
  pump(5);
  return consumed;
}

// A press and its release; the press's answer.
bool tap(guint keyval, guint evdev, guint state = 0) {
  const bool consumed = key(keyval, evdev, state);
  key(keyval, evdev, state | IBUS_RELEASE_MASK);
  return consumed;
}

guint evdevOf(char c) {
  static const char* const kRow = "qwertyuiop";  // evdev 16..25
  static const char* const kHome = "asdfghjkl";  // 30..38
  static const char* const kBottom = "zxcvbnm";  // 44..50
  if (const char* p = std::strchr(kRow, c)) return 16 + static_cast<guint>(p - kRow);
  if (const char* p = std::strchr(kHome, c)) return 30 + static_cast<guint>(p - kHome);
  if (const char* p = std::strchr(kBottom, c)) return 44 + static_cast<guint>(p - kBottom);
  if (c >= '1' && c <= '9') return 2 + static_cast<guint>(c - '1');
  if (c == ' ') return 57;
  return 0;
}

// Types lowercase letters or digits; true when every key was consumed, and
// `none` when none was.
bool type(const char* text, bool* none = nullptr) {
  bool all = true, any = false;
  for (const char* p = text; *p != '\0'; ++p) {
    const bool consumed = tap(static_cast<guint>(*p), evdevOf(*p));
    all = all && consumed;
    any = any || consumed;
  }
  if (none != nullptr) *none = !any;
  return all;
}

// The keys forwarded since the last clear are `expected`; those that came
// are printed when not.
void checkForwarded(const std::vector<Forwarded>& expected, const char* what) {
  check(g_forwarded == expected, what);
  if (g_forwarded == expected) return;
  for (const Forwarded& f : g_forwarded) std::printf("  forwarded 0x%x %u 0x%x\n", f.keyval, f.keycode, f.state);
}

// A preference change as the preferences program posts it.
bool postPreference(const char* key, const char* value) {
  const char* argv[] = {JX_PLATFORM_PEER, "post", "kZevraNotifySetPreferencesToJX", "", key, value, nullptr};
  gint status = 1;
  const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                                nullptr, &status, nullptr);
  return ran && g_spawn_check_wait_status(status, nullptr);
}

void shiftTap() {
  key(IBUS_KEY_Shift_L, 42, 0);
  key(IBUS_KEY_Shift_L, 42, IBUS_SHIFT_MASK | IBUS_RELEASE_MASK);
}

// The candidates shown for `pinyin`, left composed.
std::vector<std::string> candidatesOf(const char* pinyin) {
  type(pinyin);
  return g_seen.candidates;
}

// Chooses the second candidate of zhongwen and checks that it comes first
// when typed again; writes it to `file`.
void learn(const char* file) {
  const std::vector<std::string> before = candidatesOf("zhongwen");
  const std::string second = before.size() > 1 ? before[1] : "";
  check(!second.empty(), "zhongwen shows a second candidate");
  tap('2', 3);
  check(!second.empty() && g_seen.committed == second, "2 commits the second candidate");
  const std::vector<std::string> after = candidatesOf("zhongwen");
  check(!after.empty() && after[0] == second, "the chosen candidate comes first");
  tap(IBUS_KEY_Escape, 1);
  std::ofstream(file) << second;
}

void recall(const char* file) {
  std::string chosen;
  std::getline(std::ifstream(file), chosen);
  const std::vector<std::string> now = candidatesOf("zhongwen");
  check(!chosen.empty() && !now.empty() && now[0] == chosen, "the candidate chosen before comes first");
  tap(IBUS_KEY_Escape, 1);
}

void nihao() {
  check(type("nihao") && tap(' ', 57), "nihao and space are consumed");
  check(g_seen.committed == "你好", "nihao and space commit 你好");
}

// The engine process `pid` stopped past IBus's wait (IBUS_TIMEOUT and the
// daemon's --timeout): a key typed meanwhile is not consumed, so the
// application types it, and the resumed engine composes nothing of it.
// Keys that come within a few seconds of such a stop may have been sent
// during it and are left to the application too; after that, nihao commits
// 你好 alone.
void stopped(const char* pid) {
  const auto engine = static_cast<pid_t>(std::strtol(pid, nullptr, 10));
  const bool stops = engine > 0 && ::kill(engine, SIGSTOP) == 0;
  check(stops, "the engine process stops");
  if (!stops) return;  // no pid of a process: nothing to let go on either
  const bool consumed = tap('n', evdevOf('n'));
  ::kill(engine, SIGCONT);
  check(!consumed, "a key sent while the engine was stopped is not consumed");
  pump(6000);
  check(g_seen.preedit.empty() && g_seen.committed.empty(), "the resumed engine composed nothing of it");
  nihao();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const char* file = argc > 2 ? argv[2] : "";
  ibus_init();
  IBusBus* bus = ibus_bus_new();
  // libibus connects when the daemon writes its address file.
  if (!pumpUntil([bus] { return ibus_bus_is_connected(bus); })) {
    std::printf("FAIL: no ibus-daemon\n");
    return 1;
  }
  if (mode == "nihao" && std::strcmp(file, "served") == 0) {
    // The engine process that serves the component already runs (it
    // claims the component's name when the daemon comes up).
    const bool owned = pumpUntil([bus] { return ibus_bus_name_has_owner(bus, "com.zevra.inputmethod.jx.IBus"); });
    check(owned, "an engine process serves JXInput's component");
  }
  g_ctx = ibus_bus_create_input_context(bus, "gtk3-im:jx-ibus-check");
  g_signal_connect(g_ctx, "commit-text", G_CALLBACK(onCommit), nullptr);
  g_signal_connect(g_ctx, "update-preedit-text", G_CALLBACK(onPreedit), nullptr);
  g_signal_connect(g_ctx, "update-lookup-table", G_CALLBACK(onLookupTable), nullptr);
  g_signal_connect(g_ctx, "hide-lookup-table", G_CALLBACK(onHideLookupTable), nullptr);
  g_signal_connect(g_ctx, "update-auxiliary-text", G_CALLBACK(onAuxiliary), nullptr);
  g_signal_connect(g_ctx, "hide-auxiliary-text", G_CALLBACK(onHideAuxiliary), nullptr);
  g_signal_connect(g_ctx, "register-properties", G_CALLBACK(onProperties), nullptr);
  g_signal_connect(g_ctx, "forward-key-event", G_CALLBACK(onForwardKey), nullptr);
  // A client that shows the lookup table itself, as the framework's panel would.
  ibus_input_context_set_capabilities(g_ctx, IBUS_CAP_PREEDIT_TEXT | IBUS_CAP_AUXILIARY_TEXT | IBUS_CAP_LOOKUP_TABLE |
                                                 IBUS_CAP_FOCUS | IBUS_CAP_PROPERTY | IBUS_CAP_SURROUNDING_TEXT);
  ibus_input_context_focus_in(g_ctx);
  // ibus-daemon starts JXInput on this first use; the engine loads its tables.
  const bool ready = engage(g_ctx);
  check(ready, "JXInput is the context's engine");
  if (!ready) return 1;
  // A second focus tells the engine the context's path and client name.
  ibus_input_context_focus_out(g_ctx);
  ibus_input_context_focus_in(g_ctx);
  ibus_input_context_set_cursor_location(g_ctx, 100, 200, 2, 18);
  check(pumpUntil([] { return g_seen.properties > 0; }), "the input menu is registered as properties");
  if (!mode.empty()) {
    if (mode == "learn")
      learn(file);
    else if (mode == "recall")
      recall(file);
    else if (mode == "nihao")
      nihao();
    else if (mode == "stopped")
      stopped(file);
    else
      check(false, "a known scenario");
    g_object_unref(g_ctx);
    g_object_unref(bus);
    return g_failures == 0 ? 0 : 1;
  }

  check(type("nihao"), "nihao is consumed");
  check(g_seen.preedit == "ni'hao", "preedit ni'hao");
  check(!g_seen.candidates.empty() && g_seen.candidates[0] == "你好", "lookup table with 你好 first");
  check(g_seen.auxiliary == "ni'hao", "the composition as auxiliary text");
  check(tap(' ', 57), "space is consumed");
  check(g_seen.committed == "你好", "space commits 你好");
  check(g_seen.preedit.empty() && g_seen.candidates.empty(), "preedit and table gone after the commit");

  g_seen.committed.clear();
  type("zhongwen");
  const std::string second = g_seen.candidates.size() > 1 ? g_seen.candidates[1] : "";
  check(!second.empty(), "zhongwen shows a second candidate");
  check(tap('2', 3), "2 is consumed");
  check(!second.empty() && g_seen.committed == second, "2 commits the second candidate");

  g_seen.committed.clear();
  shiftTap();
  bool none = false;
  type("hello", &none);
  check(none, "after a lone Shift tap hello passes through");
  check(g_seen.committed.empty() && g_seen.preedit.empty(), "English mode composes nothing");
  shiftTap();

  type("nihao");
  check(tap(IBUS_KEY_BackSpace, 14), "BackSpace is consumed");
  check(g_seen.preedit.rfind("ni", 0) == 0 && g_seen.preedit != "ni'hao", "BackSpace edits the preedit");
  check(tap(IBUS_KEY_Escape, 1), "Escape is consumed");
  check(g_seen.preedit.empty() && g_seen.committed.empty(), "Escape clears the preedit without a commit");

  // Bad input passes through and leaves the session sound.
  check(!tap('a', 242), "a key of an unknown key code passes through");
  check(!tap(0x1008ff14, 30), "a keysym without a character passes through");
  check(g_seen.committed.empty(), "nothing committed by the bad input");

  // Surrounding text that comes in the middle of a composition: what is
  // not sound is ignored and the composition goes on; what is sound is
  // used (a selection in it ends the composition before the next key).
  struct Surrounding {
    const char* name;
    const char* text;
    guint cursor, anchor;
    const char* preedit;  // after the last key
  };
  const Surrounding reports[] = {
      {"a cursor outside the text", "abc", 9, 9, "ni'hao"},
      {"an anchor outside the text", "abc", 1, 9, "ni'hao"},
      {"a selection", "abc", 1, 3, "o"},
      {"a cursor in the text", "abc", 3, 3, "ni'hao"},
  };
  for (const Surrounding& report : reports) {
    ibus_input_context_set_surrounding_text(g_ctx, ibus_text_new_from_string(""), 0, 0);
    pump(20);
    type("niha");
    g_seen.committed.clear();
    g_forwarded.clear();
    ibus_input_context_set_surrounding_text(g_ctx, ibus_text_new_from_string(report.text), report.cursor,
                                            report.anchor);
    pump(20);
    const bool consumed = tap('o', evdevOf('o'));
    const bool composed =
        consumed && g_seen.preedit == report.preedit && g_seen.committed.empty() && g_forwarded.empty();
    check(composed, (std::string(report.name) + " in the surrounding text: the next key is composed").c_str());
    if (!composed)
      std::printf("  %s, preedit \"%s\", committed \"%s\", %zu keys forwarded\n",
                  consumed ? "consumed" : "passed through", g_seen.preedit.c_str(), g_seen.committed.c_str(),
                  g_forwarded.size());
    tap(IBUS_KEY_Escape, 1);
  }
  ibus_input_context_set_surrounding_text(g_ctx, ibus_text_new_from_string(""), 0, 0);
  pump(20);
  g_seen.committed.clear();

  // A focus change keeps the composition as shown: ibus-daemon commits it,
  // and JXInput's own commit of it is not added.
  type("zhongwen");
  const std::string shown = g_seen.preedit;
  ibus_input_context_focus_out(g_ctx);
  settle([] { return !g_seen.committed.empty() && g_seen.preedit.empty(); }, 100);
  check(shown == "zhong'wen" && g_seen.committed == shown, "a focus change commits the composition once");
  if (g_seen.committed != shown) std::printf("  committed \"%s\"\n", g_seen.committed.c_str());
  check(g_seen.preedit.empty(), "and leaves no preedit");
  // Focused again, nothing of the old composition is left.
  ibus_input_context_focus_in(g_ctx);
  pump(50);
  g_seen.committed.clear();
  type("a");
  check(g_seen.preedit == "a" && g_seen.committed.empty(), "the next composition starts afresh");
  tap(IBUS_KEY_Escape, 1);

  // A reset (a click in the text) keeps the composition as shown: IBus
  // commits it, and JXInput's composition ends with no commit of its own.
  type("nihao");
  g_seen.committed.clear();
  ibus_input_context_reset(g_ctx);
  settle(
      [] {
        return !g_seen.committed.empty() && g_seen.preedit.empty() && g_seen.candidates.empty() &&
               g_seen.auxiliary.empty();
      },
      50);
  check(g_seen.committed == "ni'hao" && g_seen.preedit.empty() && g_seen.candidates.empty() && g_seen.auxiliary.empty(),
        "a reset commits the composition once and ends it");
  if (g_seen.committed != "ni'hao") std::printf("  committed \"%s\"\n", g_seen.committed.c_str());
  g_seen.committed.clear();
  type("a");
  check(g_seen.preedit == "a" && g_seen.committed.empty(), "the next composition starts afresh after a reset");
  tap(IBUS_KEY_Escape, 1);
  ibus_input_context_reset(g_ctx);
  pump(20);
  type("ni");
  check(g_seen.preedit == "ni", "a reset with no composition changes nothing");
  tap(IBUS_KEY_Escape, 1);

  // IBus passes on any program name; JXInput takes a bundle identifier of
  // 255 bytes at most. A context of a longer name is served all the same.
  {
    IBusInputContext* const first = g_ctx;
    g_ctx = ibus_bus_create_input_context(bus, ("gtk3-im:" + std::string(4096, 'p')).c_str());
    g_signal_connect(g_ctx, "commit-text", G_CALLBACK(onCommit), nullptr);
    g_signal_connect(g_ctx, "update-preedit-text", G_CALLBACK(onPreedit), nullptr);
    ibus_input_context_set_capabilities(g_ctx, IBUS_CAP_PREEDIT_TEXT | IBUS_CAP_FOCUS);
    ibus_input_context_focus_in(g_ctx);
    const bool engaged = engage(g_ctx);
    ibus_input_context_focus_out(g_ctx);
    ibus_input_context_focus_in(g_ctx);
    pump(50);
    g_seen.committed.clear();
    check(engaged && type("nihao") && tap(' ', 57) && g_seen.committed == "你好",
          "a program name of 4096 bytes: keys are typed");
    ibus_input_context_focus_out(g_ctx);
    g_object_unref(g_ctx);
    g_ctx = first;
    ibus_input_context_focus_in(g_ctx);
    pump(50);
    g_seen.committed.clear();
  }

  // The English helper: in English mode it takes the letters and types
  // them; the first Down selects them with Shift+Left presses that the
  // input method types, which pass its controller and reach the
  // application as forwarded keys, each press with its release, Shift's
  // press and release around them.
  check(postPreference("keyEngHelper", "3"), "the preference notice is posted");
  shiftTap();
  // The notice comes on the session bus, apart from IBus: in English mode
  // a letter passes through until the helper takes it.
  const bool helping = pumpUntil([] { return tap('x', evdevOf('x')); });
  check(helping, "the English helper is switched on");
  tap(IBUS_KEY_Escape, 1);  // ends its input
  g_seen.committed.clear();
  g_forwarded.clear();
  type("hell");  // four letters show the helper at once
  check(g_seen.committed == "hell" && g_forwarded.empty(), "the helper types the letters");
  // ibus-daemon marks each forwarded key with IBUS_FORWARD_MASK.
  const guint shift = IBUS_SHIFT_MASK, release = IBUS_RELEASE_MASK, forward = IBUS_FORWARD_MASK;
  std::vector<Forwarded> selecting = {{IBUS_KEY_Shift_L, 42, forward}};
  for (int i = 0; i < 4; ++i) {
    selecting.push_back({IBUS_KEY_Left, 105, forward | shift});
    selecting.push_back({IBUS_KEY_Left, 105, forward | shift | release});
  }
  selecting.push_back({IBUS_KEY_Shift_L, 42, forward | shift | release});
  check(tap(IBUS_KEY_Down, 108), "Down is consumed");
  settle([&] { return g_forwarded.size() >= selecting.size(); }, 50);
  checkForwarded(selecting, "Down forwards Shift, four presses of Shift+Left, Shift's release");
  // Escape after the selection removes the letters with one Delete press
  // of the input method's, which reaches the application as BackSpace.
  g_forwarded.clear();
  check(tap(IBUS_KEY_Escape, 1), "Escape is consumed");
  settle([] { return g_forwarded.size() >= 2; }, 50);
  checkForwarded({{IBUS_KEY_BackSpace, 14, forward}, {IBUS_KEY_BackSpace, 14, forward | release}},
                 "Escape forwards one BackSpace press");
  check(g_seen.committed == "hell", "and commits nothing more");
  shiftTap();

  // A password field, entered in Chinese mode with the helper on: English
  // is forced, and every key passes to the application as typed (the
  // helper types nothing, Down selects nothing); leaving the field gives
  // back Chinese mode.
  g_seen.committed.clear();
  type("a");
  check(g_seen.preedit == "a" && g_seen.committed.empty(), "Chinese mode before the password field");
  tap(IBUS_KEY_Escape, 1);
  ibus_input_context_set_content_type(g_ctx, IBUS_INPUT_PURPOSE_PASSWORD, IBUS_INPUT_HINT_NONE);
  pump(50);
  g_seen.committed.clear();
  g_forwarded.clear();
  bool passed = false;
  type("qzxv", &passed);
  check(passed && g_seen.committed.empty() && g_seen.preedit.empty(), "a password field gets its letters as typed");
  check(!tap(IBUS_KEY_Down, 108), "Down passes to the password field");
  pump(50);
  checkForwarded({}, "and selects nothing");
  ibus_input_context_set_content_type(g_ctx, IBUS_INPUT_PURPOSE_FREE_FORM, IBUS_INPUT_HINT_NONE);
  pump(50);
  type("ni");
  check(g_seen.preedit == "ni" && g_seen.committed.empty(), "after the password field ni composes again");
  tap(IBUS_KEY_Escape, 1);
  postPreference("keyEngHelper", "0");

  g_object_unref(g_ctx);
  g_object_unref(bus);
  std::printf("%s\n", g_failures == 0 ? "all IBus checks passed" : "IBus checks failed");
  return g_failures == 0 ? 0 : 1;
}
