// Cost of the lstring orderings the dictionaries sort and search with:
// ordinal, no-case (apostrophes skipped) and letter order, over pinyin-like
// words that share a long prefix, so each call walks most of the text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/lstring.h"

namespace {

std::vector<unsigned char> MakeLstr(const std::u16string& text) {
  std::vector<unsigned char> out(2 * text.size() + 2);
  n_lstring::Make(out.data(), static_cast<int>(out.size()), text.data(), static_cast<int>(text.size()));
  return out;
}

struct Pair {
  std::vector<unsigned char> a;
  std::vector<unsigned char> b;
};

Pair MakePair(int units) {
  std::u16string base;
  const char16_t* syllables[] = {u"zhong", u"guo", u"ren", u"min", u"yin", u"hang"};
  for (int i = 0; static_cast<int>(base.size()) < units; ++i) base += syllables[i % 6];
  base.resize(static_cast<size_t>(units));
  std::u16string other = base;
  other.back() = u'z';
  return {MakeLstr(base), MakeLstr(other)};
}

template <int (*Compare)(const unsigned char*, const unsigned char*)>
void BM_Compare(benchmark::State& state) {
  Pair p = MakePair(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Compare(p.a.data(), p.b.data()));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Compare<n_lstring::Compare>)->Name("LstringCompare")->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_Compare<n_lstring::CompareNoCase>)->Name("LstringCompareNoCase")->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_Compare<n_lstring::CompareByLetter>)->Name("LstringCompareByLetter")->Arg(4)->Arg(16)->Arg(64);

}  // namespace
