// Time of the keystroke path on the development set, as the evaluation
// driver measures it: every line is typed letter by letter from an empty
// composition, and each key converts the typed letters and fills the first
// page of 10 candidates (the top sentence is its first entry). Reported per
// run: the median, 99th percentile and mean time of one key, and of one
// whole-line conversion. The engine runs on the system data the build makes
// (share/jxinput beside the program), with a private user folder removed at
// exit, and learns nothing.
//
// The development set (pinyin<TAB>hanzi lines) is the file named by the
// environment variable JX_DEVSET, else the one the build configured
// (JX_DEVSET_FILE); without it the benchmarks report an error and skip.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "dict/t_candEntry.h"
#include "facade/py_api.h"

#ifndef JX_DEVSET_FILE
#define JX_DEVSET_FILE ""
#endif

namespace {

namespace fs = std::filesystem;
using t_clock = std::chrono::steady_clock;

constexpr int kPage = 10;

std::string DevsetPath() {
  const char* env = std::getenv("JX_DEVSET");
  return env != nullptr && env[0] != 0 ? env : JX_DEVSET_FILE;
}

// The pinyin column of the development set; empty when it cannot be read.
const std::vector<std::u16string>& Inputs() {
  static const std::vector<std::u16string> inputs = [] {
    std::vector<std::u16string> lines;
    const std::string path = DevsetPath();
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      const std::string pinyin = line.substr(0, line.find('\t'));
      if (!pinyin.empty() && pinyin.size() <= 256) lines.push_back(ZVFromUtf8(pinyin));
    }
    return lines;
  }();
  return inputs;
}

// The engine started once over a private user folder.
struct t_engine {
  std::string folder;
  bool ready = false;
  t_engine() {
    const char16_t* sys = ZVGetSystemDictPath();
    std::string pattern = (fs::temp_directory_path() / "jxkeys-bench-XXXXXX").string();
    if (sys == nullptr || ::mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    ready = py_init(sys, ZVFromUtf8(folder + "/").c_str(), 0);
  }
  ~t_engine() {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

bool Ready(benchmark::State& state) {
  if (Inputs().empty()) {
    state.SkipWithError(("no development set at \"" + DevsetPath() + "\" (set JX_DEVSET)").c_str());
    return false;
  }
  static t_engine engine;
  if (!engine.ready) {
    state.SkipWithError("the engine did not start on the system data beside the program");
    return false;
  }
  return true;
}

double Micros(t_clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Median, 99th percentile and mean of the samples, as counters.
void Report(benchmark::State& state, std::vector<double>& samples, const char* what) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  double sum = 0;
  for (double s : samples) sum += s;
  const auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))]; };
  state.counters[std::string(what) + "_med_us"] = at(0.5);
  state.counters[std::string(what) + "_p99_us"] = at(0.99);
  state.counters[std::string(what) + "_mean_us"] = sum / double(samples.size());
  state.counters[std::string(what) + "s"] = double(samples.size());
}

// The first state.range(0) lines (all with 0), typed key by key.
void BM_KeystrokeDevset(benchmark::State& state) {
  if (!Ready(state)) return;
  const auto& inputs = Inputs();
  const size_t lines = state.range(0) > 0 ? std::min(inputs.size(), size_t(state.range(0))) : inputs.size();
  t_candEntry* page[kPage] = {};
  std::vector<double> keys;
  for (auto _ : state) {
    keys.clear();
    for (size_t i = 0; i < lines; ++i) {
      py_clear_last_cand();
      for (size_t n = 1; n <= inputs[i].size(); ++n) {
        std::u16string typed = inputs[i].substr(0, n);
        const auto start = t_clock::now();
        benchmark::DoNotOptimize(py_convert_any(typed.data(), page, kPage, nullptr, nullptr, false, false));
        keys.push_back(Micros(t_clock::now() - start));
      }
    }
  }
  Report(state, keys, "key");
}
BENCHMARK(BM_KeystrokeDevset)->Arg(300)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first state.range(0) lines (all with 0), each converted whole from an
// empty composition.
void BM_WholeLineDevset(benchmark::State& state) {
  if (!Ready(state)) return;
  const auto& inputs = Inputs();
  const size_t lines = state.range(0) > 0 ? std::min(inputs.size(), size_t(state.range(0))) : inputs.size();
  t_candEntry* page[kPage] = {};
  std::vector<double> whole;
  for (auto _ : state) {
    whole.clear();
    for (size_t i = 0; i < lines; ++i) {
      py_clear_last_cand();
      std::u16string buffer = inputs[i];
      const auto start = t_clock::now();
      benchmark::DoNotOptimize(py_convert_any(buffer.data(), page, kPage, nullptr, nullptr, false, false));
      whole.push_back(Micros(t_clock::now() - start));
    }
  }
  Report(state, whole, "line");
}
BENCHMARK(BM_WholeLineDevset)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
