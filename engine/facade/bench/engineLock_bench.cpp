// How long a keystroke waits while the engine's background work runs: the
// input method's thread converts a syllable again and again (each call
// holds the engine lock) while a worker merges a downloaded user dictionary
// of 20,000 words into a local one of 20,000, or rebuilds the extension
// dictionary from four cell dictionaries of 20,000 words each. Reported per
// run: the longest wait for the engine lock and the longest conversion call
// against those without background work (baseline run), the number of calls
// and the worker's time. Runs on the system data the build makes (share/jxinput beside the
// program) in a private folder removed at exit.
#define GTEST_DONT_DEFINE_FAIL 1
#define GTEST_DONT_DEFINE_SUCCEED 1
#define JX_SYLLABLES_FILE ""
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/ZVos.h"
#include "base/t_fileBuffer.h"
#include "base/t_iniParser.h"
#include "base/t_shareMem.h"
#include "base/t_userHooks.h"
#include "cell/n_scdUpdate.h"
#include "dict/t_usrDict.h"
#include "dict/tests/t_usrDictTestFile.h"
#include "facade/i_combineSender.h"
#include "facade/n_combineUserDict.h"
#include "facade/py_api.h"
#include "facade/t_Hybrid.h"
#include "facade/t_engineLock.h"
#include "testsupport/zcelFixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWords = 20000;
constexpr int kCells = 4;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }  // ASCII

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(static_cast<char>(c));  // the folders are ASCII
  return out;
}

// The words k in [from, to): two syllables and two characters each,
// distinct for every k below 160,000, in pinyin order.
std::vector<usrdicttest::t_fileWord> Words(int from, int to) {
  std::vector<usrdicttest::t_fileWord> words;
  for (int k = from; k < to; ++k)
    words.push_back({usrdicttest::Pys({static_cast<int16_t>(k / 400 % 400), static_cast<int16_t>(k % 400)}),
                     {static_cast<char16_t>(0x4E00 + k / 400), static_cast<char16_t>(0x4E00 + k % 400)}});
  return words;
}

// Writes a user-dictionary data file (content, check block).
bool WriteDictionary(const std::string& path, const std::string& content) {
  t_error err;
  t_fileBufferWrite out;
  if (!out.Write(err, reinterpret_cast<const unsigned char*>(content.data()), content.size())) return false;
  return out.Close(err, t_path(Wide(path).c_str()));
}

class t_sender : public i_combineSender {
 public:
  explicit t_sender(std::u16string path) : m_path(std::move(path)) {}
  std::u16string getUserDictPath() override { return m_path; }
  void sendUploadFileNotification() override { m_outcome = 1; }
  void sendResetCombinMD5Notification() override {}
  void sendNoNeedUploadNotification() override { m_outcome = 2; }
  void sendNoNeedUploadErrorNotification() override { m_outcome = 3; }
  void sendLocalDictBackupErrorNotification() override { m_outcome = 4; }
  // 1 merged and uploaded, 2 nothing to upload, 3 the merge failed, 4 the
  // backup failed.
  std::atomic<int> m_outcome{0};

 private:
  std::u16string m_path;
};

// One keystroke's conversion.
void Convert() {
  t_candEntry* entries[9] = {};
  char16_t input[] = u"nihao";
  py_convert_any(input, entries, 9, nullptr, nullptr, false, false);
}

int32_t UserWords() {
  t_error err;
  t_lockerMemSharable lock;
  int32_t count = 0;
  if (lock.Lock(err)) t_usrDict::GetInstance()->GetWordNum(err, lock, count);
  return count;
}

// The started engine over a private folder, with the local dictionary of
// kWords words, a downloaded copy of kWords others and the cell
// dictionaries listed for the update.
struct t_setup {
  std::string root;
  std::u16string userFolder, downloaded;
  int32_t localWords = 0;
  bool ready = false;

