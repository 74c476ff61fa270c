// Cost of the conversion driver over the system data the build makes
// (share/jxinput beside the program): one whole conversion of a sentence,
// typing it key by key (append a letter, convert, fill the first page), and
// long compositions whose reading ends in a partial syllable, where the
// corrected-input pass tries edits at every position.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/ZVos.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_gramInfo.h"
#include "dict/t_sysCopusHz.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_sysDict.h"
#include "pinyin/t_keyMap.h"
#include "pinyin/t_pyConvertor.h"

namespace {

constexpr int kPageSize = 9;

// A private folder for the key map's user files, removed at exit.
struct t_convertorBenchFolder {
  std::string path;
  t_convertorBenchFolder() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/convertor-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~t_convertorBenchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// Attaches the built tables and builds the key map of the shipped rules;
// false when the data is missing.
bool LoadData() {
  static t_convertorBenchFolder folder;
  static const bool loaded = [] {
    const char16_t* dir = ZVGetSystemDictPath();
    if (dir == nullptr || folder.path.empty()) return false;
    const std::u16string data = std::u16string(dir) + u"/";
    t_error err;
    if (!t_memSharable_t<t_lockerMemSharable>::Init(err) || !t_versionReg::Create(err)) return false;
    {
      t_lockerMemSharable lock;
      if (!lock.Lock(err)) return false;
      if (!t_sysCopusPy::Instance().Attach(err, lock, (data + u"ruzu_py.bin").c_str()) ||
          !t_sysCopusHz::Instance().Attach(err, lock, (data + u"ruzu_hz.bin").c_str()) ||
          !t_sysDict::Instance().Attach(err, lock, (data + u"ruzu_core.bin").c_str(), false) ||
          !t_gramInfo::Instance().Attach(err, lock, (data + u"ruzu_core.bin").c_str(), false))
        return false;
    }
    static t_keyMapSettings settings;
    settings.systemFolder = t_path(ZVFromUtf8(JX_RULES_DIR).c_str());
    settings.userFolder = t_path(ZVFromUtf8(folder.path).c_str());
    t_keyMap& map = t_keyMap::GetInstance();
    map.SetSource([](t_keyMapSettings& s) {
      s = settings;
      return true;
    });
    return map.Create(err) && map.CheckVersion(err, false);
  }();
  return loaded;
}

int ConvertPage(t_pyConvertor& conv, const std::u16string& input, t_candEntry** page, bool correction = false) {
  t_convertPyParams params;
  params.m_szInput = input.c_str();
  params.m_cInput = static_cast<int>(input.size());
  params.m_bSysJp = true;
  if (correction) {
    params.m_bCorrection = true;
    params.m_cConvert = params.m_cInput;
  }
  t_error err;
  uint16_t mask = 0;
  conv.clearHeap();
  return conv.convert(err, params, page, 0, kPageSize, nullptr, nullptr, nullptr, mask);
}

const std::u16string kSentence = u"womenyiqiqubeijingkankan";

void BM_ConvertSentence(benchmark::State& state) {
  if (!LoadData()) {
    state.SkipWithError("no built system data beside the program");
    return;
  }
  auto conv = std::make_unique<t_pyConvertor>();
  t_candEntry* page[kPageSize];
  for (auto _ : state) benchmark::DoNotOptimize(ConvertPage(*conv, kSentence, page));
}
BENCHMARK(BM_ConvertSentence)->Unit(benchmark::kMicrosecond);

// One iteration types the whole sentence, converting after every key.
void BM_ConvertPerKeystroke(benchmark::State& state) {
  if (!LoadData()) {
    state.SkipWithError("no built system data beside the program");
    return;
  }
  auto conv = std::make_unique<t_pyConvertor>();
  t_candEntry* page[kPageSize];
  for (auto _ : state) {
    std::u16string typed;
    for (char16_t key : kSentence) {
      typed.push_back(key);
      benchmark::DoNotOptimize(ConvertPage(*conv, typed, page));
    }
  }
  state.counters["keys"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kSentence.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertPerKeystroke)->Unit(benchmark::kMillisecond);

// Compositions with no invalid letter trigram whose last syllable is still
// being typed: the corrected-input pass judges an edit at every position.
void BM_ConvertCorrectedLong(benchmark::State& state) {
  static const std::u16string inputs[] = {u"zaiyuyanxiangguanzidingyicidianzhon", u"zaiyigeyichuangjiandetubiaozho",
                                          u"baocunzaixiamianshujukuziduanzh", u"xuanzeyaojiaoch"};
  if (!LoadData()) {
    state.SkipWithError("no built system data beside the program");
    return;
  }
  auto conv = std::make_unique<t_pyConvertor>();
  t_candEntry* page[kPageSize];
  const std::u16string& input = inputs[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(ConvertPage(*conv, input, page, true));
}
BENCHMARK(BM_ConvertCorrectedLong)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
