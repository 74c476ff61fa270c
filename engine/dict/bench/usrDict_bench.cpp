// The user dictionary at 50,000 words: looking words up, learning known and
// new words, and loading and saving the file. Runs in a private folder made
// below the temporary directory and removed at exit.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/ZVos.h"
#include "base/t_fileBuffer.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_usrDict.h"
#include "dict/t_usrDictLayout.h"

namespace {

namespace fs = std::filesystem;
// Word k's pinyin ids (k / 400, k % 400) reach (124, 399) at k = 49,999, so each of the 50,000
// words has its own pinyin and its own text.
constexpr int kWords = 50000;

// Word k: two syllables (k / 400, k % 400) and two characters.
void PysOf(int k, unsigned char* out) {
  // Example: k = 401 gives ids (1, 1) behind the length prefix 4, 0, six bytes in all.
  const int16_t ids[2] = {static_cast<int16_t>(k / 400), static_cast<int16_t>(k % 400)};
  out[0] = 4;
  out[1] = 0;
  std::memcpy(out + 2, ids, 4);
}
void WordOf(int k, char16_t* out) {
  out[0] = static_cast<char16_t>(0x4E00 + k / 400);
  out[1] = static_cast<char16_t>(0x4E00 + k % 400);
  out[2] = 0;
}

class t_fixture {
 public:
  // The data and runtime variables point into the new folder before any dictionary object is made,
  // so paths taken from them resolve inside it; the runtime folder is made private with mode 0700.
  t_fixture() {
    std::string tmpl = (fs::temp_directory_path() / "jxbench-XXXXXX").string();
    m_root = ::mkdtemp(tmpl.data());
    ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (m_root + "/run").c_str(), 1);
    fs::create_directories(m_root + "/data/JXInput");
    fs::create_directories(m_root + "/run");
    ::chmod((m_root + "/run").c_str(), 0700);
    t_error err;
    t_memSharable_t<t_lockerMemSharable>::Init(err);
    t_versionReg::Create(err);
    // The file is written before the dictionary is created and checked, so it is already there to
    // load.
    WriteFile(m_root + "/data/JXInput/ruzu_usr_v1.bin");
    m_dict = std::make_unique<t_usrDict>(u"bench");
    t_lockerMemSharable lock;
    m_dict->Create(err, lock);
    m_dict->CheckVersion(err, false);
  }
  // The dictionary is released before its folder is removed.
  ~t_fixture() {
    m_dict.reset();
    fs::remove_all(m_root);
  }
  t_usrDict& Dict() { return *m_dict; }

 private:
  // Header: magic, 16 zero md5 bytes, P = W = 50,000 with one word per pinyin, B = 6 * 50,000
  // since each 4-byte pinyin lstring counts 4 + 2, pseudo time 50,001 (one past the newest word's
  // time), frequency sum 50,000 from counts of 1, word data size 8; then a zero count for an empty
  // syllable-name table.
  static void WriteFile(const std::string& path) {
    t_error err;
    t_fileBufferWrite out;
    out.WriteDword(err, n_usrDict::c_magicV1);
    for (int i = 0; i < 4; ++i) out.WriteDword(err, 0);
    out.WriteInt(err, kWords);
    out.WriteInt(err, kWords);
    out.WriteInt(err, 6 * kWords);
    out.WriteDword(err, kWords + 1);
    out.WriteDword(err, kWords);
    out.WriteInt(err, 8);
    out.WriteInt(err, 0);
    // Each record: one word under the pinyin, the pinyin and text, then the 8 word-data bytes:
    // count 1, flags 0, time k + 1.
    for (int k = 0; k < kWords; ++k) {
      unsigned char pys[6];
      char16_t word[3];
      PysOf(k, pys);
      WordOf(k, word);
      out.WriteDword(err, 1);
      out.WriteLstr(err, pys);
      out.WriteString(err, word);
      out.WriteWord(err, 1);
      out.WriteWord(err, 0);
      out.WriteDword(err, static_cast<unsigned int>(k + 1));
    }
    out.Close(err, t_path(ZVFromUtf8(path).c_str()));
  }