  t_setup() {
    const char16_t* sys = ZVGetSystemDictPath();
    std::string pattern = (fs::temp_directory_path() / "jxlock-bench-XXXXXX").string();
    if (sys == nullptr || ::mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    fs::create_directories(root + "/run");
    ::chmod((root + "/run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    // The local dictionary of the first words and the downloaded copy of
    // as many others.
    fs::create_directories(root + "/user");
    downloaded = Wide(root + "/down.bin");
    if (!WriteDictionary(root + "/user/ruzu_usr_v1.bin", usrdicttest::Content(Words(0, kWords))) ||
        !WriteDictionary(root + "/down.bin", usrdicttest::Content(Words(kWords, 2 * kWords))))
      return;
    const std::u16string user = Wide(root + "/user/");
    if (!py_init(sys, user.c_str(), 0)) return;
    userFolder = t_userHooks::GetUserFolder();
    localWords = UserWords();
    // The cell dictionaries, listed by file name.
    const std::string scd = Narrow(userFolder) + "/scd";
    fs::create_directories(scd);
    t_iniParser list;
    list.SetKeyValue(u"scdlist", u"version", u"2");
    for (int c = 0; c < kCells; ++c) {
      zceltest::t_zcel z;
      z.id = u"L" + Wide(std::to_string(500 + c));
      for (int g = 0; g < kWords / 10; ++g) {
        zceltest::t_group group;
        group.pys = {static_cast<int16_t>((c * 97 + g) % 400), static_cast<int16_t>(g % 400)};
        for (int w = 0; w < 10; ++w)
          group.words.push_back({std::u16string{static_cast<char16_t>(0x5000 + c * 2000 + g % 2000),
                                                static_cast<char16_t>(0x6000 + w * 400 + g / 2000)},
                                 100 + w});
        z.groups.push_back(group);
      }
      const std::string path = scd + "/" + Narrow(z.id) + ".zcel";
      zceltest::WriteFile(path, z.Bytes());
      const std::u16string section = u"scd" + Wide(std::to_string(c));
      list.SetKeyValue(section.c_str(), u"id", z.id.c_str());
    }
    t_error err;
    if (!list.Save(err, t_path((userFolder + u"/scdlist.ini").c_str()), 936)) return;
    // The first conversions load what the engine loads lazily.
    for (int i = 0; i < 100; ++i) Convert();
    ready = true;
  }
  ~t_setup() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

t_setup& Setup() {
  static t_setup setup;
  return setup;
}

// Converts on this thread until `running` turns false (or for `seconds`
// when no worker runs). Counters: the longest wait for the engine lock
// (max_wait_ms), the longest whole call (max_ms, the wait, the conversion
// and any reload the conversion starts) and the number of calls.
void Keys(benchmark::State& state, const std::atomic<bool>& running, double seconds) {
  double longest = 0, longestWait = 0;
  int64_t calls = 0;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (running.load() && Clock::now() < end) {
    const auto t0 = Clock::now();
    {
      t_engineLock::t_hold engine;
      longestWait = std::max(longestWait, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      Convert();
    }
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    ++calls;
  }
  state.counters["max_wait_ms"] = longestWait;
  state.counters["max_ms"] = longest;
  state.counters["calls"] = static_cast<double>(calls);
}

void BM_KeyWait_Baseline(benchmark::State& state) {
  if (!Setup().ready) {
    state.SkipWithError("no engine on the built system data");
    return;
  }
  for (auto _ : state) {
    std::atomic<bool> running{true};
    Keys(state, running, 2.0);
  }
}

void BM_KeyWait_UserDictMerge(benchmark::State& state) {
  t_setup& s = Setup();
  if (!s.ready) {
    state.SkipWithError("no engine on the built system data");
    return;
  }
  state.counters["words_before"] = s.localWords;
  for (auto _ : state) {
    t_sender sender(s.downloaded);
    std::atomic<bool> running{true};
    double workerMs = 0;
    std::thread worker([&] {
      const auto t0 = Clock::now();
      n_convertor::CombineUserDict(&sender);
      workerMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      running = false;
    });
    Keys(state, running, 600);
    worker.join();
    state.counters["worker_ms"] = workerMs;
    state.counters["outcome"] = sender.m_outcome.load();
    Convert();
    state.counters["words_after"] = UserWords();
  }
}

void BM_KeyWait_CellDictUpdate(benchmark::State& state) {
  if (!Setup().ready) {
    state.SkipWithError("no engine on the built system data");
    return;
  }
  for (auto _ : state) {
    std::atomic<bool> running{true};
    double workerMs = 0;
    std::thread worker([&] {
      const auto t0 = Clock::now();
      n_scd::Main_UpdateScd(nullptr);
      workerMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      running = false;
    });
    Keys(state, running, 600);
    worker.join();
    state.counters["worker_ms"] = workerMs;
  }
}

BENCHMARK(BM_KeyWait_Baseline)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyWait_UserDictMerge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyWait_CellDictUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
