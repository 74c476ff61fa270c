// The engine driver program. With pinyin lines on standard input it prints,
// per line, the sentence made by taking the first candidate until the whole
// input is consumed (as the space key does), learning nothing; optional
// flags: --prepare (start once to deploy the data, then exit),
// --no-keystroke, --timing FILE. Typing at a terminal with no flags prints
// the first page of candidates of each line instead. Piped and without
// PEER_WORKDIR, the engine's user folder is a temporary one in $TMPDIR,
// removed when the run ends, also on an error, a closed output or a
// termination signal. A command as the first argument ("ConvertTestor
// [--user DIR] COMMAND ...", see Usage) runs one of the console tools on a
// kept user folder instead.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "auxdict/t_delWordDict.h"
#include "base/ZVos.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "dict/t_candEntry.h"
#include "facade/n_convertorDispatch.h"
#include "facade/n_convertorLegend.h"
#include "facade/py_api.h"
#include "facade/tools/ConvertTestorTools.h"
#include "users/t_env.h"

namespace {

constexpr int c_page = 10;

struct t_options {
  bool prepare = false;
  bool keystroke = true;
  bool interactive = false;
  std::string timingFile;
};

using t_clock = std::chrono::steady_clock;

double MicrosSince(t_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(t_clock::now() - start).count();
}

std::u16string LstrText(const unsigned char* lstr) {
  std::u16string text;
  if (lstr == nullptr) return text;
  for (int i = 0; i < n_lstring::GetTcharLen(lstr); ++i) text.push_back(n_lstring::UnitAt(lstr, i));
  return text;
}

// The temporary user folder this run made, removed with all it holds when
// the program ends: by an exit handler registered before the engine starts,
// so that it runs after the engine's objects have been torn down, and after
// a signal ended the reading of input.
std::string g_tempFolder;
volatile std::sig_atomic_t g_signal = 0;

void RemoveTempFolder() {
  if (g_tempFolder.empty()) return;
  const std::u16string folder = ZVFromUtf8(g_tempFolder);
  g_tempFolder.clear();
  ZVDeleteFolderTree(folder.c_str());
}

// Notes the signal and ends the input: a read in progress fails on the
// interruption, a later one finds the end of the input.
void NoteSignal(int sig) {
  g_signal = sig;
  const int saved = errno;
  const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (none >= 0) {
    ::dup2(none, STDIN_FILENO);
    ::close(none);
  }
  errno = saved;
}

// Termination signals end the reading of input instead of the process, so
// that the temporary folder is removed; the signal is raised again
// afterwards. A closed output ends the run the same way, through a failed
// write.
void CatchTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read returns
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    struct sigaction inherited {};
    if (::sigaction(sig, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
}

// After a signal, ends the process as the signal would have, once the
// folder is gone; otherwise the exit handler removes it.
int EndRun(int rc) {
  if (g_signal != 0) {
    RemoveTempFolder();
    std::signal(g_signal, SIG_DFL);
    std::raise(g_signal);
  }
  return rc;
}

// The folder for user data: PEER_WORKDIR, else a fresh temporary folder.
std::string UserFolder(bool interactive) {
  const char* work = std::getenv("PEER_WORKDIR");
  if (work != nullptr && work[0] != 0) return work;
  if (interactive) {
    const char16_t* appData = ZVGetAppDataPath();
    if (appData != nullptr) return ZVToUtf8(appData);
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && tmp[0] != 0 ? tmp : "/tmp") + "/jxdriver.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return std::string();
  if (g_tempFolder.empty()) {
    g_tempFolder = pattern;
    std::atexit(RemoveTempFolder);
  }
  return pattern;
}

// Starts the engine with what it prints kept off standard output, which
// carries only the results. Returns the start-up time in milliseconds, or a
// negative value on failure.
double StartEngine(const std::string& sysDir, std::string userDir) {
  if (!userDir.empty() && userDir.back() != '/') userDir += '/';
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  const auto start = t_clock::now();
  const bool ok = py_init(ZVFromUtf8(sysDir).c_str(), ZVFromUtf8(userDir).c_str(), 0);
  const double ms = MicrosSince(start) / 1000.0;
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  return ok ? ms : -1.0;
}

// Converts from an empty composition and fills the first page.
int ConvertPage(const std::u16string& input, t_candEntry** entries) {
  py_clear_last_cand();
  std::u16string buffer = input;
  return py_convert_any(buffer.data(), entries, c_page, nullptr, nullptr, false, false);
}

// Takes the first candidate of the page, then of the rest of the input,
// until the whole input is consumed.
std::u16string SelectFirstUntilConsumed(const std::u16string& input, t_candEntry** entries, int count) {
  std::u16string sentence;
  size_t done = 0;
  while (count > 0 && entries[0] != nullptr) {
    const int covered = entries[0]->m_cComp;
    sentence += LstrText(entries[0]->m_lstrCand);
    if (covered <= 0) break;
    done += static_cast<size_t>(covered);
    if (done >= input.size()) return sentence;
    std::u16string rest = input.substr(done);
    count = py_convert_any(rest.data(), entries, c_page, nullptr, nullptr, false, false);
  }
  // Whatever no candidate covers stays as typed.
  if (done < input.size()) sentence += input.substr(done);
  return sentence;
}

std::string Utf8(const std::u16string& text) { return ZVToUtf8(text.c_str()); }

int RunProtocol(const t_options& options, double initMs) {
  FILE* timing = nullptr;
  if (!options.timingFile.empty()) {
    timing = std::fopen(options.timingFile.c_str(), "w");
    if (timing == nullptr) {
      std::fprintf(stderr, "cannot write %s\n", options.timingFile.c_str());
      return 1;
    }
    std::fprintf(timing, "#init_ms\t%.3f\nidx\twhole_us\tks_us\tincr_top\n", initMs);
  }
  t_candEntry* entries[c_page] = {};
  std::string line;
  for (int idx = 1; g_signal == 0 && std::getline(std::cin, line); ++idx) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::u16string input = ZVFromUtf8(line);
    auto start = t_clock::now();
    int count = input.empty() ? 0 : ConvertPage(input, entries);
    const double wholeUs = MicrosSince(start);
    const std::string sentence = Utf8(SelectFirstUntilConsumed(input, entries, count));
    std::printf("%s\n", sentence.c_str());
    if (std::fflush(stdout) != 0) break;  // nobody reads the results any more
    if (timing == nullptr) continue;

    std::string keys;
    std::string incrTop;
    if (options.keystroke && !input.empty()) {
      py_clear_last_cand();
      for (size_t n = 1; n <= input.size(); ++n) {
        std::u16string typed = input.substr(0, n);
        start = t_clock::now();
        count = py_convert_any(typed.data(), entries, c_page, nullptr, nullptr, false, false);
        const double us = MicrosSince(start);
        char cell[32];
        std::snprintf(cell, sizeof(cell), "%s%.1f", n > 1 ? "," : "", us);
        keys += cell;
      }
      incrTop = Utf8(SelectFirstUntilConsumed(input, entries, count));
    }
    std::fprintf(timing, "%d\t%.1f\t%s\t%s\n", idx, wholeUs, keys.c_str(), incrTop.c_str());
  }
  if (timing != nullptr) std::fclose(timing);
  return 0;
}

int RunInteractive() {
  std::string line;
  std::printf("> ");
  std::fflush(stdout);
  while (g_signal == 0 && std::getline(std::cin, line)) {
    if (!line.empty()) {
      std::u16string input = ZVFromUtf8(line);
      py_clear_last_cand();
      py_convert_and_show(input.data());
    }
    std::printf("> ");
    if (std::fflush(stdout) != 0) break;
  }
  std::printf("\n");
  return 0;
}

void PrintUsage(const char* program);

bool ParseArgs(int argc, char** argv, t_options& options) {
  bool flags = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--prepare") {
      options.prepare = true;
    } else if (arg == "--no-keystroke") {
      options.keystroke = false;
    } else if (arg == "--timing" && i + 1 < argc) {
      options.timingFile = argv[++i];
    } else {
      PrintUsage(argv[0]);
      return false;
    }
    flags = true;
  }
  options.interactive = !flags && ::isatty(STDIN_FILENO) != 0;
  return true;
}

