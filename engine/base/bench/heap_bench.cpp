// Cost of arena allocation: small chunks handed out from a t_heap in batches
// that end with Clear(), against malloc and free of the same chunks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "base/t_heap.h"

namespace {

constexpr int kBatch = 1000;

void BM_HeapAllocBatch(benchmark::State& state) {
  const auto size = static_cast<unsigned long>(state.range(0));
  t_heap heap(0x1FFF8);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(heap.Alloc(size));
    heap.Clear();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_HeapAllocBatch)->Arg(8)->Arg(64)->Arg(1024);

void BM_MallocFreeBatch(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<void*> chunks(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(chunks[i] = std::malloc(size));
    for (void* p : chunks) std::free(p);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MallocFreeBatch)->Arg(8)->Arg(64)->Arg(1024);

void BM_HeapSzDup(benchmark::State& state) {
  t_heap heap(0x1FFF8);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(heap.SzDup(u"shuangpin.scheme"));
    heap.Clear();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_HeapSzDup);

}  // namespace
