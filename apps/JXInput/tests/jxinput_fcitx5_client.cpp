// Fcitx 5 in this process with its test frontend, JXInput's addon loaded
// from the build tree and made the input method of one input context: keys
// go in as an X keyboard delivers them (keysym, X key code, state, then the
// release) and what comes back is checked: client preedit, the candidate
// list of Fcitx's panel, commits, whether each key was consumed, the keys
// the addon forwards to the application. The addon
// reaches the JXInput that jxinput_fcitx5_check.sh started on the session
// bus (JX_IMK_CONNECTION). Prints one line per failed check and ends with
// status 1 when any failed.
#include <fcitx-utils/event.h>
#include <fcitx-utils/eventdispatcher.h>
#include <fcitx-utils/key.h>
#include <fcitx-utils/testing.h>
#include <fcitx/addonmanager.h>
#include <fcitx/candidatelist.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>
#include <fcitx/inputmethodgroup.h>
#include <fcitx/inputmethodmanager.h>
#include <fcitx/inputpanel.h>
#include <fcitx/instance.h>
#include <testfrontend_public.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace fcitx;

namespace {

int g_failures = 0;
InputContext* g_ic = nullptr;
std::string g_committed;  // all commits, in order

// A key forwarded to the application: keysym, state, X key code, release.
struct Forwarded {
  KeySym sym;
  std::uint32_t states;
  int code;
  bool release;
  bool operator==(const Forwarded&) const = default;
};
std::vector<Forwarded> g_forwarded;

void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++g_failures;
}

std::string preedit() { return g_ic->inputPanel().clientPreedit().toString(); }

std::vector<std::string> candidates() {
  std::vector<std::string> out;
  if (auto list = g_ic->inputPanel().candidateList())
    for (int i = 0; i < list->size(); ++i) out.push_back(list->candidate(i).text().toString());
  return out;
}

// X key codes (evdev + 8) of the US keys used here.
int keyCodeOf(char c) {
  static const char* const kRow = "qwertyuiop";  // evdev 16..25
  static const char* const kHome = "asdfghjkl";  // 30..38
  static const char* const kBottom = "zxcvbnm";  // 44..50
  if (const char* p = std::strchr(kRow, c)) return 16 + 8 + static_cast<int>(p - kRow);
  if (const char* p = std::strchr(kHome, c)) return 30 + 8 + static_cast<int>(p - kHome);
  if (const char* p = std::strchr(kBottom, c)) return 44 + 8 + static_cast<int>(p - kBottom);
  if (c >= '1' && c <= '9') return 2 + 8 + (c - '1');
  if (c == ' ') return 57 + 8;
  return 0;
}

bool key(KeySym sym, int code, KeyStates states, bool release) {
  KeyEvent event(g_ic, Key(sym, states, code), release);
  return g_ic->keyEvent(event);
}

// A press and its release; the press's answer.
bool tap(KeySym sym, int code) {
  const bool consumed = key(sym, code, KeyStates(), false);
  key(sym, code, KeyStates(), true);
  return consumed;
}

bool tapChar(char c) { return tap(static_cast<KeySym>(c), keyCodeOf(c)); }