// ---- console tools ------------------------------------------------------

void PrintUsage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--timing FILE] [--no-keystroke] [--prepare]\n"
               "       %s [--user DIR] COMMAND ARGS\n"
               "commands:\n"
               "  show [--english|--string] INPUT [KEY]   candidates with details; KEY 0-9 learns,\n"
               "                                          a-j deletes, k-t pins (asked when absent)\n"
               "  learn|delete|pin [--string] INPUT N     the same action on candidate N\n"
               "  learn-string [--url] TEXT               learn an English (or URL, mail) string\n"
               "  legend INPUT                            association candidates of the first one\n"
               "  keymap INPUT WORD                       learn WORD and its key-map use\n"
               "  digits|strokes|phrases TEXT             number, stroke or custom-phrase conversion\n"
               "  first INPUT EXPECTED [--learn]          first candidate, and whether it is EXPECTED\n"
               "  order INPUT WORD...                     order distance to the expected list\n"
               "  cand INPUT N | two INPUT                candidate N / the first two\n"
               "  record INPUT EXPECTED                   first candidate; record and learn EXPECTED\n"
               "  reset-env 0|1                           turn the aids off, clear learned data\n"
               "  only-sys LIST OUT | encrypt IN OUT | decrypt IN OUT\n",
               program, program);
}

