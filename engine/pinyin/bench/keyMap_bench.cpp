// Cost of t_keyMap::MatchPrefix, the look-up the syllable network makes for
// every substring of the composition: full syllables, initials, partial
// spellings and keys without readings, over the default map and over a map
// with every fuzzy pair of the shipped files turned on (more keys).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "dict/t_sysCopusPy.h"
#include "pinyin/t_keyMap.h"
#include "pinyin/tests/pyTableImage.h"

namespace {

std::vector<uint8_t> KeyLstr(const std::string& text) {
  std::vector<uint8_t> out(2 + 2 * text.size());
  const auto cb = static_cast<uint16_t>(2 * text.size());
  std::memcpy(out.data(), &cb, 2);
  for (size_t i = 0; i < text.size(); ++i) {
    out[2 + 2 * i] = static_cast<uint8_t>(text[i]);
    out[3 + 2 * i] = 0;
  }
  return out;
}

// The keys a network over "zhongguorenmin", "xianzai" and a few slips asks.
const std::vector<std::vector<uint8_t>>& Keys() {
  static const std::vector<std::vector<uint8_t>> keys = [] {
    std::vector<std::vector<uint8_t>> out;
    for (const char* k :
         {"zhong", "zhon", "zho", "zh", "z",   "guo", "gu", "g",    "ren", "re",      "r",   "min", "mi", "m",
          "xian",  "xia",  "xi",  "x",  "zai", "za",  "jv", "jvan", "qio", "zhuangx", "qix", "ng",  "vv"})
      out.push_back(KeyLstr(k));
    return out;
  }();
  return keys;
}

// A private folder for the user's key-map files, removed at exit.
struct t_keyMapBenchFolder {
  std::string path;
  t_keyMapBenchFolder() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/keymap-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~t_keyMapBenchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

bool AttachPinyinTable() {
  static const std::string image = pytableimage::FromSyllableFile(std::string(JX_RULES_DIR) + "/../syllables.txt");
  static const bool attached = [] {
    t_error err;
    return !image.empty() && t_sysCopusPy::Instance().AttachMemory(err, image.data(), image.size(), u"ruzu_py.bin");
  }();
  return attached;
}

void BM_KeyMapMatchPrefix(benchmark::State& state) {
  static t_keyMapBenchFolder folder;
  if (!AttachPinyinTable() || folder.path.empty()) {
    state.SkipWithError("no pinyin table or user folder");
    return;
  }
  t_keyMapSettings settings;
  settings.systemFolder = t_path(ZVFromUtf8(JX_RULES_DIR).c_str());
  settings.userFolder = t_path(ZVFromUtf8(folder.path).c_str());
  settings.mohuYin = state.range(0) != 0;
  t_keyMap map;
  map.SetSource([&](t_keyMapSettings& s) {
    s = settings;
    return true;
  });
  t_error err;
  if (!map.Create(err) || !map.CheckVersion(err, false)) {
    state.SkipWithError("the key map did not build");
    return;
  }
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) {
    state.SkipWithError("no shared-memory lock");
    return;
  }
  const auto& keys = Keys();
  for (auto _ : state) {
    for (const auto& key : keys) {
      bool hasLonger = false, allCover = false;
      benchmark::DoNotOptimize(map.MatchPrefix(lock, key.data(), hasLonger, allCover));
      benchmark::DoNotOptimize(hasLonger);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_KeyMapMatchPrefix)->ArgName("fuzzy")->Arg(0)->Arg(1);

}  // namespace