// Types lowercase letters or digits; true when every key was consumed, and
// `none` when none was.
bool type(const char* text, bool* none = nullptr) {
  bool all = true, any = false;
  for (const char* p = text; *p != '\0'; ++p) {
    const bool consumed = tapChar(*p);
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
  for (const Forwarded& f : g_forwarded)
    std::printf("  forwarded 0x%x 0x%x %d%s\n", static_cast<unsigned>(f.sym), f.states, f.code,
                f.release ? " release" : "");
}

// A preference change as the preferences program posts it.
bool postPreference(const char* key, const char* value) {
  const char* argv[] = {JX_PLATFORM_PEER, "post", "kZevraNotifySetPreferencesToJX", "", key, value, nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, JX_PLATFORM_PEER, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A lone Shift tap; true when neither key was taken from the application.
bool shiftTap() {
  const bool press = key(FcitxKey_Shift_L, 50, KeyStates(), false);
  const bool release = key(FcitxKey_Shift_L, 50, KeyState::Shift, true);
  return !press && !release;
}

void scenario(Instance& instance) {
  auto* frontend = instance.addonManager().addon("testfrontend");
  const ICUUID uuid = frontend->call<ITestFrontend::createInputContext>("jx-fcitx5-check");
  g_ic = instance.inputContextManager().findByUUID(uuid);
  g_ic->setCapabilityFlags(
      CapabilityFlags{CapabilityFlag::Preedit, CapabilityFlag::FormattedPreedit, CapabilityFlag::SurroundingText});
  g_ic->focusIn();
  g_ic->setCursorRect(Rect(100, 200, 102, 218));
  instance.setCurrentInputMethod(g_ic, "jxinput", true);
  check(instance.inputMethod(g_ic) == "jxinput", "JXInput is the context's input method");

  check(type("nihao"), "nihao is consumed");
  check(preedit() == "ni'hao", "preedit ni'hao");
  const auto page = candidates();
  check(!page.empty() && page[0] == "你好", "candidate list with 你好 first");
  check(tapChar(' '), "space is consumed");
  check(g_committed == "你好", "space commits 你好");
  check(preedit().empty() && candidates().empty(), "preedit and candidates gone after the commit");

  // The addon's calls go on its direct connection to JXInput, not through
  // the bus: with the bus daemon stopped (JX_BUS_DAEMON_PID, the check's
  // own), keys are still answered.
  if (const char* daemon = std::getenv("JX_BUS_DAEMON_PID"); daemon != nullptr && std::atoi(daemon) > 0) {
    const pid_t pid = static_cast<pid_t>(std::atoi(daemon));
    g_committed.clear();
    ::kill(pid, SIGSTOP);
    const bool typed = type("nihao") && preedit() == "ni'hao" && tapChar(' ') && g_committed == "你好";
    ::kill(pid, SIGCONT);
    check(typed, "with the bus daemon stopped, nihao and space commit 你好");
  }

  // JXInput stopped past the addon's wait (JX_SERVER_PID): the key typed
  // meanwhile passes through to the application, the resumed JXInput
  // composes nothing of it, and typing goes on.
  if (const char* server = std::getenv("JX_SERVER_PID"); server != nullptr && std::atoi(server) > 0) {
    const pid_t pid = static_cast<pid_t>(std::atoi(server));
    g_committed.clear();
    ::kill(pid, SIGSTOP);
    const bool consumed = tapChar('n');
    ::kill(pid, SIGCONT);
    check(!consumed, "a key sent while JXInput was stopped passes through");
    const bool typed = type("nihao") && preedit() == "ni'hao" && tapChar(' ') && g_committed == "你好";
    check(typed, "after JXInput resumed, nihao and space commit 你好 alone");
  }

  g_committed.clear();
  type("zhongwen");
  auto shown = candidates();
  const std::string second = shown.size() > 1 ? shown[1] : "";
  check(!second.empty(), "zhongwen shows a second candidate");
  check(tapChar('2'), "2 is consumed");
  check(!second.empty() && g_committed == second, "2 commits the second candidate");

  // The panel's paging and choice reach the controller.
  g_committed.clear();
  type("zhongwen");
  shown = candidates();
  auto pageable = [] {
    auto list = g_ic->inputPanel().candidateList();
    return list ? list->toPageable() : nullptr;
  };
  if (auto* p = pageable()) p->next();
  const auto nextPage = candidates();
  check(!nextPage.empty() && nextPage != shown, "the panel's next page shows other candidates");
  if (auto* p = pageable()) p->prev();
  check(candidates() == shown, "and its previous page the first again");
  const std::string chosen = shown.size() > 1 ? shown[1] : "";
  if (auto list = g_ic->inputPanel().candidateList()) {
    if (list->size() > 1) list->candidate(1).select(g_ic);
  }
  check(!chosen.empty() && g_committed == chosen, "choosing in the panel commits that candidate");
  check(preedit().empty(), "and ends the composition");

  g_committed.clear();
  check(shiftTap(), "a lone Shift tap stays the application's");
  check(instance.inputMethod(g_ic) == "jxinput", "and does not switch Fcitx's input method");
  bool none = false;
  type("hello", &none);
  check(none, "after a lone Shift tap hello passes through");
  check(g_committed.empty() && preedit().empty(), "English mode composes nothing");
  shiftTap();

  type("nihao");
  check(tap(FcitxKey_BackSpace, 22), "BackSpace is consumed");
  check(preedit().rfind("ni", 0) == 0 && preedit() != "ni'hao", "BackSpace edits the preedit");
  check(tap(FcitxKey_Escape, 9), "Escape is consumed");
  check(preedit().empty() && g_committed.empty(), "Escape clears the preedit without a commit");

  // Bad input passes through and leaves the session sound.
  check(!tap(FcitxKey_a, 250), "a key of an unknown key code passes through");
  check(!tap(static_cast<KeySym>(0x1008ff14), 38), "a keysym without a character passes through");
  check(g_committed.empty(), "nothing committed by the bad input");

  // Surrounding text that comes in the middle of a composition: what is
  // not sound is ignored and the composition goes on; what is sound is
  // used (a selection in it ends the composition before the next key).
  // Qt's module reports an empty line edit's cursor alone, which Fcitx
  // applies to a text it never received.
  struct Surrounding {
    const char* name;
    bool textSent;
    const char* text;
    unsigned cursor, anchor;
    const char* preedit;  // after the last key
  };
  const Surrounding reports[] = {
      {"a cursor without its text", false, "", 0, 0, "ni'hao"},
      {"a cursor outside the text", true, "abc", 9, 9, "ni'hao"},
      {"an anchor outside the text", true, "abc", 1, 9, "ni'hao"},
      {"a selection", true, "abc", 1, 3, "o"},
      {"a cursor in the text", true, "abc", 3, 3, "ni'hao"},
  };
  for (const Surrounding& report : reports) {
    g_committed.clear();
    g_forwarded.clear();
    g_ic->surroundingText().setText("", 0, 0);
    g_ic->updateSurroundingText();
    type("niha");
    g_ic->surroundingText().invalidate();
    if (report.textSent)
      g_ic->surroundingText().setText(report.text, report.cursor, report.anchor);
    else
      g_ic->surroundingText().setCursor(report.cursor, report.anchor);
    g_ic->updateSurroundingText();
    const bool consumed = tapChar('o');
    const bool composed = consumed && preedit() == report.preedit && g_committed.empty() && g_forwarded.empty();
    check(composed, (std::string(report.name) + " in the surrounding text: the next key is composed").c_str());
    if (!composed)
      std::printf("  %s, preedit \"%s\", committed \"%s\", %zu keys forwarded\n",
                  consumed ? "consumed" : "passed through", preedit().c_str(), g_committed.c_str(), g_forwarded.size());
    tap(FcitxKey_Escape, 9);
  }

  // A focus change keeps the composition as the client shows it: Fcitx
  // commits it, and JXInput's own commit of it is not added.
  type("zhongwen");
  const std::string composed = preedit();
  g_ic->focusOut();
  check(composed == "zhong'wen" && g_committed == composed, "a focus change commits the composition once");
  if (g_committed != composed) std::printf("  committed \"%s\"\n", g_committed.c_str());
  check(preedit().empty() && candidates().empty(), "and leaves no preedit or candidates");
  g_ic->focusIn();
  g_committed.clear();
  type("a");
  check(preedit() == "a" && g_committed.empty(), "the next composition starts afresh");
  tap(FcitxKey_Escape, 9);

  // A click in the text (the client resets its input context) commits the
  // composition as shown, once, and the context stays JXInput's.
  g_committed.clear();
  type("nihao");
  g_ic->reset();
  check(g_committed == "ni'hao", "a reset commits the composition as shown");
  if (g_committed != "ni'hao") std::printf("  committed \"%s\"\n", g_committed.c_str());
  check(preedit().empty() && candidates().empty(), "and leaves no preedit or candidates");
  g_committed.clear();
  check(type("a") && preedit() == "a" && g_committed.empty(), "after a reset the next composition starts afresh");
  tap(FcitxKey_Escape, 9);
  g_ic->reset();
  check(g_committed.empty(), "a reset without a composition commits nothing");

  // Each way a framework ends a composition commits it once (a reset and a
  // focus change of a client that leaves the commit to Fcitx are above):
  // Fcitx's own answer to a click on the composition (InvokeAction) would
  // commit the client's preedit and then reset; a client that commits the
  // preedit it draws itself (Qt's module: ClientUnfocusCommit) does so on a
  // focus change and before each reset it sends, so from the addon comes
  // nothing more then; a click on the composition it leaves to Fcitx.
  const CapabilityFlags drawn{CapabilityFlag::Preedit, CapabilityFlag::FormattedPreedit,
                              CapabilityFlag::SurroundingText};
  enum class End { Click, Reset, FocusOut };
  struct Ending {
    const char* name;
    End end;
    bool clientCommits;
    const char* expected;  // what the context receives
  };
  const Ending endings[] = {
      {"a click on the composition", End::Click, false, "ni'hao"},
      {"a click on the composition, the client committing", End::Click, true, "ni'hao"},
      {"a reset, the client committing", End::Reset, true, ""},
      {"a focus change, the client committing", End::FocusOut, true, ""},
  };
  for (const Ending& ending : endings) {
    g_ic->setCapabilityFlags(ending.clientCommits ? drawn | CapabilityFlag::ClientUnfocusCommit : drawn);
    g_committed.clear();
    type("nihao");
    if (ending.end == End::Click) {
      InvokeActionEvent click(InvokeActionEvent::Action::LeftClick, 6, g_ic);
      g_ic->invokeAction(click);
    } else if (ending.end == End::Reset) {
      g_ic->reset();
    } else {
      g_ic->focusOut();
    }
    const bool once = g_committed == ending.expected && preedit().empty() && candidates().empty();
    check(once, (std::string(ending.name) + ": the composition is committed once").c_str());
    if (!once) std::printf("  committed \"%s\", preedit \"%s\"\n", g_committed.c_str(), preedit().c_str());
    if (!g_ic->hasFocus()) g_ic->focusIn();
    g_committed.clear();
    check(type("a") && preedit() == "a" && g_committed.empty(),
          (std::string(ending.name) + ": the next composition starts afresh").c_str());
    tap(FcitxKey_Escape, 9);
  }
  g_ic->setCapabilityFlags(drawn);

  // A switch to another input method commits the letters as typed, once.
  g_committed.clear();
  type("nihao");
  instance.setCurrentInputMethod(g_ic, "keyboard-us", true);
  check(g_committed == "nihao" && preedit().empty(), "a switch to another input method commits nihao as typed");
  if (g_committed != "nihao") std::printf("  committed \"%s\"\n", g_committed.c_str());
  instance.setCurrentInputMethod(g_ic, "jxinput", true);
  g_committed.clear();
  check(type("a") && preedit() == "a" && g_committed.empty(), "after the switch back a composition starts afresh");
  tap(FcitxKey_Escape, 9);

  // The English helper: in English mode it takes the letters and types
  // them; the first Down selects them with Shift+Left presses that the
  // input method types, which pass its controller and reach the
  // application as forwarded keys, each press with its release, Shift's
  // press and release around them.
  check(postPreference("keyEngHelper", "3"), "the preference notice is posted");
  shiftTap();
  // The notice comes on the session bus, apart from the addon's calls: in
  // English mode a letter passes through until the helper takes it.
  // (It waits as long as the check waits for anything it promises: a
  // bound on how slow a loaded machine may make it, never a measure of its
  // speed.)
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  bool helping = tapChar('x');
  while (!helping && std::chrono::steady_clock::now() < end) {
    usleep(50000);
    helping = tapChar('x');
  }
  check(helping, "the English helper is switched on");
  tap(FcitxKey_Escape, 9);  // ends its input
  g_committed.clear();
  g_forwarded.clear();
  type("hell");  // four letters show the helper at once
  check(g_committed == "hell" && g_forwarded.empty(), "the helper types the letters");
  check(tap(FcitxKey_Down, 116), "Down is consumed");
  const std::uint32_t shift = static_cast<std::uint32_t>(KeyState::Shift);
  std::vector<Forwarded> selecting = {{FcitxKey_Shift_L, 0, 50, false}};
  for (int i = 0; i < 4; ++i) {
    selecting.push_back({FcitxKey_Left, shift, 113, false});
    selecting.push_back({FcitxKey_Left, shift, 113, true});
  }
  selecting.push_back({FcitxKey_Shift_L, shift, 50, true});
  checkForwarded(selecting, "Down forwards Shift, four presses of Shift+Left, Shift's release");
  // Escape after the selection removes the letters with one Delete press
  // of the input method's, which reaches the application as BackSpace.
  g_forwarded.clear();
  check(tap(FcitxKey_Escape, 9), "Escape is consumed");
  checkForwarded({{FcitxKey_BackSpace, 0, 22, false}, {FcitxKey_BackSpace, 0, 22, true}},
                 "Escape forwards one BackSpace press");
  check(g_committed == "hell", "and commits nothing more");
  shiftTap();
  postPreference("keyEngHelper", "0");

  frontend->call<ITestFrontend::destroyInputContext>(uuid);
  g_ic = nullptr;

  // Fcitx takes any program name from its client; JXInput refuses a bundle
  // identifier past 255 bytes. A context of a longer name is still served
  // (the addon sends no name), one at the limit too.
  for (const std::size_t length : {std::size_t(255), std::size_t(4096)}) {
    const ICUUID other = frontend->call<ITestFrontend::createInputContext>(std::string(length, 'p'));
    g_ic = instance.inputContextManager().findByUUID(other);
    g_ic->setCapabilityFlags(CapabilityFlags{CapabilityFlag::Preedit, CapabilityFlag::FormattedPreedit});
    g_ic->focusIn();
    instance.setCurrentInputMethod(g_ic, "jxinput", true);
    g_committed.clear();
    const bool typed = type("nihao") && preedit() == "ni'hao" && tapChar(' ') && g_committed == "你好";
    check(typed, length == 255 ? "a program name of 255 bytes: keys are typed"
                               : "a program name of 4096 bytes: keys are typed");
    frontend->call<ITestFrontend::destroyInputContext>(other);
    g_ic = nullptr;
  }
}

}  // namespace

int main() {
  setupTestingEnvironment(JX_BUILD_DIR, {"lib/fcitx5"}, {"share/fcitx5"});
  char arg0[] = "jxinput_fcitx5_client", arg1[] = "--disable=all",
       arg2[] = "--enable=testim,testfrontend,testui,jxinput";
  char* argv[] = {arg0, arg1, arg2};
  Instance instance(3, argv);
  instance.addonManager().registerDefaultLoader(nullptr);
  EventDispatcher dispatcher;  // Fcitx 5.0 has no Instance::eventDispatcher()
  dispatcher.attach(&instance.eventLoop());
  auto committed =
      instance.watchEvent(EventType::InputContextCommitString, EventWatcherPhase::PostInputMethod, [](Event& e) {
        auto& commit = static_cast<CommitStringEvent&>(e);
        if (commit.inputContext() == g_ic) g_committed += commit.text();
      });
  auto forwarded =
      instance.watchEvent(EventType::InputContextForwardKey, EventWatcherPhase::PostInputMethod, [](Event& e) {
        auto& key = static_cast<ForwardKeyEvent&>(e);
        if (key.inputContext() != g_ic) return;
        const Key& raw = key.rawKey();
        g_forwarded.push_back({raw.sym(), static_cast<std::uint32_t>(raw.states()), raw.code(), key.isRelease()});
      });
  dispatcher.schedule([&] {
    check(instance.addonManager().addon("jxinput", true) != nullptr, "the jxinput addon loads");
    auto group = instance.inputMethodManager().currentGroup();
    group.inputMethodList().clear();
    group.inputMethodList().push_back(InputMethodGroupItem("keyboard-us"));  // testim's
    group.inputMethodList().push_back(InputMethodGroupItem("jxinput"));
    group.setDefaultInputMethod("");
    instance.inputMethodManager().setGroup(std::move(group));
  });
  dispatcher.schedule([&] {
    if (g_failures == 0) scenario(instance);
    dispatcher.detach();
    instance.exit();
  });
  instance.exec();
  std::printf("%s\n", g_failures == 0 ? "all Fcitx 5 checks passed" : "Fcitx 5 checks failed");
  return g_failures == 0 ? 0 : 1;
}