std::string Utf8Lstr(const unsigned char* lstr) { return Utf8(LstrText(lstr)); }

void PrintEntries(t_candEntry** entries, int count) {
  for (int i = 0; i < count; ++i) {
    std::printf("(%d)\t%s", i, Utf8Lstr(entries[i]->m_lstrCand).c_str());
    if (entries[i]->m_lstrShow != nullptr) std::printf(" - %s", Utf8Lstr(entries[i]->m_lstrShow).c_str());
    std::printf("\n");
  }
}

// Learned words, deleted words and pins reach the user folder's files.
void SaveUserData() {
  py_save_usr_dict();
  t_error err;
  t_delWordDict::Instance()->Save(err);
}

int RunDispatch(n_convertor::e_convertType kind, const std::u16string& text) {
  n_convertor::t_convertInput in;
  in.comp = text.c_str();
  in.codes = text.c_str();
  in.capacity = n_convertor::t_convertOutput::c_entries;
  in.flag = true;
  in.withPhrases = true;
  n_convertor::t_convertOutput out;
  t_error err;
  t_candLast last;
  n_convertor::Convert(err, g_env, last, kind, in, out);
  PrintEntries(out.entries, out.count);
  return 0;
}

int RunShow(std::vector<std::string> args, char key) {
  bool english = false;
  bool stringInput = false;
  while (!args.empty() && args[0].rfind("--", 0) == 0) {
    english = english || args[0] == "--english";
    stringInput = stringInput || args[0] == "--string";
    args.erase(args.begin());
  }
  if (args.empty()) return 2;
  if (key == 0 && args.size() > 1 && !args[1].empty()) key = args[1][0];
  t_heap heap(0x1FFF8);
  const std::u16string input = ZVFromUtf8(args[0]);
  n_console::convert_and_show(heap, input.c_str(), english, stringInput, true, key);
  SaveUserData();
  return 0;
}

