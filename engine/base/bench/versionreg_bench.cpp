// The cost every consumer pays before it uses its data: a version check when
// nothing changed.
#include <benchmark/benchmark.h>

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/t_versionReg.h"

namespace {

class t_idleConsumer : public t_versionReg::t_interface {
 public:
  t_idleConsumer() : t_interface(t_versionReg::vrUserDict) {}
  virtual ~t_idleConsumer() = default;
  bool CBUpdate(t_error&, int32_t, bool) override { return true; }
};

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// The register lives in a private runtime folder made for the run.
class t_privateRuntime {
 public:
  t_privateRuntime() {
    const char* tmp = std::getenv("TMPDIR");
    m_root = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/jxbench-XXXXXX";
    if (::mkdtemp(m_root.data()) == nullptr) m_root.clear();
    if (!m_root.empty()) ::setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1);
  }
  ~t_privateRuntime() {
    if (!m_root.empty()) ::nftw(m_root.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
  }

 private:
  std::string m_root;
};

void BM_CheckVersionUnchanged(benchmark::State& state) {
  t_privateRuntime runtime;
  t_error err;
  if (!t_versionReg::Create(err)) {
    state.SkipWithError("version register not created");
    return;
  }
  t_idleConsumer consumer;
  consumer.CheckVersion(err, false);
  for (auto _ : state) benchmark::DoNotOptimize(consumer.CheckVersion(err, false));
}
BENCHMARK(BM_CheckVersionUnchanged);

}  // namespace