  std::string m_root;
  std::unique_ptr<t_usrDict> m_dict;
};

// Built on first use by whichever benchmark runs first and destroyed at exit, which removes the
// folder.
t_fixture& Fixture() {
  static t_fixture fixture;
  return fixture;
}

void BM_LookUp(benchmark::State& state) {
  t_usrDict& dict = Fixture().Dict();
  t_error err;
  t_lockerMemSharable lock;
  lock.Lock(err);
  int32_t ids[64];
  uint16_t flags[64];
  int32_t freqs[64];
  unsigned char pys[6];
  int k = 0;
  // Stepping by 7919, which shares no factor with 50,000, visits every word once in each 50,000
  // iterations in a scattered order: 0, 7919, 15838 and so on.
  for (auto _ : state) {
    PysOf(k, pys);
    k = (k + 7919) % kWords;
    bool longer = false;
    const int32_t pos = dict.MatchPrefix(lock, pys, longer);
    benchmark::DoNotOptimize(dict.GetWord(lock, t_usrFreqer(), pos, ids, flags, freqs, 64));
  }
}
BENCHMARK(BM_LookUp);

void BM_LearnKnownWord(benchmark::State& state) {
  t_usrDict& dict = Fixture().Dict();
  t_error err;
  t_lockerMemSharable lock;
  lock.Lock(err);
  unsigned char pys[6];
  char16_t word[3];
  int k = 0;
  for (auto _ : state) {
    PysOf(k, pys);
    WordOf(k, word);
    k = (k + 7919) % kWords;
    // Every pinyin and text pair here was written to the file, so Add meets a word already
    // present.
    benchmark::DoNotOptimize(dict.GetMainEntity().Add(err, lock, pys, word, 0));
  }
}
BENCHMARK(BM_LearnKnownWord);

// New words fill the minor block area; a full area is saved and reloaded
// inside Add, which this figure includes.
void BM_LearnNewWord(benchmark::State& state) {
  t_usrDict& dict = Fixture().Dict();
  t_error err;
  t_lockerMemSharable lock;
  lock.Lock(err);
  unsigned char pys[6];
  int k = 0;
  for (auto _ : state) {
    PysOf(k % kWords, pys);
    // The characters start at U+5000 and U+6000, above every file word's first character (U+4E00
    // to U+4E7C), so none matches a file word; k / 400 % 0x1000 and k % 400 keep the 2,000 texts
    // apart.
    const char16_t word[] = {static_cast<char16_t>(0x5000 + k / 400 % 0x1000), static_cast<char16_t>(0x6000 + k % 400),
                             0};
    ++k;
    benchmark::DoNotOptimize(dict.Add(err, lock, pys, word, 0));
  }
}
// A fixed 2,000 iterations bounds how many new words the shared dictionary gains, since the
// fixture is not rebuilt between benchmarks.
BENCHMARK(BM_LearnNewWord)->Iterations(2000);

void BM_Load(benchmark::State& state) {
  t_usrDictEntity& e = Fixture().Dict().GetMainEntity();
  t_error err;
  for (auto _ : state) {
    // Notify comes before each CheckVersion so that it finds the user dictionary changed, and each
    // iteration measures a reload.
    t_versionReg::Notify(t_versionReg::vrUserDict);
    benchmark::DoNotOptimize(e.CheckVersion(err, false));
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  t_usrDictEntity& e = Fixture().Dict().GetMainEntity();
  t_error err;
  unsigned char pys[6];
  char16_t word[3];
  PysOf(1, pys);
  WordOf(1, word);
  for (auto _ : state) {
    // Only Save is timed; the lock ends with its block, before Save runs.
    state.PauseTiming();
    {
      t_lockerMemSharable lock;
      lock.Lock(err);
      e.Add(err, lock, pys, word, 0);  // makes the image dirty
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(e.Save(err));
  }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

}  // namespace