// learn, delete and pin: the key of candidate N for the action.
int RunAction(const std::string& action, std::vector<std::string> args) {
  const bool stringInput = !args.empty() && args[0] == "--string";
  if (stringInput) args.erase(args.begin());
  if (args.size() != 2) return 2;
  const int n = std::atoi(args[1].c_str());
  if (n < 0 || n > 9) return 2;
  const char base = action == "learn" ? '0' : action == "delete" ? 'a' : 'k';
  std::vector<std::string> show{args[0]};
  if (stringInput) show.insert(show.begin(), "--string");
  return RunShow(show, static_cast<char>(base + n));
}

int RunLegend(const std::u16string& input) {
  t_candEntry* entries[c_page] = {};
  std::u16string buffer = input;
  py_clear_last_cand();
  const int count = py_convert_any(buffer.data(), entries, c_page, nullptr, nullptr, false, false);
  if (count <= 0) return 1;
  std::printf("%s:\n", Utf8Lstr(entries[0]->m_lstrCand).c_str());
  t_candEntry* legend[n_convertor::c_legendMax] = {};
  const int n =
      n_convertor::LegendWord(legend, entries[0]->m_lstrCand, entries[0]->m_lstrPys, n_convertor::c_legendMax);
  PrintEntries(legend, n);
  return 0;
}

int RunCommand(const std::string& command, const std::vector<std::string>& args, const std::string& sysDir) {
  const auto arg = [&](size_t i) { return i < args.size() ? ZVFromUtf8(args[i]) : std::u16string(); };
  t_heap heap(0x1FFF8);
  t_error err;
  if (command == "show") return RunShow(args, 0);
  if (command == "learn" || command == "delete" || command == "pin") return RunAction(command, args);
  if (command == "learn-string") {
    const bool url = !args.empty() && args[0] == "--url";
    const std::u16string text = arg(url ? 1 : 0);
    const bool ok = n_console::LearnEng(text.c_str(), url ? n_console::c_learnAsUrl : 0);
    SaveUserData();
    std::printf("%s\n", ok ? "成功" : "失败");
    return ok ? 0 : 1;
  }
  if (command == "legend") return RunLegend(arg(0));
  if (command == "keymap") {
    t_candEntry* entries[n_console::c_pageSize] = {};
    const std::u16string input = arg(0);
    const std::u16string word = arg(1);
    py_clear_last_cand();
    const int count = n_console::convert_pure_py(err, input.c_str(), false, entries, n_console::c_pageSize, nullptr);
    int position = -1;
    const bool found = n_console::FindRightCand(err, input.c_str(), entries, count, true, word.c_str(), position);
    SaveUserData();
    std::printf("%s %d\n", found ? "found" : "not found", position);
    return found ? 0 : 1;
  }
  if (command == "digits") return RunDispatch(n_convertor::e_convertDigital, arg(0));
  if (command == "strokes") return RunDispatch(n_convertor::e_convertBh, arg(0));
  if (command == "phrases") return RunDispatch(n_convertor::e_convertAbbr, arg(0));
  if (command == "first") {
    std::u16string first;
    bool isFirst = false;
    const bool learn = args.size() > 2 && args[2] == "--learn";
    n_console::convert_First(heap, arg(0).c_str(), first, learn, arg(1).c_str(), isFirst);
    if (learn) SaveUserData();
    std::printf("%s\t%s\n", Utf8(first).c_str(), isFirst ? "yes" : "no");
    return 0;
  }
  if (command == "order") {
    std::vector<std::u16string> expected;
    for (size_t i = 1; i < args.size(); ++i) expected.push_back(arg(i));
    int inversions = 0;
    const int count = n_console::convert_and_compareOrder(heap, arg(0).c_str(), false, expected, inversions);
    std::printf("%d\t%d\n", count, inversions);
    return 0;
  }
  if (command == "cand") {
    std::u16string word;
    int value = 0;
    n_console::convert_cand(heap, arg(0).c_str(), word, std::atoi(args.size() > 1 ? args[1].c_str() : "0"), value);
    std::printf("%s\t%d\n", Utf8(word).c_str(), value);
    return 0;
  }
  if (command == "two") {
    std::u16string first;
    std::u16string second;
    n_console::convert_Two(heap, arg(0).c_str(), first, second);
    std::printf("%s\t%s\n", Utf8(first).c_str(), Utf8(second).c_str());
    return 0;
  }
  if (command == "record") {
    std::u16string first;
    int info = 0;
    n_console::convert_and_recordCA(heap, arg(0).c_str(), arg(1).c_str(), first, info, true);
    SaveUserData();
    std::printf("%s\t%d\n", Utf8(first).c_str(), info);
    return 0;
  }
  if (command == "reset-env") {
    n_console::SetGlobalEnv(err, std::atoi(args.empty() ? "-1" : args[0].c_str()));
    SaveUserData();
    return 0;
  }
  if (command == "only-sys") {
    const int lines = n_console::convert_only_sys(ZVFromUtf8(sysDir).c_str(), arg(0).c_str(), arg(1).c_str());
    std::printf("%d\n", lines);
    return lines < 0 ? 1 : 0;
  }
  if (command == "encrypt") return n_console::encryptBin(arg(0).c_str(), arg(1).c_str()) ? 0 : 1;
  if (command == "decrypt") return n_console::decryptBin(arg(0).c_str(), arg(1).c_str()) ? 0 : 1;
  return 2;
}

