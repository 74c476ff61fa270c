// The engine driver program. With pinyin lines on standard input it prints,
// per line, the sentence made by taking the first candidate until the whole
// input is consumed (as the space key does), learning nothing; optional
// flags: --prepare (start once to deploy the data, then exit),
// --no-keystroke, --timing FILE. Typing at a terminal with no flags prints
// the first page of candidates of each line instead.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "facade/py_api.h"
#include "pinyin/t_candEntry.h"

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

std::u16string Utf16(const std::string& utf8) {
  std::u16string out(utf8.size() + 1, u'\0');
  const int n = ZVMultiByteToWideChar(ZV_CP_UTF8, 0, utf8.c_str(), -1, out.data(), static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

std::u16string LstrText(const unsigned char* lstr) {
  std::u16string text;
  if (lstr == nullptr) return text;
  for (int i = 0; i < n_lstring::GetTcharLen(lstr); ++i) text.push_back(n_lstring::UnitAt(lstr, i));
  return text;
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
  const bool ok = py_init(Utf16(sysDir).c_str(), Utf16(userDir).c_str(), 0);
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
  for (int idx = 1; std::getline(std::cin, line); ++idx) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::u16string input = Utf16(line);
    auto start = t_clock::now();
    int count = input.empty() ? 0 : ConvertPage(input, entries);
    const double wholeUs = MicrosSince(start);
    const std::string sentence = Utf8(SelectFirstUntilConsumed(input, entries, count));
    std::printf("%s\n", sentence.c_str());
    std::fflush(stdout);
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
  while (std::getline(std::cin, line)) {
    if (!line.empty()) {
      std::u16string input = Utf16(line);
      py_clear_last_cand();
      py_convert_and_show(input.data());
    }
    std::printf("> ");
    std::fflush(stdout);
  }
  std::printf("\n");
  return 0;
}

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
      std::fprintf(stderr, "usage: %s [--timing FILE] [--no-keystroke] [--prepare]\n", argv[0]);
      return false;
    }
    flags = true;
  }
  options.interactive = !flags && ::isatty(STDIN_FILENO) != 0;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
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
    return 1;
  }
  if (options.prepare) return 0;
  return options.interactive ? RunInteractive() : RunProtocol(options, initMs);
}