bool IsCommand(const std::string& word) {
  for (const char* name :
       {"show", "learn", "delete", "pin", "learn-string", "legend", "keymap", "digits", "strokes", "phrases", "first",
        "order", "cand", "two", "record", "reset-env", "only-sys", "encrypt", "decrypt"}) {
    if (word == name) return true;
  }
  return false;
}

// "[--user DIR] COMMAND ARGS": runs the command on the engine started over
// that user folder (PEER_WORKDIR or the application folder by default).
int RunConsoleTool(int argc, char** argv) {
  int at = 1;
  std::string userDir;
  if (at + 1 < argc && std::string(argv[at]) == "--user") {
    userDir = argv[at + 1];
    at += 2;
  }
  if (at >= argc || !IsCommand(argv[at])) {
    PrintUsage(argv[0]);
    return 2;
  }
  const std::string command = argv[at];
  const std::vector<std::string> args(argv + at + 1, argv + argc);
  const char16_t* sys = ZVGetSystemDictPath();
  if (sys == nullptr) {
    std::fprintf(stderr, "no system data folder (share/jxinput) beside the program\n");
    return 1;
  }
  if (command == "encrypt" || command == "decrypt") return RunCommand(command, args, ZVToUtf8(sys));
  if (userDir.empty()) userDir = UserFolder(true);
  if (userDir.empty() || StartEngine(ZVToUtf8(sys), userDir) < 0) {
    std::fprintf(stderr, "engine start failed\n");
    return 1;
  }
  const int rc = RunCommand(command, args, ZVToUtf8(sys));
  if (rc == 2) PrintUsage(argv[0]);
  std::fflush(stdout);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  CatchTerminationSignals();
  if (argc > 1 && (IsCommand(argv[1]) || std::string(argv[1]) == "--user")) return EndRun(RunConsoleTool(argc, argv));
  t_options options;
  if (!ParseArgs(argc, argv, options)) return 2;
  const char16_t* sys = ZVGetSystemDictPath();
  if (sys == nullptr) {
    std::fprintf(stderr, "no system data folder (share/jxinput) beside the program\n");
    return 1;
  }
  const std::string userDir = UserFolder(options.interactive);
  if (userDir.empty()) {
    std::fprintf(stderr, "no user folder\n");
    return 1;
  }
  const double initMs = StartEngine(ZVToUtf8(sys), userDir);
  if (initMs < 0) {
    std::fprintf(stderr, "engine start failed\n");
    return EndRun(1);
  }
  if (options.prepare) return EndRun(0);
  return EndRun(options.interactive ? RunInteractive() : RunProtocol(options, initMs));
}
